// The daily challenge's own figures on the statistics popup (days played, stars, best streak),
// read from the calendar's records of each day. Those records are never changed here: a reset
// of the statistics stores the day the figures count from instead.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Tilora::Game::Stats {

struct DailyFigures {
  int daysPlayed = 0;  // days with a finished game
  int stars = 0;       // the stars those days hold, each day's best
  int bestStreak = 0;  // the longest run of days in a row with a star
  bool operator==(const DailyFigures&) const = default;
};

class DailyStats {
 public:
  DailyStats() = delete;

  // The first day the figures count (a day number); absent until the first reset.
  static constexpr const char* PREF_FROM = "stats_daily_from";

  static DailyFigures Load();
  // From now on: the days already played no longer count, today's too once its game is done
  // (a day's game still to play counts when it ends).
  static void Reset();
  // {"daysPlayed", "stars", "bestStreak"} added to `figures`.
  static void AddJson(nlohmann::json& figures);
};

}  // namespace Tilora::Game::Stats
