/*
 * Derives the daily figures from the calendar's records, counting from a stored day that a reset
 * moves forward.
 */
#include "game/stats/DailyStats.h"

#include "engine/prefs/Prefs.h"
#include "game/common/DailyChallenge.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Tilora::Game::Stats {

using Common::DailyChallenge;
using Engine::Prefs;

DailyFigures DailyStats::Load() {
  const DailyChallenge::Totals t = DailyChallenge::Since(Prefs::GetInt(PREF_FROM, std::numeric_limits<int>::min()));
  return {t.daysPlayed, t.stars, t.streaks.best};
}

void DailyStats::Reset() {
  const int today = DailyChallenge::Today();
  // If today is day 100, counting starts at 101 once today is played, otherwise at 100, so today's
  // game can still count.
  Prefs::SetInt(PREF_FROM, DailyChallenge::Played(today) ? today + 1 : today);
}

void DailyStats::AddJson(nlohmann::json& figures) {
  const DailyFigures f = Load();
  figures["daysPlayed"] = f.daysPlayed;
  figures["stars"] = f.stars;
  figures["bestStreak"] = f.bestStreak;
}

}  // namespace Tilora::Game::Stats
