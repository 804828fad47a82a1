/*
 * Plays a run of consecutive daily games with one chosen policy and sums up the scores, the stars
 * and how near the play came to the strong player's. The arguments are checked first, and a bad
 * one ends the process before any game starts. Worker threads then draw days from a shared
 * counter, and each day's result goes into its own slot of a vector sized beforehand. Once all
 * threads have joined, the slots are totalled in day order and printed as JSON or as one line of
 * text.
 */
#include "DailySim.h"

#include "game/rules/Daily.h"
#include "game/rules/Policy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Tilora::Sim {

using namespace Tilora::Game::Rules;

namespace {

// Exits with status 2 and never returns, so the parsing code can call it in mid-expression and go
// on as if the value were good.
[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr,
               "tilora_sim daily: %s\n"
               "usage: tilora_sim daily [--policy random|first|greedy|strong] [--from YYYY-MM-DD] [--days N] [--jobs N] [--json] [--per-day]\n",
               why.c_str());
  std::exit(2);
}

std::string DailyDateText(int day) {
  const CivilDate d = DateOfDay(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

struct DayResult {
  int score = 0;
  int stars = 0;
  int moves = 0;
  int strongScore = 0;
  std::array<int, 3> targets{};
};

// The strong player plays every day whatever the policy, because its score sets the star targets.
// Under "strong" that same game is reused instead of being played twice.
DayResult PlayDay(const std::string& policy, int day, const PieceCatalogue& catalogue) {
  const DailyDeal deal = MakeDailyDeal(day, catalogue);
  const DailyPlay strong = StrongDailyGame(deal, catalogue);
  DayResult r;
  r.strongScore = strong.score;
  r.targets = TargetsForScore(strong.score);
  DailyPlay play;
  if (policy == "strong") {
    play = strong;
  } else if (policy == "greedy") {
    play = PlayDaily(deal, catalogue, [](const GameState& g) { return ChooseGreedy(g); });
  } else if (policy == "first") {
    play = PlayDaily(deal, catalogue, [](const GameState& g) { return ChooseFirst(g); });
  } else {
    // The random player's own stream, seeded by the day: the same games on every run.
    PolicyStream stream(static_cast<std::uint64_t>(day) * 0x2545F4914F6CDD1Dull + 7);
    // The stream is captured by reference, so its state carries on from one move to the next.
    play = PlayDaily(deal, catalogue, [&stream](const GameState& g) { return ChooseRandom(g, stream); });
  }
  r.score = play.score;
  r.moves = static_cast<int>(play.moves.size());
  r.stars = StarsFor(play.score, r.targets);
  return r;
}

}  // namespace

int RunDaily(const std::vector<std::string>& args, const PieceCatalogue& catalogue) {
  std::string policy = "greedy";
  CivilDate from{2026, 1, 1};
  int days = 365, jobs = 1;
  bool json = false, perDay = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advancing i here makes the loop skip the value, while `a` still refers to the flag for later
    // messages.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) Usage(a + " needs a value");
      return args[++i];
    };
    auto whole = [&](const std::string& v, int min, int max) {
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      // strtol stops at the first non-digit, so "12x" leaves end on the x and is refused. A number
      // too big for long is clamped to its limit and fails the range check.
      if (v.empty() || *end != '\0' || n < min || n > max) Usage(a + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max));
      return static_cast<int>(n);
    };
    if (a == "--policy") {
      policy = value();
      if (policy != "random" && policy != "first" && policy != "greedy" && policy != "strong")
        Usage("--policy takes random, first, greedy or strong");
    } else if (a == "--from") {
      const std::string v = value();
      int y = 0, m = 0, d = 0;
      char tail = 0;
      // The final %c matches only when text is left after the day: "2026-1-011" has ten characters
      // but converts four fields, not three.
      if (v.size() != 10 || std::sscanf(v.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || !IsValidDate({y, m, d}))
        Usage("--from takes a date YYYY-MM-DD");
      from = {y, m, d};
    } else if (a == "--days") days = whole(value(), 1, 100000);
    else if (a == "--jobs") jobs = whole(value(), 1, 256);
    else if (a == "--json") json = true;
    else if (a == "--per-day") perDay = json = true;
    else Usage("unknown flag " + a);
  }

  const int first = DayNumber(from);
  std::vector<DayResult> results(static_cast<std::size_t>(days));
  std::atomic<int> nextDay{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int w = 0; w < jobs; ++w)
    workers.emplace_back([&] {
      // The atomic increment gives each index to one thread only, so the slots need no lock and
      // the results don't depend on the number of jobs.
      for (int i = nextDay++; i < days; i = nextDay++) results[static_cast<std::size_t>(i)] = PlayDay(policy, first + i, catalogue);
    });
  for (auto& t : workers) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::array<int, 4> stars{};
  long long scoreSum = 0, targetSum = 0;
  for (const DayResult& r : results) {
    // The star count is the index, so it must lie between 0 and 3.
    ++stars[static_cast<std::size_t>(r.stars)];
    scoreSum += r.score;
    targetSum += r.targets[2];
  }
  // The score as a share of the strong player's (per cent), at every tenth of the days.
  std::vector<int> shares;
  // 100LL keeps the product out of int range trouble, and the division drops the fraction. A day
  // on which the strong player scored nothing counts as 100.
  for (const DayResult& r : results) shares.push_back(r.strongScore > 0 ? static_cast<int>(100LL * r.score / r.strongScore) : 100);
  std::sort(shares.begin(), shares.end());
  std::vector<int> deciles;
  // With 365 days, q = 1 picks index 36 and q = 9 index 327; with one day every decile is that
  // day's share.
  for (int q = 1; q <= 9; ++q) deciles.push_back(shares[static_cast<std::size_t>(q * (days - 1) / 10)]);
  nlohmann::json j;
  j["policy"] = policy;
  j["from"] = DailyDateText(first);
  j["days"] = days;
  j["stars"] = stars;
  j["score_mean"] = static_cast<double>(scoreSum) / days;
  j["three_star_target_mean"] = static_cast<double>(targetSum) / days;
  j["share_of_strong_deciles"] = deciles;
  j["seconds"] = seconds;
  if (perDay) {
    auto& each = j["per_day"] = nlohmann::json::array();
    for (const DayResult& r : results) each.push_back({r.score, r.strongScore, r.targets});
  }
  if (json) {
    std::printf("%s\n", j.dump().c_str());
  } else {
    std::printf("%s, %d days from %s: stars 0/1/2/3 on %d/%d/%d/%d days; score mean %.1f, three-star target mean %.1f (%.2f s)\n",
                policy.c_str(), days, DailyDateText(first).c_str(), stars[0], stars[1], stars[2], stars[3], j["score_mean"].get<double>(),
                j["three_star_target_mean"].get<double>(), seconds);
  }
  return 0;
}

}  // namespace Tilora::Sim
