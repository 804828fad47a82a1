// The local date the game sees: the system clock's in the player's time zone, or the one a test
// set through the driver's `date`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tilora::Engine {

class LocalDate {
 public:
  struct Ymd {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    bool operator==(const Ymd&) const = default;
  };

  // Today: the date set last, or the clock's.
  static Ymd Today();
  static void Set(Ymd date);
  // Holds the time of day at `seconds` after midnight (0 to 86399), for a test whose frames must
  // not see the clock's minute turn.
  static void SetTimeOfDay(int seconds);
  // Back to the clock, the date and the time of day.
  static void Reset();
  // "YYYY-MM-DD" of a real calendar day (years 1 to 9999); none for anything else.
  static std::optional<Ymd> Parse(std::string_view text);
  static std::string Format(Ymd date);
  // Seconds from the clock's local time to the next local midnight (1 to 86400).
  static int SecondsToMidnight();
};

}  // namespace Tilora::Engine
