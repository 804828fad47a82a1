// The home panel: the three mode buttons with their best scores, and the settings, share and rate
// buttons. Built under the home view from its template; holds no state after binding.
#pragma once

#include "game/common/Enums.h"

#include <string>

namespace Tilora::Engine {
class Button;
class Node;
}  // namespace Tilora::Engine

namespace Tilora::Game::Home {

class HomeManager;

class PanelHome {
 public:
  static constexpr const char* PATH = "Home/PanelHome";

  PanelHome(Engine::Node* mainView, HomeManager* controller);

  void onPlayClassicMode();
  void onPlayTimeMode();
  void onPlayBombMode();
  // Game music in place of the home music, the click, the mode recorded, then the play scene.
  void onPlay(Common::GameMod gameMod);
  void ChangeMusic();
  void onClickSetting();
  void onClickSharing();
  void onClickRating();

  // The best score line under a mode's title.
  static std::string BestScoreText(int best);

  HomeManager* controller;
  Engine::Node* panel = nullptr;
  Engine::Button* btnClassic = nullptr;
  Engine::Button* btnTime = nullptr;
  Engine::Button* btnSetting = nullptr;
  Engine::Button* btnShare = nullptr;
  Engine::Button* btnRate = nullptr;

 private:
  void ShowBestScore(Engine::Node* modeButton, Common::GameMod mode);
};

}  // namespace Tilora::Game::Home
