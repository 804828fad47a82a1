/*
 * Shows the stored statistics of one mode at a time: figures, a strip of its own for the daily
 * mode, and a bar chart of the last games. The constructor finds the parts and builds the tabs and
 * a fixed set of bars once; onStart and the tab buttons then go through ShowTab, which loads the
 * mode's statistics anew and redraws everything. Resetting is a two-step path through a question
 * panel, and ends in ShowTab too so that the cleared store is read again.
 */
#include "game/home/PopupStats.h"

#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/common/NumberText.h"
#include "game/common/TransformUtils.h"
#include "game/stats/DailyStats.h"
#include "game/stats/StatsStore.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace Tilora::Game::Home {

using Common::GameManager;
using Common::ModeTable;
using Common::NumberText;
using Stats::ModeStats;

namespace {
// Room kept beside the card on a narrow screen, canvas units.
constexpr float kSideRoom = 12.f;
// The lowest a bar is drawn, so that a game of few points still shows.
constexpr float kMinBar = 3.f;
// Head room over the highest bar or the best line, as a share of the chart's height.
constexpr float kHeadRoom = 0.12f;
// A bar's share of its place; the rest is the gap to the next.
constexpr float kBarShare = 0.7f;
// Between the Daily tab's star icon and its figure, canvas units.
constexpr float kStarGap = 6.f;

constexpr auto Label = &Utils::TransformUtils::RequireText;

Engine::RectTransform* Rect(Engine::Node* n) { return n->GetComponent<Engine::RectTransform>(); }

// Zero stands without a unit: 0 gives "0", 1 gives "1 line" and 2 gives "2 lines".
std::string Lines(std::int64_t n) {
  if (n == 0) return "0";
  return NumberText::Grouped(n) + (n == 1 ? " line" : " lines");
}
}  // namespace

PopupStats::PopupStats(Engine::Node* container, PopupKey key, PopupManager* owner) : BasePopup(container, key, owner) {
  Build();
  frame = Find("frame");
  txtGames = Label(popup, "txtGames", PATH);
  txtBest = Label(popup, "txtBest", PATH);
  txtAverage = Label(popup, "txtAverage", PATH);
  txtLines = Label(popup, "txtLines", PATH);
  txtCombo = Label(popup, "txtCombo", PATH);
  txtTime = Label(popup, "txtTime", PATH);
  wellDaily = Find("wellDaily");
  txtDays = Label(popup, "txtDays", PATH);
  txtStars = Label(popup, "txtStars", PATH);
  txtStreak = Label(popup, "txtStreak", PATH);
  imgStarIcon = Find("imgStarIcon");
  chart = Find("chart");
  barBox = Find("bars");
  imgBest = Find("imgBest");
  txtBestLine = Label(popup, "txtBestLine", PATH);
  txtChartTitle = Label(popup, "txtChartTitle", PATH);
  txtNewest = Label(popup, "txtNewest", PATH);
  txtEmpty = Label(popup, "txtEmpty", PATH);
  txtEmptyHint = Label(popup, "txtEmptyHint", PATH);
  // Taken before ShowDaily first resizes anything. Each layout is worked out from these values, so
  // changing tabs back and forth does not add up the cuts.
  fullChart = {chart->localPosition(), txtChartTitle->node()->localPosition(), txtNewest->node()->localPosition(),
               Rect(chart)->size, Rect(barBox)->size};

  ExtensionMethod::SetAction(FindButton("btnReset"), [this] { onReset(); });
  panelConfirm = Find("panelConfirm");
  confirmCard = Find("confirmCard");
  ExtensionMethod::SetAction(FindButton("btnConfirmReset"), [this] { onConfirmReset(); });
  ExtensionMethod::SetAction(FindButton("btnCancel"), [this] { onCancelReset(); });
  panelConfirm->SetActive(false);

  BuildTabs();
  BuildBars();
}

void PopupStats::BuildTabs() {
  Engine::Node* row = Find("listTab");
  const auto modes = ModeTable::All();
  // Each mode gets an equal place, with at least 8 units between tabs: a row 400 wide with 4 modes
  // gives places of 100, tabs up to 92 wide and centres at -150, -50, 50 and 150.
  const float width = Rect(row)->size.x, place = width / static_cast<float>(modes.size());
  auto tab = Engine::Template::Load(TAB_PATH);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    Engine::Node* n = tab->Instantiate(row);
    n->SetName(std::string("btnTab") + modes[i].name);
    auto* rect = Rect(n);
    rect->size.x = std::min(rect->size.x, place - 8.f);
    n->SetLocalPosition({-width / 2.f + place * (static_cast<float>(i) + 0.5f), 0.f, 0.f});
    Label(n, "txtTab", TAB_PATH)->SetText(modes[i].name);
    auto* button = n->GetComponent<Engine::Button>();
    if (!button) throw std::runtime_error(std::string("template \"") + TAB_PATH + "\" is not a button");
    // The index is the mode's row in ModeTable, and ShowTab uses it to look the mode up, so tabs
    // and table have to keep the same order.
    ExtensionMethod::SetAction(button, [this, i] {
      GameManager::InstanceAudio()->playClicked();
      onChooseTab(i);
    });
    tabs.push_back(button);
  }
}

// Makes the bars once, hidden, for ShowChart to reuse. ShowChart takes them as children 0 upwards
// of barBox, so there must be one for each score kept and no other child before them.
void PopupStats::BuildBars() {
  for (std::size_t i = 0; i < ModeStats::LAST_KEPT; ++i) {
    auto bar = std::make_unique<Engine::Node>("bar" + std::to_string(i));
    auto* rect = bar->AddComponent<Engine::RectTransform>();
    // With the pivot at the foot, a bar's height can change without moving its base.
    rect->pivot = {0.5f, 0.f};
    auto* image = bar->AddComponent<Engine::Image>();
    image->SetSprite(Engine::Sprite::Load(BAR));
    image->raycastTarget = false;
    bar->SetActive(false);
    barBox->AddChild(std::move(bar));
  }
}

// The question is hidden here as well because PopupManager::Show stops a popup through onStop, not
// onClosePopup. The current mode's tab is opened, or the first tab when no row matches.
void PopupStats::onStart() {
  BasePopup::onStart();
  panelConfirm->SetActive(false);
  FitToScreen();
  const auto modes = ModeTable::All();
  const auto chosen = GameManager::Instance()->GameMod();
  std::size_t tab = 0;
  for (std::size_t i = 0; i < modes.size(); ++i)
    if (modes[i].mode == chosen) tab = i;
  ShowTab(tab);
}

void PopupStats::onClosePopup() {
  panelConfirm->SetActive(false);
  BasePopup::onClosePopup();
}

void PopupStats::FitToScreen() {
  const Engine::Canvas* canvas = Engine::Canvas::Of(popup);
  if (!canvas) return;
  const float room = canvas->size().x - 2.f * kSideRoom;
  // The card's widest part is its shadow pad; the question's card is narrower.
  const float card = Rect(Find("cardShadow"))->size.x, question = Rect(confirmCard)->size.x;
  // Never enlarged past the template's size. On a canvas 360 wide, room is 336: a card 420 wide is
  // scaled to 0.8, while a question card 300 wide stays at 1.
  const float k = std::min(1.f, room / card), q = std::min(1.f, room / question);
  frame->SetLocalScale({k, k, 1.f});
  Find("confirmFrame")->SetLocalScale({q, q, 1.f});
}

void PopupStats::onChooseTab(std::size_t tab) {
  // ShowTab indexes the mode table unchecked, so the range is checked here.
  if (tab < tabs.size()) ShowTab(tab);
}

void PopupStats::ShowTab(std::size_t tab) {
  shownTab = tab;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    auto* image = tabs[i]->node()->GetComponent<Engine::Image>();
    if (image) image->SetSprite(Engine::Sprite::Load(i == tab ? TAB_ON : TAB_OFF));
    if (auto* label = Utils::TransformUtils::GetTextRecursive(tabs[i]->node(), "txtTab"))
      label->outlineColor = i == tab ? Engine::Color{0.66f, 0.34f, 0.04f, 1.f} : Engine::Color{0.11f, 0.08f, 0.25f, 1.f};
  }
  const Common::ModeRules& mode = ModeTable::All()[tab];
  const ModeStats stats = Stats::StatsStore::Load(mode).Shown();
  ShowFigures(stats);
  // ShowDaily sets the height of the bar box and ShowChart scales the bars to it, so this order
  // matters.
  ShowDaily(mode.mode == Common::GameMod::Daily);
  ShowChart(stats, mode.name);
}

void PopupStats::ShowDaily(bool daily) {
  wellDaily->SetActive(daily);
  // The chart gives the strip its room from its top: its foot, the bars' base and the figures
  // above stay where they are on every tab.
  const float cut = daily ? DAILY_CHART_CUT : 0.f, half = cut / 2.f;
  const ChartLayout& f = fullChart;
  // Lowering the centre by half the cut keeps the foot still: a chart 200 high at 0 with a cut of
  // 60 becomes 140 high at -30, its foot at -100 both times. The title and the newest label move
  // by half too, as the edges they stand by come nearer the centre.
  chart->SetLocalPosition({f.at.x, f.at.y - half, f.at.z});
  Rect(chart)->size = {f.size.x, f.size.y - cut};
  chart->GetComponent<Engine::Image>()->SetSprite(Engine::Sprite::Load(daily ? CHART_SHORT : CHART));
  txtChartTitle->node()->SetLocalPosition({f.title.x, f.title.y - half, f.title.z});
  txtNewest->node()->SetLocalPosition({f.newest.x, f.newest.y + half, f.newest.z});
  Rect(barBox)->size = {f.bars.x, f.bars.y - cut};
  if (!daily) return;
  const Stats::DailyFigures figures = Stats::DailyStats::Load();
  txtDays->SetText(NumberText::Grouped(figures.daysPlayed));
  txtStars->SetText(NumberText::Grouped(figures.stars));
  txtStreak->SetText(NumberText::Grouped(figures.bestStreak));
  PlaceStars();
}

// Centres icon and figure as a pair, so the text has to be set first. An icon of 20 and a text of
// 34 take 60 with the gap: left is -30, the icon's centre -20 and the text's 13.
void PopupStats::PlaceStars() {
  const float icon = Rect(imgStarIcon)->size.x, text = txtStars->TextWidth();
  const float left = -(icon + kStarGap + text) / 2.f;
  const Engine::Vec3 iconAt = imgStarIcon->localPosition(), textAt = txtStars->node()->localPosition();
  imgStarIcon->SetLocalPosition({left + icon / 2.f, iconAt.y, iconAt.z});
  txtStars->node()->SetLocalPosition({left + icon + kStarGap + text / 2.f, textAt.y, textAt.z});
}

void PopupStats::ShowFigures(const ModeStats& s) {
  txtGames->SetText(NumberText::Grouped(s.Games()));
  txtBest->SetText(NumberText::Grouped(s.Best()));
  txtAverage->SetText(NumberText::Grouped(s.Average()));
  txtLines->SetText(NumberText::Grouped(s.Lines()));
  txtCombo->SetText(Lines(s.LongestCombo()));
  txtTime->SetText(NumberText::Duration(s.Seconds()));
}

void PopupStats::ShowChart(const ModeStats& s, const char* modeName) {
  const auto& last = s.Last();
  const bool empty = last.empty();
  txtEmpty->node()->SetActive(empty);
  txtEmptyHint->node()->SetActive(empty);
  txtEmptyHint->SetText(std::string("Finish a ") + modeName + " game to see it here");
  txtChartTitle->node()->SetActive(!empty);
  txtNewest->node()->SetActive(!empty);
  imgBest->SetActive(!empty);
  txtBestLine->node()->SetActive(!empty);
  // The tab shown before may have used more bars than this one.
  for (const auto& bar : barBox->children()) bar->SetActive(false);
  bars.clear();
  if (empty) return;

  txtChartTitle->SetText(last.size() == 1 ? "Last game" : "Last " + std::to_string(last.size()) + " games");
  const Engine::Vec2 box = Rect(barBox)->size;
  // The best score need not be among the games kept, so both are compared; the 1 avoids a division
  // by zero when the scores are all 0.
  const std::int64_t top = std::max<std::int64_t>({s.Best(), *std::max_element(last.begin(), last.end()), 1});
  // With a box 100 high and a top of 440 the scale is 88 / 440 = 0.2, so a score of 220 is 44
  // high.
  const float scale = box.y * (1.f - kHeadRoom) / static_cast<float>(top);
  // A minimum number of places keeps a few bars from growing to fill the box. For 3 games in 10
  // places first is 7; in a box 200 wide the last bar's centre is -100 + 20 * 9.5 = 90.
  const std::size_t places = std::max(last.size(), MIN_BAR_PLACES);
  const float place = box.x / static_cast<float>(places);
  const std::size_t first = places - last.size();  // the newest stands at the right end
  for (std::size_t i = 0; i < last.size(); ++i) {
    Engine::Node* bar = barBox->GetChild(i);
    auto* rect = Rect(bar);
    rect->size = {std::max(place * kBarShare, 2.f), std::max(kMinBar, static_cast<float>(last[i]) * scale)};
    bar->SetLocalPosition({-box.x / 2.f + place * (static_cast<float>(first + i) + 0.5f), -box.y / 2.f, 0.f});
    // Games that tie for the best are each marked; none is when the best score is not among those
    // kept.
    bar->GetComponent<Engine::Image>()->SetSprite(Engine::Sprite::Load(last[i] == s.Best() ? BAR_BEST : BAR));
    bar->SetActive(true);
    bars.push_back(bar);
  }

  // Same scale and base as the bars, so the line meets the top of a best bar taller than kMinBar.
  const float lineY = -box.y / 2.f + static_cast<float>(s.Best()) * scale;
  const Engine::Vec3 boxAt = barBox->localPosition();
  imgBest->SetLocalPosition({boxAt.x, boxAt.y + lineY, 0.f});
  txtBestLine->SetText("Best " + NumberText::Grouped(s.Best()));
  const Engine::Vec3 labelAt = txtBestLine->node()->localPosition();
  txtBestLine->node()->SetLocalPosition({labelAt.x, boxAt.y + lineY + 15.f, 0.f});
}

// Nothing is erased until onConfirmReset. As last sibling the question is drawn above the nodes
// beside it.
void PopupStats::onReset() {
  GameManager::InstanceAudio()->playClicked();
  panelConfirm->SetActive(true);
  panelConfirm->SetAsLastSibling();
}

void PopupStats::onConfirmReset() {
  GameManager::InstanceAudio()->playClicked();
  Stats::StatsStore::ResetAll();
  panelConfirm->SetActive(false);
  ShowTab(shownTab);
}

void PopupStats::onCancelReset() {
  GameManager::InstanceAudio()->playClicked();
  panelConfirm->SetActive(false);
}

// activeInHierarchy counts the parents too, so a hidden parent gives false even while the
// question's own flag is set.
bool PopupStats::IsAsking() const { return panelConfirm->activeInHierarchy(); }

}  // namespace Tilora::Game::Home
