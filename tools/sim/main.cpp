// tilora_sim: seeded games of any mode played on the rules core alone, without the scene.
//   tilora_sim [--mode classic|time|bomb|daily] [--policy greedy|random] [--games N] [--seed S] [--jobs N]
//              [--think S] [--no-revive] [--max-moves N] [--records DIR] [--resources DIR] [--json]
//   tilora_sim table [--games N] [--seed S] [--jobs N] [--think S] [--out DIR] [--resources DIR]
//   tilora_sim check [--games N] [--scene-games N] [--seed S] [--jobs N] [--tilora PATH] [--resources DIR]
//   tilora_sim replay FILE|- [--resources DIR]
//   tilora_sim daily [--policy random|first|greedy|strong] [--from YYYY-MM-DD] [--days N] [--jobs N] [--json]
// A game takes the continue offers while it has lives (as the bot does) unless --no-revive; in
// Time mode every move spends --think seconds of the clock (default 2). Game i plays seed S + i,
// the same deals as `tilora --seed S+i`; in daily mode it plays day S + i (day 0 is 2026-01-01).
// --records writes each game's record to DIR/<mode>-<seed>.json (daily: daily-<date>.json).
// `replay` reads a game record (from standard input for -), replays it on the core and prints
// {"score":N,"moves":N,"end":"…"}; a record that is not a legal game is refused on standard error,
// naming the entry, with exit status 1.
#include "Agreement.h"
#include "DailySim.h"
#include "PieceFiles.h"

#include "game/rules/Game.h"
#include "game/rules/Policy.h"
#include "game/rules/Record.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Tilora;
using namespace Tilora::Game::Rules;

namespace {

struct Options {
  GameMod mode = GameMod::Classic;
  PolicyKind policy = PolicyKind::Greedy;
  int games = 1000;
  std::uint64_t seed = 1;
  int jobs = 1;
  double think = 2.0;
  bool revive = true;
  int maxMoves = 100000;
  bool json = false;
  std::string resources = TILORA_SIM_RESOURCES;
  std::string out = "docs";
  int sceneGames = 0;
  std::string tilora = TILORA_BINARY;
  std::string records;  // a folder for each game's record; none when empty
  std::string replay;   // `replay`: the record's file, - for standard input
};

[[noreturn]] void Usage(const std::string& why) {
  std::fprintf(stderr,
               "tilora_sim: %s\n"
               "usage: tilora_sim [--mode classic|time|bomb|daily] [--policy greedy|random] [--games N] [--seed S] [--jobs N]\n"
               "                  [--think S] [--no-revive] [--max-moves N] [--records DIR] [--resources DIR] [--json]\n"
               "       tilora_sim table [--games N] [--seed S] [--jobs N] [--think S] [--out DIR] [--resources DIR]\n"
               "       tilora_sim check [--games N] [--scene-games N] [--seed S] [--jobs N] [--tilora PATH] [--resources DIR]\n"
               "       tilora_sim replay FILE|- [--resources DIR]\n",
               why.c_str());
  std::exit(2);
}

// strtoll stops at the first character it cannot use, so "12x" leaves `end` at the x and is
// refused. An empty string would leave `end` at the terminator and pass as 0, hence its own test.
long long Whole(const std::string& v, const std::string& flag, long long min) {
  char* end = nullptr;
  const long long n = std::strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || n < min) Usage(flag + " needs a whole number of at least " + std::to_string(min));
  return n;
}

const char* ModeName(GameMod m) { return RecordModeName(m); }
const char* PolicyName(PolicyKind p) { return p == PolicyKind::Greedy ? "greedy" : "random"; }
const char* EndName(EndReason r) {
  return r == EndReason::None ? "move_cap" : EndReasonName(r);
}
constexpr const char* kLevelNames[] = {"very_easy", "easy", "medium", "hard", "extreme"};

struct GameTally {
  int score = 0;
  int moves = 0;
  int level = 0;
  int revives = 0;
  EndReason end = EndReason::None;
  int deals = 0;           // pieces dealt: the openings, one per move, the revives'
  int dealsFitNowhere = 0; // deals after which no tray piece fits anywhere
};

// One game; its record goes to `o.records` when that is set. A daily game plays day `seed`.
GameTally PlayGame(const Options& o, const PieceCatalogue& catalogue, std::uint64_t seed) {
  const bool daily = o.mode == GameMod::Daily;
  const int day = static_cast<int>(seed);
  PolicyStream policy(seed * 0x2545F4914F6CDD1Dull + 1);
  GameState g = daily ? NewDailyGame(MakeDailyDeal(day, catalogue), catalogue) : NewSeededGame(o.mode, seed, catalogue);
  GameRecord record = daily ? NewDailyRecord(day, catalogue) : NewRecord(o.mode, seed, catalogue);
  GameTally r;
  r.deals = 3;
  const int thinkFrames = static_cast<int>(std::lround(o.think * TICKS_PER_SECOND));
  for (;;) {
    while (g.end == EndReason::None && r.moves < o.maxMoves) {
      PassTime(g, thinkFrames);
      if (g.end != EndReason::None) break;
      const auto choice = o.policy == PolicyKind::Greedy ? ChooseGreedy(g) : ChooseRandom(g, policy);
      if (!choice) {
        g.end = EndReason::NoMove;  // a restored tray may fit nowhere; a played one ends by the move
        break;
      }
      if (daily) DailyMove(g, day, choice->slot, choice->anchor, catalogue);
      else SeededMove(g, choice->slot, choice->anchor, catalogue);
      record.entries.push_back(RecordEntry::MoveAt(choice->slot, choice->anchor, g.ticks));
      ++r.moves;
      ++r.deals;
      if (g.end == EndReason::NoMove) ++r.dealsFitNowhere;
    }
    if (g.end == EndReason::None) break;  // the move cap
    if (!o.revive || !OfferContinue(g)) break;
    SeededRevive(g, catalogue);
    record.entries.push_back(RecordEntry::ReviveAt(g.ticks));
    r.deals += 3;
    ++r.revives;
  }
  r.score = g.score;
  r.level = static_cast<int>(g.level);
  r.end = g.end;
  if (!o.records.empty()) {
    record.ticks = g.ticks;
    const std::string name = std::string(ModeName(o.mode)) + "-" + (daily ? DayText(day) : std::to_string(seed)) + ".json";
    std::ofstream(std::filesystem::path(o.records) / name) << WriteRecord(record) << "\n";
  }
  return r;
}

// `tilora_sim replay`: the record's replay as one line of JSON, or the reason it is refused.
int RunReplay(const Options& o, const PieceCatalogue& catalogue) {
  std::string text;
  {
    std::ifstream file;
    if (o.replay != "-") {
      file.open(o.replay, std::ios::binary);
      if (!file) {
        std::fprintf(stderr, "tilora_sim replay: cannot read %s\n", o.replay.c_str());
        return 1;
      }
    }
    std::istream& in = o.replay == "-" ? std::cin : file;
    // One byte past the largest record a reader takes: anything longer is refused unread.
    text.resize(MAX_RECORD_TEXT + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  std::string error;
  const auto record = ReadRecord(text, error);
  if (!record) {
    std::fprintf(stderr, "tilora_sim replay: %s\n", error.c_str());
    return 1;
  }
  const ReplayResult result = Replay(*record, catalogue);
  if (!result.ok) {
    std::fprintf(stderr, "tilora_sim replay: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("{\"score\":%d,\"moves\":%d,\"end\":\"%s\"}\n", result.score, result.moves, EndReasonName(result.end));
  return 0;
}

struct Summary {
  Options options;
  std::vector<GameTally> games;
  double seconds = 0;
  long long moves = 0;
};

Summary Run(const Options& o, const PieceCatalogue& catalogue) {
  Summary s{o, std::vector<GameTally>(static_cast<std::size_t>(o.games)), 0, 0};
  if (!o.records.empty()) std::filesystem::create_directories(o.records);
  std::atomic<int> next{0};
  const auto start = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (int i; (i = next++) < o.games;) s.games[static_cast<std::size_t>(i)] = PlayGame(o, catalogue, o.seed + static_cast<std::uint64_t>(i));
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < o.jobs; ++j) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& g : s.games) s.moves += g.moves;
  return s;
}

// The value below which `q` of the sorted values lie (nearest rank).
int Percentile(const std::vector<int>& sorted, double q) {
  if (sorted.empty()) return 0;
  // The rank counts from 1: for 25 values and q = 0.5, ceil(12.5) gives rank 13, which is index
  // 12.
  const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size()))) ;
  // Rank 0 is caught before the subtraction, which would wrap round to a huge unsigned number and
  // pick the largest value instead of the smallest.
  return sorted[std::min(sorted.size() - 1, i == 0 ? 0 : i - 1)];
}

// Gathers the figures that PrintHuman and RunTable read back by key, so a renamed key must be
// renamed there as well. The ordered JSON type keeps the keys in the order they are set.
nlohmann::ordered_json ToJson(const Summary& s) {
  std::vector<int> scores, moves;
  std::map<std::string, int> ends, levels;
  long long deals = 0, nowhere = 0, revives = 0;
  double sum = 0;
  for (const auto& g : s.games) {
    scores.push_back(g.score);
    moves.push_back(g.moves);
    sum += g.score;
    ++ends[EndName(g.end)];
    ++levels[kLevelNames[std::clamp(g.level, 0, 4)]];
    deals += g.deals;
    nowhere += g.dealsFitNowhere;
    revives += g.revives;
  }
  std::sort(scores.begin(), scores.end());
  std::sort(moves.begin(), moves.end());
  // The floors here and on the seconds keep the divisions below away from zero.
  const double n = std::max<double>(1, static_cast<double>(s.games.size()));
  const double secs = std::max(s.seconds, 1e-9);
  nlohmann::ordered_json j;
  j["mode"] = ModeName(s.options.mode);
  j["policy"] = PolicyName(s.options.policy);
  j["games"] = s.games.size();
  j["moves"] = s.moves;
  j["seconds"] = std::round(s.seconds * 1000) / 1000;
  j["games_per_second"] = std::round(static_cast<double>(s.games.size()) / secs * 10) / 10;
  j["moves_per_second"] = std::round(static_cast<double>(s.moves) / secs);
  j["score"] = {{"mean", std::round(sum / n * 10) / 10},
                {"p10", Percentile(scores, 0.1)},
                {"p50", Percentile(scores, 0.5)},
                {"p90", Percentile(scores, 0.9)},
                {"max", scores.empty() ? 0 : scores.back()}};
  j["end_reasons"] = ends;
  j["levels"] = levels;
  j["moves_per_game"] = {{"mean", std::round(static_cast<double>(s.moves) / n * 10) / 10},
                         {"p10", Percentile(moves, 0.1)},
                         {"p50", Percentile(moves, 0.5)},
                         {"p90", Percentile(moves, 0.9)}};
  j["revives"] = revives;
  // A percentage with three decimals: 3 of 2000 deals give 0.0015, then 150, then 0.15.
  j["deals_fit_nowhere"] = deals ? std::round(static_cast<double>(nowhere) / static_cast<double>(deals) * 100000) / 1000 : 0.0;
  j["jobs"] = s.options.jobs;
  j["think_seconds"] = s.options.mode == GameMod::Time ? s.options.think : 0.0;
  return j;
}

// Reads the finished JSON rather than the summary, so the text agrees with what --json prints.
// Indexing a const JSON object requires the key to exist, so ToJson must set each key used here.
void PrintHuman(const nlohmann::ordered_json& j) {
  std::printf("%s %s: %d games, %lld moves in %.2f s (%.1f games/s, %.0f moves/s)\n", j["mode"].get<std::string>().c_str(),
              j["policy"].get<std::string>().c_str(), j["games"].get<int>(), j["moves"].get<long long>(), j["seconds"].get<double>(),
              j["games_per_second"].get<double>(), j["moves_per_second"].get<double>());
  std::printf("  score: mean %.1f, p10 %d, p50 %d, p90 %d, max %d\n", j["score"]["mean"].get<double>(), j["score"]["p10"].get<int>(),
              j["score"]["p50"].get<int>(), j["score"]["p90"].get<int>(), j["score"]["max"].get<int>());
  std::printf("  moves per game: mean %.1f, p50 %d; deals after which nothing fits: %.3f %%\n", j["moves_per_game"]["mean"].get<double>(),
              j["moves_per_game"]["p50"].get<int>(), j["deals_fit_nowhere"].get<double>());
  std::printf("  end reasons: %s; levels reached: %s\n", j["end_reasons"].dump().c_str(), j["levels"].dump().c_str());
}

// The score spread of a run as its percentiles 0 to 100 (the score that share of games stays at or
// below), for the plot.
std::vector<int> Percentiles(const Summary& s) {
  std::vector<int> scores;
  for (const auto& g : s.games) scores.push_back(g.score);
  std::sort(scores.begin(), scores.end());
  std::vector<int> out;
  // Entry q belongs to percent q, 101 entries in all. front() needs at least one score, which main
  // ensures by refusing --games below 1.
  for (int q = 0; q <= 100; ++q) out.push_back(q == 0 ? scores.front() : Percentile(scores, q / 100.0));
  return out;
}

int RunTable(Options o, const PieceCatalogue& catalogue) {
  namespace fs = std::filesystem;
  fs::create_directories(o.out);
  std::ofstream md(fs::path(o.out) / "balance.md");
  std::ofstream dat(fs::path(o.out) / "balance_scores.dat");
  const char* header =
      "| mode | policy | games | score mean | p10 | p50 | p90 | max | moves per game, mean (p50) | level reached (VE/E/M/H/X %) | ends "
      "(no move / time up / bomb %) | deals after which no piece fits | games/s |\n"
      "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  md << header;
  std::printf("%s", header);
  std::vector<std::pair<std::string, std::vector<int>>> columns;
  for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb})
    for (PolicyKind policy : {PolicyKind::Greedy, PolicyKind::Random}) {
      o.mode = mode;
      o.policy = policy;
      const Summary s = Run(o, catalogue);
      const auto j = ToJson(s);
      const double n = static_cast<double>(s.games.size());
      auto share = [&](const nlohmann::ordered_json& m, const char* key) { return 100.0 * m.value(key, 0) / n; };
      char line[512];
      std::snprintf(line, sizeof line, "| %s | %s | %d | %.0f | %d | %d | %d | %d | %.0f (%d) | %.0f/%.0f/%.0f/%.0f/%.0f | %.0f / %.0f / %.0f | %.2f %% | %.0f |\n",
                    ModeName(mode), PolicyName(policy), j["games"].get<int>(), j["score"]["mean"].get<double>(), j["score"]["p10"].get<int>(),
                    j["score"]["p50"].get<int>(), j["score"]["p90"].get<int>(), j["score"]["max"].get<int>(),
                    j["moves_per_game"]["mean"].get<double>(), j["moves_per_game"]["p50"].get<int>(), share(j["levels"], "very_easy"),
                    share(j["levels"], "easy"), share(j["levels"], "medium"), share(j["levels"], "hard"), share(j["levels"], "extreme"),
                    share(j["end_reasons"], "no_move"), share(j["end_reasons"], "time_up"), share(j["end_reasons"], "bomb_blast"),
                    j["deals_fit_nowhere"].get<double>(), j["games_per_second"].get<double>());
      md << line;
      std::printf("%s", line);
      std::fflush(stdout);
      columns.emplace_back(std::string(ModeName(mode)) + "_" + PolicyName(policy), Percentiles(s));
    }
  // One row per percent of the games: the share that reaches at least each run's score there.
  dat << "# share_reaching";
  for (const auto& c : columns) dat << " " << c.first;
  dat << "\n";
  for (int q = 0; q <= 100; ++q) {
    dat << 100 - q;
    for (const auto& c : columns) dat << " " << std::max(1, c.second[static_cast<std::size_t>(q)]);
    dat << "\n";
  }
  std::printf("wrote %s and %s\n", (fs::path(o.out) / "balance.md").c_str(), (fs::path(o.out) / "balance_scores.dat").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "daily") {
    PieceCatalogue pieces;
    try {
      pieces = Sim::LoadPieceCatalogue(TILORA_SIM_RESOURCES);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tilora_sim: %s\n", e.what());
      return 1;
    }
    return Sim::RunDaily({args.begin() + 1, args.end()}, pieces);
  }
  std::string command;
  if (!args.empty() && (args[0] == "table" || args[0] == "check" || args[0] == "replay")) {
    command = args[0];
    args.erase(args.begin());
  }
  Options o;
  if (command == "replay") {
    if (args.empty() || (args[0].size() > 1 && args[0][0] == '-')) Usage("replay needs a record's file, or - for standard input");
    o.replay = args[0];
    args.erase(args.begin());
  }
  if (command == "table") o.games = 10000;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) Usage(a + " needs a value");
      return args[++i];
    };
    if (a == "--mode") {
      const std::string m = value();
      if (m == "classic") o.mode = GameMod::Classic;
      else if (m == "time") o.mode = GameMod::Time;
      else if (m == "bomb") o.mode = GameMod::Bomb;
      else if (m == "daily") o.mode = GameMod::Daily;
      else Usage("--mode takes classic, time, bomb or daily");
    } else if (a == "--policy") {
      const std::string p = value();
      if (p == "greedy") o.policy = PolicyKind::Greedy;
      else if (p == "random") o.policy = PolicyKind::Random;
      else Usage("--policy takes greedy or random");
    } else if (a == "--games") o.games = static_cast<int>(Whole(value(), a, 1));
    else if (a == "--seed") o.seed = static_cast<std::uint64_t>(Whole(value(), a, 0));
    else if (a == "--jobs") o.jobs = static_cast<int>(Whole(value(), a, 1));
    else if (a == "--think") {
      const std::string v = value();
      char* end = nullptr;
      o.think = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !(o.think >= 0 && o.think <= 600)) Usage("--think takes seconds from 0 to 600");
    } else if (a == "--no-revive") o.revive = false;
    else if (a == "--max-moves") o.maxMoves = static_cast<int>(Whole(value(), a, 1));
    else if (a == "--resources") o.resources = value();
    else if (a == "--json") o.json = true;
    else if (a == "--out") o.out = value();
    else if (a == "--scene-games") o.sceneGames = static_cast<int>(Whole(value(), a, 0));
    else if (a == "--tilora") o.tilora = value();
    else if (a == "--records") o.records = value();
    else Usage("unknown flag " + a);
  }
  if (o.mode == GameMod::Daily && o.seed + static_cast<std::uint64_t>(o.games) - 1 > static_cast<std::uint64_t>(LastRecordDay()))
    Usage("daily games play days 0 to " + std::to_string(LastRecordDay()) + ": --seed plus --games reaches past them");
  PieceCatalogue catalogue;
  try {
    catalogue = Sim::LoadPieceCatalogue(o.resources);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora_sim: %s\n", e.what());
    return 1;
  }
  if (command == "replay") return RunReplay(o, catalogue);
  if (command == "table") return RunTable(o, catalogue);
  if (command == "check") return Sim::RunAgreement(catalogue, {o.games, o.sceneGames, o.seed, o.jobs, o.tilora});
  const Summary s = Run(o, catalogue);
  const auto j = ToJson(s);
  PrintHuman(j);
  if (o.json) std::printf("%s\n", j.dump().c_str());
  return 0;
}
