// The daily challenge outside a game: today's day from the engine's local date, the day chosen to
// play, each day's deal and targets (worked out once a run, when the day is first opened), the
// records of each day in the store, the streaks, and the line a result is shared as.
#pragma once

#include "game/rules/Daily.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace Tilora::Game::Common {

class DailyChallenge {
 public:
  // Store keys: a day's best score and stars are "daily_best_<date>" and "daily_stars_<date>",
  // its game in progress the Daily row's save key followed by "_<date>".
  static constexpr const char* PREF_BEST = "daily_best_";
  static constexpr const char* PREF_STARS = "daily_stars_";
  // The first day played (its number), where the calendar's months and the streaks begin.
  static constexpr const char* PREF_FIRST_DAY = "daily_first";
  // A day whose stars came only from games played after its date: "daily_late_<date>" (1). Such
  // a day holds its stars but does not count in a streak.
  static constexpr const char* PREF_LATE = "daily_late_";

  explicit DailyChallenge(const Rules::PieceCatalogue& pieces) : catalogue(pieces) {}

  // Today's number (days from 2026-01-01 to the local date).
  static int Today();
  // "2026-12-25", "Dec 25", "December 2026".
  static std::string DateText(int day);
  static std::string ShortDateText(int day);
  static std::string MonthTitle(int year, int month);
  // "Next game in 5 h 12 min" for that many seconds to midnight (whole minutes, rounded up).
  static std::string NextGameText(int secondsToMidnight);

  // The day the next daily game plays: today unless the calendar chose another.
  int Day() const { return chosenDay ? *chosenDay : Today(); }
  void SetDay(int day) { chosenDay = day; }
  void ForgetDay() { chosenDay.reset(); }

  const Rules::DailyDeal& Deal(int day);
  // One, two and three stars.
  const std::array<int, 3>& Targets(int day);

  // The day's records, read within their ranges (a score below 0 reads 0, stars 0 to 3).
  static int BestScore(int day);
  static int Stars(int day);
  // A finished game of `day` scoring `score`: its stars; the day's best score and stars rise to
  // them and never fall, and the first day played moves back to it when it is earlier. `onTime`:
  // the game was begun on the day itself; a star earned only later does not count in a streak.
  int Record(int day, int score, bool onTime = true);
  // A day that counts in a streak: a star earned by a game begun on its own date.
  static bool StreakDay(int day);
  // The first day played; today when none has been.
  static int FirstDay();
  // The calendar's first month begins at the first day played or the earliest day with a game
  // in progress, whichever is earlier.
  static int FirstCalendarDay();
  static Rules::Streaks Streaks();

  // A day with a finished game: it has a record.
  static bool Played(int day);
  // The records of the days from `from` (the first day played at the earliest) to today: the days
  // with a finished game, the stars they hold (each day's best) and the streaks over those days.
  struct Totals {
    int daysPlayed = 0;
    int stars = 0;
    Rules::Streaks streaks;
  };
  static Totals Since(int from);

  static std::string SaveKey(int day);
  static bool HasSavedGame(int day);
  // The pieces left in the day's game in progress; all of them when it has none.
  static int SavedPiecesLeft(int day);

  // `Tilora Daily 2026-12-25 ★★☆ 1,240 · streak 4`; without a streak (a past day's line) it ends
  // after the score.
  static std::string ShareLine(int day, int stars, int score, std::optional<int> streak);
  // What Share says of `day`: its record (best stars and score, whatever the last game scored),
  // and the streak only when the day is today.
  static std::string RecordLine(int day);

  // The home screen opens with the calendar (the result card's Calendar button).
  void SetOpenCalendar(bool open) { openCalendar = open; }
  bool OpenCalendar() const { return openCalendar; }

 private:
  struct DayInfo {
    Rules::DailyDeal deal;
    std::optional<std::array<int, 3>> targets;
  };
  DayInfo& Info(int day);

  const Rules::PieceCatalogue& catalogue;
  std::map<int, DayInfo> days;
  std::optional<int> chosenDay;
  bool openCalendar = false;
};

}  // namespace Tilora::Game::Common
