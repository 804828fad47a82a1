// The board's rules: where a piece lands and whether it fits anywhere, the lines a drop
// completes, a rocket's directions, the item lists and the countdowns on the board, and the pacing
// and placing of items.
#include "ScriptedStream.h"

#include "game/rules/Board.h"
#include "game/rules/Items.h"

#include <gtest/gtest.h>

namespace Tilora::Game::Rules {
namespace {

using Testing::ScriptedStream;

// A board from rows drawn top row first: '#' filled, '.' empty.
Board Drawn(const std::vector<std::string>& rows) {
  Board b(static_cast<int>(rows.size()));
  const int n = b.Size();
  for (int r = 0; r < n; ++r)
    for (int x = 0; x < n; ++x)
      if (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)] == '#') b.Fill({x, n - 1 - r}, BlockColor::BLUE);
  return b;
}

TEST(BoardRules, CoverRefusesAnyBlockOffTheBoardOrOnABlock) {
  const Board b = Drawn({"....", "....", ".#..", "...."});
  const std::vector<Block> bar{{0, 0}, {1, 0}, {2, 0}};
  EXPECT_EQ(b.CoverAt({1, 0}, bar), (std::vector<Block>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_FALSE(b.CoverAt({2, 0}, bar));   // the last block off the right edge
  EXPECT_FALSE(b.CoverAt({0, 1}, bar));   // the middle block on (1, 1)
  EXPECT_FALSE(b.CoverAt({-1, 3}, bar));  // the first block off the left edge
}

TEST(BoardRules, FitTestFindsTheOnlyPlaceAndRefusesAFullBoard) {
  const std::vector<Block> square{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // The only 2 × 2 gap is in the top-right corner, the last anchor tried.
  EXPECT_TRUE(Drawn({"##..", "##..", "####", "####"}).Fits(square));
  EXPECT_FALSE(Drawn({"###.", "##..", "####", "####"}).Fits(square));
  EXPECT_FALSE(Drawn({"####", "####", "####", "####"}).Fits({{0, 0}}));
  EXPECT_FALSE(Board(4).Fits({{0, 0}, {4, 0}}));  // wider than the board
  // Offsets that reach left and down from the first block.
  EXPECT_TRUE(Drawn({"....", "....", "....", "###."}).Fits({{0, 0}, {-1, 0}, {0, -1}}));
}

TEST(BoardRules, LinesComeInTheOrderTheCellsReachThemRowBeforeColumn) {
  const Board b = Drawn({"#...", "#...", "#...", "####"});
  // (0, 0) completes row 0 and column 0; (1, 0) adds nothing new.
  EXPECT_EQ(b.LinesThrough({{1, 0}, {0, 0}}), (std::vector<Line>{{true, 0}, {false, 0}}));
  EXPECT_EQ(b.LinesThrough({{0, 3}}), (std::vector<Line>{{false, 0}}));
  EXPECT_TRUE(b.LinesThrough({{1, 1}}).empty());
  // A ghost counts as taken: only empty cells break a line.
  const std::vector<Line> withGhost = CompleteLines({{0, 2}}, 4, 4, [](int x, int) { return x == 3; });
  EXPECT_EQ(withGhost, (std::vector<Line>{{false, 0}}));
  EXPECT_EQ(LineCells({false, 2}, 4, 4), (std::vector<Block>{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
}

TEST(BoardRules, RocketDirectionsRunOutwardAndACornerHasTwoEmpty) {
  const auto corner = RocketPaths({0, 0}, 4);
  EXPECT_TRUE(corner[0].empty());  // down
  EXPECT_EQ(corner[1], (std::vector<Block>{{0, 1}, {0, 2}, {0, 3}}));  // up
  EXPECT_TRUE(corner[2].empty());  // left
  EXPECT_EQ(corner[3], (std::vector<Block>{{1, 0}, {2, 0}, {3, 0}}));  // right
  const auto middle = RocketPaths({2, 1}, 4);
  EXPECT_EQ(middle[0], (std::vector<Block>{{2, 0}}));
  EXPECT_EQ(middle[2], (std::vector<Block>{{1, 1}, {0, 1}}));
}

TEST(BoardRules, ItemListsFollowFillingPlacingEmptyingAndCountdowns) {
  Board b(4);
  for (int x = 0; x < 4; ++x) b.Fill({x, 0}, BlockColor::RED);
  EXPECT_EQ(b.FilledEmpty(), (std::vector<Block>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(b.PlaceItem(1, BlockType::TIME), Block(1, 0));
  EXPECT_EQ(b.PlaceItem(2, BlockType::BOMB), Block(3, 0));  // entry 2 of what is left
  EXPECT_EQ(b.FilledEmpty(), (std::vector<Block>{{0, 0}, {2, 0}}));
  EXPECT_EQ(b.At(1, 0).remainingTicks, 20 * 60);
  EXPECT_EQ(b.At(3, 0).cooldownBomb, 9);

  // A cleared time item hands over its seconds; a cleared bomb is defused.
  Board cleared = b;
  const Emptied t = cleared.Empty({1, 0});
  EXPECT_TRUE(t.wasFilled);
  EXPECT_EQ(t.type, BlockType::TIME);
  EXPECT_EQ(t.remainingTicks, 20 * 60);
  cleared.Empty({3, 0});
  EXPECT_TRUE(cleared.TimeCells().empty());
  EXPECT_TRUE(cleared.BombCells().empty());
  EXPECT_FALSE(cleared.Empty({3, 0}).wasFilled);  // an empty cell has nothing to give

  // A time item run out leaves its block, which joins the end of the free list.
  Board timed = b;
  for (int tick = 0; tick < 20 * 60; ++tick) timed.CountDownTimeItems();  // to zero
  EXPECT_EQ(timed.At(1, 0).type, BlockType::TIME);
  EXPECT_EQ(timed.At(1, 0).remainingTicks, 0);
  timed.CountDownTimeItems();
  EXPECT_EQ(timed.At(1, 0).type, BlockType::NONE);
  EXPECT_TRUE(timed.Filled(1, 0));
  EXPECT_EQ(timed.FilledEmpty().back(), Block(1, 0));

  // A bomb blasts on the move that brings it to zero, and its cell empties.
  Board bombed = b;
  for (int m = 0; m < 8; ++m) EXPECT_FALSE(bombed.CountDownBombs());
  EXPECT_EQ(bombed.At(3, 0).cooldownBomb, 1);
  EXPECT_TRUE(bombed.CountDownBombs());
  EXPECT_FALSE(bombed.Filled(3, 0));
  EXPECT_TRUE(bombed.BombCells().empty());
  EXPECT_TRUE(bombed.CoverAt({3, 0}, {{0, 0}}));  // a block can go there again
}

TEST(BoardRules, ItemPacingByModeAndFreeCells) {
  struct Case {
    const char* what;
    GameMod mode;
    MoveCounters before;
    int freeCells;
    MoveCounters after;
    bool rocket, item;
    std::vector<std::pair<int, int>> draws;
  };
  const Case cases[] = {
      {"Classic, fifth move", GameMod::Classic, {4, 0}, 5, {5, 0}, false, false, {}},
      {"Classic, sixth move", GameMod::Classic, {5, 0}, 5, {0, 0}, true, false, {{0, 5}}},
      {"no free cell: the counter keeps growing", GameMod::Classic, {6, 0}, 0, {7, 0}, false, false, {}},
      {"Time, fourth move", GameMod::Time, {0, 3}, 4, {1, 0}, false, true, {{0, 4}}},
      {"Bomb, fifth move", GameMod::Bomb, {0, 4}, 4, {1, 0}, false, true, {{0, 4}}},
      {"both due: the item draws from what the rocket left", GameMod::Bomb, {5, 4}, 3, {0, 0}, true, true, {{0, 3}, {0, 2}}},
      {"both due, one cell: the rocket takes it", GameMod::Time, {5, 3}, 1, {0, 4}, true, false, {{0, 1}}},
  };
  for (const Case& c : cases) {
    ScriptedStream random;
    MoveCounters counters = c.before;
    const ItemPlan plan = PaceItems(counters, RuleOf(c.mode), c.freeCells, random);
    EXPECT_EQ(counters, c.after) << c.what;
    EXPECT_EQ(plan.rocketAt.has_value(), c.rocket) << c.what;
    EXPECT_EQ(plan.itemAt.has_value(), c.item) << c.what;
    EXPECT_EQ(plan.countDownBombs, c.mode == GameMod::Bomb) << c.what;
    EXPECT_EQ(random.asked, c.draws) << c.what;
  }
}

}  // namespace
}  // namespace Tilora::Game::Rules
