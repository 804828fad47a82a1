// Time mode's countdown: the seconds left in the game, refilled by cleared time items, ending
// the game with "Time Up !!!" at zero.
#pragma once

#include "engine/core/Math.h"

#include <functional>

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Game::Play {
class PlayManager;
}

class TimebarManager {
 public:
  TimebarManager(Tilora::Engine::Node* mainCanvas, Tilora::Game::Play::PlayManager* controller);
  TimebarManager(const TimebarManager&) = delete;
  TimebarManager& operator=(const TimebarManager&) = delete;

  float RemainingTime() const { return remainingTime; }
  void SetRemainingTime(float t) { remainingTime = t; }
  bool IsPlayEffectTime() const { return isPlayEffectTime; }
  Tilora::Engine::Vec3 TimebarPosition() const { return timebarPosition; }

  // One frame of the countdown; `action` (may be empty) runs when the time has run out.
  void CountDown(const std::function<void()>& action);
  // The seconds left on a cleared time item, from `position` (world), added to the clock.
  void GenerateTimeBonus(Tilora::Engine::Vec3 position, float time);
  // remainingTime = min(remainingTime + time, 180).
  void AddRemainingTime(float time);
  void DisableEffectTimebar();
  void SetAnimatorHourglass(bool isEnabled);

 private:
  Tilora::Engine::Node* mainCanvas = nullptr;
  Tilora::Game::Play::PlayManager* controller = nullptr;
  float remainingTime = 0.f;
  bool isPlayEffectTime = false;
  Tilora::Engine::Vec3 timebarPosition;
};
