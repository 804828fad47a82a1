/*
 * Adds finished games to one mode's totals and its window of recent scores, and turns that state
 * into JSON text and back. The average and the shown view are worked out on demand; the shown view
 * runs the same adding step on a copy, so the stored totals stay as they are. Reading is all or
 * nothing: the small helpers throw on a bad figure, Parse turns that into no record, and FromJson
 * turns no record into empty statistics.
 */
#include "game/stats/ModeStats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tilora::Game::Stats {

using nlohmann::json;

namespace {
// Far above any real figure, and far enough below the integer's end that sums never reach it.
constexpr std::int64_t kMaxFigure = std::int64_t{1} << 50;

// A whole number from 0 to kMaxFigure, or the record is not one.
std::int64_t Whole(const json& v) {
  // The parser holds whole numbers without a sign as unsigned, so -3 and 5.0 both fail the type
  // test before the range is looked at.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxFigure))
    return v.get<std::int64_t>();
  throw std::out_of_range("not a figure");
}

std::int64_t Figure(const json& j, const char* key) { return Whole(j.at(key)); }

double Time(const json& j, const char* key) {
  const json& v = j.at(key);
  const double d = v.is_number() ? v.get<double>() : -1.0;
  // Anything but a number arrives here as -1.0; the negated test also refuses NaN, which fails
  // both comparisons.
  if (!(d >= 0.0 && d <= static_cast<double>(kMaxFigure))) throw std::out_of_range(key);
  return d;
}

json FiguresJson(const GameFigures& f) {
  // Tenths of a second are plenty, and keep the text short.
  return {{"score", f.score},
          {"lines", f.lines},
          {"combo", f.longestCombo},
          {"seconds", std::round(f.seconds * 10.0) / 10.0}};
}
}  // namespace

void ModeStats::Add(const GameFigures& game) {
  ++games;
  best = std::max(best, game.score);
  lines += game.lines;
  longestCombo = std::max(longestCombo, game.longestCombo);
  // Each game is rounded to whole seconds on its own: 59.6 adds 60.
  seconds += std::llround(game.seconds);
  last.push_back(game.score);
  // Drops from the front, where the oldest are: with 51 scores the first one goes.
  if (last.size() > LAST_KEPT) last.erase(last.begin(), last.end() - LAST_KEPT);
}

std::int64_t ModeStats::Average() const {
  const std::size_t n = std::min(last.size(), AVERAGE_OF);
  if (n == 0) return 0;
  std::int64_t sum = 0;
  for (auto it = last.end() - static_cast<std::ptrdiff_t>(n); it != last.end(); ++it) sum += *it;
  const auto count = static_cast<std::int64_t>(n);
  // Adding half the count first rounds to nearest: scores 10 and 11 give (21 + 1) / 2 = 11, where
  // plain division gives 10.
  return (sum + count / 2) / count;
}

ModeStats ModeStats::Shown() const {
  ModeStats shown = *this;
  shown.open.reset();
  // Reads this object's open game, since the copy's was just cleared; the copy thus holds it once,
  // as a counted game.
  if (open && open->counted) shown.Add(open->figures);
  return shown;
}

void ModeStats::Reset() {
  // Copied out first, because the assignment below clears the open game along with the totals.
  std::optional<OpenGame> kept = open;
  *this = ModeStats{};
  if (kept) {
    kept->counted = false;
    open = kept;
  }
}

std::string ModeStats::ToJson() const {
  json j = {{"games", games}, {"best", best},       {"lines", lines},
            {"combo", longestCombo}, {"seconds", seconds}, {"last", last}};
  // The key is left out when no game is in progress, and Parse takes its absence as just that.
  if (open) {
    json o = FiguresJson(open->figures);
    o["counted"] = open->counted;
    j["open"] = std::move(o);
  }
  return j.dump();
}

ModeStats ModeStats::FromJson(const std::string& text) { return Parse(text).value_or(ModeStats{}); }

std::optional<ModeStats> ModeStats::Parse(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // Malformed text, a missing key and a figure out of range all throw, and end in the one handler
  // below.
  try {
    const json j = json::parse(text);
    if (!j.is_object()) return std::nullopt;
    ModeStats s;
    s.games = Figure(j, "games");
    s.best = Figure(j, "best");
    s.lines = Figure(j, "lines");
    s.longestCombo = Figure(j, "combo");
    s.seconds = Figure(j, "seconds");
    const json& last = j.at("last");
    if (!last.is_array()) return std::nullopt;
    // Only the newest scores are read: of 60 stored, the first 10 are skipped, and not checked
    // either.
    const std::size_t skip = last.size() > LAST_KEPT ? last.size() - LAST_KEPT : 0;
    for (std::size_t i = skip; i < last.size(); ++i) s.last.push_back(Whole(last[i]));
    if (const auto it = j.find("open"); it != j.end()) {
      if (!it->is_object()) return std::nullopt;
      OpenGame o;
      o.figures.score = Figure(*it, "score");
      o.figures.lines = Figure(*it, "lines");
      o.figures.longestCombo = Figure(*it, "combo");
      o.figures.seconds = Time(*it, "seconds");
      const auto counted = it->find("counted");
      if (counted == it->end() || !counted->is_boolean()) return std::nullopt;
      o.counted = counted->get<bool>();
      s.open = o;
    }
    return s;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace Tilora::Game::Stats
