/*
 * Plays seeded bot games in each mode, one child process per game, and writes a text line at the
 * start, after each settled move and at each end. The bot drives the game through the pipe, and
 * its settle callback both writes the move line and advances the count that the move limit tests.
 * Each game begins in an emptied data folder, so its lines do not depend on the game before it. A
 * thrown error stops the whole recording with status 1, leaving the lines already written.
 */
#include "Record.h"

#include "BotPlayer.h"
#include "DriverPipe.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tilora::Bot {

namespace {

// The rule fields of a play-scene state; the looks (shown score, audio, effects) are left out.
nlohmann::json RuleFields(const nlohmann::json& s) {
  nlohmann::json tray = nlohmann::json::array();
  // An empty slot is written as null rather than skipped, so a piece's place in the array is still
  // its slot.
  for (const auto& p : s.at("tray"))
    tray.push_back(p.is_null() ? nlohmann::json()
                               : nlohmann::json{p.at("level"), p.at("id"), p.at("color"), p.at("angle"), p.at("blocks"), p.at("selectable")});
  return {{"score", s.at("score")}, {"level", s.at("level")}, {"life", s.at("life")},     {"status", s.at("status")},
          {"cells", s.at("grid").at("cells")}, {"tray", tray},  {"counters", s.at("counters")}, {"time", s.at("time")}};
}

}  // namespace

int RunRecord(const std::vector<std::string>& args, const std::string& defaultBinary) {
  std::string tilora = defaultBinary, out;
  int games = 8, maxMoves = 150;
  std::uint64_t seed = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Moves `i` on to the value, so the loop's own increment then lands on the next flag.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "tilora_bot record: %s needs a value\n", args[i].c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (args[i] == "--games") games = std::atoi(value().c_str());
    else if (args[i] == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (args[i] == "--max-moves") maxMoves = std::atoi(value().c_str());
    else if (args[i] == "--out") out = value();
    else if (args[i] == "--tilora") tilora = value();
    else {
      std::fprintf(stderr, "tilora_bot record: unknown flag %s\n", args[i].c_str());
      return 2;
    }
  }
  std::ofstream file;
  if (!out.empty()) file.open(out);
  std::ostream& o = out.empty() ? std::cout : file;

  try {
    for (int mode : {kClassicMode, kTimeMode, kBombMode})
      for (int g = 0; g < games; ++g) {
        // Modes share the same seeds: with --seed 1 and 8 games, each mode plays seeds 1 to 8.
        const std::uint64_t s = seed + static_cast<std::uint64_t>(g);
        // Half the games greedy (they reach the harder deals), half random (they end sooner, in
        // every way); in Time every other game thinks long enough for the clock to run out.
        BotOptions options;
        // Zero selects the greedy policy. Game 1 from seed 1 has s = 2 and gets 15839.
        options.randomPolicy = g % 2 ? s * 7919 + 1 : 0;
        // Games 2, 3, 6, 7 and so on think long, which gives each policy its share of slow games.
        options.thinkSeconds = mode == kTimeMode && g % 4 >= 2 ? 7.0 : 0.0;
        const std::string game = std::string(ModeName(mode)) + " " + std::to_string(s);
        int move = 0;
        options.onSettled = [&](const nlohmann::json& state) {
          o << game << " move " << ++move << " " << RuleFields(state).dump() << "\n";
        };
        const fs::path data = fs::temp_directory_path() / ("tilora-record-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        {
          // The pipe lives in this inner block so that it is gone before its data folder is
          // removed.
          DriverPipe pipe(tilora, {"--data-dir", data.string(), "--seed", std::to_string(s), "--play", ModeName(mode)});
          BotPlayer bot(pipe, pipe.Do("frames 1"), options);
          bot.SetSeed(s);
          o << game << " start " << RuleFields(bot.state()).dump() << "\n";
          for (;;) {
            while (move < maxMoves && bot.PlayMove()) {
            }
            // A game cut off at the limit gets no end line.
            if (move >= maxMoves) break;
            // A revived game goes on under the same move count, so it may write several end lines.
            const bool revived = bot.FinishEnd();
            o << game << " end \"" << bot.result().reason << "\" " << RuleFields(pipe.State()).dump() << "\n";
            if (!revived) break;
          }
          pipe.Kill();
        }
        fs::remove_all(data);
      }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora_bot record: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace Tilora::Bot
