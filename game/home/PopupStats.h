// The statistics popup: a tab per mode (a row of the mode table each), the shown mode's figures
// (the Daily tab's strip adds the days played, the stars and the best streak over a shorter
// chart), a chart of its last scores (the newest at the right, the best score as a line across),
// and "Reset statistics" behind a question.
#pragma once

#include "game/home/BasePopup.h"
#include "engine/core/Math.h"
#include "game/stats/ModeStats.h"

#include <cstddef>
#include <vector>

namespace Tilora::Engine {
class Text;
}

namespace Tilora::Game::Home {

class PopupStats : public BasePopup {
 public:
  static constexpr const char* PATH = "Home/PopupStats";
  static constexpr const char* TAB_PATH = "Home/StatsTab";
  static constexpr const char* TAB_ON = "Ui/TabOn";
  static constexpr const char* TAB_OFF = "Ui/TabOff";
  static constexpr const char* BAR = "Ui/ChartBar";
  static constexpr const char* BAR_BEST = "Ui/ChartBarBest";
  static constexpr const char* CHART = "Ui/ChartPanel";
  static constexpr const char* CHART_SHORT = "Ui/ChartPanelShort";
  // How much shorter the chart stands on the Daily tab, under its strip, canvas units.
  static constexpr float DAILY_CHART_CUT = 68.f;
  // The fewest bar places the chart is divided into, so that a few games do not make wide bars.
  static constexpr std::size_t MIN_BAR_PLACES = 10;

  PopupStats(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController);

  std::string getPopupPath() const override { return PATH; }

  // Opens on the tab of the mode last chosen, with the figures as stored now.
  void onStart() override;
  // The question goes too.
  void onClosePopup() override;

  // A tab: that mode's figures and chart.
  void onChooseTab(std::size_t tab);
  // "Reset statistics": asks first.
  void onReset();
  // The question's answers.
  void onConfirmReset();
  void onCancelReset();

  std::size_t ShownTab() const { return shownTab; }
  bool IsAsking() const;
  // The bars on show, oldest first (for tests).
  const std::vector<Engine::Node*>& Bars() const { return bars; }

 private:
  void BuildTabs();
  void BuildBars();
  // Keeps the card whole on a narrow screen.
  void FitToScreen();
  void ShowTab(std::size_t tab);
  void ShowFigures(const Stats::ModeStats& stats);
  // The Daily strip shown or not, and the chart laid out full or short under it.
  void ShowDaily(bool daily);
  // A value centred with a star icon before it.
  void PlaceStars();
  void ShowChart(const Stats::ModeStats& stats, const char* modeName);

  std::vector<Engine::Button*> tabs;
  std::size_t shownTab = 0;
  Engine::Node* frame = nullptr;
  Engine::Node* panelConfirm = nullptr;
  Engine::Node* confirmCard = nullptr;
  Engine::Text* txtGames = nullptr;
  Engine::Text* txtBest = nullptr;
  Engine::Text* txtAverage = nullptr;
  Engine::Text* txtLines = nullptr;
  Engine::Text* txtCombo = nullptr;
  Engine::Text* txtTime = nullptr;
  Engine::Node* wellDaily = nullptr;
  Engine::Text* txtDays = nullptr;
  Engine::Text* txtStars = nullptr;
  Engine::Text* txtStreak = nullptr;
  Engine::Node* imgStarIcon = nullptr;
  // The chart as the template lays it out, full height: its place and size, its title's and
  // "newest" label's places and the bar box's size.
  struct ChartLayout {
    Engine::Vec3 at, title, newest;
    Engine::Vec2 size, bars;
  };
  Engine::Node* chart = nullptr;
  ChartLayout fullChart;
  Engine::Node* barBox = nullptr;
  std::vector<Engine::Node*> bars;
  Engine::Node* imgBest = nullptr;
  Engine::Text* txtBestLine = nullptr;
  Engine::Text* txtChartTitle = nullptr;
  Engine::Text* txtNewest = nullptr;
  Engine::Text* txtEmpty = nullptr;
  Engine::Text* txtEmptyHint = nullptr;
};

}  // namespace Tilora::Game::Home
