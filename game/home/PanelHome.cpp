/*
 * Builds the home panel from its template, binds each button to its action and keeps the Daily
 * entry in step with the clock. Mode buttons lead through onPlay to the play scene; the Daily
 * button opens the calendar, whose Play button comes back to onPlay. The settings, rating and
 * statistics buttons reach the popups through the controller at tap time, because HomeManager
 * creates its popup manager after this panel. HomeManager calls FollowToday every frame, and
 * shownDay and shownMinutes let it redraw only when the day or the minute has changed.
 */
#include "game/home/PanelHome.h"

#include "engine/assets/Template.h"
#include "engine/base/LocalDate.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/DailyChallenge.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/common/NumberText.h"
#include "game/common/TransformUtils.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupCalendar.h"
#include "game/home/PopupManager.h"
#include "game/utils/ApplicationUtils.h"

#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;
using Common::GameMod;
using Utils::TransformUtils;

namespace {
// Never returns, so DirectButton can only hand back a button that exists.
[[noreturn]] void Missing(const std::string& name) {
  throw std::runtime_error(std::string("template \"") + PanelHome::PATH + "\" has no button \"" + name + "\"");
}

// A node without a Button component counts as missing too, so a template fault shows while the
// panel is built and not at the first tap.
Engine::Button* DirectButton(Engine::Node* root, const std::string& name) {
  Engine::Node* n = root->FindChild(name);
  Engine::Button* b = n ? n->GetComponent<Engine::Button>() : nullptr;
  if (!b) Missing(name);
  return b;
}

Engine::Button* AnyButton(Engine::Node* root, const std::string& name) {
  return TransformUtils::RequireButton(root, name, PanelHome::PATH);
}
}  // namespace

PanelHome::PanelHome(Engine::Node* mainView, HomeManager* owner) : controller(owner) {
  panel = Engine::Template::Load(PATH)->Instantiate(mainView);

  // One button a mode, named in the mode table, with the mode's best score on it.
  for (const Common::ModeRules& row : Common::ModeTable::All()) {
    // Every row of the mode table needs its button in the template; a row without one ends the
    // construction with an exception.
    Engine::Button* button = DirectButton(panel, row.homeButton);
    if (row.mode == GameMod::Daily) {
      ExtensionMethod::SetAction(button, [this] { onClickDaily(); });
      dailyEntry = button->node();
      ShowToday(dailyEntry);
      continue;
    }
    // The mode is copied into the action, which outlives this loop's row reference.
    ExtensionMethod::SetAction(button, [this, mode = row.mode] { onPlay(mode); });
    ShowBestScore(button->node(), row);
  }
  btnSetting = DirectButton(panel, "btnSetting");
  ExtensionMethod::SetAction(btnSetting, [this] { onClickSetting(); });
  btnStats = DirectButton(panel, "btnStats");
  ExtensionMethod::SetAction(btnStats, [this] { onClickStats(); });
  btnShare = AnyButton(panel, "btnShare");
  ExtensionMethod::SetAction(btnShare, [this] { onClickSharing(); });
  btnRate = AnyButton(panel, "btnRate");
  ExtensionMethod::SetAction(btnRate, [this] { onClickRating(); });
}

std::string PanelHome::BestScoreText(int best) { return "Best " + Common::NumberText::Grouped(best); }

void PanelHome::ShowBestScore(Engine::Node* modeButton, const Common::ModeRules& rules) {
  Engine::Text* text = TransformUtils::GetTextRecursive(modeButton, "txtBest");
  if (!text) return;  // a mode button may go without its best score line
  // A mode with no stored score is shown with a best of 0.
  text->SetText(BestScoreText(Engine::Prefs::GetInt(rules.bestScoreKey, 0)));
}

// The day is checked first because ShowToday redraws the note as well. Otherwise the note is
// redrawn when the minutes left, rounded up, differ from those shown: 61 seconds count as 2
// minutes, 60 as 1.
void PanelHome::FollowToday() {
  if (!dailyEntry) return;
  if (Common::DailyChallenge::Today() != shownDay) ShowToday(dailyEntry);
  else if (shownMinutes >= 0 && (Engine::LocalDate::SecondsToMidnight() + 59) / 60 != shownMinutes) ShowNote(dailyEntry);
}

std::string PanelHome::DailyNote(int today, int secondsToMidnight) {
  using Common::DailyChallenge;
  // Yesterday's result until today's game has been played; then the wait for tomorrow's.
  if (!DailyChallenge::Played(today) && DailyChallenge::Played(today - 1)) {
    const int stars = DailyChallenge::Stars(today - 1);
    return "Yesterday " + Common::NumberText::Grouped(DailyChallenge::BestScore(today - 1)) + " \u00B7 " + std::to_string(stars) +
           (stars == 1 ? " star" : " stars");
  }
  // Also reached when neither day was played.
  return DailyChallenge::NextGameText(secondsToMidnight);
}

void PanelHome::ShowNote(Engine::Node* dailyButton) {
  Engine::Text* note = TransformUtils::GetTextRecursive(dailyButton, "txtNote");
  const int seconds = Engine::LocalDate::SecondsToMidnight();
  // ShowNote recognises the countdown by its first word, "Next"; if NextGameText began otherwise,
  // shownMinutes would stay at -1 and the minutes would stop updating.
  const std::string text = DailyNote(shownDay, seconds);
  // Only the countdown changes with the minute.
  shownMinutes = text.rfind("Next", 0) == 0 ? (seconds + 59) / 60 : -1;
  if (note) note->SetText(text);
}

void PanelHome::ShowToday(Engine::Node* dailyButton) {
  const int today = Common::DailyChallenge::Today();
  // Stored before ShowNote, which reads shownDay to choose its text.
  shownDay = today;
  ShowNote(dailyButton);
  if (Engine::Text* date = TransformUtils::GetTextRecursive(dailyButton, "txtDate"))
    date->SetText(Common::DailyChallenge::ShortDateText(today));
  // With 2 stars, images 1 and 2 are lit and image 3 is empty; an image the template lacks is
  // skipped.
  const int stars = Common::DailyChallenge::Stars(today);
  for (int i = 0; i < 3; ++i)
    if (Engine::Image* star = TransformUtils::GetImageRecursive(dailyButton, "imgStar" + std::to_string(i + 1)))
      star->SetSprite(Engine::Sprite::Load(i < stars ? "Ui/Star" : "Ui/StarEmpty"));
}

// Open is used in place of the manager's Show because it picks the month and day first, then shows
// the popup itself.
void PanelHome::onClickDaily() {
  GameManager::InstanceAudio()->playClicked();
  if (auto* calendar = dynamic_cast<PopupCalendar*>(controller->popupManager->Get(PopupKey::CALENDAR)))
    calendar->Open(Common::DailyChallenge::Today());
}

void PanelHome::onPlay(GameMod gameMod) {
  ChangeMusic();
  GameManager::InstanceAudio()->playClicked();
  // The mode is recorded before the play scene is requested.
  GameManager::Instance()->SetGameMod(gameMod);
  Engine::SceneManager::LoadScene(Common::Const::SCENE_PLAY);
}

// The reverse of the switch in HomeManager::Start, at the same volume.
void PanelHome::ChangeMusic() {
  auto* audio = GameManager::InstanceAudio();
  audio->StopMusic(audio->musicHomeScreen);
  audio->PlayMusic(audio->musicGamePlay, HomeManager::MUSIC_VOLUME);
}

void PanelHome::onClickSetting() {
  GameManager::InstanceAudio()->playClicked();
  controller->popupManager->Show(PopupKey::SETTING);
}

void PanelHome::onClickRating() {
  GameManager::InstanceAudio()->playClicked();
  controller->popupManager->Show(PopupKey::RATING);
}

void PanelHome::onClickStats() {
  GameManager::InstanceAudio()->playClicked();
  controller->popupManager->Show(PopupKey::STATS);
}

void PanelHome::onClickSharing() {
  GameManager::InstanceAudio()->playClicked();
  Utils::ApplicationUtils::ShareApp();
}

}  // namespace Tilora::Game::Home
