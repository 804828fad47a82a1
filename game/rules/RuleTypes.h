// The plain values every rule speaks of: modes, difficulty levels, block colours, cell items and
// states, the combo banners, and the cell coordinate `Block`. Each enumeration is stored and
// compared as its 32-bit integer.
#pragma once

#include <cstdint>

namespace Tilora::Game::Rules {

enum class GameMod : std::int32_t { Classic = 0, Time = 1, Bomb = 2 };
enum class GameLevel : std::int32_t { VERY_EASY = 0, EASY = 1, MEDIUM = 2, HARD = 3, EXTREME = 4 };
enum class BlockColor : std::int32_t { YELLOW = 0, GREEN = 1, PURPLE = 2, BLUE = 3, MAGENTA = 4, RED = 5 };
// The palette: BlockColor runs from 0 to one below this.
inline constexpr std::int32_t BLOCK_COLOR_COUNT = 6;
enum class BlockType : std::int32_t { NONE = 0, ROCKET = 1, TIME = 2, BOMB = 3 };
enum class BlockState : std::int32_t { UN_CHECK = 0, IS_CHECKING = 1, IS_CHECKED = 2 };
enum class ComboType : std::int32_t { COOL = 0, GREAT = 1, AMAZING = 2, PERFECT = 3, EXCELLENT = 4 };

// A grid cell's coordinate, or a piece block's offset from the piece's first block, in cells.
struct Block {
  std::int32_t x = 0;  // column, 0 at the left
  std::int32_t y = 0;  // row, 0 at the bottom
  Block() = default;
  constexpr Block(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
  bool operator==(const Block&) const = default;
};

// How a game ended; None while it goes on.
enum class EndReason : std::int32_t { None = 0, NoMove = 1, TimeUp = 2, BombBlast = 3 };

}  // namespace Tilora::Game::Rules
