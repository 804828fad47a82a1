// A grid cell's coordinate, or a piece block's offset from the piece's first block, in cells.
#pragma once

#include <cstdint>

namespace Tilora::Game::Common {

struct Block {
  std::int32_t x = 0;  // column, 0 at the left
  std::int32_t y = 0;  // row, 0 at the bottom
  Block() = default;
  Block(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
  bool operator==(const Block&) const = default;
};

}  // namespace Tilora::Game::Common
