// The board in the real play scene, headless: grid layout and cells, placement and the fit test,
// line detection with ghosts, clearing cell by cell with its score, banner and timing, rockets,
// and a pause freezing a clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/TransformUtils.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TextComboController.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::Block;
using Common::BlockColor;
using Common::BlockState;
using Common::BlockType;
using Common::GameMod;
using Cells = GridManager::Cells;

class BoardTest : public Testing::PlayApp {
 protected:

  static BlockController* cell(int x, int y) { return grid()->ListBlock()[x][y]; }
  static int rocketCount() { return play()->PuzzleManager()->RocketMoveCount(); }
  // Fills cells the way a drop does: ghosts, then filled.
  static void Fill(const std::vector<Block>& at, BlockColor c = BlockColor::RED) {
    Cells cells;
    for (const Block& b : at) cells.push_back(cell(b.x, b.y));
    grid()->VirtualFill(cells, c);
    grid()->FillBlock(cells);
  }
  static std::vector<Block> Row(int y, int skipX = -1) {
    std::vector<Block> r;
    for (int x = 0; x < ::GameConfig::GRID_WIDTH; ++x)
      if (x != skipX) r.push_back({x, y});
    return r;
  }
  static std::vector<Block> Column(int x, int skipY = -1) {
    std::vector<Block> c;
    for (int y = 0; y < ::GameConfig::GRID_HEIGHT; ++y)
      if (y != skipY) c.push_back({x, y});
    return c;
  }
  // A drop of `offsets` (the piece of slot 0 given that shape) with its first block on (x, y), as
  // the piece makes it: the preview, then the game's move and its showing. Returns the line score.
  static int Drop(const std::vector<Block>& offsets, int x, int y, BlockColor c = BlockColor::BLUE) {
    Rules::GameState& game = play()->Game();
    game.tray.at(0) = Rules::Piece{0, 0, c, 0, offsets};
    Cells fill = grid()->GetFillBlocks(cell(x, y)->node(), offsets, c);
    EXPECT_FALSE(fill.empty()) << "the piece fits at " << x << "," << y;
    for (auto& line : grid()->GetDeleteLines(fill))
      for (auto* b : line) b->onCheckCanDelete(c);
    PuzzleController* piece = tray()->ListPuzzles().at(0);
    const int before = game.score;
    EXPECT_TRUE(play()->PlayMove(piece, 0, {x, y}, {0.f, 0.f, 0.f}));
    ObjectPool::Despawn(piece->node());
    return game.score - before - static_cast<int>(offsets.size());
  }
  // A rocket, a time item or a bomb on a filled cell of the game's board.
  static void Item(Block at, BlockType type, float seconds = 0.f, int bomb = 0) {
    grid()->SetCell(at, cell(at.x, at.y)->Color(), type, seconds, bomb);
  }
  static int filledCount() {
    int n = 0;
    for (const auto& col : grid()->ListBlock())
      for (const auto* b : col) n += b->Status() == BlockState::IS_CHECKED;
    return n;
  }
};

// ---- layout ----

TEST_F(BoardTest, GridIsBuiltPerModeWithNamedCellsCentredOnThePanel) {
  for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb}) {
    SCOPED_TRACE(static_cast<int>(mode));
    StartGame(mode);
    const int n = mode == GameMod::Classic ? 10 : 8;
    EXPECT_EQ(::GameConfig::GRID_WIDTH, n);
    EXPECT_EQ(::GameConfig::GRID_HEIGHT, n);
    ASSERT_EQ(static_cast<int>(grid()->ListBlock().size()), n);
    const Vec2 lo = grid()->MinLimit(), hi = grid()->MaxLimit();
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    const float side = (w - ::GameConfig::GRID_MARGIN_IN) / static_cast<float>(n);
    std::vector<BlockController*> cells;
    grid()->Grid()->GetComponentsInChildren(cells);
    EXPECT_EQ(cells.size(), static_cast<std::size_t>(n * n));
    for (int x = 0; x < n; ++x)
      for (int y = 0; y < n; ++y) {
        BlockController* b = cell(x, y);
        ASSERT_EQ(static_cast<int>(grid()->ListBlock()[x].size()), n);
        EXPECT_EQ(b->node()->name(), std::to_string(x) + "-" + std::to_string(y));
        EXPECT_EQ(b->Id(), (Block{x, y}));
        EXPECT_EQ(b->Status(), BlockState::UN_CHECK);
        EXPECT_EQ(b->node()->layer(), "Block");
        // Column 0 at the left, row 0 at the bottom, cells covering the panel but its inner margin.
        Vec3 p = b->node()->position();
        EXPECT_NEAR(p.x, lo.x + ::GameConfig::GRID_MARGIN_IN / 2 + side * (x + 0.5f), 1e-3f);
        EXPECT_NEAR(p.y, lo.y + (h - w) / 2 + ::GameConfig::GRID_MARGIN_IN / 2 + side * (y + 0.5f), 1e-3f);
      }
    // The cell's sprite is exactly one cell big in the world.
    auto* slot = cell(0, 0)->node()->GetComponent<SpriteRenderer>();
    EXPECT_NEAR(slot->bounds().size().x, side, 1e-3f);
    HeadlessApp::TearDown();
    Common::GameManager::DestroyInstance();
  }
}

TEST_F(BoardTest, BoardShrinksOnViewsAtMostOneAndAHalfTimesTallerThanWide) {
  struct Case {
    int w, h;
    bool shrunk;
    float playWidth;  // world units: the view's width, at most 3:4 of its height
  };
  for (Case c : {Case{720, 1280, false, 5.625f}, Case{720, 1088, false, 10.f * 720 / 1088}, Case{720, 1080, true, 20.f / 3},
                 Case{800, 1000, true, 7.5f}, Case{1024, 768, true, 7.5f}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    StartGame(GameMod::Classic, c.w, c.h);
    ASSERT_FALSE(play()->SideLayout()) << "under 3:2 the board stays above the tray";
    const float camW = play()->CamWidth();
    EXPECT_NEAR(play()->CamHeight(), 10.f, 1e-4f);
    EXPECT_NEAR(camW, c.playWidth, 1e-4f);
    const float panelW = 540.f / 63.f;  // the panel art: 540 px at 63 px per unit
    const float full = (camW - ::GameConfig::GRID_MARGIN_SIDE) / panelW;
    EXPECT_NEAR(grid()->GridScale(), c.shrunk ? full * 0.74f : full, 1e-4f);
    EXPECT_NEAR(grid()->MaxLimit().x - grid()->MinLimit().x, panelW * grid()->GridScale(), 1e-3f);
    HeadlessApp::TearDown();
    Common::GameManager::DestroyInstance();
  }
}

// From 3:2 on the board stands at the left, as high as the view less its margins where the
// width allows (the column beside it is as wide), else as wide as half the view allows.
TEST_F(BoardTest, AWideViewPutsTheBoardAtTheLeftAsLargeAsItFits) {
  struct Case {
    int w, h;
    float side;  // world units
  };
  for (Case c : {Case{844, 390, 10.f - 0.6f}, Case{1280, 720, (10.f * 1280 / 720 - 0.6f - 0.6f) / 2}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    StartGame(GameMod::Classic, c.w, c.h);
    ASSERT_TRUE(play()->SideLayout());
    EXPECT_NEAR(grid()->MaxLimit().x - grid()->MinLimit().x, c.side, 1e-3f);
    EXPECT_NEAR(grid()->MaxLimit().y - grid()->MinLimit().y, c.side, 1e-3f);
    EXPECT_LT(grid()->MaxLimit().x, 0.f) << "left of the middle";
    EXPECT_NEAR(grid()->MaxLimit().y + grid()->MinLimit().y, 0.f, 1e-3f) << "centred up and down";
    HeadlessApp::TearDown();
    Common::GameManager::DestroyInstance();
  }
}

// ---- cells ----

TEST_F(BoardTest, CellLooksFollowTheirCheckState) {
  StartGame();
  BlockController* b = cell(2, 2);
  SpriteRenderer* spr = b->SprBlock();
  ASSERT_NE(spr, nullptr);
  EXPECT_EQ(spr->sprite(), nullptr);

  b->VirtualCheck(BlockColor::GREEN);
  EXPECT_EQ(b->Status(), BlockState::IS_CHECKING);
  EXPECT_EQ(spr->sprite(), play()->DictBlockSprs()[BlockColor::GREEN]);
  EXPECT_EQ(spr->color(), (Color{0.5f, 0.5f, 0.5f, 1.f}));

  b->onCheck();
  EXPECT_EQ(b->Status(), BlockState::IS_CHECKED);
  EXPECT_EQ(spr->color(), (Color{1, 1, 1, 1}));
  b->onCheck();  // only a ghost can be filled
  EXPECT_EQ(b->Status(), BlockState::IS_CHECKED);

  // A line preview in another colour, then back to the cell's own colour.
  b->onCheckCanDelete(BlockColor::PURPLE);
  EXPECT_EQ(spr->sprite(), play()->DictBlockSprs()[BlockColor::PURPLE]);
  EXPECT_EQ(b->Color(), BlockColor::GREEN);
  EXPECT_EQ(b->BrokenFx()->main().startColor, play()->Purple());
  EXPECT_TRUE(b->GlowBlock()->activeSelf());
  b->onReturnCheckedBox();
  EXPECT_EQ(spr->sprite(), play()->DictBlockSprs()[BlockColor::GREEN]);
  EXPECT_EQ(spr->color(), (Color{1, 1, 1, 1}));
  EXPECT_FALSE(b->GlowBlock()->activeSelf());

  // An empty cell under a line preview goes back to clear.
  BlockController* e = cell(3, 3);
  e->onCheckCanDelete(BlockColor::RED);
  e->onReturnCheckedBox();
  EXPECT_EQ(e->SprBlock()->color(), (Color{0, 0, 0, 0}));
}

TEST_F(BoardTest, DeleteBoxClearsOnlyFilledCells) {
  StartGame();
  BlockController* ghost = cell(1, 1);
  ghost->VirtualCheck(BlockColor::BLUE);
  EXPECT_FALSE(ghost->DeleteBox());
  EXPECT_EQ(ghost->Status(), BlockState::IS_CHECKING);
  EXPECT_FALSE(ghost->EffectVirtualBlock()->activeSelf());
  EXPECT_FALSE(cell(0, 0)->DeleteBox());
  EXPECT_FALSE(cell(0, 0)->EffectVirtualBlock()->activeSelf());

  Fill({{4, 4}}, BlockColor::YELLOW);
  BlockController* b = cell(4, 4);
  ASSERT_EQ(grid()->ListFilledBlockEmpty(), Cells{b});
  EXPECT_FALSE(b->DeleteBox());
  EXPECT_EQ(b->Status(), BlockState::UN_CHECK);
  EXPECT_EQ(b->SprBlock()->sprite(), nullptr);
  // The break plays in the block's own colour, then switches itself off.
  EXPECT_TRUE(b->EffectVirtualBlock()->activeSelf());
  EXPECT_EQ(b->BrokenFx()->main().startColor, play()->Yellow());
  Frames(60);
  EXPECT_FALSE(b->EffectVirtualBlock()->activeSelf());
}

// ---- placement and fit ----

TEST_F(BoardTest, GetFillBlocksShowsAllOrNothing) {
  StartGame();
  Fill({{5, 5}});
  const std::vector<Block> ell{{0, 0}, {0, 1}, {1, 0}};
  struct Case {
    int x, y;
    bool fits;
    const char* why;
  };
  const Case cases[] = {
      {0, 0, true, "bottom-left corner"},
      {8, 8, true, "last spot of the top-right corner"},
      {9, 0, false, "a block right of the grid"},
      {0, 9, false, "a block above the grid"},
      {5, 4, false, "a block on a filled cell"},
      {4, 5, false, "another block on a filled cell"},
      {5, 6, true, "next to the filled cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Cells fill = grid()->GetFillBlocks(cell(c.x, c.y)->node(), ell, BlockColor::MAGENTA);
    int ghosts = 0;
    for (const auto& col : grid()->ListBlock())
      for (auto* b : col) ghosts += b->Status() == BlockState::IS_CHECKING;
    if (c.fits) {
      ASSERT_EQ(fill.size(), 3u);
      EXPECT_EQ(fill[0], cell(c.x, c.y));
      EXPECT_EQ(fill[1], cell(c.x, c.y + 1));
      EXPECT_EQ(fill[2], cell(c.x + 1, c.y));
      EXPECT_EQ(ghosts, 3);
      for (auto* b : fill) b->Uncheck();
    } else {
      EXPECT_TRUE(fill.empty());
      EXPECT_EQ(ghosts, 0) << "no block of a piece that does not fit is shown";
    }
  }
  EXPECT_EQ(cell(5, 5)->Status(), BlockState::IS_CHECKED);
  // Ghosts count as free: a preview over a preview still fits.
  Cells first = grid()->GetFillBlocks(cell(0, 0)->node(), ell, BlockColor::MAGENTA);
  Cells again = grid()->GetFillBlocks(cell(0, 0)->node(), ell, BlockColor::GREEN);
  EXPECT_EQ(again, first);
  EXPECT_EQ(cell(0, 0)->Color(), BlockColor::GREEN);
}

TEST_F(BoardTest, FitTestCoversEveryAnchorAndGreysPiecesThatFitNowhere) {
  StartGame();
  // Only column 0 is free.
  for (int x = 1; x < 10; ++x) Fill(Column(x));
  EXPECT_TRUE(grid()->FitsAnywhere({{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_TRUE(grid()->FitsAnywhere({{0, 0}, {0, -9}}));
  EXPECT_FALSE(grid()->FitsAnywhere({{0, 0}, {1, 0}}));
  EXPECT_FALSE(grid()->FitsAnywhere({{0, 0}, {0, 10}}));
  // Down to one ghost: a ghost still counts as free.
  Fill(Column(0, 4));
  cell(0, 4)->VirtualCheck(BlockColor::RED);
  EXPECT_TRUE(grid()->FitsAnywhere(std::vector<Block>(1, Block{0, 0})));

  cell(0, 4)->onCheck();
  PuzzleController* piece = play()->PuzzleManager()->ListPuzzles().at(0);
  EXPECT_FALSE(grid()->CheckPuzzleOnGrid(piece));
  EXPECT_FALSE(piece->IsSelectable());
}

TEST_F(BoardTest, EveryPieceFitsAnEmptySmallGrid) {
  StartGame(GameMod::Time);
  for (PuzzleController* piece : play()->PuzzleManager()->ListPuzzles()) {
    EXPECT_TRUE(grid()->CheckPuzzleOnGrid(piece));
    EXPECT_TRUE(piece->IsSelectable());
  }
  EXPECT_TRUE(grid()->FitsAnywhere({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_FALSE(grid()->FitsAnywhere({{0, 0}, {8, 0}}));
}

// ---- lines ----

TEST_F(BoardTest, DeleteLinesCountGhostsAndListRowsBeforeColumns) {
  StartGame();
  EXPECT_TRUE(grid()->GetDeleteLines({}).empty());
  Fill(Row(0, 8));
  play()->Game().board.Empty({9, 0});
  cell(9, 0)->Uncheck();
  // A domino that would end row 0 and nothing else.
  Cells fill = grid()->GetFillBlocks(cell(8, 0)->node(), {{0, 0}, {1, 0}}, BlockColor::GREEN);
  ASSERT_EQ(fill.size(), 2u);
  auto lines = grid()->GetDeleteLines(fill);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 10u);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(lines[0][x], cell(x, 0)) << "a row runs left to right";
  for (auto* b : fill) b->Uncheck();

  // A row and a column through one cell: the row first, each line once, columns bottom to top.
  Fill(Column(3, 7));
  Fill(Row(7, 3));
  fill = grid()->GetFillBlocks(cell(3, 7)->node(), {{0, 0}}, BlockColor::GREEN);
  lines = grid()->GetDeleteLines(fill);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].front(), cell(0, 7));
  EXPECT_EQ(lines[1].front(), cell(3, 0));
  EXPECT_EQ(lines[1].back(), cell(3, 9));
  // Only the lines through the given cells are looked at: row 0 is full but not reported.
  Fill({{8, 0}, {9, 0}});
  EXPECT_EQ(grid()->GetDeleteLines(fill).size(), 2u);
  EXPECT_TRUE(grid()->GetRowBlock(0).has_value());
  EXPECT_FALSE(grid()->GetRowBlock(1).has_value());
}

TEST_F(BoardTest, OneLineScoresTenWithoutBanner) {
  StartGame();
  Fill(Row(2, 4));
  EXPECT_EQ(Drop({{0, 0}}, 4, 2), 10);
  EXPECT_TRUE(play()->IsPlayEffect());
  Frames(30);
  EXPECT_EQ(filledCount(), 0);
  EXPECT_FALSE(play()->IsPlayEffect());
  std::vector<TextComboController*> banners;
  scene().root()->GetComponentsInChildren(banners);
  EXPECT_TRUE(banners.empty()) << "no banner is shown for a single line";
}

TEST_F(BoardTest, RowAndColumnCrossingClearsTheCrossOnceAndShowsCool) {
  StartGame();
  Fill(Row(3, 5));
  Fill(Column(5, 3));
  const int before = rocketCount();
  EXPECT_EQ(Drop({{0, 0}}, 5, 3), 100);

  std::vector<TextComboController*> banners;
  scene().root()->GetComponentsInChildren(banners);
  ASSERT_EQ(banners.size(), 1u);
  auto* bannerSprite = banners[0]->node()->GetComponent<SpriteRenderer>();
  EXPECT_EQ(bannerSprite->sprite(), play()->DictComboSprs()[Common::ComboType::COOL]);
  EXPECT_NEAR(banners[0]->node()->position().y, 1.5f, 1e-4f);

  // The column reaches the crossing (its 4th cell) before the row (its 6th): 0.09 s, 6 frames.
  BlockController* cross = cell(5, 3);
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(cross->Status(), BlockState::IS_CHECKED) << "frame " << f;
    Frames(1);
  }
  EXPECT_EQ(cross->Status(), BlockState::UN_CHECK);
  Frames(4);  // the row passes the crossing at 0.15 s and finds it empty
  auto* fx = cross->BrokenFx();
  ASSERT_GT(fx->particleCount(), 0);
  for (const auto& p : fx->particles()) EXPECT_GT(p.age, 0.05f) << "the crossing's break was not restarted";

  Frames(8);  // 0.3 s after the drop
  EXPECT_EQ(filledCount(), 0);
  EXPECT_FALSE(play()->IsPlayEffect());
  EXPECT_EQ(rocketCount(), before + 1) << "the end-of-move step runs once for both lines";
  Frames(60);
  EXPECT_EQ(rocketCount(), before + 1);
}

TEST_F(BoardTest, TenCellLineClearsCellByCellAndEndsTheMoveOnce) {
  StartGame();
  Fill(Row(0, 0));
  Fill(Row(1, 0));
  const int before = rocketCount();
  EXPECT_EQ(Drop({{0, 0}, {0, 1}}, 0, 0), 100);
  EXPECT_EQ(rocketCount(), before + 1) << "the game's move has run its end at once";
  // At once: the first cell of each line.
  EXPECT_EQ(cell(0, 0)->Status(), BlockState::UN_CHECK);
  EXPECT_EQ(cell(0, 1)->Status(), BlockState::UN_CHECK);
  EXPECT_EQ(cell(1, 0)->Status(), BlockState::IS_CHECKED);
  // Cell k goes on the first frame at or after 0.03 × k s; both rows side by side.
  for (int frame = 1; frame <= 18; ++frame) {
    Frames(1);
    const float t = frame / 60.f;
    for (int k = 0; k < 10; ++k) {
      const bool gone = t + 1e-4f >= 0.03f * k;
      EXPECT_EQ(cell(k, 0)->Status() == BlockState::UN_CHECK, gone) << "frame " << frame << " cell " << k;
      EXPECT_EQ(cell(k, 1)->Status() == BlockState::UN_CHECK, gone) << "frame " << frame << " cell " << k;
    }
    // The end of the move shows 0.3 s after the drop.
    EXPECT_EQ(play()->IsPlayEffect(), frame < 18) << "frame " << frame;
  }
  Frames(30);
  EXPECT_EQ(rocketCount(), before + 1);
}

TEST_F(BoardTest, PauseAtTimeScaleZeroFreezesAClearing) {
  StartGame();
  Fill(Row(4, 9));
  Drop({{0, 0}}, 9, 4);
  Frames(4);
  Driver("click btnPause");  // a tap: two frames, the second one pauses
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_EQ(play()->GameStatus(), Common::GameState::IS_PAUSED);
  const int left = filledCount();
  EXPECT_GT(left, 0);
  Frames(120);
  EXPECT_EQ(filledCount(), left);
  EXPECT_TRUE(play()->IsPlayEffect());
  Driver("click btnPause");
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(play()->GameStatus(), Common::GameState::IS_PLAYING);
  // 4 + 2 frames ran before the pause; the clearing takes 18 in all.
  Frames(11);
  EXPECT_TRUE(play()->IsPlayEffect());
  Frames(1);
  EXPECT_EQ(filledCount(), 0);
  EXPECT_FALSE(play()->IsPlayEffect());
}

// ---- rockets ----

TEST_F(BoardTest, RocketInALineClearsItsColumnAndHoldsTheEndOfMove) {
  StartGame();
  Fill(Row(0, 9));
  Fill({{2, 1}, {2, 2}, {2, 9}, {7, 5}});
  // A rocket at (2, 0).
  Item({2, 0}, BlockType::ROCKET);
  const int before = rocketCount();
  EXPECT_EQ(Drop({{0, 0}}, 9, 0), 10) << "cells a rocket clears score nothing";
  EXPECT_EQ(rocketCount(), before + 1) << "the game's move has run its end at once";
  // The line reaches the rocket at 0.06 s; its upward direction has 9 cells, 0.06 s each.
  Frames(3);
  EXPECT_EQ(cell(2, 0)->Status(), BlockState::IS_CHECKED);
  Frames(1);
  EXPECT_EQ(cell(2, 0)->Status(), BlockState::UN_CHECK);
  EXPECT_EQ(cell(2, 1)->Status(), BlockState::UN_CHECK) << "the first cell up goes with the rocket";
  Frames(14);  // the line has ended (0.3 s), the rocket still flies
  EXPECT_TRUE(play()->IsPlayEffect());
  EXPECT_EQ(cell(2, 9)->Status(), BlockState::IS_CHECKED);
  Frames(14);  // its last cell at 0.06 + 8 × 0.06 = 0.54 s (frame 33)
  EXPECT_EQ(cell(2, 9)->Status(), BlockState::IS_CHECKED);
  Frames(1);
  EXPECT_EQ(cell(2, 9)->Status(), BlockState::UN_CHECK);
  Frames(2);  // its direction ends 0.06 s later, 0.6 s after the drop (frame 36)
  EXPECT_TRUE(play()->IsPlayEffect());
  Frames(1);
  EXPECT_FALSE(play()->IsPlayEffect());
  EXPECT_EQ(rocketCount(), before + 1);
  EXPECT_EQ(cell(7, 5)->Status(), BlockState::IS_CHECKED) << "off the rocket's row and column";
  EXPECT_EQ(cell(2, 0)->Type(), BlockType::NONE);
}

TEST_F(BoardTest, RocketsChainAndTheMoveEndsOnceAfterTheLastDirection) {
  StartGame();
  Fill(Row(0, 9));
  Fill(Column(0, 0));
  Fill(Row(6, 0));
  // A rocket in the corner (two of its directions are empty) and one higher in its column.
  for (Block r : {Block{0, 0}, Block{0, 6}}) Item(r, BlockType::ROCKET);
  const int before = rocketCount();
  Drop({{0, 0}}, 9, 0);
  EXPECT_EQ(cell(0, 1)->Status(), BlockState::UN_CHECK) << "the corner rocket goes off at once, with its first cell up";
  // The upper rocket launches at 0.3 s (frame 18); its rightward direction reaches (9, 6), its
  // 9th cell, 0.48 s later and ends 0.54 s later (frame 51), the last of all.
  Frames(17);
  EXPECT_EQ(cell(0, 6)->Status(), BlockState::IS_CHECKED);
  EXPECT_EQ(cell(1, 6)->Status(), BlockState::IS_CHECKED);
  Frames(1);
  EXPECT_EQ(cell(0, 6)->Status(), BlockState::UN_CHECK);
  EXPECT_EQ(cell(1, 6)->Status(), BlockState::UN_CHECK) << "the upper rocket goes off with its first cell right";
  Frames(28);
  EXPECT_EQ(cell(9, 6)->Status(), BlockState::IS_CHECKED);
  Frames(1);
  EXPECT_EQ(cell(9, 6)->Status(), BlockState::UN_CHECK);
  Frames(3);
  EXPECT_TRUE(play()->IsPlayEffect());
  Frames(1);
  EXPECT_FALSE(play()->IsPlayEffect());
  EXPECT_EQ(rocketCount(), before + 1);
  EXPECT_EQ(filledCount(), 0);
  Frames(60);
  EXPECT_EQ(rocketCount(), before + 1);
}

// ---- bombs ----

TEST_F(BoardTest, BombCountsDownPerMoveAndItsBlastEndsTheGame) {
  StartGame(GameMod::Bomb);
  Fill({{2, 2}, {5, 5}});
  BlockController* defused = cell(5, 5);
  ASSERT_TRUE(grid()->GenerateBombItem());
  BlockController* bomb = grid()->ListBlockBomb().at(0);
  BlockController* other = bomb == defused ? cell(2, 2) : defused;
  ASSERT_TRUE(grid()->GenerateBombItem());
  EXPECT_EQ(bomb->CooldownBomb(), 9);
  EXPECT_EQ(bomb->TxtCount()->text(), "9");
  EXPECT_TRUE(grid()->ListFilledBlockEmpty().empty());
  // Clearing a bomb's cell defuses it.
  play()->Game().board.Empty(other->Id());
  EXPECT_FALSE(other->DeleteBox());
  EXPECT_EQ(other->Type(), BlockType::NONE);
  EXPECT_EQ(grid()->ListBlockBomb(), Cells{bomb});
  for (int left = 8; left >= 1; --left) {
    grid()->EndOfMove();
    EXPECT_EQ(bomb->TxtCount()->text(), std::to_string(left));
  }
  EXPECT_EQ(bomb->Status(), BlockState::IS_CHECKED);
  EXPECT_EQ(play()->GameStatus(), Common::GameState::IS_PLAYING);
  Node* holder = Camera::main()->node()->parent();
  const Vec3 rest = holder->localPosition();
  grid()->EndOfMove();
  EXPECT_EQ(bomb->Status(), BlockState::UN_CHECK);
  EXPECT_EQ(bomb->Type(), BlockType::NONE);
  EXPECT_TRUE(grid()->ListBlockBomb().empty());
  EXPECT_EQ(play()->GameStatus(), Common::GameState::IS_GAME_OVER);
  // The blast is more than a puff: a flash wider than the bomb's cell, and the whole view shaken
  // for a moment, then still again.
  Frames(2);
  Node* flash = Utils::TransformUtils::GetTransformRecursive(bomb->node(), "blastFlash");
  ASSERT_NE(flash, nullptr);
  auto particles = flash->GetComponent<ParticleSystem>()->particles();
  ASSERT_FALSE(particles.empty());
  EXPECT_GT(particles[0].size, 2.f * bomb->node()->lossyScale().x) << "the flash reaches the neighbouring cells";
  float most = 0.f;
  for (int f = 0; f < 20; ++f, Frames(1)) most = std::max(most, Vec3::Distance(holder->localPosition(), rest));
  EXPECT_GT(most, 0.05f);
  Frames(30);
  EXPECT_EQ(holder->localPosition(), rest);
  Frames(20);
  EXPECT_EQ(play()->PopupManager()->TxtReason()->text(), "Bomb Blast !!!");
}

}  // namespace
}  // namespace Tilora::Game::Play
