#include "Shots.h"

#include "BotPlayer.h"
#include "DriverPipe.h"
#include "RulesModel.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tilora::Bot {

namespace {

class Shots {
 public:
  Shots(std::string binary, fs::path out) : m_binary(std::move(binary)), m_out(std::move(out)) {}

  void Run() {
    fs::create_directories(m_out);
    Home();
    for (int mode : {kClassicMode, kTimeMode, kBombMode}) Play(mode);
    Ends();
    Statistics();
  }

 private:
  fs::path Fresh(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("tilora-shots-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    m_dirs.push_back(d);
    return d;
  }
  void Screen(DriverPipe& pipe, const std::string& name) {
    const fs::path file = m_out / (name + ".png");
    pipe.Send("screen " + file.string());
    pipe.Ask("find __shot__");  // the answer comes once the picture is written, or with its error
    std::printf("shot: %s\n", file.string().c_str());
  }

  void Home() {
    DriverPipe pipe(m_binary, {"--data-dir", Fresh("home").string(), "--seed", "3"});
    pipe.Send("frames 90");
    Screen(pipe, "home");
    pipe.Send("click btnSetting");
    pipe.Send("frames 45");
    Screen(pipe, "settings");
    pipe.Send("click btnClose");
    pipe.Send("frames 45");
    pipe.Send("click btnRate");
    pipe.Send("frames 45");
    Screen(pipe, "rating");
    pipe.Quit();
  }

  // A game well under way: a piece held over the board with its ghost showing, then a drop that
  // clears lines, caught mid-clear.
  void Play(int mode) {
    const std::string name = ModeName(mode);
    DriverPipe pipe(m_binary, {"--data-dir", Fresh(name).string(), "--seed", "11", "--play", name});
    bool cleared = false;
    BotOptions options;
    int moves = 0;
    options.onDropped = [&](int lines) {
      // Two lines and their combo banner where the game gives them soon enough; Bomb games are short.
      if (cleared || moves < 12 || lines < (moves < 60 && mode != kBombMode ? 2 : 1)) return;
      pipe.Send("frames 5");
      Screen(pipe, "clear_" + name);
      cleared = true;
    };
    BotPlayer bot(pipe, pipe.Do("frames 1"), options);
    bool held = false;
    for (; moves < 400 && !(held && cleared); ++moves) {
      // From the twelfth move on a player's pace: the last move's "+N" has floated away.
      if (moves >= 12) bot.Adopt(pipe.Do("frames 70"));
      if (!held && moves >= 14 && bot.state().at("status") == 0) held = Hold(pipe, bot, "play_" + name);
      if (!bot.PlayMove()) break;
    }
    pipe.Kill();
  }

  // Lifts the middle piece and carries it over the board until its ghost shows, takes the
  // picture, then carries it back to the tray, where letting go returns it.
  bool Hold(DriverPipe& pipe, BotPlayer& bot, const std::string& shot) {
    const auto tray = pipe.Ask("find PanelPuzzleTaskbar");
    const auto tray2 = TrayFromState(bot.state());
    if (!tray2[1] || !tray2[1]->selectable) return false;
    const double tx = tray.at("x"), ty = tray.at("y");
    bool shown = false;
    pipe.Send("down " + std::to_string(tx) + " " + std::to_string(ty));
    for (int cell = 0; cell < 30 && !shown; ++cell) {
      const auto target = pipe.Ask("find " + std::to_string(2 + cell % 6) + "-" + std::to_string(cell / 6));
      pipe.Send("move " + std::to_string(target.at("x").get<double>()) + " " + std::to_string(target.at("y").get<double>()));
      const auto s = pipe.State();
      for (const auto& c : s.at("grid").at("cells")) shown = shown || c.at(2) == kPreview;
    }
    if (shown) Screen(pipe, shot);
    pipe.Send("move " + std::to_string(tx) + " " + std::to_string(ty));
    pipe.Send("up");
    pipe.Send("frames 40");
    bot.Refresh();
    return shown;
  }

  // The ends: a first game's continue offer, its rewarded ad, the interstitial and the new-record
  // popup; then the ordinary game-over popup under a best score out of reach.
  void Ends() {
    {
      DriverPipe pipe(m_binary, {"--data-dir", Fresh("record").string(), "--seed", "5", "--play", "bomb"});
      BotOptions options;
      bool offered = false, rewarded = false;
      options.onMoment = [&](const std::string& moment) {
        if (moment == "offer" && !offered) {
          pipe.Send("frames 40");
          Screen(pipe, "continue");
          offered = true;
        } else if (moment == "rewarded" && !rewarded) {
          pipe.Send("frames 90");
          Screen(pipe, "ad_rewarded");
          rewarded = true;
        } else if (moment == "interstitial") {
          pipe.Send("frames 60");
          Screen(pipe, "ad_interstitial");
        } else if (moment == "gameover") {
          pipe.Send("frames 90");  // the popup's entrance has played
          Screen(pipe, "new_record");
        }
      };
      BotPlayer bot(pipe, pipe.Do("frames 1"), options);
      bot.SetStoredBest(0);
      bot.PlayToEnd();
      pipe.Quit();
    }
    {
      const fs::path data = Fresh("gameover");
      std::ofstream(data / "prefs.json") << R"({"2best_score":99999})";
      DriverPipe pipe(m_binary, {"--data-dir", data.string(), "--seed", "6", "--play", "bomb"});
      BotOptions options;
      options.revive = false;
      options.onMoment = [&](const std::string& moment) {
        if (moment != "gameover") return;
        pipe.Send("frames 90");
        Screen(pipe, "game_over");
      };
      BotPlayer bot(pipe, pipe.Do("frames 1"), options);
      bot.SetStoredBest(99999);
      bot.PlayToEnd();
      pipe.Quit();
    }
  }

  // The statistics popup after a run of real games, its chart full (Bomb games are short), then
  // a mode not played yet.
  void Statistics() {
    DriverPipe pipe(m_binary, {"--data-dir", Fresh("stats").string(), "--seed", "8", "--play", "bomb"});
    BotOptions options;
    options.revive = false;
    for (int game = 0; game < 52; ++game) {
      if (game > 0) {
        pipe.Send("click btnReplay");
        pipe.Send("frames 2");
      }
      BotPlayer bot(pipe, pipe.Do("frames 1"), options);
      bot.PlayToEnd();
    }
    pipe.Send("click btnHome");
    pipe.Send("frames 90");
    pipe.Send("click btnStats");
    pipe.Send("frames 45");
    Screen(pipe, "stats");
    pipe.Send("click btnTabTime");
    pipe.Send("frames 2");
    Screen(pipe, "stats_empty");
    pipe.Quit();
  }

  std::string m_binary;
  fs::path m_out;
  std::vector<fs::path> m_dirs;

 public:
  ~Shots() {
    std::error_code ec;
    for (const auto& d : m_dirs) fs::remove_all(d, ec);
  }
};

}  // namespace

int RunShots(const std::vector<std::string>& args, const std::string& defaultBinary) {
  std::string binary = defaultBinary;
  fs::path out = "docs";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
    else if (args[i] == "--tilora" && i + 1 < args.size()) binary = args[++i];
    else {
      std::fprintf(stderr, "tilora_bot shots: unknown or incomplete flag %s\n", args[i].c_str());
      return 2;
    }
  }
  try {
    Shots(binary, fs::absolute(out)).Run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora_bot shots: %s\n", e.what());
    return 1;
  }
}

}  // namespace Tilora::Bot
