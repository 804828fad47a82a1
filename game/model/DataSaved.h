// A saved game in progress: score, continues left, the countdown, the item counters, every
// filled cell and every tray piece. Stored as JSON text under its mode's key.
#pragma once

#include "game/model/RBlock.h"
#include "game/model/RPuzzle.h"

#include <cstdint>
#include <vector>

namespace Tilora::Game::Model {

struct DataSaved {
  std::int32_t totalScore = 0;
  std::int32_t life = 0;
  float totalTime = 0.f;
  std::int32_t rocketMoveCount = 0;
  std::int32_t otherMoveCount = 0;
  std::vector<RBlock> listBlock;
  std::vector<RPuzzle> listPuzzle;
};

}  // namespace Tilora::Game::Model
