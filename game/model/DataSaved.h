// A saved game in progress: score, continues left, the countdown, the item counters, every
// filled cell and every tray piece. Stored as JSON text under its mode's key. A game that has
// ended with a continue offer still to come is saved too, marked as ended with its reason.
#pragma once

#include "game/model/RBlock.h"
#include "game/model/RPuzzle.h"

#include <cstdint>
#include <optional>
#include <string>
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
  // Written only when set; a record without them (an older file) is a game in play.
  // The game has ended ("No Move !!!", "Time Up !!!" or "Bomb Blast !!!") and its offer is still
  // to come; `life` then counts that offer too.
  bool gameOver = false;
  std::string reason;
  // The best score this game has to beat for a new record, once its first end has stored the
  // best; -1 before that.
  std::int32_t previousBest = -1;
  // The game's seed (none in the day's game and in saves from before seeds were kept), and the
  // moves placed and revives taken: where its draws have come to.
  std::optional<std::uint64_t> seed;
  std::int32_t moves = 0;
  std::int32_t revives = 0;
  // The game's record as its one-line text ("" when none was kept).
  std::string record;
};

}  // namespace Tilora::Game::Model
