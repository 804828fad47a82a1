/*
 * Turns day numbers into deals, star targets and stored records, and reads those records back as
 * streaks, totals and calendar bounds. Deals and targets are cached in the object, while the
 * records go through static methods to `Prefs` under keys ending in the day's date text. `Record`
 * compares a finished game with what the store holds and writes the changes; `Since` later walks
 * the days to count stars and streaks.
 */
#include "game/common/DailyChallenge.h"

#include "engine/base/LocalDate.h"
#include "engine/prefs/Prefs.h"
#include "game/common/ModeTable.h"
#include "game/common/NumberText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace Tilora::Game::Common {

using Engine::LocalDate;
using Engine::Prefs;

namespace {
constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
// The streaks look back this far at most.
constexpr int kLongestLookBack = 3660;

std::string DateKey(const char* prefix, int day) { return prefix + DailyChallenge::DateText(day); }
}  // namespace

// Seconds round up to whole minutes, with 1 as the least: 18661 gives 312 minutes, shown as 5 h 12
// min, 3600 gives just 1 h, and 0 gives 1 min.
std::string DailyChallenge::NextGameText(int seconds) {
  const int minutes = std::max(1, (seconds + 59) / 60);
  const int h = minutes / 60, m = minutes % 60;
  std::string text = "Next game in ";
  if (h > 0) text += std::to_string(h) + " h" + (m > 0 ? " " : "");
  if (m > 0 || h == 0) text += std::to_string(m) + " min";
  return text;
}


int DailyChallenge::Today() {
  const LocalDate::Ymd d = LocalDate::Today();
  return Rules::DayNumber({d.year, d.month, d.day});
}

std::string DailyChallenge::DateText(int day) {
  const Rules::CivilDate d = Rules::DateOfDay(day);
  return LocalDate::Format({d.year, d.month, d.day});
}

std::string DailyChallenge::ShortDateText(int day) {
  const Rules::CivilDate d = Rules::DateOfDay(day);
  return std::string(kMonths[static_cast<std::size_t>(d.month - 1)]).substr(0, 3) + " " + std::to_string(d.day);
}

std::string DailyChallenge::MonthTitle(int year, int month) {
  return std::string(kMonths[static_cast<std::size_t>(std::clamp(month, 1, 12) - 1)]) + " " + std::to_string(year);
}

// Makes a day's deal on the first request and leaves its targets unset until `Targets` needs them.
// Inserting into a `std::map` keeps earlier references valid, so those handed out by `Deal` and
// `Targets` survive later lookups.
DailyChallenge::DayInfo& DailyChallenge::Info(int day) {
  auto it = days.find(day);
  if (it == days.end()) it = days.emplace(day, DayInfo{Rules::MakeDailyDeal(day, catalogue), std::nullopt}).first;
  return it->second;
}

const Rules::DailyDeal& DailyChallenge::Deal(int day) { return Info(day).deal; }

const std::array<int, 3>& DailyChallenge::Targets(int day) {
  DayInfo& info = Info(day);
  if (!info.targets) info.targets = Rules::DailyTargets(info.deal, catalogue);
  return *info.targets;
}

int DailyChallenge::BestScore(int day) { return std::max(0, Prefs::GetInt(DateKey(PREF_BEST, day), 0)); }

int DailyChallenge::Stars(int day) { return std::clamp(Prefs::GetInt(DateKey(PREF_STARS, day), 0), 0, 3); }

int DailyChallenge::Record(int day, int score, bool onTime) {
  const int stars = Rules::StarsFor(score, Targets(day));
  // Whether the day counts in a streak, before this game: a late game never makes it count, an
  // on-time game with a star always does.
  const std::string late = DateKey(PREF_LATE, day);
  // Must run before the stars are stored below, since `StreakDay` reads them: with a late first
  // star already saved and no late key, the day would pass as a streak day and go unmarked. A day
  // that already counts gets no late mark from a replay.
  if (stars > 0 && onTime) Prefs::DeleteKey(late);
  else if (stars > 0 && !StreakDay(day)) Prefs::SetInt(late, 1);
  // A finished game always leaves its day a record, a score of 0 too (the day counts as played).
  if (score > BestScore(day) || !Played(day)) Prefs::SetInt(DateKey(PREF_BEST, day), std::max(score, 0));
  if (stars > Stars(day)) Prefs::SetInt(DateKey(PREF_STARS, day), stars);
  // The row's best score: the best of any day.
  const char* anyDay = ModeTable::Of(GameMod::Daily).bestScoreKey;
  if (score > Prefs::GetInt(anyDay, 0)) Prefs::SetInt(anyDay, score);
  // Against the day stored, not the one read back within today: after the clock went back, a
  // day before the stored one still moves it.
  if (!Prefs::HasKey(PREF_FIRST_DAY) || day < Prefs::GetInt(PREF_FIRST_DAY, day)) Prefs::SetInt(PREF_FIRST_DAY, day);
  return stars;
}

int DailyChallenge::FirstDay() {
  const int today = Today();
  if (!Prefs::HasKey(PREF_FIRST_DAY)) return today;
  // A stored day later than today, as after the clock went back, reads as today, so the range
  // never runs backwards.
  return std::clamp(Prefs::GetInt(PREF_FIRST_DAY, today), today - kLongestLookBack, today);
}

int DailyChallenge::FirstCalendarDay() {
  int first = FirstDay();
  const int today = Today();
  const std::string prefix = SaveKey(today).substr(0, SaveKey(today).size() - DateText(today).size());
  for (const auto& entry : Prefs::All().items()) {
    const std::string& key = entry.key();
    if (key.compare(0, prefix.size(), prefix) != 0 || !entry.value().is_string() || entry.value().get<std::string>().empty()) continue;
    const auto date = LocalDate::Parse(std::string_view(key).substr(prefix.size()));
    // The key from `ModeTable::RecordKey` is the same save key plus "_record" and passes the
    // prefix test too; a tail that does not parse as a date is dropped here.
    if (!date) continue;
    const int day = Rules::DayNumber({date->year, date->month, date->day});
    if (day >= today - kLongestLookBack && day < first) first = day;
  }
  return first;
}

Rules::Streaks DailyChallenge::Streaks() { return Since(FirstDay()).streaks; }

bool DailyChallenge::StreakDay(int day) { return Stars(day) > 0 && !Prefs::HasKey(DateKey(PREF_LATE, day)); }

bool DailyChallenge::Played(int day) {
  return Prefs::HasKey(DateKey(PREF_BEST, day)) || Prefs::HasKey(DateKey(PREF_STARS, day));
}

DailyChallenge::Totals DailyChallenge::Since(int from) {
  Totals totals;
  const int first = std::max(from, FirstDay()), today = Today();
  // One look at each day's records (years of days are read when the statistics show).
  std::vector<bool> streakDays;
  // When `from` lies well after today the count is negative, and the cast would make it huge; 0 is
  // reserved instead and the loop does not run.
  streakDays.reserve(static_cast<std::size_t>(std::max(0, today - first + 1)));
  for (int day = first; day <= today; ++day) {
    const int stars = Stars(day);
    // Pushed before unplayed days are skipped, so each day's entry sits at index day - first,
    // where the streak count below looks it up. The test is that of `StreakDay`, with the stars
    // already read.
    streakDays.push_back(stars > 0 && !Prefs::HasKey(DateKey(PREF_LATE, day)));
    if (stars == 0 && !Played(day)) continue;
    ++totals.daysPlayed;
    totals.stars += stars;
  }
  // A streak counts the days played on their own date: a missed day played later does not mend it.
  totals.streaks = Rules::CountStreaks(first, today, [&](int day) { return streakDays[static_cast<std::size_t>(day - first)]; });
  return totals;
}

std::string DailyChallenge::SaveKey(int day) { return std::string(ModeTable::Of(GameMod::Daily).saveKey) + "_" + DateText(day); }

bool DailyChallenge::HasSavedGame(int day) { return !Prefs::GetString(SaveKey(day), "").empty(); }

int DailyChallenge::SavedPiecesLeft(int day) {
  const nlohmann::json j = nlohmann::json::parse(Prefs::GetString(SaveKey(day), ""), nullptr, false);
  // Parsing without exceptions turns bad text into a discarded value, which is not an object, so
  // it reads as a full set of pieces. `contains` comes before the lookup because `[]` on a const
  // json requires the key to exist.
  if (!j.is_object() || !j.contains("piecesLeft") || !j["piecesLeft"].is_number_integer()) return Rules::DAILY_PIECES;
  return std::clamp(j["piecesLeft"].get<int>(), 0, Rules::DAILY_PIECES);
}

std::string DailyChallenge::ShareLine(int day, int stars, int score, std::optional<int> streak) {
  std::string line = "Tilora Daily " + DateText(day) + " ";
  for (int i = 0; i < 3; ++i) line += i < stars ? "\u2605" : "\u2606";
  line += " " + NumberText::Grouped(score);
  if (streak) line += " \u00B7 streak " + std::to_string(*streak);
  return line;
}

std::string DailyChallenge::RecordLine(int day) {
  const std::optional<int> streak = day == Today() ? std::optional<int>(Streaks().current) : std::nullopt;
  return ShareLine(day, Stars(day), BestScore(day), streak);
}

}  // namespace Tilora::Game::Common
