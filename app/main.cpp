// Tilora's entry point: parses the flags, boots the app shell and registers the game.
#include "engine/platform/App.h"
#include "game/common/GameManager.h"
#include "game/common/GameSetup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

const char* kUsage =
    "usage: tilora [--headless] [--data-dir DIR] [--seed N] [--size WxH] [--script FILE] [--play MODE]\n"
    "  --headless       no window and no audio device; commands from FILE or standard input\n"
    "  --data-dir DIR   where the preferences and saved games live (default: the per-user folder)\n"
    "  --seed N         seed of the game's random generator\n"
    "  --size WxH       render resolution (default 720x1280)\n"
    "  --script FILE    headless commands, one a line\n"
    "  --play MODE      start a game at once: classic, time or bomb (skips the home screen)\n";

bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    w = std::stoi(s.substr(0, x));
    h = std::stoi(s.substr(x + 1));
  } catch (const std::exception&) {
    return false;
  }
  return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  Tilora::Engine::AppConfig config;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tilora: %s needs a value\n%s", flag, kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--headless") {
      config.headless = true;
    } else if (a == "--data-dir") {
      config.dataDir = next("--data-dir");
    } else if (a == "--seed") {
      std::string v = next("--seed");
      char* end = nullptr;
      unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || v[0] == '-' || *end != '\0') {
        std::fprintf(stderr, "tilora: --seed needs a whole number\n");
        return 2;
      }
      config.seed = seed;
    } else if (a == "--size") {
      if (!ParseSize(next("--size"), config.width, config.height)) {
        std::fprintf(stderr, "tilora: --size needs WxH, e.g. 720x1280\n");
        return 2;
      }
    } else if (a == "--script") {
      config.script = next("--script");
    } else if (a == "--play") {
      std::string mode = next("--play");
      using Tilora::Game::Common::GameMod;
      GameMod m;
      if (mode == "classic") m = GameMod::Classic;
      else if (mode == "time") m = GameMod::Time;
      else if (mode == "bomb") m = GameMod::Bomb;
      else {
        std::fprintf(stderr, "tilora: --play takes classic, time or bomb\n");
        return 2;
      }
      config.startScene = "PlayScene";
      config.beforeStartScene = [m] { Tilora::Game::Common::GameManager::Instance()->SetGameMod(m); };
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "tilora: unknown flag %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  try {
    Tilora::Game::Common::GameSetup::Register();
    auto& app = Tilora::Engine::App::Instance();
    app.Boot(config);
    int status = app.Run();
    std::cout.flush();
    if (!config.headless) app.Shutdown();
    // Headless ends at once (as if killed at end of input); the OS reclaims everything.
    std::_Exit(status);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora: %s\n", e.what());
    return 1;
  }
}
