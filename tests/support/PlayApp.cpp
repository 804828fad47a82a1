/*
 * Starts the real play scene in a chosen mode and brings it quickly to states that tests need,
 * such as an empty board or a finished game. Each start drops the old GameManager, registers the
 * game and sets the mode just before the scene loads. The accessors go through the live
 * PlayManager, so they need a started game.
 */
#include "support/PlayApp.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioPlayback.h"
#include "engine/platform/AdsSdk.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/TimebarManager.h"
#include "game/setup/GameSetup.h"

namespace Tilora::Testing {

using Game::Common::GameManager;

void BootPlay(const std::filesystem::path& dataDir, Game::Common::GameMod mode) {
  GameManager::DestroyInstance();  // a fresh one starts in Classic
  Game::Common::GameSetup::Register();
  Engine::AppConfig c;
  c.headless = true;
  c.dataDir = dataDir;
  c.seed = 1;
  c.startScene = "PlayScene";
  c.beforeStartScene = [mode] { GameManager::Instance()->SetGameMod(mode); };
  Engine::App::Instance().Boot(c);
  Engine::Driver::RunFrames(1);
}

void BootClassicPlay(const std::filesystem::path& dataDir) { BootPlay(dataDir, Game::Common::GameMod::Classic); }

void PlayApp::StartGame(Game::Common::GameMod mode, int width, int height) {
  GameManager::DestroyInstance();
  Game::Common::GameSetup::Register();
  Boot("PlayScene", nullptr, width, height, [mode] { GameManager::Instance()->SetGameMod(mode); });
  Frames(1);
}

// Must come before the game starts. SetUp only names the data folder, so it is created here, and
// the temporary stream closes the file at the end of the statement.
void PlayApp::Seed(const nlohmann::json& prefs) {
  std::filesystem::create_directories(dataDir);
  std::ofstream(dataDir / "prefs.json") << prefs.dump();
}

// The data folder stays the same, so the new run reads what the old one saved; the screen returns
// to the default size.
void PlayApp::Restart(Game::Common::GameMod mode) {
  Engine::App::Instance().Shutdown();
  StartGame(mode);
}

void PlayApp::TearDown() {
  // The app goes down first, so the manager is dropped only once the running scene is done with
  // it.
  HeadlessApp::TearDown();
  GameManager::DestroyInstance();
}

Game::Play::PlayManager* PlayApp::play() { return Game::Play::PlayManager::Instance(); }
Game::Play::GridManager* PlayApp::grid() { return play()->GridManager(); }
Game::Play::PuzzleManager* PlayApp::tray() { return play()->PuzzleManager(); }
Game::Play::TouchController* PlayApp::touch() { return play()->TouchController(); }

bool PlayApp::Sounding(const Game::Audio::AudioManager::Clip& clip) {
  for (const Engine::Audio* audio : Engine::AudioPlayback::Instance().Playing())
    if (audio->Clip() == clip && !audio->IsStopping()) return true;
  return false;
}

void PlayApp::ClearBoard() {
  // The rules board and the cells on screen are separate: without ShowBoard the old blocks would
  // stay visible.
  play()->Game().board = Game::Rules::Board(GameConfig::GRID_WIDTH);
  grid()->ShowBoard();
}

void PlayApp::EndByNoMove() {
  Game::Play::GridManager::Cells all;
  for (const auto& col : grid()->ListBlock())
    for (auto* b : col) all.push_back(b);
  grid()->VirtualFill(all, Game::Common::BlockColor::BLUE);
  grid()->FillBlock(all);
  grid()->EndOfMove();
  // A failed ASSERT leaves only this function, so EndTheGame would still return its reason.
  ASSERT_EQ(play()->GameStatus(), Game::Common::GameState::IS_GAME_OVER);
}

const char* PlayApp::EndTheGame(Game::Common::GameMod mode) {
  using Game::Common::GameMod;
  if (mode == GameMod::Time) {
    play()->TimebarManager()->SetRemainingTime(0.05f);
    // At 60 frames a second four frames last about 0.067 s, just past the 0.05 s left.
    Frames(4);
    return GameConfig::TIME_UP;
  }
  if (mode == GameMod::Bomb) {
    if (grid()->ListBlockBomb().empty()) {
      EXPECT_TRUE(grid()->GenerateBombItem()) << "no filled cell to put a bomb on";
    }
    // Asked again because placing a bomb may have failed, and back() on an empty list is
    // undefined.
    if (!grid()->ListBlockBomb().empty()) {
      auto* bomb = grid()->ListBlockBomb().back();
      // The bomb is set again in place with a final 1, so that a single end of move runs its count
      // out.
      grid()->SetCell(bomb->Id(), bomb->Color(), Game::Common::BlockType::BOMB, 0.f, 1);
    }
    grid()->EndOfMove();
    return GameConfig::BOMB_BLAST;
  }
  EndByNoMove();
  return GameConfig::NO_MOVE;
}

void PlayApp::WatchWholeVideo() {
  Driver("click btnWatchVideo");
  ASSERT_EQ(Engine::AdsSdk::Instance().ShowingKind(), "rewarded");
  // The close button is clicked only after the countdown has been sat out.
  Driver("wait 5");
  Driver("click btnCloseAd");
  Frames(1);
}

}  // namespace Tilora::Testing
