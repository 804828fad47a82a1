// The deal and a whole move on the core: the chances of each size group by level, the tray's
// queue, the clearing with its crossings and rocket chains, items dealt and counted down, the
// ends and their precedence, the continue offer and the revive.
#include "ScriptedStream.h"

#include "game/rules/Game.h"

#include <gtest/gtest.h>

#include <array>

namespace Tilora::Game::Rules {
namespace {

using Testing::ScriptedStream;

// Four groups as the game has them: the one-block piece first.
PieceCatalogue Catalogue() {
  PieceCatalogue c;
  c.groups = {{{{0, 0}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
              {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
              {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
              {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}}};
  return c;
}

Piece Single(BlockColor c = BlockColor::GREEN) { return Piece{0, 0, c, 0, {{0, 0}}}; }
Piece Bar(int length) {
  Piece p{0, 2, BlockColor::PURPLE, 0, {}};
  for (int i = 0; i < length; ++i) p.blocks.emplace_back(i, 0);
  return p;
}

// A game on a board of `rows` (top row first: '#' a block, 'R' a rocket, 'B' a bomb with one move
// left, 'T' a time item with 7.5 s (450 ticks), '.' empty) and the given tray.
GameState Game(GameMod mode, const std::vector<std::string>& rows, std::vector<Piece> tray) {
  GameState g;
  g.mode = mode;
  g.board = Board(static_cast<int>(rows.size()));
  const int n = g.board.Size();
  for (int r = 0; r < n; ++r)
    for (int x = 0; x < n; ++x) {
      const char ch = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
      const Block at(x, n - 1 - r);
      if (ch == '#') g.board.Restore(at, BlockColor::BLUE, BlockType::NONE, 0, 0);
      if (ch == 'R') g.board.Restore(at, BlockColor::BLUE, BlockType::ROCKET, 0, 0);
      if (ch == 'B') g.board.Restore(at, BlockColor::BLUE, BlockType::BOMB, 0, 1);
      if (ch == 'T') g.board.Restore(at, BlockColor::BLUE, BlockType::TIME, 450, 0);
    }
  g.tray = std::move(tray);
  return g;
}

int FilledCount(const Board& b) {
  int n = 0;
  for (int x = 0; x < b.Size(); ++x)
    for (int y = 0; y < b.Size(); ++y) n += b.Filled(x, y);
  return n;
}

TEST(Deal, SizeGroupsFollowTheLevelsChances) {
  const std::array<int, 4> sizes{5, 7, 4, 3};
  struct Case { GameLevel level; std::array<double, 4> share; };
  for (const Case c : {Case{GameLevel::VERY_EASY, {75, 25, 0, 0}}, {GameLevel::MEDIUM, {40, 35, 20, 5}}, {GameLevel::EXTREME, {19, 30, 35, 16}}}) {
    SeededStream random(7);
    std::array<int, 4> count{};
    constexpr int kDeals = 40000;
    for (int i = 0; i < kDeals; ++i) {
      const PieceChoice p = DealPiece(c.level, sizes, false, random);
      ++count[static_cast<std::size_t>(p.levelId)];
      ASSERT_LT(p.puzzleId, sizes[static_cast<std::size_t>(p.levelId)]);
    }
    for (std::size_t g = 0; g < 4; ++g) EXPECT_NEAR(100.0 * count[g] / kDeals, c.share[g], 1.0) << static_cast<int>(c.level) << " group " << g;
  }
}

TEST(Deal, DrawOrderAndTheOneBlockPiece) {
  const std::array<int, 4> sizes{5, 7, 4, 3};
  // Group, template, colour, orientation: r = 90 is group 2 at MEDIUM (40, 75, 95).
  ScriptedStream scripted({90, 3, 5, 2});
  EXPECT_EQ(DealPiece(GameLevel::MEDIUM, sizes, false, scripted), (PieceChoice{2, 3, BlockColor::RED, 2}));
  EXPECT_EQ(scripted.asked, (std::vector<std::pair<int, int>>{{0, 100}, {0, 4}, {0, 6}, {0, 4}}));
  // A revive's piece draws only its colour and orientation.
  ScriptedStream single({4, 1});
  EXPECT_EQ(DealPiece(GameLevel::EXTREME, sizes, true, single), (PieceChoice{0, 0, BlockColor::MAGENTA, 1}));
  EXPECT_EQ(single.asked.size(), 2u);
}

TEST(Move, RowAndColumnAtOnceScoreTwoLinesAndClearTheCrossingOnce) {
  GameState g = Game(GameMod::Bomb, {"...#", "...#", "...#", "###."}, {Bar(2), Single(BlockColor::RED), Bar(3)});
  ScriptedStream random;
  const MoveResult r = Move(g, 1, {3, 0}, Catalogue(), random);
  ASSERT_TRUE(r.placed);
  EXPECT_EQ(r.lines, 2);
  EXPECT_EQ(r.score, 1 + 100);
  EXPECT_EQ(r.cleared, 7);
  EXPECT_EQ(FilledCount(g.board), 0);
  EXPECT_EQ(g.score, 101);
  // The tray closes up and the new piece comes into the last slot.
  ASSERT_EQ(g.tray.size(), 3u);
  EXPECT_EQ(g.tray[0], Bar(2));
  EXPECT_EQ(g.tray[1], Bar(3));
  EXPECT_EQ(g.end, EndReason::None);
}

TEST(Move, RocketsChainAndTheirCellsScoreNothing) {
  // Filling (0, 0) completes row 0, whose rocket at (2, 0) clears column 2, whose rocket at
  // (2, 3) clears row 3.
  GameState g = Game(GameMod::Classic, {"#.R.#", "..#..", ".....", "..#..", ".#R##"}, {Single(), Single(), Single()});
  ScriptedStream random;
  const MoveResult r = Move(g, 0, {0, 0}, Catalogue(), random);
  EXPECT_EQ(r.lines, 1);
  EXPECT_EQ(r.rockets, 2);
  EXPECT_EQ(r.score, 1 + 10);
  EXPECT_EQ(r.cleared, 5 + 3 + 2);
  EXPECT_EQ(FilledCount(g.board), 0);
}

TEST(Move, WhatTheMoveDidComesInTheOrderItHappened) {
  // The board above: row 0's rocket at (2, 0) is reached on step 2 and its directions run a cell
  // every two steps; its rightward one reaches (3, 0) before the line does; the upper rocket at
  // (2, 4), reached on step 8, clears row 4 outward and runs down its column to step 16.
  GameState g = Game(GameMod::Classic, {"#.R.#", "..#..", ".....", "..#..", ".#R##"}, {Single(), Single(), Single()});
  ScriptedStream random;
  const MoveResult r = Move(g, 0, {0, 0}, Catalogue(), random);
  std::vector<MoveEventKind> kinds;
  struct Cleared {
    Block at;
    int step;
    BlockType item;
    bool operator==(const Cleared&) const = default;
  };
  std::vector<Cleared> cleared;
  for (const MoveEvent& e : r.events) {
    if (kinds.empty() || kinds.back() != e.kind) kinds.push_back(e.kind);
    if (e.kind == MoveEventKind::Emptied) cleared.push_back({e.at, e.step, e.item});
  }
  EXPECT_EQ(kinds, (std::vector{MoveEventKind::Placed, MoveEventKind::Dealt, MoveEventKind::Line, MoveEventKind::Emptied}));
  const std::vector<Cleared> expected{{{0, 0}, 0, BlockType::NONE}, {{1, 0}, 1, BlockType::NONE}, {{2, 0}, 2, BlockType::ROCKET},
                                      {{2, 1}, 2, BlockType::NONE}, {{3, 0}, 2, BlockType::NONE}, {{4, 0}, 4, BlockType::NONE},
                                      {{2, 3}, 6, BlockType::NONE}, {{2, 4}, 8, BlockType::ROCKET}, {{0, 4}, 10, BlockType::NONE},
                                      {{4, 4}, 10, BlockType::NONE}};
  EXPECT_EQ(cleared, expected);
  EXPECT_EQ(r.clearSteps, 16);
  EXPECT_EQ(static_cast<int>(cleared.size()), r.cleared);
}

TEST(Move, TheEndOfTheMoveListsItemsBombsLevelAndEnd) {
  // Bomb mode: the bomb at (0, 1) has one move left and nothing fits after the drop but the
  // counters bring a rocket and a bomb first.
  GameState g = Game(GameMod::Bomb, {"###", "B##", "##."}, {Single(), Bar(3), Bar(3)});
  g.score = 249;
  g.counters = {MAX_MOVE_TO_CREATE_ROCKET_ITEM - 1, MAX_MOVE_TO_CREATE_BOMB_ITEM - 1};
  ScriptedStream random({0, 0, 0, 0, 0, 0});
  const MoveResult r = Move(g, 1, {0, 0}, Catalogue(), random);
  ASSERT_FALSE(r.placed) << "the bar does not fit";
  const MoveResult m = Move(g, 0, {2, 0}, Catalogue(), random);
  ASSERT_TRUE(m.placed);
  std::vector<MoveEventKind> tail;
  for (const MoveEvent& e : m.events)
    if (e.kind != MoveEventKind::Placed && e.kind != MoveEventKind::Dealt && e.kind != MoveEventKind::Line &&
        e.kind != MoveEventKind::Emptied)
      tail.push_back(e.kind);
  // Row 0 and column 2 clear; 249 + 1 + 100 passes 250: the level rises.
  EXPECT_EQ(tail, (std::vector{MoveEventKind::Level, MoveEventKind::ItemPlaced, MoveEventKind::Blast, MoveEventKind::ItemPlaced,
                               MoveEventKind::End}));
  EXPECT_EQ(g.end, EndReason::BombBlast);
  EXPECT_EQ(m.events.back().count, static_cast<int>(EndReason::BombBlast));
}

TEST(Move, DealUsesTheLevelBeforeTheMovesPoints) {
  GameState g = Game(GameMod::Classic, {"....", "....", "....", "###."}, {Single(), Single(), Single()});
  g.score = 245;
  // r = 90: group 1 at VERY_EASY (75, 100, 100), group 2 at EASY (55, 85, 100).
  ScriptedStream random({90, 0, 0, 0});
  Move(g, 0, {3, 0}, Catalogue(), random);
  EXPECT_EQ(g.level, GameLevel::EASY);
  EXPECT_EQ(g.tray.back().levelId, 1);
}

TEST(Move, BombBlastEndsTheGameBeforeTheFitTest) {
  // The bomb (one move left) is not cleared: it blasts, though nothing fits either.
  GameState g = Game(GameMod::Bomb, {"##.#", "####", "####", "B###"}, {Single(), Bar(4), Bar(4)});
  ScriptedStream random({0, 2, 0, 0});  // the new piece: group 0, template 2 (a bar of 3)
  const MoveResult r = Move(g, 0, {2, 3}, Catalogue(), random);
  EXPECT_EQ(r.lines, 2);
  EXPECT_TRUE(r.blast);
  EXPECT_EQ(g.end, EndReason::BombBlast);
  EXPECT_FALSE(g.board.Filled(0, 0));

  // Cleared on the move that would bring it to zero, it is defused.
  GameState saved = Game(GameMod::Bomb, {"....", "....", "....", "B##."}, {Single(), Single(), Single()});
  const MoveResult defused = Move(saved, 0, {3, 0}, Catalogue(), random);
  EXPECT_FALSE(defused.blast);
  EXPECT_EQ(saved.end, EndReason::None);
  EXPECT_TRUE(saved.board.BombCells().empty());
}

TEST(Move, ClearedTimeItemFillsTheClockUpToFull) {
  GameState g = Game(GameMod::Time, {"....", "....", "....", "T##."}, {Single(), Single(), Single()});
  g.clock = 6000;
  ScriptedStream random;
  EXPECT_EQ(Move(g, 0, {3, 0}, Catalogue(), random).timeBonusTicks, 450);
  EXPECT_EQ(g.clock, 6450);
  EXPECT_FLOAT_EQ(SecondsLeft(g), 107.5f);
  GameState full = Game(GameMod::Time, {"....", "....", "....", "T##."}, {Single(), Single(), Single()});
  full.clock = 175 * 60;
  Move(full, 0, {3, 0}, Catalogue(), random);
  EXPECT_EQ(full.clock, GAME_TICKS);
}

TEST(Move, ItemsComeOnTheirMoveOnBlocksWithoutOne) {
  GameState g = Game(GameMod::Bomb, {"....", "....", "....", "...."}, {Single(), Single(), Single()});
  g.counters = {5, 4};
  ScriptedStream random({0, 0, 0, 0, 0, 0});
  Move(g, 0, {1, 1}, Catalogue(), random);
  // One free block: the rocket takes it and the bomb waits for the next move.
  EXPECT_EQ(g.board.At(1, 1).type, BlockType::ROCKET);
  EXPECT_EQ(g.counters, (MoveCounters{0, 5}));
  Move(g, 0, {2, 2}, Catalogue(), random);
  EXPECT_EQ(g.board.At(2, 2).type, BlockType::BOMB);
  EXPECT_EQ(g.board.At(2, 2).cooldownBomb, 9);  // counts down from the next move on
  EXPECT_EQ(g.counters, (MoveCounters{1, 0}));
}

TEST(Move, NoMoveThenTwoOffersAndRevivesWithSingleBlocks) {
  // A checkerboard: no two empty cells side by side.
  GameState g = Game(GameMod::Time, {"#.#.", ".#.#", "#.#.", ".#.#"}, {Bar(2), Bar(2), Single()});
  g.clock = 12 * 60;
  ScriptedStream random({0, 1, 0, 0});  // the new piece: a bar of 2
  const GameState before = g;
  EXPECT_FALSE(Move(g, 0, {0, 0}, Catalogue(), random).placed);  // does not fit: nothing changes
  EXPECT_EQ(g.board, before.board);
  EXPECT_EQ(g.tray, before.tray);
  EXPECT_TRUE(random.asked.empty());
  Move(g, 2, {0, 0}, Catalogue(), random);  // completes nothing; every gap left is single
  EXPECT_EQ(g.end, EndReason::NoMove);
  const Board board = g.board;
  ASSERT_TRUE(OfferContinue(g));
  EXPECT_EQ(g.life, 1);
  Revive(g, Catalogue(), random);
  EXPECT_EQ(g.end, EndReason::None);
  EXPECT_EQ(g.clock, GAME_TICKS);
  EXPECT_EQ(g.board, board);
  for (const Piece& p : g.tray) EXPECT_EQ(p.blocks, (std::vector<Block>{{0, 0}}));
  g.end = EndReason::NoMove;
  EXPECT_TRUE(OfferContinue(g));
  EXPECT_FALSE(OfferContinue(g));
  EXPECT_EQ(g.life, 0);
}

TEST(Move, TheClockRunsOutOnTheTickThatStartsAtZero) {
  GameState g = Game(GameMod::Time, {"....", "....", "....", "T..."}, {Single(), Single(), Single()});
  g.clock = 30;
  PassTime(g, 30);  // 0.5 s: down to zero, not yet out
  EXPECT_EQ(g.end, EndReason::None);
  EXPECT_EQ(g.clock, 0);
  EXPECT_EQ(g.board.At(0, 0).remainingTicks, 420);
  PassTime(g, 5);  // the first tick finds it empty and ends the game; the rest do not pass
  EXPECT_EQ(g.end, EndReason::TimeUp);
  EXPECT_EQ(g.ticks, 31);
  EXPECT_EQ(g.board.At(0, 0).remainingTicks, 420);
  // Classic has no clock.
  GameState classic = Game(GameMod::Classic, {"...."}, {});
  classic.clock = 0;
  PassTime(classic, 5);
  EXPECT_EQ(classic.end, EndReason::None);
  EXPECT_EQ(classic.ticks, 0);
}

}  // namespace
}  // namespace Tilora::Game::Rules
