// The score of the game in progress and the score bar at the top of the play screen: the total,
// the counting display, the mode's best score, the rise of the level with the score, the
// floating "+N" of each move, and the bar's pause, home, replay, music and sound buttons.
#pragma once

#include "engine/assets/Template.h"
#include "engine/core/Math.h"

#include <cstdint>

namespace Tilora::Engine {
class Node;
class Text;
class Button;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class PlayManager;

class ScoreManager {
 public:
  // Builds the pause panel (hidden) and the score bar under `mainCanvas`, laid out above the grid.
  ScoreManager(Engine::Node* mainCanvas, PlayManager* controller);
  ScoreManager(const ScoreManager&) = delete;
  ScoreManager& operator=(const ScoreManager&) = delete;

  // The game's score (the rules core's).
  std::int32_t TotalScore() const;
  // World y of the bar's lower edge.
  // Side by side: puts a panel under the bar (its top a little below the bar's bottom), at the bar's scale.
  void PlaceBelowTheBar(Engine::Node* panel) const;
  float BotPosition() const { return botPosition; }

  // Floats "+score" up from `position` (world), adds the score and raises the level.
  void GenerateScore(Engine::Vec3 position, std::int32_t score);
  // Floats a move's "+score" up from `position` (the move has counted it already).
  void ShowMoveScore(Engine::Vec3 position, std::int32_t score);
  void AddScore(std::int32_t score);
  // Sets the total and the display at once (a restored game).
  void LoadScore(std::int32_t score);
  // Raises PlayManager's level to match the total.
  void GainLevel();
  // One frame of the counting display: +10 while the gap is 100 or more, else +1.
  void ShowScore();
  void SetTextScore();

  // Button handlers.
  void onPause();
  void onReturnHome();
  void onReplay();
  void onTurnMusic();
  void onTurnSound();
  // Apply the stored switch to the icons, the button's look and the mixer.
  void TurnMusic();
  void TurnSound();

  // What the bar shows, for the driver and tests.
  std::int32_t IScore() const { return iScore; }
  std::int32_t BestScore() const { return bestScore; }
  Engine::Node* ScoreTaskbar() const { return scoreTaskbar; }
  Engine::Node* PanelPause() const { return panelPause; }
  Engine::Node* ModeTag() const { return modeTag; }
  Engine::Text* TxtScore() const { return txtScore; }
  Engine::Text* TxtBestScore() const { return txtBestScore; }

 private:
  // Moves a fresh "+N" label down where its rise would reach the score bar, and in from a side
  // where it would stick out past the bar's width.
  void KeepUnderBar(Engine::Node* label) const;
  // The tag under the tray that names the mode being played, in the mode's colours.
  void BuildModeTag();

  Engine::Node* mainCanvas = nullptr;
  PlayManager* controller = nullptr;
  Engine::Node* scoreTaskbar = nullptr;
  Engine::Text* txtBestScore = nullptr;
  Engine::Text* txtScore = nullptr;
  Engine::Button* btnPause = nullptr;
  Engine::Button* btnHome = nullptr;
  Engine::Button* btnReplay = nullptr;
  Engine::Button* btnMusic = nullptr;
  Engine::Button* btnSound = nullptr;
  Engine::Node* icMusicOn = nullptr;
  Engine::Node* icMusicOff = nullptr;
  Engine::Node* icSoundOn = nullptr;
  Engine::Node* icSoundOff = nullptr;
  Engine::Node* panelPause = nullptr;
  Engine::Node* modeTag = nullptr;
  std::int32_t iScore = 0;
  std::int32_t bestScore = 0;
  float botPosition = 0.f;
  Engine::Template::Ptr templateScore;
};

}  // namespace Tilora::Game::Play
