#include "game/play/TimebarManager.h"

#include "engine/core/Time.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"

#include <algorithm>

using namespace Tilora::Engine;
using Tilora::Game::Common::Const;
using Tilora::Game::Common::GameManager;
using Tilora::Game::Common::GameState;

TimebarManager::TimebarManager(Node* mainCanvas_, Tilora::Game::Play::PlayManager* controller_)
    : mainCanvas(mainCanvas_), controller(controller_) {
  remainingTime = static_cast<float>(GameConfig::GAME_TIME);
  if (auto* grid = controller->GridManager()) timebarPosition = {0.f, grid->MaxLimit().y, 0.f};
}

void TimebarManager::CountDown(const std::function<void()>& action) {
  if (remainingTime <= 0.f) {
    if (controller->GameStatus() == GameState::IS_GAME_OVER) return;
    if (auto* popups = controller->PopupManager()) {
      popups->SetReason(GameConfig::TIME_UP);
      controller->StartRoutine(popups->ShowGameOverReason());
    }
    if (action) action();
    return;
  }
  if (remainingTime <= static_cast<float>(Const::warningTime) && !isPlayEffectTime) {
    isPlayEffectTime = true;
    GameManager::InstanceAudio()->playClock();
  } else if (remainingTime > static_cast<float>(Const::warningTime) && isPlayEffectTime) {
    DisableEffectTimebar();
    isPlayEffectTime = false;
  }
  remainingTime -= Time::deltaTime();
  if (auto* grid = controller->GridManager()) grid->CountDownAllTimeItem();
}

void TimebarManager::GenerateTimeBonus(Vec3 /*position*/, float time) { AddRemainingTime(time); }

void TimebarManager::AddRemainingTime(float time) {
  remainingTime = std::min(remainingTime + time, static_cast<float>(GameConfig::GAME_TIME));
}

void TimebarManager::DisableEffectTimebar() { GameManager::InstanceAudio()->stopClock(); }

void TimebarManager::SetAnimatorHourglass(bool /*isEnabled*/) {}
