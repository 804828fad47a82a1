#include "Soak.h"

#include "BotPlayer.h"
#include "DriverPipe.h"
#include "RulesModel.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>
#include <sstream>

namespace fs = std::filesystem;

namespace Tilora::Bot {

namespace {

struct Totals {
  int runs = 0, moves = 0, kills = 0, restores = 0, games = 0, revives = 0, pauses = 0, focusLosses = 0, endKills = 0;
};

// What the store holds for a mode, as the soak last saw it saved: none once a game is over.
struct Expected {
  std::optional<nlohmann::json> saved;
  bool exactTime = false;  // read at a pause (the save itself), not some frames after a move's save
  int bonusInFlight = 0;   // seconds of cleared time items that may still be flying to the clock
  bool ended = false;      // read at the game's end, an offer to come: it comes back at its offer
  bool clockRuns = false;  // Time, read at the kill: the clock was saved at most a second before
};

[[noreturn]] void Fail(const std::string& why) { throw ModelMismatch("soak: " + why); }

std::string Cells(const nlohmann::json& s) { return Board::FromState(s).Describe(); }

// The restored game against the one saved before the kill.
void CheckRestored(int mode, const Expected& e, const nlohmann::json& now) {
  // A game saved at its end comes back at its continue offer (status 2); any other in play.
  const int status = e.ended ? 2 : 0;
  if (now.at("status") != status)
    Fail(std::string(ModeName(mode)) + (e.ended ? " killed at its end" : "") + " restarts into status " + now.at("status").dump());
  const auto tray = TrayFromState(now);
  for (const auto& p : tray)
    if (!p) Fail(std::string(ModeName(mode)) + " restarts with an empty tray slot");
  if (!e.saved) {
    // The last game ended (or none was played): a new one starts.
    if (now.at("score") != 0 || !now.at("grid").at("cells").empty() || now.at("life") != Rules::kLives)
      Fail(std::string(ModeName(mode)) + " after a finished game restarts into an old one:\n" + Cells(now));
    return;
  }
  const nlohmann::json& was = *e.saved;
  auto same = [&](const char* field) {
    if (now.at(field) != was.at(field))
      Fail(std::string(ModeName(mode)) + " restores " + field + " " + now.at(field).dump() + ", saved " + was.at(field).dump());
  };
  same("score");
  // The offer shown again spends the same life it spent before the kill.
  if (now.at("life").get<int>() != was.at("life").get<int>() - (e.ended ? 1 : 0))
    Fail(std::string(ModeName(mode)) + " restores life " + now.at("life").dump() + ", saved " + was.at("life").dump() +
         (e.ended ? " before its offer" : ""));
  same("level");
  same("counters");
  const Board a = Board::FromState(was), b = Board::FromState(now);
  for (int x = 0; x < a.size(); ++x)
    for (int y = 0; y < a.size(); ++y) {
      Cell ca = a.at(x, y), cb = b.at(x, y);
      // A time item's seconds show rounded up and run on: between the save and the state the soak
      // read after it, or in the restored game's first frame, the shown count may step by one.
      if (ca.type == kTimeItem && cb.type == kTimeItem && cb.count >= ca.count - 1 && cb.count <= ca.count + 1) cb.count = ca.count;
      // Read at the kill up to a second after the clock's last save: an item in its last second
      // then may have run out since.
      if (e.clockRuns && cb.type == kTimeItem && cb.count <= 1 && ca.type == kNoItem && ca.status == cb.status &&
          ca.color == cb.color)
        cb = ca;
      if (!(ca == cb))
        Fail(std::string(ModeName(mode)) + " restores cell (" + std::to_string(x) + "," + std::to_string(y) + ") differently\nsaved:\n" +
             Cells(was) + "restored:\n" + Cells(now));
    }
  const auto savedTray = TrayFromState(was);
  for (std::size_t i = 0; i < 3; ++i)
    if (!savedTray[i] || !tray[i] || !tray[i]->SamePiece(*savedTray[i]))
      Fail(std::string(ModeName(mode)) + " restores slot " + std::to_string(i) + " as " + (tray[i] ? tray[i]->Describe() : "empty") +
           ", saved " + (savedTray[i] ? savedTray[i]->Describe() : "empty"));
  if (mode == kTimeMode) {
    const double t0 = was.at("time").get<double>(), t1 = now.at("time").get<double>();
    // Saved at a pause: exact but for the restored game's first frame; saved after a move: up to
    // a settling step (six frames) before the soak read it.
    // A bonus still flying when the game was saved is counted in the save.
    // Read at the kill while the clock ran: saved up to a second before.
    const double below = 0.05, above = (e.exactTime ? 0.05 : e.clockRuns ? 1.0 : 0.2) + e.bonusInFlight;
    if (t1 < t0 - below || t1 > std::min<double>(Rules::kGameTime, t0 + above) + 0.01)
      Fail("Time restores " + std::to_string(t1) + " s left, saved " + std::to_string(t0) + " s" +
           (e.bonusInFlight ? " with up to " + std::to_string(e.bonusInFlight) + " s of bonus in flight" : ""));
  }
}

class Soak {
 public:
  Soak(std::string binary, fs::path data, std::uint64_t seed, double seconds)
      : m_binary(std::move(binary)), m_data(std::move(data)), m_seed(seed), m_seconds(seconds), m_rng(seed) {}

  int Run() {
    const auto start = std::chrono::steady_clock::now();
    const fs::path log = m_data / "stderr.log";
    int mode = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < m_seconds) {
      const std::uint64_t seed = m_seed + static_cast<std::uint64_t>(m_totals.runs);
      ++m_totals.runs;
      RunOnce(mode, seed, log);
      mode = (mode + 1) % 3;
    }
    ScanLog(log);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: seconds=%.0f runs=%d games=%d moves=%d kills=%d end_kills=%d restores=%d revives=%d pauses=%d focus_losses=%d failures=0\n",
                took, m_totals.runs, m_totals.games, m_totals.moves, m_totals.kills, m_totals.endKills, m_totals.restores,
                m_totals.revives, m_totals.pauses, m_totals.focusLosses);
    return 0;
  }

 private:
  int Chance(int outOf) { return std::uniform_int_distribution<int>(0, outOf - 1)(m_rng); }

  void RunOnce(int mode, std::uint64_t seed, const fs::path& log) {
    DriverPipe pipe(m_binary, {"--data-dir", m_data.string(), "--seed", std::to_string(seed), "--play", ModeName(mode)}, log.string());
    nlohmann::json state = pipe.Do("frames 1");
    const auto prefs = pipe.Ask("prefs");
    // No best score ever goes down.
    for (int m = 0; m < 3; ++m) {
      const int best = prefs.value(std::to_string(m) + "best_score", 0);
      if (best < m_best[m]) Fail("the best score of " + std::string(ModeName(m)) + " went down from " + std::to_string(m_best[m]) + " to " + std::to_string(best));
      m_best[m] = best;
    }
    CheckRestored(mode, m_expected[mode], state);
    if (m_expected[mode].saved) ++m_totals.restores;
    // The best a game has to beat is the one stored when it began: its own end stores its score.
    if (!m_expected[mode].saved) m_gameBest[mode] = m_best[mode];

    BotPlayer bot(pipe, state);
    bot.SetSeed(seed);
    bot.SetStoredBest(m_gameBest[mode]);
    Expected& expected = m_expected[mode];
    const int movesBeforeKill = 1 + Chance(40);
    // Time bonuses cleared lately, by the clock's reading then: a flight lasts under three seconds.
    std::vector<std::pair<double, int>> bonuses;
    auto inFlight = [&](const nlohmann::json& s) {
      int seconds = 0;
      if (mode != kTimeMode) return seconds;
      const double now = s.at("time").get<double>();
      if (bot.LastMoveTimeBonus() > 0) bonuses.emplace_back(now, bot.LastMoveTimeBonus());
      for (auto [at, bonus] : bonuses)
        if (at - now < 3.0) seconds += bonus;
      return seconds;
    };
    // A revive is saved at once; declined or spent, the game is gone.
    auto afterEnd = [&](bool revived) {
      m_totals.revives += revived;
      expected = revived ? Expected{bot.state(), false} : Expected{};
      if (!revived) ++m_totals.games;
      return revived;
    };
    bool over = false;
    if (state.at("status") == 2) over = !afterEnd(bot.ResumeAtOffer());
    for (int i = 0; i < movesBeforeKill && !over; ++i) {
      if (bot.PlayMove()) {
        expected = {bot.state(), false};
        expected.bonusInFlight = inFlight(bot.state());
      } else {
        const nlohmann::json atEnd = bot.state();
        const int flying = inFlight(atEnd);
        if (Chance(3) == 0) {
          // Killed in the end itself: with an offer to come the game is saved as it ended (the
          // losing move in), and without one it is gone at once.
          KillDuringEnd(pipe);
          if (atEnd.at("life").get<int>() >= 1) {
            expected = {atEnd, true, flying, true};
          } else {
            expected = {};
            ++m_totals.games;
          }
          ++m_totals.endKills;
          break;
        }
        if (!afterEnd(bot.FinishEnd())) break;
      }
      Disturb(pipe, bot, expected);
    }
    m_totals.moves += bot.result().moves;
    if (!over && bot.state().at("status") == 0) {
      if (Chance(3) == 0) {
        // A pause right before the end writes the game as it stands.
        const int flying = expected.bonusInFlight;
        expected = {pipe.Do("pause"), true, flying};
        ++m_totals.pauses;
      } else if (mode == kTimeMode) {
        // The clock runs on after the last move: the game as it stands now, its clock saved
        // within the last second.
        const int flying = expected.bonusInFlight;
        expected = {pipe.State(), false, flying};
        expected.clockRuns = true;
      }
    }
    const int status = pipe.Kill();
    ++m_totals.kills;
    if (status != 0) Fail(std::string(ModeName(mode)) + " seed " + std::to_string(seed) + " ended with status " + std::to_string(status) + " (see " + log.string() + ")");
  }

  // From the frame an end began: a kill before the banner, during it, at the continue offer or
  // during its rewarded video.
  void KillDuringEnd(DriverPipe& pipe) {
    static const char* const kMoments[] = {"wait 0.1", "wait 0.6", "wait 1.8", "wait 2.6"};
    const int moment = Chance(5);
    if (moment < 4) {
      pipe.Do(kMoments[moment]);
      return;
    }
    pipe.Do("wait 2.6");
    if (pipe.Ask("find btnWatchVideo").value("active", false)) pipe.Send("click btnWatchVideo");
    pipe.Do("wait 2");
  }

  // Between moves: now and then a pause and a resume, or a focus loss and its return.
  void Disturb(DriverPipe& pipe, BotPlayer& bot, Expected& expected) {
    if (bot.state().at("status") != 0) return;
    const int roll = Chance(12);
    if (roll == 0) {
      const int flying = expected.bonusInFlight;
      expected = {pipe.Do("pause"), true, flying};
      ++m_totals.pauses;
      pipe.Send("frames " + std::to_string(1 + Chance(30)));
      pipe.Send("resume");
    } else if (roll == 1) {
      pipe.Send("focus 0");
      pipe.Send("frames " + std::to_string(1 + Chance(30)));
      pipe.Send("focus 1");
      ++m_totals.focusLosses;
    } else {
      return;
    }
    auto s = pipe.Do("frames 1");
    // A game that paused itself on the focus loss is resumed as a player would.
    if (s.at("status") == 1) s = pipe.Do("click btnResume");
    if (s.at("status") == 1) s = pipe.Do("click btnPause");
    bot.Adopt(s);
  }

  void ScanLog(const fs::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (line.find("runtime error") != std::string::npos || line.find("ERROR: AddressSanitizer") != std::string::npos ||
          line.find("ERROR: LeakSanitizer") != std::string::npos)
        Fail("a sanitizer report in " + log.string() + ": " + line);
  }

  std::string m_binary;
  fs::path m_data;
  std::uint64_t m_seed;
  double m_seconds;
  std::mt19937_64 m_rng;
  Totals m_totals;
  Expected m_expected[3];
  int m_best[3] = {0, 0, 0};
  int m_gameBest[3] = {0, 0, 0};
};

}  // namespace

int RunSoak(const std::vector<std::string>& args, const std::string& defaultBinary) {
  std::string binary = defaultBinary;
  fs::path data;
  std::uint64_t seed = 1;
  double seconds = 60;
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "tilora_bot soak: %s needs a value\n", args[i].c_str());
        std::exit(2);
      }
      return args[++i];
    };
    if (args[i] == "--seconds") seconds = std::atof(value().c_str());
    else if (args[i] == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (args[i] == "--tilora") binary = value();
    else if (args[i] == "--data-dir") data = value();
    else {
      std::fprintf(stderr, "tilora_bot soak: unknown flag %s\n", args[i].c_str());
      return 2;
    }
  }
  if (!(seconds > 0)) {
    std::fprintf(stderr, "tilora_bot soak: --seconds needs a positive number\n");
    return 2;
  }
  const bool own = data.empty();
  if (own) {
    std::string templ = (fs::temp_directory_path() / "tilora-soak-XXXXXX").string();
    if (!mkdtemp(templ.data())) {
      std::perror("tilora_bot soak");
      return 1;
    }
    data = templ;
  }
  fs::create_directories(data);
  try {
    const int status = Soak(binary, data, seed, seconds).Run();
    if (own) fs::remove_all(data);
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora_bot soak: %s\n(data folder kept: %s)\n", e.what(), data.string().c_str());
    return 1;
  }
}

}  // namespace Tilora::Bot
