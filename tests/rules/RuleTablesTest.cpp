// The rules that are tables and arithmetic: line score and level, combo banner, orientations,
// the clock, the bomb's and the time item's countdowns.
#include "game/rules/Clock.h"
#include "game/rules/Items.h"
#include "game/rules/Piece.h"
#include "game/rules/Scoring.h"

#include <gtest/gtest.h>

namespace Tilora::Game::Rules {
namespace {

TEST(RuleTables, LineScoreAndComboByLines) {
  struct Case { int lines, score; ComboType combo; };
  for (const Case c : {Case{1, 10, ComboType::COOL}, {2, 100, ComboType::COOL}, {3, 300, ComboType::GREAT}, {5, 700, ComboType::PERFECT},
                       {6, 900, ComboType::EXCELLENT}, {7, 900, ComboType::EXCELLENT}}) {
    EXPECT_EQ(LineScore(c.lines), c.score) << c.lines;
    EXPECT_EQ(MoveScore(3, c.lines), 3 + c.score) << c.lines;
    if (c.lines >= 2) {
      EXPECT_EQ(ComboFor(c.lines), c.combo) << c.lines;
    }
  }
  EXPECT_EQ(MoveScore(4, 0), 4);
}

TEST(RuleTables, LevelRisesPastEachThresholdNotOnIt) {
  struct Case { int score; GameLevel level; };
  for (const Case c : {Case{1, GameLevel::VERY_EASY}, {250, GameLevel::VERY_EASY}, {251, GameLevel::EASY}, {500, GameLevel::EASY},
                       {501, GameLevel::MEDIUM}, {751, GameLevel::HARD}, {1000, GameLevel::HARD}, {1001, GameLevel::EXTREME}})
    EXPECT_EQ(LevelFor(c.score, GameLevel::VERY_EASY), c.level) << c.score;
  // A score of 0 leaves the level as it is.
  EXPECT_EQ(LevelFor(0, GameLevel::MEDIUM), GameLevel::MEDIUM);
}

TEST(RuleTables, FourOrientationsOfAnL) {
  // Built: (0,0) (0,1) (0,2) (1,0).
  const Shape l{{0, 0}, {0, 1}, {0, 2}, {1, 0}};
  EXPECT_EQ(Orient(l, 0), (std::vector<Block>{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
  EXPECT_EQ(Orient(l, 1), (std::vector<Block>{{0, 0}, {1, 0}, {2, 0}, {0, 1}}));
  EXPECT_EQ(Orient(l, 2), (std::vector<Block>{{0, 0}, {0, -1}, {0, -2}, {-1, 0}}));
  EXPECT_EQ(Orient(l, 3), (std::vector<Block>{{0, 0}, {-1, 0}, {-2, 0}, {0, -1}}));
  // Offsets are from the first block wherever the template puts it.
  EXPECT_EQ(Orient(Shape{{2, 3}, {3, 3}}, 1), (std::vector<Block>{{0, 0}, {0, 1}}));
}

TEST(RuleTables, ClockShowsNearestSecondHalvesToEven) {
  struct Case { float time; long long shown; };
  for (const Case c : {Case{179.99f, 180}, {19.5f, 20}, {18.5f, 18}, {0.4f, 0}, {-0.01f, 0}}) EXPECT_EQ(ClockSeconds(c.time), c.shown) << c.time;
  EXPECT_TRUE(ClockWarns(20.f));
  EXPECT_FALSE(ClockWarns(20.01f));
  EXPECT_TRUE(ClockRunOut(0.f));
  EXPECT_FALSE(ClockRunOut(0.01f));
  // Bonuses fill up to the full time, the rest is lost.
  EXPECT_FLOAT_EQ(AddTimeBonus(175.f, 6.2f), 180.f);
  EXPECT_FLOAT_EQ(AddTimeBonus(170.f, 6.2f), 176.2f);
  EXPECT_FLOAT_EQ(AddTimeBonus(15.f, 6.2f), 21.2f);
  // The core's clock in whole ticks: the same cap; a saved game's seconds to the nearest tick.
  EXPECT_EQ(AddBonusTicks(GAME_TICKS - 60, 372), GAME_TICKS);
  EXPECT_EQ(AddBonusTicks(900, 372), 1272);
  for (const auto& [seconds, ticks] : {std::pair{6.2f, 372}, {37.5f, 2250}, {0.f, 0}, {-0.01f, -1}, {1e30f, 2147483647}})
    EXPECT_EQ(SecondsToTicks(seconds), ticks) << seconds;
  EXPECT_FLOAT_EQ(TicksToSeconds(2250), 37.5f);
}

TEST(RuleTables, BombCountsDownAndShakesFasterNearZero) {
  EXPECT_EQ(CountDownBomb(9).cooldown, 8);
  EXPECT_FALSE(CountDownBomb(2).blast);
  EXPECT_TRUE(CountDownBomb(1).blast);
  EXPECT_FALSE(BombShakes(4));
  EXPECT_TRUE(BombShakes(3));
  EXPECT_EQ(BombShakeSpeed(3), 1.f);
  EXPECT_EQ(BombShakeSpeed(2), 2.f);
  EXPECT_EQ(BombShakeSpeed(1), 3.f);
  EXPECT_EQ(BombShakeSpeed(0), 0.f);  // keeps its last speed
}

TEST(RuleTables, TimeItemGoesTheFrameAfterItReachesZero) {
  float t = 0.02f;
  EXPECT_TRUE(CountDownTimeItem(t, 1.f / 60));
  EXPECT_LT(t, 0.01f);
  EXPECT_TRUE(CountDownTimeItem(t, 1.f / 60));  // reaches zero or below, still shown
  EXPECT_LE(t, 0.f);
  EXPECT_FALSE(CountDownTimeItem(t, 1.f / 60));  // now it goes
  for (const auto& [time, shown] : {std::pair{19.99f, 20}, {0.4f, 1}, {-0.01f, 1}, {6.f, 7}}) EXPECT_EQ(TimeItemSeconds(time), shown) << time;
}

}  // namespace
}  // namespace Tilora::Game::Rules
