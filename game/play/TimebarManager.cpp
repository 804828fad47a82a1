/*
 * Runs the countdown of a timed game and keeps the bar, its label, the low-time warning and the
 * flying bonus labels in step with it. The clock itself sits in the controller's game as whole
 * ticks, so the seconds used here are converted on every read and write. Seconds whose labels
 * still fly are already on the clock and are only subtracted from what is shown, until the labels
 * land. The controller needs its score and grid managers before construction, since the panel is
 * placed between the two.
 */
#include "game/play/TimebarManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimeBonusController.h"
#include "game/rules/Clock.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Tilora::Engine;
using Tilora::Game::Common::Const;
using Tilora::Game::Common::GameManager;
using Tilora::Game::Common::GameState;
using Tilora::Game::Utils::TransformUtils;

namespace {
constexpr float kGameTime = static_cast<float>(GameConfig::GAME_TIME);
}  // namespace

TimebarManager::TimebarManager(Node* mainCanvas_, Tilora::Game::Play::PlayManager* controller_)
    : mainCanvas(mainCanvas_), controller(controller_) {
  templateTimeBonus = Template::Load("Play/Grid/TimeBonus");
  ObjectPool::Preload(templateTimeBonus, 2);

  // The order below matters: the panel is scaled and placed first, and only then is the bar
  // measured and its position stored. A missing bar, label or animator throws here, so the other
  // methods use those pointers unchecked.
  panelTimebar = Template::Load("Play/UIGameplay/PanelTimebar")->Instantiate(mainCanvas);
  const float camWidth = controller->CamWidth(), camHeight = controller->CamHeight();
  if (camWidth > 0.f && camHeight / camWidth <= Const::screenRatio) {
    Vec3 s = panelTimebar->localScale();
    panelTimebar->SetLocalScale({s.x * Const::scaleRatio, s.y * Const::scaleRatio, s.z * Const::scaleRatio});
  }
  controller->FitToPlayWidth(panelTimebar);
  Vec3 p = panelTimebar->position();
  p.y = (controller->ScoreManager()->BotPosition() + controller->GridManager()->MaxLimit().y) * 0.5f;
  panelTimebar->SetPosition(p);
  // In the side layout this replaces the midway placement just made.
  if (controller->SideLayout()) controller->ScoreManager()->PlaceBelowTheBar(panelTimebar);

  Node* bar = TransformUtils::GetTransformRecursive(panelTimebar, "Timebar");
  timebar = bar ? bar->GetComponent<RectTransform>() : nullptr;
  if (!timebar) throw std::runtime_error("Play/UIGameplay/PanelTimebar: no \"Timebar\" with a layout rectangle");
  // The layout's own width stands for a full bar. It has to be read before the first
  // ShowRemainingTime, which overwrites size.x.
  timebarWidth = timebar->size.x;
  txtTime = TransformUtils::GetTextRecursive(panelTimebar, "txtTime");
  animatorTime = panelTimebar->GetComponent<Animator>();
  Node* hourglass = TransformUtils::GetTransformRecursive(panelTimebar, "icHourglass");
  animatorHourglass = hourglass ? hourglass->GetComponent<Animator>() : nullptr;
  if (!txtTime || !animatorTime || !animatorHourglass)
    throw std::runtime_error("Play/UIGameplay/PanelTimebar: needs \"txtTime\", an animator and \"icHourglass\" with one");
  // Stored once, as the target of the bonus labels; moving the panel later would not move this
  // point.
  timebarPosition = timebar->node()->position();

  // The flash is optional: without it animatorBonus stays null, and its users check for that.
  if (Node* flash = TransformUtils::GetTransformRecursive(panelTimebar, "imgBonusFlash"))
    animatorBonus = flash->GetComponent<Animator>();
  ShowRemainingTime();
}

float TimebarManager::RemainingTime() const { return Tilora::Game::Rules::TicksToSeconds(controller->Game().clock); }

void TimebarManager::SetRemainingTime(float time) {
  controller->Game().clock = Tilora::Game::Rules::SecondsToTicks(time);
  ShowRemainingTime();
}

// When the time has run out this returns early, leaving the warning, the save, the display and the
// time items alone. The status check stops the popup and `action` from being started again once
// the game is over.
void TimebarManager::CountDown(const std::function<void()>& action) {
  Tilora::Game::Rules::GameState& game = controller->Game();
  // Taken before the ticks pass, because both the warning and the whole-second test compare
  // against it.
  const float before = RemainingTime();
  // The game's clock runs in whole ticks of 1/60 s: the frame's time is counted out in them, what
  // is left over carried to the next frame (a fixed 60 Hz frame is one tick).
  tickDebt += Time::deltaTime() * static_cast<float>(Tilora::Game::Rules::TICKS_PER_SECOND);
  // The small slack keeps a frame that comes to 0.99999 ticks from being floored to 0; the max
  // then clears the tiny negative rest. A frame of 1.5 ticks counts 1 and carries 0.5, so an equal
  // next frame counts 2.
  const int ticks = static_cast<int>(std::floor(tickDebt + 1e-3f));
  tickDebt = std::max(tickDebt - static_cast<float>(ticks), 0.f);
  Tilora::Game::Rules::PassTime(game, ticks);
  if (game.end == Tilora::Game::Rules::EndReason::TimeUp) {
    if (controller->GameStatus() == GameState::IS_GAME_OVER) return;
    if (auto* popups = controller->PopupManager()) {
      popups->SetReason(GameConfig::TIME_UP);
      controller->StartRoutine(popups->ShowGameOverReason());
    }
    if (action) action();
    return;
  }
  // The warning follows the time this frame starts with.
  auto* audio = GameManager::InstanceAudio();
  const bool warns = Tilora::Game::Rules::ClockWarns(before);
  // The flag makes the wink and the looped sound start once on entering the warning range, not on
  // each frame spent in it.
  if (warns && !isPlayEffectTime) {
    isPlayEffectTime = true;
    animatorTime->Play(Const::ANIMATION_CLOCK_WINK);
    audio->PlaySoundLoop(audio->clipClock);
  } else if (!warns && isPlayEffectTime) {
    DisableEffectTimebar();
    isPlayEffectTime = false;
  }
  // Written each time the clock passes a whole second: a game killed in play gives back less
  // than a second of it.
  if (std::ceil(RemainingTime()) < std::ceil(before)) controller->SaveAtEndOfFrame();
  ShowRemainingTime();
  if (auto* grid = controller->GridManager()) grid->CountDownAllTimeItem();
}

void TimebarManager::ShowRemainingTime() {
  // What the bar shows leaves out the bonuses still flying. Not clamped: the last frame may
  // leave the bar a hair below zero wide.
  const float shown = RemainingTime() - timeInFlight;
  // With 100 s on the clock and 10 s in flight, 90 of 180 s are shown and the bar is half its full
  // width.
  timebar->size.x = shown / kGameTime * timebarWidth;
  txtTime->SetText(TimeText(shown));
}

std::string TimebarManager::TimeText(float time) { return Tilora::Game::Rules::ClockText(time); }

void TimebarManager::GenerateTimeBonus(Vec3 position, float time) {
  Node* bonus = ObjectPool::Spawn(templateTimeBonus, position, 0.f);
  bonus->SetParent(mainCanvas, true);
  auto* grid = controller->GridManager();
  const float s = grid->GridScale();
  bonus->SetLocalScale({grid->BlockScale().x * s, grid->BlockScale().y * s, 0.f});
  // Counts labels, not seconds: the seconds in flight are added by BonusOnItsWay, and each landing
  // takes one label off again.
  ++flights;
  if (auto* flight = bonus->GetComponent<Tilora::Game::Play::TimeBonusController>()) flight->SetTextTimeBonus(time);
}

void TimebarManager::BonusOnItsWay(float seconds) {
  if (seconds <= 0.f) return;
  timeInFlight += seconds;
  ShowRemainingTime();
}

// With 10 s in flight under labels of 5 and 8, the first landing leaves 5 and the second sets 0
// instead of subtracting 8. The clock is not touched, as it gained the seconds earlier.
void TimebarManager::onTimeBonusLanded(float time) {
  // The last one home leaves exactly nothing in flight, whatever the rounding of the sums (and
  // whatever the full clock cut off).
  timeInFlight = --flights > 0 ? std::max(timeInFlight - time, 0.f) : 0.f;
  // Refill can zero the count while labels still fly. Their landings then take it to -1, and
  // without this the next launches would be counted short.
  flights = std::max(flights, 0);
  ShowRemainingTime();
  if (animatorBonus) animatorBonus->Play("Flash");
}

// Clock and bar change in the same call, so this bonus never enters the in-flight sums.
void TimebarManager::AddRemainingTime(float time) {
  SetRemainingTime(Tilora::Game::Rules::AddTimeBonus(RemainingTime(), time));
  if (animatorBonus) animatorBonus->Play("Flash");
}

// Leaves isPlayEffectTime as it is. After a call from elsewhere during the warning, CountDown
// starts the effect again only once the clock has left the warning range and come back.
void TimebarManager::DisableEffectTimebar() {
  animatorTime->ResetToDefault();
  auto* audio = GameManager::InstanceAudio();
  audio->StopSoundLoop(audio->clipClock);
}

void TimebarManager::SetAnimatorHourglass(bool isEnabled) { animatorHourglass->SetEnabled(isEnabled); }

void TimebarManager::Refill() {
  SetAnimatorHourglass(true);
  // Cleared before the clock is set, because SetRemainingTime redraws the bar at once and would
  // still subtract the old seconds in flight.
  flights = 0;
  timeInFlight = 0.f;
  SetRemainingTime(kGameTime);
}
