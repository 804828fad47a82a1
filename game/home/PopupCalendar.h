// The daily challenge's calendar: a month of days, each with its best stars, today ringed in gold,
// the days still to come closed, any earlier day of the month playable; earlier months back to
// the first one played; the chosen day's targets, the streak and the best streak, and Play (or
// Continue, for a day with a game in progress).
#pragma once

#include "game/home/BasePopup.h"

#include <vector>

namespace Tilora::Engine {
class Text;
}

namespace Tilora::Game::Home {

class PopupCalendar : public BasePopup {
 public:
  static constexpr const char* PATH = "Home/PopupCalendar";
  static constexpr const char* DAY_PATH = "Home/CalendarDay";
  // Six weeks of seven days, Monday first.
  static constexpr int CELLS = 42;

  PopupCalendar(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController);

  std::string getPopupPath() const override { return PATH; }

  // Shows the month of `day` with `day` chosen, then the popup.
  void Open(int day);
  void ShowMonth(int year, int month);
  // Chooses a day of the shown month that can be played (not one still to come).
  void Select(int day);
  void onPrevMonth();
  void onNextMonth();
  // Plays the chosen day.
  void onPlay();

  int SelectedDay() const { return selected; }
  int Year() const { return year; }
  int Month() const { return month; }
  // Whether the months before and after the shown one can be browsed.
  bool CanGoBack() const;
  bool CanGoForward() const;

 private:
  void ShowSelection();

  std::vector<Engine::Node*> cells;
  Engine::Text* txtMonth = nullptr;
  Engine::Text* txtSelected = nullptr;
  Engine::Text* txtStreak = nullptr;
  Engine::Text* txtPlay = nullptr;
  Engine::Node* imgSelect = nullptr;
  Engine::Node* imgMonthDone = nullptr;
  Engine::Text* txtDayBest = nullptr;
  Engine::Button* btnPrev = nullptr;
  Engine::Button* btnNext = nullptr;
  int year = 2026;
  int month = 1;
  int selected = 0;
};

}  // namespace Tilora::Game::Home
