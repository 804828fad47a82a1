// Time mode's arithmetic: the countdown, its warning, the seconds it shows and the bonuses that
// refill it, never above the full time. The core's clock counts whole ticks (AddBonusTicks); the
// float forms serve a clock kept in seconds.
#pragma once

#include "game/rules/RuleConfig.h"

#include <cstdint>
#include <string>

namespace Tilora::Game::Rules {

// A frame that starts at zero or below ends the game.
constexpr bool ClockRunOut(float remaining) { return remaining <= 0.f; }
// The warning follows the time a frame starts with: on at 20 s or less.
constexpr bool ClockWarns(float remaining) { return remaining <= static_cast<float>(WARNING_TIME); }
// One frame of play of `dt` seconds off the clock (not held at zero: the last frame may leave it a
// hair below).
constexpr float ClockTick(float remaining, float dt) { return remaining - dt; }
// A bonus lands: the clock gains it, up to the full time (the rest is lost).
constexpr float AddTimeBonus(float remaining, float bonus) {
  const float t = remaining + bonus;
  return t < static_cast<float>(GAME_TIME) ? t : static_cast<float>(GAME_TIME);
}
// A bonus of `bonus` ticks lands on a clock of `remaining` ticks, up to the full time.
constexpr std::int32_t AddBonusTicks(std::int32_t remaining, std::int32_t bonus) {
  const long long t = static_cast<long long>(remaining) + bonus;
  return t < GAME_TICKS ? static_cast<std::int32_t>(t) : GAME_TICKS;
}
// The whole seconds the clock shows: the nearest, a half going to the even neighbour (19.5
// shows 20, 18.5 shows 18, 0.4 shows 0).
long long ClockSeconds(float remaining);
std::string ClockText(float remaining);

}  // namespace Tilora::Game::Rules
