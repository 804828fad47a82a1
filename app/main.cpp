// Tilora's entry point: parses the flags, boots the app shell and registers the game.
#include "engine/platform/App.h"
#include "engine/platform/Application.h"
#include "engine/prefs/DataFolderLock.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/ModeTable.h"
#include "game/online/BoardClient.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::string Usage() {
  return "usage: tilora [--headless] [--data-dir DIR] [--seed N] [--size WxH] [--safe-area T,R,B,L] [--script FILE] [--play MODE] [--board-server URL]\n"
         "  --headless       no window and no audio device; commands from FILE or standard input\n"
         "  --data-dir DIR   where the preferences and saved games live (default: the per-user folder)\n"
         "  --seed N         seed of the game's random generator\n"
         "  --size WxH       the window's size (default: as it was left, else 450x800); headless: the screen's (720x1280)\n"
         "  --safe-area T,R,B,L  headless: the screen's safe-area insets in pixels (a notch, the system's bars)\n"
         "  --script FILE    headless commands, one a line\n"
         "  --play MODE      start a game at once: " +
         Tilora::Game::Common::ModeTable::NameList() + " (skips the home screen)\n"
         "  --board-server URL  the online daily board's server, http:// or https:// (default: the store's board_server, else none)\n";
}

// A whole number of at most five digits, nothing else (no sign, no blanks).
bool ParseSide(const std::string& s, int& v) {
  if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  v = std::stoi(s);
  return true;
}

// WxH with each side within 240..4096 and an aspect between 1:4 and 4:1: every screen the game
// lays out, and none whose art would take gigabytes to draw.
bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos || !ParseSide(s.substr(0, x), w) || !ParseSide(s.substr(x + 1), h)) return false;
  constexpr int kMin = 240, kMax = 4096;
  return w >= kMin && h >= kMin && w <= kMax && h <= kMax && w <= 4 * h && h <= 4 * w;
}

// T,R,B,L: four whole numbers of pixels, nothing else.
bool ParseInsets(const std::string& s, float (&sides)[4]) {
  std::size_t from = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = i < 3 ? s.find(',', from) : s.size();
    if (comma == std::string::npos) return false;
    int v = 0;
    if (!ParseSide(s.substr(from, comma - from), v)) return false;
    sides[i] = static_cast<float>(v);
    from = comma + 1;
  }
  return true;
}

// Empty when the script can be read, else why not.
std::string ScriptProblem(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  std::ifstream in(path);
  if (!in) return std::strerror(errno);
  return {};
}

// The process ends with _Exit, which skips the leak check a sanitizer build makes at exit: make it here.
void CheckLeaks() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  Tilora::Engine::AppConfig config;
  config.startScene = Tilora::Game::Common::Const::SCENE_HOME;
  bool safeAreaGiven = false;
  std::string boardServer;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tilora: %s needs a value\n%s", flag, Usage().c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--headless") {
      config.headless = true;
    } else if (a == "--data-dir") {
      config.dataDir = next("--data-dir");
      if (config.dataDir.empty()) {
        std::fprintf(stderr, "tilora: --data-dir needs a folder (leave the flag out for the per-user folder)\n");
        return 2;
      }
    } else if (a == "--seed") {
      const std::string v = next("--seed");
      std::uint64_t seed = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      if (v.empty() || ec != std::errc() || end != v.data() + v.size()) {
        std::fprintf(stderr, "tilora: --seed takes a whole number from 0 to %" PRIu64 "\n", UINT64_MAX);
        return 2;
      }
      config.seed = seed;
    } else if (a == "--size") {
      if (!ParseSize(next("--size"), config.width, config.height)) {
        std::fprintf(stderr, "tilora: --size takes WxH, each side 240 to 4096, aspect 1:4 to 4:1 (e.g. 720x1280)\n");
        return 2;
      }
      config.windowWidth = config.width;
      config.windowHeight = config.height;
      config.windowSizeGiven = true;
    } else if (a == "--safe-area") {
      if (!ParseInsets(next("--safe-area"), config.safeArea)) {
        std::fprintf(stderr, "tilora: --safe-area takes T,R,B,L, whole pixels (e.g. 141,0,102,0)\n");
        return 2;
      }
      safeAreaGiven = true;
    } else if (a == "--script") {
      config.script = next("--script");
      if (std::string why = ScriptProblem(config.script); !why.empty()) {
        std::fprintf(stderr, "tilora: cannot read script %s: %s\n", config.script.c_str(), why.c_str());
        return 1;
      }
    } else if (a == "--play") {
      const Tilora::Game::Common::ModeRules* rules = Tilora::Game::Common::ModeTable::Named(next("--play"));
      if (!rules) {
        std::fprintf(stderr, "tilora: --play takes %s\n", Tilora::Game::Common::ModeTable::NameList().c_str());
        return 2;
      }
      config.startScene = Tilora::Game::Common::Const::SCENE_PLAY;
      // As a mode button on the home screen does: the mode, then the game's music.
      config.beforeStartScene = [m = rules->mode] {
        Tilora::Game::Common::GameManager::Instance()->SetGameMod(m);
        Tilora::Game::Common::GameManager::InstanceAudio()->playGameMusic();
      };
    } else if (a == "--board-server") {
      const std::string v = next("--board-server");
      const auto address = Tilora::Game::Online::BoardClient::ServerAddress(v);
      if (!address) {
        std::fprintf(stderr, "tilora: --board-server takes an http:// or https:// address with a host (e.g. http://127.0.0.1:8080)\n");
        return 2;
      }
      boardServer = *address;
    } else if (a == "--help" || a == "-h") {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    } else {
      std::fprintf(stderr, "tilora: unknown flag %s\n%s", a.c_str(), Usage().c_str());
      return 2;
    }
  }
  if (safeAreaGiven) {
    // A real device's insets leave most of the screen: at least half of each side.
    const float* in = config.safeArea;
    if ((in[0] + in[2]) * 2.f > static_cast<float>(config.height) || (in[1] + in[3]) * 2.f > static_cast<float>(config.width)) {
      std::fprintf(stderr, "tilora: --safe-area leaves less than half of the %dx%d screen\n", config.width, config.height);
      return 2;
    }
  }
  // Two copies on one data folder would overwrite each other's saves: the second one stops. A
  // folder whose lock cannot be held at all is used without writing anything there.
  if (config.dataDir.empty()) config.dataDir = Tilora::Engine::Application::DefaultDataPath();
  std::string why;
  switch (Tilora::Engine::DataFolderLock::Acquire(config.dataDir, &why, &config.notSaved)) {
    case Tilora::Engine::DataFolderLock::Result::HELD: break;
    case Tilora::Engine::DataFolderLock::Result::BUSY: {
      const std::string busy = "another copy of Tilora is using the data folder " + config.dataDir.string() + "; close it first";
      std::fprintf(stderr, "tilora: %s\n", busy.c_str());
      if (!config.headless)
        Tilora::Engine::Application::ShowErrorBox(
            "Tilora", "Tilora is already running on this computer, with its games in\n" + config.dataDir.string() +
                          "\n\nClose it before starting another copy.");
      return 1;
    }
    case Tilora::Engine::DataFolderLock::Result::UNAVAILABLE:
      std::fprintf(stderr, "tilora: cannot lock the data folder %s (%s); this copy saves nothing there\n",
                   config.dataDir.c_str(), why.c_str());
      config.dataWritable = false;
      break;
  }
  // Whichever way the run ends (the end of input, quitting, a scene that cannot start, a failure
  // mid-game), the app is taken down the same orderly way before the process ends.
  int status = 1;
  auto& app = Tilora::Engine::App::Instance();
  // The online board's client lives as long as the app's scenes, which it runs in. Not on main's
  // stack: in a page, Run hands the loop to the browser and unwinds main as it returns.
  static std::unique_ptr<Tilora::Game::Online::BoardClient> board;
  board = Tilora::Game::Common::GameSetup::MakeBoard(boardServer);
  try {
    Tilora::Game::Common::GameSetup::Register(board.get());
    app.Boot(config);
    status = app.Run();
  } catch (const std::exception& e) {
    std::cout.flush();
    std::fprintf(stderr, "tilora: %s\n", e.what());
    status = 1;
  }
  std::cout.flush();
  app.Shutdown();
  board.reset();
  CheckLeaks();
  // Nothing is left for the exit handlers, and headless ends at once (as if killed at end of input).
  std::_Exit(status);
}
