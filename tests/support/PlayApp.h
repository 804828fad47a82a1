// Test fixture: the real play scene booted headless in a mode, with quick ways to its managers.
#pragma once

#include "game/audio/AudioManager.h"
#include "game/common/Enums.h"
#include "support/HeadlessApp.h"

namespace Tilora::Game::Play {
class PlayManager;
class GridManager;
class PuzzleManager;
class TouchController;
}  // namespace Tilora::Game::Play

#include <filesystem>
#include <nlohmann/json_fwd.hpp>

namespace Tilora::Testing {

// Boots the real play scene headless in `mode` (Classic) with data in `dataDir` and runs its first
// frame (benchmarks, which have no fixture).
void BootPlay(const std::filesystem::path& dataDir, Game::Common::GameMod mode);
void BootClassicPlay(const std::filesystem::path& dataDir);

class PlayApp : public HeadlessApp {
 protected:
  // A fresh app-wide state (so the mode is only what is asked), the scene, its first frame.
  void StartGame(Game::Common::GameMod mode = Game::Common::GameMod::Classic, int width = 720, int height = 1280);
  // Writes the store file the next boot reads.
  void Seed(const nlohmann::json& prefs);
  // The process ends as if killed (no pause notice) and a new one starts the mode.
  void Restart(Game::Common::GameMod mode);
  // Also drops the app-wide state, so the next game starts from nothing.
  void TearDown() override;

  static Game::Play::PlayManager* play();
  static Game::Play::GridManager* grid();
  static Game::Play::PuzzleManager* tray();
  static Game::Play::TouchController* touch();
  // The live audio playing `clip` and not fading out.
  static bool Sounding(const Game::Audio::AudioManager::Clip& clip);
  // Fills every cell and settles the move: no piece fits, so the no-move end starts now.
  static void EndByNoMove();
  // The game's board emptied, and shown so.
  static void ClearBoard();
  // Ends the game as its mode ends one, and returns the banner's reason: no piece fits (Classic,
  // the board filled as EndByNoMove does), the clock runs out (Time), or a bomb's count runs out
  // at the end of a move (Bomb; a bomb is put on a filled cell when the board has none).
  const char* EndTheGame(Game::Common::GameMod mode);
  // The rewarded video of the continue offer watched whole: watch, sit out the countdown, close.
  void WatchWholeVideo();

  // 2.4 s of frames from an end: the wait before the banner and the banner.
  static constexpr int kToOffer = 144;
};

}  // namespace Tilora::Testing
