// tilora_bot: plays seeded games of the headless game through its driver and checks every move.
//   tilora_bot [--tilora PATH] [--mode classic|time|bomb|all] [--games N] [--seed S] [--jobs J]
//              [--no-revive] [--quiet] [--max-moves N] [--keep-data] [--data-root DIR]
//   tilora_bot soak [--seconds S] [--seed S] [--tilora PATH] [--data-dir DIR]
//   tilora_bot shots [--out DIR] [--tilora PATH]
//   tilora_bot record [--games N] [--seed S] [--max-moves N] [--out FILE] [--tilora PATH]
// Per game one line (mode, seed, moves, score, lines, revives, end reason, seconds, peak memory);
// at the end one summary line per mode. The first difference from the rules model stops the run
// with a message and exit status 1.
#include "BotPlayer.h"
#include "DriverPipe.h"
#include "Record.h"
#include "Shots.h"
#include "Soak.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Tilora::Bot;

namespace {

// `games` counts per mode and `seed` is the first seed in each mode, so the defaults play seeds 1
// to 10 in three modes, 30 games in all.
struct Options {
  std::string tilora = TILORA_BINARY;
  std::vector<int> modes{kClassicMode, kTimeMode, kBombMode};
  int games = 10;
  std::uint64_t seed = 1;
  int jobs = 1;
  bool quiet = false;
  bool keepData = false;
  fs::path dataRoot = fs::temp_directory_path();
  BotOptions bot;
};

struct Played {
  GameResult result;
  long peakKb = 0;
};

// Exit status 2 keeps a bad command line apart from a failed run, which gives 1. Being
// [[noreturn]], it can stand where a parser would otherwise have to produce a value.
[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "tilora_bot: %s\n"
               "usage: tilora_bot [--tilora PATH] [--mode classic|time|bomb|all] [--games N] [--seed S] [--jobs J]\n"
               "                  [--no-revive] [--quiet] [--max-moves N] [--keep-data] [--data-root DIR]\n"
               "       tilora_bot soak [--seconds S] [--seed S] [--tilora PATH] [--data-dir DIR]\n"
               "       tilora_bot shots [--out DIR] [--tilora PATH]\n",
               why);
  std::exit(2);
}

// strtol leaves `end` at the first character it did not take, so "12x" is refused at the x. The
// empty string needs its own test: there `end` already points at the terminator and the number
// would read as 0.
long Whole(const std::string& v, const char* flag, long min) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || n < min) Usage((std::string(flag) + " needs a whole number of at least " + std::to_string(min)).c_str());
  return n;
}

// mkdtemp writes a unique name over the six X's in place, hence the mutable string; games running
// side by side each get their own folder.
fs::path FreshDataDir(const fs::path& root) {
  std::string templ = (root / "tilora-bot-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw DriverError("cannot make a data folder in " + root.string());
  return templ;
}

// One game in a process and a data folder of its own. An exception on the way skips the removal at
// the end, so the folder of a failed game stays on disk.
Played PlayOne(const Options& o, int mode, std::uint64_t seed) {
  const fs::path data = FreshDataDir(o.dataRoot);
  const auto start = std::chrono::steady_clock::now();
  Played played;
  {
    // The inner block ends the pipe's life before the data folder is removed below.
    DriverPipe pipe(o.tilora, {"--data-dir", data.string(), "--seed", std::to_string(seed), "--play", ModeName(mode)});
    BotPlayer bot(pipe, pipe.Do("frames 1"), o.bot);
    // The key is the mode's number followed by best_score, so mode 1 reads "1best_score"; a folder
    // without that key gives 0.
    bot.SetStoredBest(pipe.Ask("prefs").value(std::to_string(mode) + "best_score", 0));
    bot.PlayToEnd();
    played.result = bot.result();
    const int status = pipe.Quit();
    // A non-zero exit fails the game even when the bot found nothing wrong with its moves.
    if (status != 0) throw DriverError("the game exited with status " + std::to_string(status) + " after " + ModeName(mode) + " seed " + std::to_string(seed));
    played.peakKb = pipe.peakKb();
  }
  played.result.mode = mode;
  played.result.seed = seed;
  // The time includes starting and ending the process, but not removing the folder.
  played.result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!o.keepData) fs::remove_all(data);
  return played;
}

int RunGames(const Options& o) {
  struct Job {
    int mode;
    std::uint64_t seed;
  };
  std::vector<Job> jobs;
  // The modes share their seeds: --seed 5 --games 3 queues 5, 6 and 7 for each mode, one mode
  // after the other.
  for (int mode : o.modes)
    for (int i = 0; i < o.games; ++i) jobs.push_back({mode, o.seed + static_cast<std::uint64_t>(i)});

  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex lock;
  std::map<int, std::vector<Played>> byMode;
  std::map<int, double> modeSeconds;  // wall time from the first to the last game of a mode
  std::string failure;
  const auto start = std::chrono::steady_clock::now();

  auto worker = [&] {
    for (;;) {
      // Reading and advancing the index is one atomic step, so no two workers get the same job.
      // After a failure no new job starts, but games already running play on to their end.
      const std::size_t i = next++;
      if (i >= jobs.size() || failed) return;
      try {
        // Played outside the lock, so games can run side by side; the lock below covers the output
        // and the shared maps.
        Played p = PlayOne(o, jobs[i].mode, jobs[i].seed);
        std::lock_guard<std::mutex> g(lock);
        const auto& r = p.result;
        if (!o.quiet)
          std::printf("%s seed=%llu moves=%d score=%d lines=%d revives=%d reason=\"%s\" seconds=%.3f peak_rss_mb=%.1f\n", ModeName(r.mode),
                      static_cast<unsigned long long>(r.seed), r.moves, r.score, r.lines, r.revives, r.reason.c_str(), r.seconds,
                      static_cast<double>(p.peakKb) / 1024.0);
        std::fflush(stdout);
        byMode[r.mode].push_back(p);
        // Adds up the games' own durations, so with several jobs the sum can pass the wall time:
        // two games of 3 s side by side add 6 s.
        modeSeconds[r.mode] += r.seconds;
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> g(lock);
        // An exception leaving a thread function would end the whole program, so it becomes a
        // message here. Only the first one is kept, and it is read after the joins.
        if (!failed) failure = std::string(ModeName(jobs[i].mode)) + " seed " + std::to_string(jobs[i].seed) + ": " + e.what();
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < o.jobs; ++j) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (failed) {
    std::fprintf(stderr, "tilora_bot: %s\n", failure.c_str());
    return 1;
  }
  std::size_t total = 0;
  for (int mode : o.modes) {
    const auto& games = byMode[mode];
    if (games.empty()) continue;
    double sum = 0;
    int best = 0, revives = 0;
    long peak = 0;
    for (const auto& g : games) {
      sum += g.result.score;
      best = std::max(best, g.result.score);
      revives += g.result.revives;
      peak = std::max(peak, g.peakKb);
    }
    total += games.size();
    // Games per second of one game process at a time: games over the time they took.
    std::printf("summary %s: games=%zu games_per_s=%.1f mean_score=%.1f best_score=%d revives=%d peak_rss_mb=%.1f\n", ModeName(mode),
                games.size(), static_cast<double>(games.size()) / modeSeconds[mode], sum / static_cast<double>(games.size()), best, revives,
                static_cast<double>(peak) / 1024.0);
  }
  // Divides by the wall time, so this figure shows what --jobs gains: 30 games in 15 s give 2.0,
  // however long each single game took.
  std::printf("summary all: games=%zu jobs=%d wall_s=%.2f games_per_s=%.1f\n", total, o.jobs, wall, static_cast<double>(total) / wall);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A subcommand counts only as the first argument and gets the arguments after its name.
  if (!args.empty() && args[0] == "shots") return RunShots(std::vector<std::string>(args.begin() + 1, args.end()), TILORA_BINARY);
  if (!args.empty() && args[0] == "record") return RunRecord(std::vector<std::string>(args.begin() + 1, args.end()), TILORA_BINARY);
  if (!args.empty() && args[0] == "soak") return RunSoak(std::vector<std::string>(args.begin() + 1, args.end()), TILORA_BINARY);
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps `i` past the value it returns, so the loop does not take that value for a flag.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) Usage((a + " needs a value").c_str());
      return args[++i];
    };
    if (a == "--tilora") o.tilora = value();
    else if (a == "--mode") {
      std::string m = value();
      if (m == "all") o.modes = {kClassicMode, kTimeMode, kBombMode};
      else if (auto mode = ModeFromName(m)) o.modes = {*mode};
      else Usage("--mode takes classic, time, bomb or all");
    } else if (a == "--games") o.games = static_cast<int>(Whole(value(), "--games", 1));
    else if (a == "--seed") o.seed = static_cast<std::uint64_t>(Whole(value(), "--seed", 0));
    else if (a == "--jobs") o.jobs = static_cast<int>(Whole(value(), "--jobs", 1));
    else if (a == "--max-moves") o.bot.maxMoves = static_cast<int>(Whole(value(), "--max-moves", 1));
    else if (a == "--no-revive") o.bot.revive = false;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--keep-data") o.keepData = true;
    else if (a == "--data-root") o.dataRoot = value();
    else Usage(("unknown flag " + a).c_str());
  }
  return RunGames(o);
}
