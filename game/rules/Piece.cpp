/*
 * Deals a piece in two steps: random draws choose a template, colour and angle as plain numbers,
 * and MakePiece then turns them into blocks. The choice can thus be stored and built again with
 * the same catalogue. Blocks are offsets from the first block, which is why an anchor means that
 * block's cell.
 */
#include "game/rules/Piece.h"

#include "game/rules/RuleConfig.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace Tilora::Game::Rules {

std::vector<Block> Orient(const Shape& shape, std::int32_t angle) {
  std::vector<Block> out;
  out.reserve(shape.size());
  if (shape.empty()) return out;
  const Block first = shape.front();
  for (const Block& b : shape) {
    const int dx = b.x - first.x, dy = b.y - first.y;
    // Only the low two bits count, so 4 acts as 0. Odd angles swap the axes: an offset of (2, 1)
    // gives (2, 1), (1, 2), (-2, -1) and (-1, -2) for angles 0 to 3.
    switch (angle & 3) {
      case 0: out.emplace_back(dx, dy); break;
      case 1: out.emplace_back(dy, dx); break;
      case 2: out.emplace_back(-dx, -dy); break;
      default: out.emplace_back(-dy, -dx); break;
    }
  }
  return out;
}

PieceChoice DealPiece(GameLevel level, std::span<const int> groupSizes, bool single, RandomStream& random) {
  PieceChoice choice;
  // A single piece keeps the choice's default template and makes two draws instead of four.
  if (!single) {
    const int r = random.Range(0, 100);
    const int row = std::clamp(static_cast<int>(level), 0, static_cast<int>(PERCENTAGE_LEVELS.size()) - 1);
    // Entries are compared as running upper bounds, not shares: with 60 and 90, a draw of 70 gives
    // group 1.
    const auto& chances = PERCENTAGE_LEVELS[static_cast<std::size_t>(row)];
    // The last group is reached without reading past the row's entries.
    int group = 0;
    while (group < static_cast<int>(groupSizes.size()) - 1 && r >= chances[static_cast<std::size_t>(group)]) ++group;
    choice.levelId = group;
    choice.puzzleId = random.Range(0, groupSizes.empty() ? 0 : groupSizes[static_cast<std::size_t>(group)]);
  }
  choice.color = static_cast<BlockColor>(random.Range(0, BLOCK_COLOR_COUNT));
  choice.angle = random.Range(0, 4);
  return choice;
}

Piece MakePiece(const PieceCatalogue& catalogue, const PieceChoice& c) {
  if (c.levelId < 0 || static_cast<std::size_t>(c.levelId) >= catalogue.groups.size() || c.puzzleId < 0 ||
      static_cast<std::size_t>(c.puzzleId) >= catalogue.groups[static_cast<std::size_t>(c.levelId)].size())
    throw std::out_of_range("no piece template " + std::to_string(c.levelId) + "/" + std::to_string(c.puzzleId));
  const Shape& shape = catalogue.groups[static_cast<std::size_t>(c.levelId)][static_cast<std::size_t>(c.puzzleId)];
  return Piece{c.levelId, c.puzzleId, c.color, c.angle, Orient(shape, c.angle)};
}

Piece DealPiece(GameLevel level, const PieceCatalogue& catalogue, bool single, RandomStream& random) {
  std::array<int, 16> sizes{};
  const std::size_t n = std::min(catalogue.groups.size(), sizes.size());
  for (std::size_t i = 0; i < n; ++i) sizes[i] = static_cast<int>(catalogue.groups[i].size());
  return MakePiece(catalogue, DealPiece(level, std::span<const int>(sizes.data(), n), single, random));
}

}  // namespace Tilora::Game::Rules
