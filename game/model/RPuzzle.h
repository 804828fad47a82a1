// One tray piece of a saved game: its template (group and index), colour and orientation code.
#pragma once

#include <cstdint>

namespace Tilora::Game::Model {

struct RPuzzle {
  std::int32_t levelId = 0;
  std::int32_t puzzleId = 0;
  std::int32_t color = 0;
  std::int32_t angle = 0;
  RPuzzle() = default;
  RPuzzle(std::int32_t levelId_, std::int32_t puzzleId_, std::int32_t color_, std::int32_t angle_)
      : levelId(levelId_), puzzleId(puzzleId_), color(color_), angle(angle_) {}
};

}  // namespace Tilora::Game::Model
