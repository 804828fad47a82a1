// Pieces as plain values: a template's blocks, the four orientation codes, the catalogue of
// templates by size group, and the deal of a new piece by difficulty level.
#pragma once

#include "game/rules/RandomStream.h"
#include "game/rules/RuleTypes.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Tilora::Game::Rules {

// A template's blocks as offsets from its first block, in cells, as the template is built.
using Shape = std::vector<Block>;

// The blocks of `shape` in orientation `angle`: 0 as built, 1 and 3 the two diagonal mirror
// images, 2 the half turn; offsets from the first block, the first being (0, 0).
std::vector<Block> Orient(const Shape& shape, std::int32_t angle);

// The piece templates by size group (group 0 the smallest; its template 0 the one-block piece),
// each group in the order its folder lists.
struct PieceCatalogue {
  std::vector<std::vector<Shape>> groups;
};

// A piece of the tray: which template, its colour and orientation, and its blocks as oriented.
struct Piece {
  std::int32_t levelId = 0;
  std::int32_t puzzleId = 0;
  BlockColor color = BlockColor::YELLOW;
  std::int32_t angle = 0;
  std::vector<Block> blocks;
  bool operator==(const Piece&) const = default;
};

// Which piece the deal gives.
struct PieceChoice {
  std::int32_t levelId = 0;
  std::int32_t puzzleId = 0;
  BlockColor color = BlockColor::YELLOW;
  std::int32_t angle = 0;
  bool operator==(const PieceChoice&) const = default;
};

// Draws a piece, in this order: a size group by the level's chances (skipped for the one-block
// piece `single`), a template of the group, a colour, an orientation. `groupSizes` holds the
// number of templates of each group.
PieceChoice DealPiece(GameLevel level, std::span<const int> groupSizes, bool single, RandomStream& random);
// The same, with the piece made from the catalogue.
Piece DealPiece(GameLevel level, const PieceCatalogue& catalogue, bool single, RandomStream& random);
Piece MakePiece(const PieceCatalogue& catalogue, const PieceChoice& choice);

}  // namespace Tilora::Game::Rules
