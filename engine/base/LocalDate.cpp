/*
 * Gives the local calendar date and the seconds left in the day, from the system clock or from
 * values set in its place, and converts dates to and from YYYY-MM-DD text. The two overrides are
 * independent: with only a date set, SecondsToMidnight still follows the clock. Reset clears both.
 */
#include "engine/base/LocalDate.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Tilora::Engine {

namespace {
std::optional<LocalDate::Ymd>& SetDate() {
  static std::optional<LocalDate::Ymd> date;
  return date;
}
std::optional<int>& SetTime() {
  static std::optional<int> seconds;
  return seconds;
}
}  // namespace

LocalDate::Ymd LocalDate::Today() {
  if (SetDate()) return *SetDate();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int LocalDate::SecondsToMidnight() {
  // The clamp in SetTimeOfDay keeps this between 1 and 86400.
  if (SetTime()) return 86400 - *SetTime();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 86400;
  const int passed = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // A leap second, 23:59:60, makes passed 86400; answering 1 keeps the result above zero.
  return passed >= 86400 ? 1 : 86400 - passed;
}

void LocalDate::Set(Ymd date) { SetDate() = date; }

void LocalDate::SetTimeOfDay(int seconds) { SetTime() = seconds < 0 ? 0 : seconds > 86399 ? 86399 : seconds; }

void LocalDate::Reset() {
  SetDate().reset();
  SetTime().reset();
}

std::optional<LocalDate::Ymd> LocalDate::Parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t count) {
    int v = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      // The -1 is caught by the check for values below 1.
      if (text[i] < '0' || text[i] > '9') return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  const Ymd d{digits(0, 4), digits(5, 2), digits(8, 2)};
  if (d.year < 1 || d.month < 1 || d.day < 1) return std::nullopt;
  namespace chr = std::chrono;
  const chr::year_month_day ymd{chr::year{d.year}, chr::month{static_cast<unsigned>(d.month)}, chr::day{static_cast<unsigned>(d.day)}};
  // Rejects days the month lacks: 2023-02-29 fails, 2024-02-29 passes.
  if (!ymd.ok()) return std::nullopt;
  return d;
}

std::string LocalDate::Format(Ymd d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace Tilora::Engine
