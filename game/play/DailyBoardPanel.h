// "Today's board" on the daily result card: the player's rank and share of the day's players,
// the top rows, and buttons to the whole top 100 of the day and of the day before (a popup of
// pages with a tab for each day). Before the player has joined the board it offers to put the
// day's score on it (asking for a name the first time); while the score is on its way, waits
// offline or was refused, it says so. Names come from other players: they are drawn as plain
// text and cut to their column.
#pragma once

#include "game/online/BoardClient.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tilora::Engine {
class Button;
class Node;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class BoardNamePrompt;

class DailyBoardPanel {
 public:
  static constexpr const char* PATH_CARD = "Play/UIGameplay/PanelDailyResult";
  static constexpr const char* PATH_BOARD = "Play/UIGameplay/PopupDailyBoard";
  static constexpr const char* PATH_ROW = "Play/UIGameplay/BoardRow";
  static constexpr int CARD_ROWS = 3;
  static constexpr int PAGE_ROWS = 10;
  // How much taller the card grows to hold the section.
  static constexpr float CARD_GROWTH = 200.f;

  // `card` is the result card (its section "board" waits hidden in it); the popups go last
  // under `canvas`. `day` is the day of the game the card shows.
  DailyBoardPanel(Engine::Node* canvas, Engine::Node* card, Online::BoardClient* client, int day);
  ~DailyBoardPanel();
  DailyBoardPanel(const DailyBoardPanel&) = delete;
  DailyBoardPanel& operator=(const DailyBoardPanel&) = delete;

  // The card is shown: it makes room for the section, and the day's boards are asked for.
  void Show();
  // Each frame while the card shows: what changed in the client is drawn again.
  void Update();

  bool BoardOpen() const;
  bool PromptOpen() const;
  // The rank and share line of the section, as drawn ("Better than 73 % of today's players").
  static std::string ShareLine(double beat, int players, bool today);
  // `name` cut to `width` canvas units of `label`, with an ellipsis where it was cut.
  static void SetClipped(Engine::Text* label, const std::string& name, float width);

  void onJoin();
  void onOpenBoard(bool yesterday);
  void onTab(bool yesterday);
  void onPage(int step);
  void onCloseBoard();

 private:
  struct Row {
    Engine::Node* node = nullptr;
    Engine::Node* you = nullptr;
    Engine::Text* rank = nullptr;
    Engine::Text* name = nullptr;
    Engine::Text* score = nullptr;
  };
  static Row MakeRow(Engine::Node* parent, float y);
  static void Fill(Row& row, const Online::BoardEntry* entry, bool you);
  // Moves the card's parts apart for the section between the end line and the buttons.
  void MakeRoom();
  void Refresh();
  void RefreshSection();
  void RefreshBoard();
  std::string Date(bool yesterday) const;
  bool Today() const;
  // Gives `text` to the two note lines, broken at a space where one line cannot hold it.
  void Note(const std::string& text, bool high);

  Online::BoardClient* client = nullptr;
  int day = 0;
  Engine::Node* card = nullptr;
  Engine::Node* section = nullptr;
  Engine::Node* spinner = nullptr;
  Engine::Text* txtTitle = nullptr;
  Engine::Text* txtLine = nullptr;
  Engine::Text* txtNote1 = nullptr;
  Engine::Text* txtNote2 = nullptr;
  Engine::Node* btnJoin = nullptr;
  std::array<Row, CARD_ROWS> cardRows{};

  Engine::Node* board = nullptr;
  Engine::Text* txtBoardTitle = nullptr;
  Engine::Text* txtDay = nullptr;
  Engine::Text* txtStatus = nullptr;
  Engine::Text* txtPage = nullptr;
  Engine::Text* txtYou = nullptr;
  Engine::Node* btnPrev = nullptr;
  Engine::Node* btnNext = nullptr;
  Engine::Node* tabToday = nullptr;
  Engine::Node* tabYesterday = nullptr;
  std::array<Row, PAGE_ROWS> pageRows{};
  bool showingYesterday = false;
  int page = 0;

  std::unique_ptr<BoardNamePrompt> prompt;
  bool roomMade = false;
  std::uint64_t shownRevision = 0;
  Online::Submission::State lastState = Online::Submission::State::Queued;
  bool hadSubmission = false;
};

}  // namespace Tilora::Game::Play
