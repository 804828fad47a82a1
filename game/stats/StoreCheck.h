// The look over the game's own entries each time the store is read: every best score, day record,
// the first day played, the statistics and each day's game in progress within its range, and
// what is not set aside (named on standard error). The first day played is worked out again from
// the day records when it is not theirs.
#pragma once

#include <string>

namespace Tilora::Game::Stats {

class StoreCheck {
 public:
  StoreCheck() = delete;
  static void Run();
  // The day "2026-12-25" names, or -1 when it is not a date of the years the game knows.
  static int DayOf(const std::string& date);
};

}  // namespace Tilora::Game::Stats
