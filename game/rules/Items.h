// The items' rules: the move counters that pace them and where the next one goes, a bomb's
// countdown and shake, and a time item's countdown and label.
#pragma once

#include "game/rules/RandomStream.h"
#include "game/rules/RuleConfig.h"

#include <cstdint>
#include <optional>

namespace Tilora::Game::Rules {

// Moves since the last rocket, and since the last time or bomb item.
struct MoveCounters {
  std::int32_t rocketMoveCount = 0;
  std::int32_t otherMoveCount = 0;
  bool operator==(const MoveCounters&) const = default;
};

// What one move's item step does: entries of the item-less filled cells (as the list stands
// when each is placed: the rocket first) that get a rocket and the mode's own item, and whether
// the bombs count down (between the two).
struct ItemPlan {
  std::optional<int> rocketAt;
  bool countDownBombs = false;
  std::optional<int> itemAt;
  BlockType item = BlockType::NONE;
};

// Advances the counters of one move with `freeCells` item-less filled cells and draws where the
// items go. A counter starts again only when its item was placed: with no free cell it keeps
// growing and the item is tried after every later move.
ItemPlan PaceItems(MoveCounters& counters, const ModeRule& mode, int freeCells, RandomStream& random);

struct BombTick {
  std::int32_t cooldown = 0;
  bool blast = false;
};
// One move of a bomb with `cooldown` moves left: one less, blasting at zero.
constexpr BombTick CountDownBomb(std::int32_t cooldown) { return {cooldown - 1, cooldown - 1 <= 0}; }
// A bomb shakes from 3 moves left, faster each move: speed 1 at 3, 2 at 2, 3 at 1; 0 means no
// new speed (above 3 it does not shake; at 0 it keeps the last).
constexpr bool BombShakes(std::int32_t cooldown) { return cooldown <= 3; }
constexpr float BombShakeSpeed(std::int32_t cooldown) {
  return cooldown == 3 ? 1.f : cooldown == 2 ? 2.f : cooldown == 1 ? 3.f : 0.f;
}

// One frame of a time item: runs `remaining` down by `dt` while above zero; false once it has run
// out (the frame after it reached zero), when the item goes.
constexpr bool CountDownTimeItem(float& remaining, float dt) {
  if (remaining <= 0.f) return false;
  remaining -= dt;
  return true;
}
// The same on the core's whole ticks: one tick off while above zero; false once it has run out.
constexpr bool CountDownTimeItem(std::int32_t& remainingTicks) {
  if (remainingTicks <= 0) return false;
  --remainingTicks;
  return true;
}
// The seconds a time item (or a bonus on its way to the clock) shows: the whole part plus one,
// so 19.99 shows 20 and 0.4 shows 1.
int TimeItemSeconds(float remaining);

}  // namespace Tilora::Game::Rules
