// One filled grid cell of a saved game: coordinate, check state, colour and item.
#pragma once

#include <cstdint>

namespace Tilora::Game::Model {

struct RBlock {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t status = 0;
  std::int32_t blockColor = 0;
  std::int32_t blockType = 0;
  float remainingTime = 0.f;
  std::int32_t cooldownBomb = 0;
  RBlock() = default;
  RBlock(std::int32_t x_, std::int32_t y_, std::int32_t status_, std::int32_t blockColor_, std::int32_t blockType_,
         float remainingTime_, std::int32_t cooldownBomb_)
      : x(x_), y(y_), status(status_), blockColor(blockColor_), blockType(blockType_), remainingTime(remainingTime_),
        cooldownBomb(cooldownBomb_) {}
};

}  // namespace Tilora::Game::Model
