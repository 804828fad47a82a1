/*
 * Walks every stored preference, picks the rule for it by its key, and notes a reason for each
 * value that breaks its rule. The entries noted are set aside only after the walk. The same walk
 * finds the earliest day with a valid best score or stars, and the stored first day is then
 * brought into line with it. Dates inside keys go through DayOf, which other checks rely on for a
 * negative answer when the text is no real day.
 */
#include "game/stats/StoreCheck.h"

#include "engine/prefs/Prefs.h"
#include "game/common/DailyChallenge.h"
#include "game/common/ModeTable.h"
#include "game/model/GameDataModel.h"
#include "game/rules/Daily.h"
#include "game/stats/DailyStats.h"
#include "game/stats/ModeStats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>
#include <vector>

namespace Tilora::Game::Stats {

using Common::DailyChallenge;
using Common::ModeTable;
using Engine::Prefs;
using nlohmann::json;

namespace {
constexpr int kFirstYear = 2000, kLastYear = 2200;

// True for a whole number from lo to hi, both included. An unsigned value past LLONG_MAX is
// refused before the conversion, which would otherwise turn it negative.
bool IntWithin(const json& v, long long lo, long long hi) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) return false;
  const long long n = v.get<long long>();
  return n >= lo && n <= hi;
}

std::string Range(long long lo, long long hi) { return "not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi); }

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Why the text under a day's save key cannot be that day's game in progress, or empty.
std::string DailySaveProblem(const std::string& date, const json& v) {
  if (!v.is_string()) return "not a saved game";
  const std::string& text = v.get_ref<const std::string&>();
  // An empty text passes: it holds no game, so there is nothing to check.
  if (text.empty()) return {};
  const auto record = Model::GameDataModel::FromJson(text);
  if (!record) return "not a saved game";
  // With exceptions off, a failed parse gives a discarded value instead of throwing.
  const json j = json::parse(text, nullptr, false);
  const auto saved = j.find("date");
  if (saved == j.end() || !saved->is_string() || *saved != date) return "a saved game of another day";
  // The pieces left can't be fewer than those the save lists: with 3 listed, 2 left is refused.
  const auto left = j.find("piecesLeft");
  if (left == j.end() || !IntWithin(*left, static_cast<long long>(record->listPuzzle.size()), Rules::DAILY_PIECES))
    return "its pieces left are out of range";
  return {};
}
}  // namespace

int StoreCheck::DayOf(const std::string& date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return -1;
  // Every place but the two dashes must be a digit, so the stoi calls below can't throw or meet a
  // sign.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (date[i] < '0' || date[i] > '9') return -1;
  const int year = std::stoi(date.substr(0, 4)), month = std::stoi(date.substr(5, 2)), day = std::stoi(date.substr(8, 2));
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) return -1;
  const int n = Rules::DayNumber({year, month, day});
  // 2026-02-30 is not a day: it reads back as another.
  return DailyChallenge::DateText(n) == date ? n : -1;
}

void StoreCheck::Run() {
  // Collected first and acted on after the loop, so the store isn't changed while it is being
  // walked.
  std::vector<std::pair<std::string, std::string>> aside;  // key, why
  const std::string best = DailyChallenge::PREF_BEST, stars = DailyChallenge::PREF_STARS;
  const std::string dailySave = std::string(ModeTable::Of(Common::GameMod::Daily).saveKey) + "_";
  // The daily game's last record shares the saves' prefix ("pref_daily_record"), but is no day.
  const std::string dailyRecord = ModeTable::RecordKey(ModeTable::Of(Common::GameMod::Daily));
  const long long maxScore = Model::GameDataModel::MAX_SCORE;
  // INT_MAX stands for no valid day record found so far.
  int firstRecord = INT_MAX;
  for (const auto& [key, v] : Prefs::All().items()) {
    std::string why;
    if (StartsWith(key, best) || StartsWith(key, stars)) {
      const bool isBest = StartsWith(key, best);
      // What follows the prefix must be a date. Only an entry whose date and value both pass
      // reaches the last branch and can lower firstRecord, so a bad record never sets the first
      // day.
      const int day = DayOf(key.substr((isBest ? best : stars).size()));
      if (day < 0) why = "not a date";
      else if (isBest && !IntWithin(v, 0, maxScore)) why = Range(0, maxScore);
      else if (!isBest && !IntWithin(v, 0, 3)) why = Range(0, 3);
      else firstRecord = std::min(firstRecord, day);
    } else if (key == dailyRecord) {
      // This key has to be matched before the save prefix it also starts with, or its ending would
      // be refused as a date.
      if (!v.is_string()) why = "not a record";
    } else if (StartsWith(key, dailySave)) {
      const std::string date = key.substr(dailySave.size());
      why = DayOf(date) < 0 ? "not a date" : DailySaveProblem(date, v);
    } else if (key == DailyStats::PREF_FROM) {
      // Accepts day numbers from 1 January of the first year to 31 December of the last, the same
      // years DayOf takes.
      if (!IntWithin(v, Rules::DayNumber({kFirstYear, 1, 1}), Rules::DayNumber({kLastYear, 12, 31}))) why = "not a day";
    } else {
      // A key that belongs to no mode matches nothing here, gets no reason and is left alone.
      for (const Common::ModeRules& mode : ModeTable::All()) {
        if (key == mode.bestScoreKey && !IntWithin(v, 0, maxScore)) why = Range(0, maxScore);
        if (key == mode.statsKey && !(v.is_string() && ModeStats::Parse(v.get<std::string>())))
          why = "not a record of statistics";
      }
    }
    if (!why.empty()) aside.emplace_back(key, why);
  }
  for (const auto& [key, why] : aside) Prefs::SetAside(key, why);

  // The first day played is the earliest day with a record, as a finished game leaves it.
  const char* first = DailyChallenge::PREF_FIRST_DAY;
  const auto stored = Prefs::All().find(first);
  // With no valid day record there can be no first day, so a stored one is set aside and none is
  // written.
  if (firstRecord == INT_MAX) {
    if (stored != Prefs::All().end()) Prefs::SetAside(first, "no day has a record");
  } else if (stored == Prefs::All().end() || *stored != firstRecord) {
    // A missing first day is simply written; one that differs is set aside first, with the right
    // date in the reason, and then replaced.
    if (stored != Prefs::All().end())
      Prefs::SetAside(first, "not the first day with a record: " + DailyChallenge::DateText(firstRecord) + ", now stored");
    Prefs::SetInt(first, firstRecord);
  }
}

}  // namespace Tilora::Game::Stats
