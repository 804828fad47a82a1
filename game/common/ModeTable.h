// The rules that set one game mode apart from another, one row per mode: the board's size, the
// countdown bar, the item the mode deals beside rockets, its stored keys and its home button.
#pragma once

#include "game/common/Enums.h"

#include <span>

namespace Tilora::Game::Common {

struct ModeRules {
  GameMod mode;
  int gridSize;             // cells on each side of the board
  bool countdown;           // the time bar counts the game down
  BlockType item;           // dealt every `itemMoves` moves; NONE deals nothing beside rockets
  int itemMoves;
  const char* saveKey;      // the preference holding the game in progress
  const char* bestScoreKey; // the preference holding the best score
  const char* homeButton;   // the home screen's button that starts the mode
};

class ModeTable {
 public:
  ModeTable() = delete;
  static std::span<const ModeRules> All();
  // The row of `mode`; the first row for a value outside the table.
  static const ModeRules& Of(GameMod mode);
  // The row of the mode being played.
  static const ModeRules& Current();
};

}  // namespace Tilora::Game::Common
