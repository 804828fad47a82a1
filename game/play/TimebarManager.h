// Time mode's countdown bar: the seconds left in the game, the bar and label that show them, the
// low-time warning (the panel's wink and the ticking clock), the turning hourglass, and the time
// bonuses that fly from cleared time items to the bar.
#pragma once

#include "engine/assets/Template.h"
#include "engine/core/Math.h"

#include <functional>
#include <string>

namespace Tilora::Engine {
class Animator;
class Node;
class RectTransform;
class Text;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {
class PlayManager;
}

class TimebarManager {
 public:
  // Builds the bar under `mainCanvas`, midway between the score bar and the grid, full at 180 s.
  TimebarManager(Tilora::Engine::Node* mainCanvas, Tilora::Game::Play::PlayManager* controller);
  TimebarManager(const TimebarManager&) = delete;
  TimebarManager& operator=(const TimebarManager&) = delete;

  // The game's clock (the rules core's): the seconds left, bonuses on their way included.
  float RemainingTime() const;
  // Sets the game's clock (a restored game) and shows it at once.
  void SetRemainingTime(float time);
  bool IsPlayEffectTime() const { return isPlayEffectTime; }
  // World position of the bar, where the bonuses fly.
  Tilora::Engine::Vec3 TimebarPosition() const { return timebarPosition; }

  // One frame of play on the game's clock (time items too); `action` (may be empty) runs when the
  // time has run out. The game is saved each time the clock passes a whole second.
  void CountDown(const std::function<void()>& action);
  // A move gave the clock `seconds` that the bar shows once their labels land.
  void BonusOnItsWay(float seconds);
  // Launches a bonus label of `time` seconds from the world `position` (a cleared time item).
  void GenerateTimeBonus(Tilora::Engine::Vec3 position, float time);
  // A bonus label arrived at the bar with its `time` seconds.
  void onTimeBonusLanded(float time);
  // Seconds the clock has gained that the bar does not show yet (their labels still fly).
  float TimeInFlight() const { return timeInFlight; }
  // The clock = min(clock + time, 180), shown at once with the bar's flash.
  void AddRemainingTime(float time);
  // Ends the warning's look and its clock (the warning flag is CountDown's).
  void DisableEffectTimebar();
  // Runs or freezes the hourglass (a frozen one holds its pose).
  void SetAnimatorHourglass(bool isEnabled);
  // A revived game: the hourglass turning again and the full 180 s.
  void Refill();

  // The seconds a label shows for `time`: the nearest whole number, a half going to the even one.
  static std::string TimeText(float time);

  Tilora::Engine::Node* PanelTimebar() const { return panelTimebar; }
  Tilora::Engine::RectTransform* Timebar() const { return timebar; }
  float TimebarWidth() const { return timebarWidth; }
  Tilora::Engine::Text* TxtTime() const { return txtTime; }
  Tilora::Engine::Animator* AnimatorTime() const { return animatorTime; }
  Tilora::Engine::Animator* AnimatorHourglass() const { return animatorHourglass; }

 private:
  // The bar's width and the label for the time left.
  void ShowRemainingTime();

  Tilora::Engine::Node* mainCanvas = nullptr;
  Tilora::Game::Play::PlayManager* controller = nullptr;
  Tilora::Engine::Node* panelTimebar = nullptr;
  Tilora::Engine::RectTransform* timebar = nullptr;
  float timebarWidth = 0.f;
  Tilora::Engine::Text* txtTime = nullptr;
  Tilora::Engine::Animator* animatorTime = nullptr;
  Tilora::Engine::Animator* animatorHourglass = nullptr;
  bool isPlayEffectTime = false;
  Tilora::Engine::Vec3 timebarPosition;
  Tilora::Engine::Template::Ptr templateTimeBonus;
  // The flash over the bar when a bonus lands.
  Tilora::Engine::Animator* animatorBonus = nullptr;
  int flights = 0;
  float timeInFlight = 0.f;
  // The part of a tick of the game's clock the frames so far have run and not yet counted.
  float tickDebt = 0.f;
};
