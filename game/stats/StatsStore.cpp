/*
 * Moves each mode's record between preference text and ModeStats; nothing is cached here, so a
 * change to a loaded record lasts only once it is passed to Save.
 */
#include "game/stats/StatsStore.h"

#include "engine/prefs/Prefs.h"
#include "game/common/ModeTable.h"
#include "game/stats/DailyStats.h"

#include <nlohmann/json.hpp>


namespace Tilora::Game::Stats {

using Common::ModeRules;
using Common::ModeTable;

ModeStats StatsStore::Load(const ModeRules& mode) {
  return ModeStats::FromJson(Engine::Prefs::GetString(mode.statsKey));
}

void StatsStore::Save(const ModeRules& mode, const ModeStats& stats) {
  Engine::Prefs::SetString(mode.statsKey, stats.ToJson());
}

void StatsStore::ResetAll() {
  for (const ModeRules& mode : ModeTable::All()) {
    ModeStats stats = Load(mode);
    // With no game in progress the whole key can go; otherwise the record is written back, so that
    // the open game is still followed.
    if (!stats.open) {
      if (Engine::Prefs::HasKey(mode.statsKey)) Engine::Prefs::DeleteKey(mode.statsKey);
      continue;
    }
    stats.Reset();
    Save(mode, stats);
  }
  DailyStats::Reset();
}

nlohmann::json StatsStore::ShownJson() {
  nlohmann::json all = nlohmann::json::object();
  for (const ModeRules& mode : ModeTable::All()) {
    const ModeStats s = Load(mode).Shown();
    all[ModeTable::LowerName(mode)] = {{"games", s.Games()}, {"best", s.Best()},         {"average20", s.Average()},
                 {"lines", s.Lines()}, {"longestCombo", s.LongestCombo()}, {"seconds", s.Seconds()},
                 {"last", s.Last()}};
    // Must follow the assignment above, which replaces the mode's whole object and would drop the
    // added daily fields.
    if (mode.mode == Common::GameMod::Daily) DailyStats::AddJson(all[ModeTable::LowerName(mode)]);
  }
  return all;
}

}  // namespace Tilora::Game::Stats
