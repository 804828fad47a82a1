// Every mode's statistics in the preference store, each under the key its row of the mode table
// names, beside (and apart from) its best score and saved game.
#pragma once

#include "game/stats/ModeStats.h"

#include <nlohmann/json_fwd.hpp>

namespace Tilora::Game::Common {
struct ModeRules;
}

namespace Tilora::Game::Stats {

class StatsStore {
 public:
  StatsStore() = delete;

  static ModeStats Load(const Common::ModeRules& mode);
  static void Save(const Common::ModeRules& mode, const ModeStats& stats);
  // Every mode's figures gone (games in progress carry on uncounted), the daily ones counted
  // from now on; best scores, saved games and the calendar's records are kept.
  static void ResetAll();
  // What the statistics show, by mode name in lower case:
  // {"classic": {"games","best","average20","lines","longestCombo","seconds","last"}, …}; the
  // daily one adds "daysPlayed", "stars" and "bestStreak".
  static nlohmann::json ShownJson();
};

}  // namespace Tilora::Game::Stats
