// The rules that set one game mode apart from another, one row per mode: its name, the board's
// size, the countdown bar, the item the mode deals beside rockets, its stored keys, its home
// button and its house ad's line.
#pragma once

#include "game/common/Enums.h"

#include <span>
#include <string>
#include <string_view>

namespace Tilora::Game::Common {

struct ModeRules {
  GameMod mode;
  // Shown on the play screen's mode tag over the sprite "Ui/ModeTag<name>", the house ad's title
  // beside the icon "Ads/Icon<name>"; in lower case, the value of `--play`.
  const char* name;
  int gridSize;             // cells on each side of the board
  bool countdown;           // the time bar counts the game down (and the app leaving pauses it)
  BlockType item;           // dealt every `itemMoves` moves; NONE deals nothing beside rockets
  int itemMoves;
  const char* saveKey;      // the preference holding the game in progress
  const char* bestScoreKey; // the preference holding the best score
  const char* homeButton;   // the home screen's button that starts the mode
  const char* adTagline;    // the line under the title of the mode's house ad
  const char* statsKey;     // the preference holding the mode's statistics
};

class ModeTable {
 public:
  ModeTable() = delete;
  static std::span<const ModeRules> All();
  // The row of `mode`; the first row for a value outside the table.
  static const ModeRules& Of(GameMod mode);
  // The row of the mode being played.
  static const ModeRules& Current();
  // The row whose name is `name` in lower case ("classic"), or none.
  static const ModeRules* Named(std::string_view name);
  // The row's name in lower case ("classic"): `--play`'s value, the driver's name of the mode.
  static std::string LowerName(const ModeRules& row);
  // The preference holding the record of the mode's last finished game: the save key and "_record".
  static std::string RecordKey(const ModeRules& row);
  // Every mode's name in lower case, as a list: "classic, time or bomb".
  static std::string NameList();
};

}  // namespace Tilora::Game::Common
