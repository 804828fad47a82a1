// The home panel: a button for each mode with its best score, and the settings, statistics,
// share and rate buttons. Built under the home view from its template; holds no state after binding.
#pragma once

#include "game/common/Enums.h"

#include <string>

namespace Tilora::Engine {
class Button;
class Node;
}  // namespace Tilora::Engine

namespace Tilora::Game::Common {
struct ModeRules;
}

namespace Tilora::Game::Home {

class HomeManager;

class PanelHome {
 public:
  static constexpr const char* PATH = "Home/PanelHome";

  PanelHome(Engine::Node* mainView, HomeManager* controller);

  // A mode button (one for each row of the mode table): game music in place of the home music,
  // the click, the mode recorded, then the play scene.
  void onPlay(Common::GameMod gameMod);
  void ChangeMusic();
  void onClickSetting();
  void onClickSharing();
  void onClickRating();
  void onClickStats();
  // The Daily entry: the calendar, on today.
  void onClickDaily();

  // The best score line under a mode's title.
  static std::string BestScoreText(int best);
  // The Daily entry shows the day it is: after midnight, the new day's date and stars.
  void FollowToday();
  // The entry's line under its title: yesterday's result until today's game has been played,
  // otherwise the time to the next day's game.
  static std::string DailyNote(int today, int secondsToMidnight);

  HomeManager* controller;
  Engine::Node* panel = nullptr;
  Engine::Button* btnSetting = nullptr;
  Engine::Button* btnStats = nullptr;
  Engine::Button* btnShare = nullptr;
  Engine::Button* btnRate = nullptr;

 private:
  void ShowBestScore(Engine::Node* modeButton, const Common::ModeRules& rules);
  // Today's date and stars on the Daily entry.
  void ShowToday(Engine::Node* dailyButton);
  void ShowNote(Engine::Node* dailyButton);
  Engine::Node* dailyEntry = nullptr;
  int shownDay = 0;
  int shownMinutes = -1;  // the countdown's minutes on the entry; -1 when it shows none
};

}  // namespace Tilora::Game::Home
