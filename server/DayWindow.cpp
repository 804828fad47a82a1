#include "server/DayWindow.h"

#include "game/rules/Daily.h"

#include <cstdio>

namespace Tilora::Server {
namespace Rules = Game::Rules;

std::optional<int> ParseDay(std::string_view t) {
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  auto number = [&](std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return -1;
      v = v * 10 + (t[i] - '0');
    }
    return v;
  };
  const Rules::CivilDate d{number(0, 4), number(5, 2), number(8, 2)};
  if (d.year < 0 || d.month < 0 || d.day < 0 || !Rules::IsValidDate(d)) return std::nullopt;
  return Rules::DayNumber(d);
}

std::string FormatDay(int day) {
  const Rules::CivilDate d = Rules::DateOfDay(day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

OpenDays OpenDaysAt(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // The day 2026-01-01 is day 0; its midnight in UTC is this many days after 1970-01-01.
  const int epoch = static_cast<int>(sys_days(year{2026} / January / 1).time_since_epoch().count());
  auto dayAt = [&](hours offset) {
    return static_cast<int>(floor<days>(now + offset).time_since_epoch().count()) - epoch;
  };
  // The westmost zone's today, less the day before it; the eastmost zone's today.
  return OpenDays{dayAt(hours(-12)) - 1, dayAt(hours(14))};
}

}  // namespace Tilora::Server
