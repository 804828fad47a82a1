/*
 * Shows the daily games as a month grid and starts the chosen one. The constructor creates 42
 * cells once, and ShowMonth refills them for whichever month is browsed, then calls ShowSelection
 * for the ring and the details of the chosen day. Days are handled as consecutive day numbers and
 * turned into dates only for display and month checks. The shown month (year, month) and the
 * chosen day (selected) are separate state, so browsing leaves the choice alone. Play passes the
 * chosen day to DailyChallenge, then goes through PanelHome.
 */
#include "game/home/PopupCalendar.h"

#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/DailyChallenge.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/NumberText.h"
#include "game/common/TransformUtils.h"
#include "game/home/HomeManager.h"
#include "game/home/PanelHome.h"
#include "game/home/PopupManager.h"

#include <array>

namespace Tilora::Game::Home {

using Common::DailyChallenge;
using Common::GameManager;
using Utils::TransformUtils;

namespace {
// Distance between the centres of neighbouring cells, both across and down.
constexpr float kPitch = 64.f;
// Indexed by Rules::Weekday, so Monday must be 0 there, as the grid's first column also requires.
constexpr std::array<const char*, 7> kWeekdays{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Months counted from year 0, so that one more or less is plain arithmetic.
int MonthIndex(int year, int month) { return year * 12 + (month - 1); }

void SetStars(Engine::Node* root, int stars) {
  for (int i = 0; i < 3; ++i)
    if (auto* image = TransformUtils::GetImageRecursive(root, "imgStar" + std::to_string(i + 1)))
      image->SetSprite(Engine::Sprite::Load(i < stars ? "Ui/Star" : "Ui/StarEmpty"));
}
}  // namespace

PopupCalendar::PopupCalendar(Engine::Node* container, PopupKey key, PopupManager* owner) : BasePopup(container, key, owner) {
  Build();
  txtMonth = Find("txtMonth")->GetComponent<Engine::Text>();
  txtSelected = Find("txtSelected")->GetComponent<Engine::Text>();
  txtStreak = Find("txtStreak")->GetComponent<Engine::Text>();
  txtPlay = Find("txtPlay")->GetComponent<Engine::Text>();
  imgSelect = Find("imgSelect");
  imgMonthDone = Find("imgMonthDone");
  txtDayBest = Find("txtDayBest")->GetComponent<Engine::Text>();
  btnPrev = FindButton("btnPrevMonth");
  btnNext = FindButton("btnNextMonth");
  ExtensionMethod::SetAction(btnPrev, [this] { onPrevMonth(); });
  ExtensionMethod::SetAction(btnNext, [this] { onNextMonth(); });
  ExtensionMethod::SetAction(FindButton("btnPlayDaily"), [this] { onPlay(); });

  Engine::Node* days = Find("days");
  const auto dayTemplate = Engine::Template::Load(DAY_PATH);
  for (int i = 0; i < CELLS; ++i) {
    Engine::Node* cell = dayTemplate->Instantiate(days);
    // Centres the 7 by 6 grid on its parent: cell 0 is at (-192, 160), cell 10 (column 3, row 1)
    // at (0, 96) and cell 41 at (192, -160).
    cell->SetLocalPosition({-3.f * kPitch + static_cast<float>(i % 7) * kPitch, 2.5f * kPitch - static_cast<float>(i / 7) * kPitch, 0.f});
    cells.push_back(cell);
  }
  // The ring is drawn over the days.
  imgSelect->SetParent(days, false);
  // Having the same parent as the cells also lets ShowSelection copy a cell's local position
  // straight to the ring.
  imgSelect->SetAsLastSibling();
  const int today = DailyChallenge::Today();
  // Only the starting values are set here; the cells are first filled by ShowMonth, normally
  // through Open.
  const Rules::CivilDate d = Rules::DateOfDay(today);
  year = d.year;
  month = d.month;
  selected = today;
}

// A day after today becomes today. The month must be shown before Select, which ignores a day
// outside the shown month.
void PopupCalendar::Open(int day) {
  const Rules::CivilDate d = Rules::DateOfDay(std::min(day, DailyChallenge::Today()));
  ShowMonth(d.year, d.month);
  Select(Rules::DayNumber(d));
  popupController->Show(popupKey);
}

bool PopupCalendar::CanGoBack() const {
  const Rules::CivilDate first = Rules::DateOfDay(DailyChallenge::FirstCalendarDay());
  // Month indexes compare correctly across a year's end: December 2025 is 24311 and January 2026
  // is 24312.
  return MonthIndex(year, month) > MonthIndex(first.year, first.month);
}

bool PopupCalendar::CanGoForward() const {
  const Rules::CivilDate now = Rules::DateOfDay(DailyChallenge::Today());
  return MonthIndex(year, month) < MonthIndex(now.year, now.month);
}

void PopupCalendar::ShowMonth(int y, int m) {
  year = y;
  month = m;
  txtMonth->SetText(DailyChallenge::MonthTitle(year, month));
  const int today = DailyChallenge::Today();
  const int first = Rules::DayNumber({year, month, 1});
  // The 1st falls in the cell numbered by its weekday. At most 6 cells lead and 31 days follow, 37
  // in all, so 42 cells fit any month.
  const int lead = Rules::Weekday(first), length = Rules::DaysInMonth(year, month);
  // A month with a star on every day it has had so far earns its mark.
  bool allStarred = first <= today;
  for (int i = 0; i < CELLS; ++i) {
    Engine::Node* cell = cells[static_cast<std::size_t>(i)];
    // With the 1st on a Thursday lead is 3: cell 2 gives 0 and is hidden, cell 3 gives 1.
    const int date = i - lead + 1;
    if (date < 1 || date > length) {
      // Cells are reused, so one left over from another month must lose both its visibility and
      // its day name.
      cell->SetActive(false);
      cell->SetName("cellEmpty");
      continue;
    }
    const int day = first + date - 1;
    const bool closed = day > today;
    cell->SetActive(true);
    cell->SetName("btnDay" + std::to_string(date));
    // A day played without a star has a look of its own; a day not played shows no stars.
    const bool played = !closed && DailyChallenge::Played(day);
    const int stars = closed ? 0 : DailyChallenge::Stars(day);
    // The first match wins, so today keeps its own look even when played without a star.
    cell->GetComponent<Engine::Image>()->SetSprite(Engine::Sprite::Load(
        closed ? "Ui/DayCellClosed" : day == today ? "Ui/DayCellToday" : played && stars == 0 ? "Ui/DayCellPlayed" : "Ui/DayCell"));
    // Days still to come don't count against the month, but today does until it has a star.
    allStarred = allStarred && (closed || stars > 0);
    auto* label = TransformUtils::GetTextRecursive(cell, "txtDay");
    label->SetText(std::to_string(date));
    label->SetColor(closed ? Engine::Color{1.f, 1.f, 1.f, 0.3f} : Engine::Color{1.f, 1.f, 1.f, 1.f});
    SetStars(cell, stars);
    // A day played without a star shows three empty ones.
    TransformUtils::GetTransformRecursive(cell, "stars")->SetActive(played || stars > 0);
    TransformUtils::GetTransformRecursive(cell, "imgSaved")->SetActive(!closed && DailyChallenge::HasSavedGame(day));
    auto* button = cell->GetComponent<Engine::Button>();
    button->interactable = !closed;
    // Bound again for each month because the cell now stands for another day, whose number the
    // action keeps.
    ExtensionMethod::SetAction(button, [this, day] {
      GameManager::InstanceAudio()->playClicked();
      Select(day);
    });
  }
  if (imgMonthDone) imgMonthDone->SetActive(allStarred);
  // Both checks read year and month, so they must follow the assignments at the top.
  btnPrev->node()->SetActive(CanGoBack());
  btnNext->node()->SetActive(CanGoForward());
  const Rules::Streaks streaks = DailyChallenge::Streaks();
  txtStreak->SetText("Streak " + std::to_string(streaks.current) + "  \u00B7  Best " + std::to_string(streaks.best));
  // A chosen day of another month stays chosen but is not ringed here.
  ShowSelection();
}

// Days to come and days outside the shown month are ignored, leaving the earlier choice in place.
void PopupCalendar::Select(int day) {
  if (day > DailyChallenge::Today()) return;
  const Rules::CivilDate d = Rules::DateOfDay(day);
  if (d.year != year || d.month != month) return;
  selected = day;
  ShowSelection();
}

// The texts describe the chosen day even when its month isn't shown, so they match what Play will
// start.
void PopupCalendar::ShowSelection() {
  const Rules::CivilDate d = Rules::DateOfDay(selected);
  const bool here = d.year == year && d.month == month;
  imgSelect->SetActive(here);
  if (here) {
    const int lead = Rules::Weekday(Rules::DayNumber({year, month, 1}));
    // The inverse of ShowMonth's layout: with lead 3, the 15th is in cell 17.
    imgSelect->SetLocalPosition(cells[static_cast<std::size_t>(lead + d.day - 1)]->localPosition());
  }
  DailyChallenge& daily = GameManager::Instance()->Daily();
  const std::string when = selected == DailyChallenge::Today() ? "Today" : kWeekdays[static_cast<std::size_t>(Rules::Weekday(selected))];
  txtSelected->SetText(when + ", " + DailyChallenge::ShortDateText(selected));
  const auto& targets = daily.Targets(selected);
  for (int i = 0; i < 3; ++i)
    TransformUtils::GetTextRecursive(popup, "txtTarget" + std::to_string(i + 1))
        ->SetText(Common::NumberText::Grouped(targets[static_cast<std::size_t>(i)]));
  txtPlay->SetText(DailyChallenge::HasSavedGame(selected) ? "Continue" : "Play");
  // Beside the targets, the day's best score: a dash for a day not played.
  txtDayBest->SetText(DailyChallenge::Played(selected) ? Common::NumberText::Grouped(DailyChallenge::BestScore(selected)) : "\u2013");
}

void PopupCalendar::onPrevMonth() {
  if (!CanGoBack()) return;
  GameManager::InstanceAudio()->playClicked();
  // From January 2026, 24312 - 1 = 24311 gives year 2025 and remainder 11, so month 12.
  const int m = MonthIndex(year, month) - 1;
  ShowMonth(m / 12, m % 12 + 1);
}

void PopupCalendar::onNextMonth() {
  if (!CanGoForward()) return;
  GameManager::InstanceAudio()->playClicked();
  // From December 2026, 24323 + 1 = 24324 gives year 2027 and remainder 0, so month 1.
  const int m = MonthIndex(year, month) + 1;
  ShowMonth(m / 12, m % 12 + 1);
}

void PopupCalendar::onPlay() {
  // The day must be set before onPlay requests the play scene; onPlay also makes the click sound,
  // so none is played here.
  GameManager::Instance()->Daily().SetDay(selected);
  if (PanelHome* panel = popupController->controller->Panel()) panel->onPlay(Common::GameMod::Daily);
}

}  // namespace Tilora::Game::Home
