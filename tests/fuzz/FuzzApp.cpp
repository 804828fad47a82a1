#include "FuzzApp.h"

#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"

#include <cstdlib>
#include <unistd.h>

namespace Tilora::Fuzz {

const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    // In memory where the system offers it: the store syncs every write to disk, and an input
    // should cost its parsing, not a disk's flush.
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    static const auto p = base / ("tilora-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(p, ignored);
    });
    return p;
  }();
  return dir;
}

void BootGame(const std::string& scene, int mode) {
  using Game::Common::GameManager;
  EndGame();
  Game::Common::GameSetup::Register();
  Engine::AppConfig config;
  config.headless = true;
  config.dataDir = ScratchDir();
  config.seed = 1;
  config.startScene = scene;
  config.beforeStartScene = [mode] { GameManager::Instance()->SetGameMod(static_cast<Game::Common::GameMod>(mode)); };
  Engine::App::Instance().Boot(config);
  Engine::Driver::RunFrames(1);
}

void EndGame() {
  Engine::App::Instance().Shutdown();
  Game::Common::GameManager::DestroyInstance();
}

}  // namespace Tilora::Fuzz
