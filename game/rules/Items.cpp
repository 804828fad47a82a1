/*
 * Paces one move's items from its counters, drawing positions in the list of free cells rather
 * than changing the board.
 */
#include "game/rules/Items.h"

#include <cmath>

namespace Tilora::Game::Rules {

ItemPlan PaceItems(MoveCounters& c, const ModeRule& mode, int freeCells, RandomStream& random) {
  ItemPlan plan;
  ++c.rocketMoveCount;
  if (c.rocketMoveCount >= MAX_MOVE_TO_CREATE_ROCKET_ITEM && freeCells > 0) {
    plan.rocketAt = random.Range(0, freeCells);
    // The rocket will take one entry off the list: with 5 free cells, the mode's item draws from
    // 4.
    --freeCells;
    c.rocketMoveCount = 0;
  }
  if (mode.item == BlockType::NONE) return plan;
  ++c.otherMoveCount;
  plan.countDownBombs = mode.item == BlockType::BOMB;
  if (c.otherMoveCount >= mode.itemMoves && freeCells > 0) {
    plan.itemAt = random.Range(0, freeCells);
    plan.item = mode.item;
    c.otherMoveCount = 0;
  }
  return plan;
}

int TimeItemSeconds(float remaining) { return static_cast<int>(std::trunc(remaining)) + 1; }

}  // namespace Tilora::Game::Rules
