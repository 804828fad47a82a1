// The day's game on the core: the day's number from its date, the deal that follows from it (the
// start board's limits, the first tray fitting, the deck), the pieces counting down to the end,
// the targets and stars, and streaks across gaps.
#include "GameShapedCatalogue.h"

#include "game/rules/Daily.h"
#include "game/rules/Policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace Tilora::Game::Rules {
namespace {

PieceCatalogue Catalogue() { return Testing::GameShapedCatalogue(); }

// Day 0 is a Thursday, so the weekday is (day + 3) mod 7 with Monday as 0, and it must stay in 0
// to 6 for days before the start: day 358 gives 361 mod 7 = 4, and day -1 gives 2.
TEST(DailyDate, DayNumbersCountFromTheFirstOf2026AndComeBack) {
  struct Case {
    CivilDate date;
    int day;
    int weekday;  // 0 Monday
  };
  // The last case crosses a leap day: 365 + 365 + 31 + 29 = 790.
  for (const Case& c : {Case{{2026, 1, 1}, 0, 3}, Case{{2025, 12, 31}, -1, 2}, Case{{2026, 12, 25}, 358, 4},
                        Case{{2027, 1, 1}, 365, 4}, Case{{2028, 3, 1}, 790, 2}}) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(DayNumber(c.date), c.day);
    EXPECT_EQ(DateOfDay(c.day), c.date);
    EXPECT_EQ(Weekday(c.day), c.weekday);
  }
  // The round trip runs from late 2024 into 2029, so it covers negative days, the year ends
  // between and 29 February 2028.
  for (int d = -400; d < 1200; ++d) ASSERT_EQ(DayNumber(DateOfDay(d)), d);
  EXPECT_TRUE(IsValidDate({2028, 2, 29}));
  EXPECT_FALSE(IsValidDate({2027, 2, 29}));
  EXPECT_FALSE(IsValidDate({2026, 13, 1}));
  EXPECT_FALSE(IsValidDate({2026, 4, 31}));
  EXPECT_EQ(DaysInMonth(2028, 2), 29);
  EXPECT_EQ(DaysInMonth(2026, 12), 31);
}

TEST(DailyDeal, TheSameDayDealsTheSameGameAndAnotherDayAnother) {
  const PieceCatalogue cat = Catalogue();
  const DailyDeal a = MakeDailyDeal(358, cat), b = MakeDailyDeal(358, cat), c = MakeDailyDeal(359, cat);
  EXPECT_EQ(a, b);
  // The targets come from a whole played game, so equal targets also cover the draws made after
  // the deal.
  EXPECT_EQ(DailyTargets(a, cat), DailyTargets(b, cat));
  EXPECT_NE(a.start, c.start);
  EXPECT_NE(a.pieces, c.pieces);
}

TEST(DailyDeal, EveryDayOfAYearStartsWithinItsLimitsWithNoFullLineAndAFittingTray) {
  const PieceCatalogue cat = Catalogue();
  std::set<std::size_t> counts;
  // Starting at -5 also takes in days before day 0, whose numbers are negative.
  for (int day = -5; day < 366; ++day) {
    SCOPED_TRACE(day);
    const DailyDeal deal = MakeDailyDeal(day, cat);
    ASSERT_EQ(deal.pieces.size(), static_cast<std::size_t>(DAILY_PIECES));
    ASSERT_GE(deal.start.size(), static_cast<std::size_t>(DAILY_START_MIN));
    ASSERT_LE(deal.start.size(), static_cast<std::size_t>(DAILY_START_MAX));
    counts.insert(deal.start.size());
    const GameState g = NewDailyGame(deal, cat);
    std::set<std::pair<int, int>> cells;
    // Checked on the deal's list, because on the board two blocks on one cell would look like one.
    for (const StartBlock& s : deal.start) ASSERT_TRUE(cells.insert({s.at.x, s.at.y}).second) << "two blocks on one cell";
    for (int i = 0; i < 10; ++i) {
      // One pass tests row i and column i together: j walks along x for the row and along y for
      // the column.
      bool row = true, column = true;
      for (int j = 0; j < 10; ++j) row = row && g.board.Filled(j, i), column = column && g.board.Filled(i, j);
      ASSERT_FALSE(row || column) << "line " << i;
    }
    ASSERT_EQ(g.tray.size(), 3u);
    for (std::size_t s = 0; s < g.tray.size(); ++s) ASSERT_TRUE(Selectable(g, s)) << "slot " << s;
    // OfferContinue refuses at zero lives, so a daily game that ends stays ended.
    EXPECT_EQ(g.life, 0) << "no continue";
  }
  EXPECT_GT(counts.size(), 5u) << "the number of start blocks follows the seed";
}

TEST(DailyGame, PiecesCountDownToTheLastAndTheGameEndsThere) {
  // Thirty single blocks on an empty board: every move places one, and the last ends the game.
  DailyDeal deal;
  deal.day = 7;
  // Group 0, template 0 is the catalogue's one-block piece; the start list stays empty, so the
  // board does too.
  deal.pieces.assign(DAILY_PIECES, PieceChoice{0, 0, BlockColor::RED, 0});
  const PieceCatalogue cat = Catalogue();
  GameState g = NewDailyGame(deal, cat);
  ASSERT_EQ(PiecesLeft(g), DAILY_PIECES);
  // PiecesLeft counts the tray as well as what is still to be dealt. The tray therefore stays at
  // three up to move 27 and then shrinks: after move 28 two pieces are left and both are in it.
  for (int move = 1; move <= DAILY_PIECES; ++move) {
    ASSERT_EQ(g.end, EndReason::None) << "move " << move;
    // Six columns of the five bottom rows: thirty cells, no line.
    const MoveResult r = DailyMove(g, deal.day, 0, Block((move - 1) % 6, (move - 1) / 6), cat);
    ASSERT_TRUE(r.placed);
    EXPECT_EQ(PiecesLeft(g), DAILY_PIECES - move);
    EXPECT_EQ(g.tray.size(), static_cast<std::size_t>(std::min(3, DAILY_PIECES - move)));
  }
  EXPECT_EQ(g.end, EndReason::AllPlaced);
  EXPECT_EQ(g.score, DAILY_PIECES);
  // Cell (9, 9) was never filled, so the refusal does not come from the board.
  EXPECT_FALSE(DailyMove(g, deal.day, 0, Block(9, 9), cat).placed) << "an ended game takes no move";
}

TEST(DailyGame, TheGreedyPlayerPlaysTheDayToItsEnd) {
  const PieceCatalogue cat = Catalogue();
  for (int day : {0, 100, 358}) {
    SCOPED_TRACE(day);
    const DailyDeal deal = MakeDailyDeal(day, cat);
    GameState g = NewDailyGame(deal, cat);
    int moves = 0;
    while (g.end == EndReason::None) {
      const auto c = ChooseGreedy(g);
      // Without this break a game that has no choice but has not ended would loop forever; the
      // check after the loop then reports it.
      if (!c) break;
      ASSERT_TRUE(DailyMove(g, day, c->slot, c->anchor, cat).placed);
      ++moves;
    }
    EXPECT_NE(g.end, EndReason::None);
    // Holds both ways: a game that ends for another reason must have placed fewer than all its
    // pieces.
    EXPECT_EQ(g.end == EndReason::AllPlaced, moves == DAILY_PIECES);
    EXPECT_EQ(GreedyDailyScore(deal, cat), g.score) << "the same draws every time";
  }
}

// The strong player's game is a real game of the day: its moves, replayed, score what it says;
// it sets the targets, reaches three stars itself and plays far better than the greedy player.
TEST(DailyGame, TheStrongPlayersGameReplaysToItsScoreAndSetsTheTargets) {
  const PieceCatalogue cat = Catalogue();
  int strongTotal = 0, greedyTotal = 0;
  for (int day : {0, 100, 358, 600}) {
    SCOPED_TRACE(day);
    const DailyDeal deal = MakeDailyDeal(day, cat);
    const DailyPlay strong = StrongDailyGame(deal, cat);
    GameState g = NewDailyGame(deal, cat);
    // DailyMove is given the day and no random stream, so replaying the same slots and anchors
    // must bring the same pieces and score.
    for (const Choice& c : strong.moves) ASSERT_TRUE(DailyMove(g, day, c.slot, c.anchor, cat).placed);
    EXPECT_EQ(g.score, strong.score);
    EXPECT_EQ(g.end, strong.end);
    EXPECT_NE(g.end, EndReason::None) << "played to its end";
    const auto targets = DailyTargets(deal, cat);
    EXPECT_EQ(targets, TargetsForScore(strong.score));
    // The third target is the strong score rounded down to tens, so the score reaches it, provided
    // it is at least 10, the lowest target.
    EXPECT_EQ(StarsFor(strong.score, targets), 3);
    const DailyPlay again = StrongDailyGame(deal, cat);
    // The sizes must match before the loop indexes both lists.
    ASSERT_EQ(again.moves.size(), strong.moves.size()) << "the same search every time";
    for (std::size_t i = 0; i < again.moves.size(); ++i) {
      EXPECT_EQ(again.moves[i].slot, strong.moves[i].slot);
      EXPECT_EQ(again.moves[i].anchor, strong.moves[i].anchor);
    }
    strongTotal += strong.score;
    greedyTotal += GreedyDailyScore(deal, cat);
  }
  // The margin of one and a half times is asked of the four days' totals, so a single day may fall
  // short of it.
  EXPECT_GT(strongTotal, greedyTotal * 3 / 2);
}

TEST(DailyTargets, ThreeStarsAtTheStrongScoreTwoAtHalfOneAtTwentyThreeAndAHalfPercentRoundedDownToTens) {
  struct Case {
    int strong;
    std::array<int, 3> targets;
  };
  // For 1239, 23.5% is 291.2 and gives 290, half is 619.5 and gives 610, and the whole gives 1230.
  // No target goes below 10: 15 would give 0, 0 and 10 but yields 10 three times, so a score of
  // zero earns no star.
  for (const Case& c : {Case{1000, {230, 500, 1000}}, Case{1239, {290, 610, 1230}}, Case{59, {10, 20, 50}},
                        Case{15, {10, 10, 10}}, Case{0, {10, 10, 10}}}) {
    SCOPED_TRACE(c.strong);
    EXPECT_EQ(TargetsForScore(c.strong), c.targets);
  }
}

TEST(DailyTargets, StarsAtEachThreshold) {
  const std::array<int, 3> t{120, 240, 400};
  struct Case {
    int score, stars;
  };
  // A threshold belongs to the higher star count: 239 earns one star and 240 two.
  for (const Case& c : {Case{0, 0}, Case{119, 0}, Case{120, 1}, Case{239, 1}, Case{240, 2}, Case{399, 2}, Case{400, 3},
                        Case{5000, 3}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(StarsFor(c.score, t), c.stars);
  }
}

// The wanted pair is the current run, then the longest. The current run may end yesterday, so a
// day not yet played does not break it: {8, 9} on day 10 gives 2. With 9 and 10 both missing it is
// 0, while the run from 0 to 3 still counts 4 as the longest.
TEST(DailyStreaks, RunsUpToTodayOrYesterdayAndTheLongestAcrossGaps) {
  struct Case {
    std::set<int> starred;
    int today;
    Streaks want;
  };
  // Days 0 to 10.
  for (const Case& c : {Case{{}, 10, {0, 0}}, Case{{10}, 10, {1, 1}}, Case{{8, 9}, 10, {2, 2}},
                        Case{{8, 9, 10}, 10, {3, 3}}, Case{{7, 8, 10}, 10, {1, 2}}, Case{{0, 1, 2, 3, 7, 8}, 10, {0, 4}},
                        Case{{0, 1, 2, 3, 8, 9}, 10, {2, 4}}}) {
    SCOPED_TRACE(c.starred.size());
    EXPECT_EQ(CountStreaks(0, c.today, [&](int d) { return c.starred.count(d) > 0; }), c.want);
  }
}

}  // namespace
}  // namespace Tilora::Game::Rules
