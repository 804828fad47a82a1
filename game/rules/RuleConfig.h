// The numbers of the rules: lives, the clock, item pacing, the score and level tables, the deal's
// chances by level, the end texts, and what sets each mode apart (board size, countdown, item).
#pragma once

#include "game/rules/RuleTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Tilora::Game::Rules {

inline constexpr int LIFE = 2;
inline constexpr int GAME_TIME = 180;
inline constexpr int MAX_MOVE_TO_CREATE_ROCKET_ITEM = 6;
inline constexpr int MAX_MOVE_TO_CREATE_TIME_ITEM = 4;
inline constexpr int MAX_TIME_IN_BOX = 20;
inline constexpr int MAX_MOVE_TO_CREATE_BOMB_ITEM = 5;
inline constexpr int MAX_COOLDOWN_BOMB_IN_BOX = 9;
// Seconds left at which the clock starts warning.
inline constexpr int WARNING_TIME = 20;
// Time mode's clock and its time items count whole ticks of 1/60 s, the same on every platform.
inline constexpr int TICKS_PER_SECOND = 60;
inline constexpr std::int32_t GAME_TICKS = GAME_TIME * TICKS_PER_SECOND;
inline constexpr std::int32_t TIME_ITEM_TICKS = MAX_TIME_IN_BOX * TICKS_PER_SECOND;
constexpr float TicksToSeconds(std::int32_t ticks) { return static_cast<float>(ticks) / static_cast<float>(TICKS_PER_SECOND); }
// The nearest whole tick to `seconds` (a saved game's float seconds), within the int32 range.
constexpr std::int32_t SecondsToTicks(float seconds) {
  const double t = static_cast<double>(seconds) * TICKS_PER_SECOND;
  if (!(t > -2147483647.0)) return t > 0 ? 2147483647 : -2147483647;  // NaN and below the range
  if (t >= 2147483647.0) return 2147483647;
  return static_cast<std::int32_t>(t < 0 ? t - 0.5 : t + 0.5);
}
inline constexpr const char* NO_MOVE = "No Move !!!";
inline constexpr const char* TIME_UP = "Time Up !!!";
inline constexpr const char* BOMB_BLAST = "Bomb Blast !!!";
inline constexpr const char* ALL_PLACED = "All Placed !!!";
inline constexpr std::array<int, 5> SCORE_LEVELS{0, 250, 500, 750, 1000};
// Per GameLevel, cumulative percentages that choose a piece's size group.
inline constexpr std::array<std::array<int, 3>, 5> PERCENTAGE_LEVELS{{
    {75, 100, 100},
    {55, 85, 100},
    {40, 75, 95},
    {25, 60, 90},
    {19, 49, 84},
}};
inline constexpr std::array<int, 6> SCORE_PER_LINE{10, 100, 300, 500, 700, 900};
// The clearing's pace, in clearing steps: a line clears a cell a step, a rocket's direction a
// cell every two steps (both start with their first cell at once).
inline constexpr int LINE_CELL_STEPS = 1;
inline constexpr int ROCKET_CELL_STEPS = 2;
// Slots of the tray.
inline constexpr std::size_t TRAY_SLOTS = 3;
// A piece spans at most this many rows plus columns: the line-score table has six entries, and a
// piece can complete at most as many lines as it spans.
inline constexpr int MAX_PIECE_SPAN = 6;

// What sets a mode apart from the others.
struct ModeRule {
  GameMod mode;
  int gridSize;    // cells on each side of the board
  bool countdown;  // a clock counts the game down
  BlockType item;  // dealt every `itemMoves` moves beside rockets; NONE deals nothing more
  int itemMoves;
};

inline constexpr std::array<ModeRule, 4> MODE_RULES{{
    {GameMod::Classic, 10, false, BlockType::NONE, 0},
    {GameMod::Time, 8, true, BlockType::TIME, MAX_MOVE_TO_CREATE_TIME_ITEM},
    {GameMod::Bomb, 8, false, BlockType::BOMB, MAX_MOVE_TO_CREATE_BOMB_ITEM},
    {GameMod::Daily, 10, false, BlockType::NONE, 0},
}};

// The rule of `mode`; the first for a value outside the table.
constexpr const ModeRule& RuleOf(GameMod mode) {
  for (const ModeRule& r : MODE_RULES)
    if (r.mode == mode) return r;
  return MODE_RULES[0];
}

// The banner text of an end.
constexpr const char* ReasonText(EndReason r) {
  return r == EndReason::NoMove      ? NO_MOVE
         : r == EndReason::TimeUp    ? TIME_UP
         : r == EndReason::BombBlast ? BOMB_BLAST
         : r == EndReason::AllPlaced ? ALL_PLACED
                                     : "";
}

}  // namespace Tilora::Game::Rules
