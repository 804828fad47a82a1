// The calendar of the boards: a day from its "YYYY-MM-DD" and back, and which days take games
// now (the local today of every time zone from UTC-12 to UTC+14, and the day before each).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Tilora::Server {

// The day's number (the daily game's seed) of a real calendar date written "YYYY-MM-DD".
std::optional<int> ParseDay(std::string_view text);
std::string FormatDay(int day);

struct OpenDays {
  int first = 0;
  int last = 0;
  bool Contains(int day) const { return day >= first && day <= last; }
};
OpenDays OpenDaysAt(std::chrono::system_clock::time_point now);

}  // namespace Tilora::Server
