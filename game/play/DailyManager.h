// The daily game in the play scene: the day it belongs to (fixed when the scene starts, so a game
// begun before midnight stays that day's), the deck it deals from and the pieces left, the strip
// with the date, the pieces left and the day's targets, the day's record the moment the game
// ends, and the result card: score, stars popping in one by one, targets, streak, and its Replay,
// Calendar, Share and Home buttons, and with a board server the day's board (DailyBoardPanel),
// to which the day's record is offered the moment the game ends.
#pragma once

#include "engine/core/Routine.h"
#include "game/rules/Daily.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Engine {
class Button;
class Node;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Online {
class BoardClient;
}

namespace Tilora::Game::Play {

class DailyBoardPanel;
class PlayManager;

class DailyManager {
 public:
  static constexpr const char* PATH_STRIP = "Play/UIGameplay/PanelDaily";
  static constexpr const char* PATH_RESULT = "Play/UIGameplay/PanelDailyResult";
  // Between two stars of the result card popping in, and before the first.
  static constexpr float STAR_DELAY = 0.45f;

  // Builds the strip under the score bar (after the score bar and the grid) and the hidden card.
  DailyManager(Engine::Node* mainCanvas, PlayManager* controller);
  ~DailyManager();

  int Day() const { return day; }
  const std::array<int, 3>& Targets() const { return targets; }
  // Pieces not yet placed: the tray's and those still in the deck.
  int PiecesLeft() const;
  // The deck's pieces not yet dealt to the tray, in the order they come.
  std::vector<Rules::PieceChoice> ToCome() const;

  // A new game: the day's start blocks on the grid, then three pieces of the deck.
  void StartGame();
  // The strip's counter after a change of the tray.
  void ShowPiecesLeft();

  // The game's saved record gains its date and pieces left; a restore checks them (a record of
  // another day, or pieces left that the tray cannot hold, is no game of this day) and gives the
  // game the rest of the day's deck.
  void AddToSave(std::string& json) const;
  bool Restore(const std::string& json, std::size_t traySize);

  // The banner's text: every piece placed, or none fits.
  std::string EndReasonText() const;
  // The result card's line saying why the game ended: "All 30 pieces placed", "No piece fits".
  std::string EndCaption() const;
  // The game has ended: the day's best score and stars are kept (never lowered) at the end of
  // this frame, once the last move's points are in (LateUpdate).
  void GameEnded();
  void LateUpdate();
  // The result card, its stars popping in one by one.
  void ShowResult();
  bool ResultShown() const;
  int StarsEarned() const { return starsEarned; }
  Engine::Node* Result() const { return panelResult; }
  // The card's "Today's board" (nullptr without a board client).
  DailyBoardPanel* Board() const { return boardPanel.get(); }

  void onReplay();
  void onCalendar();
  void onShare();
  void onReturnHome();

 private:
  Engine::Routine PopStars(int stars);
  // The card's countdown to the next day's game, written when its minute changes.
  void ShowCountdown();

  PlayManager* controller = nullptr;
  int day = 0;
  const Rules::DailyDeal* deal = nullptr;
  std::array<int, 3> targets{};
  bool ended = false;
  // Begun on its own date (a game begun later, from the calendar, does not count in a streak).
  bool onTime = true;
  int countdownShown = -1;  // the minutes the card's countdown shows
  bool recordPending = false;
  int starsEarned = 0;
  Engine::Node* panelStrip = nullptr;
  Engine::Text* txtPiecesLeft = nullptr;
  Engine::Node* panelResult = nullptr;
  Online::BoardClient* client = nullptr;
  std::unique_ptr<DailyBoardPanel> boardPanel;
  bool boardShown = false;
};

}  // namespace Tilora::Game::Play
