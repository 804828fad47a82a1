// The tray in the real play scene, headless and seeded: dealing by difficulty with its draws in
// order, the queue after a drop, the fit test over the tray, a restored tray, and the driver's
// `drag` command and `tray` field.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/Driver.h"
#include "engine/render/Camera.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/model/RPuzzle.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TouchController.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::Block;
using Common::BlockState;
using Common::GameLevel;

class TrayTest : public Testing::PlayApp {
 protected:

  static const auto& groups() { return Common::GameManager::Instance()->ListAllPuzzle(); }
  static std::vector<PuzzleController*> pieces() {
    return {tray()->ListPuzzles().begin(), tray()->ListPuzzles().end()};
  }
  static Block anchorFor(const PuzzleController* p) {
    int minX = 0, minY = 0;
    for (const Block& b : p->ListBlock()) minX = std::min(minX, b.x), minY = std::min(minY, b.y);
    return {-minX, -minY};
  }
  static void Fill(int x, int y) {
    BlockController* c = grid()->ListBlock()[x][y];
    c->VirtualCheck(Common::BlockColor::BLUE);
    grid()->FillBlock({c});
  }
  // Fills every cell except those listed.
  static void FillAllBut(const std::vector<Block>& holes) {
    for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
      for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y)
        if (std::find(holes.begin(), holes.end(), Block{x, y}) == holes.end()) Fill(x, y);
  }
  // Deals one piece into a spare position, reads it, and takes it out again.
  static PuzzleController* DealOne() {
    tray()->GeneratePuzzle({0, 0, 0}, false);
    PuzzleController* p = tray()->ListPuzzles().back();
    tray()->RemovePuzzleController(p);
    ObjectPool::Despawn(p->node());
    return p;
  }
  static void DropAll() {
    for (PuzzleController* p : pieces()) {
      tray()->RemovePuzzleController(p);
      ObjectPool::Despawn(p->node());
    }
  }
};

// A new game's three pieces enter from the generate point and slide into their slots.
TEST_F(TrayTest, NewGameDealsThreeThatSlideIn) {
  StartGame();
  ASSERT_EQ(tray()->ListPuzzles().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    PuzzleController* p = tray()->ListPuzzles()[i];
    EXPECT_EQ(p->OrgPosition(), GameConfig::PUZZLE_POSITIONS[i]);
    EXPECT_EQ(p->node()->parent(), tray()->PuzzleTaskbar());
    EXPECT_NE(p->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[i]) << "still sliding after one frame";
    EXPECT_GT(p->node()->localPosition().x, GameConfig::PUZZLE_POSITIONS[i].x);
    EXPECT_EQ(p->node()->localScale(), p->OrgScale());
  }
  Frames(120);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(tray()->ListPuzzles()[i]->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[i]);
  // The tray sits halfway between the grid's bottom edge and the bottom margin, at the grid's scale.
  const float expectedY = -0.5f * (play()->CamHeight() * 0.5f - grid()->MinLimit().y - 1.2f);
  EXPECT_NEAR(tray()->PuzzleTaskbar()->position().y, expectedY, 1e-4);
  EXPECT_FLOAT_EQ(tray()->PuzzleTaskbar()->localScale().x, grid()->GridScale());
  // Every slot lies on screen with the whole resting piece.
  for (PuzzleController* p : pieces()) {
    Bounds b = p->Collider()->bounds();
    float halfW = play()->CamWidth() * 0.5f;
    EXPECT_GT(b.min.x, -halfW);
    EXPECT_LT(b.max.x, halfW);
    EXPECT_GT(b.min.y, -play()->CamHeight() * 0.5f);
    EXPECT_LT(b.max.y, grid()->MinLimit().y);
  }
}

// The slide closes (frame time × 10) of the gap each frame and snaps within 0.02.
TEST_F(TrayTest, SlideFromTheGeneratePointToSlotTwo) {
  StartGame();
  Frames(120);
  PuzzleController* p = tray()->ListPuzzles()[2];
  p->node()->SetLocalPosition(GameConfig::GENERATE_POSITION);
  p->SetOriginalPostion(GameConfig::PUZZLE_POSITIONS[2]);
  float x = p->node()->localPosition().x;
  EXPECT_NEAR(x, 5.f - 2.f / 6.f, 1e-4) << "the first step runs inside the call";
  int frames = 1;
  while (p->IsSliding() && frames < 200) {
    float before = p->node()->localPosition().x;
    Frames(1);
    ++frames;
    float after = p->node()->localPosition().x;
    if (p->IsSliding()) {
      EXPECT_NEAR(before - after, (before - 3.f) / 6.f, 1e-4);
    }
  }
  EXPECT_EQ(p->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[2]);
  EXPECT_LT(frames, 60);
}

// The tray is a queue: after a drop the pieces right of the dropped one move one slot left and
// the new piece enters slot 2 from the generate point.
TEST_F(TrayTest, QueueAfterDroppingSlotZeroAndSlotTwo) {
  StartGame();
  Frames(120);
  for (int dropped : {0, 2}) {
    auto before = pieces();
    Block a = anchorFor(before[dropped]);
    a.x += dropped * 2;  // keep the two drops apart
    Driver("drag " + std::to_string(dropped) + " " + std::to_string(a.x) + " " + std::to_string(a.y));
    auto after = pieces();
    ASSERT_EQ(after.size(), 3u);
    std::vector<PuzzleController*> kept;
    for (int i = 0; i < 3; ++i)
      if (i != dropped) kept.push_back(before[i]);
    EXPECT_EQ(after[0], kept[0]) << "drop of slot " << dropped;
    EXPECT_EQ(after[1], kept[1]) << "drop of slot " << dropped;
    for (PuzzleController* p : before) EXPECT_NE(after[2], p) << "slot 2 holds a new piece";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i]->OrgPosition(), GameConfig::PUZZLE_POSITIONS[i]);
    // The new piece came in from (5, 0, 0): one frame of sliding has passed since.
    EXPECT_GT(after[2]->node()->localPosition().x, 3.f);
    EXPECT_LT(after[2]->node()->localPosition().x, 5.f);
    if (dropped == 0) {
      EXPECT_TRUE(after[0]->IsSliding()) << "slot 1 moves to slot 0";
      EXPECT_TRUE(after[1]->IsSliding()) << "slot 2 moves to slot 1";
    } else {
      EXPECT_FALSE(after[0]->IsSliding()) << "left of the dropped piece nothing moves";
      EXPECT_FALSE(after[1]->IsSliding());
    }
    Frames(120);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i]->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[i]);
  }
}

// The draws of a deal, in order: r for the level, the template, the colour, the code; a revive
// deal skips the first two.
TEST_F(TrayTest, DealDrawsInTheWrittenOrder) {
  StartGame();
  DropAll();
  const GameLevel levels[] = {GameLevel::VERY_EASY, GameLevel::MEDIUM, GameLevel::EXTREME};
  for (GameLevel level : levels) {
    play()->SetGameLevel(level);
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      // A piece dealt by hand draws what the game's next move would.
      play()->Game().seed = seed;
      Rules::SeededStream random = Rules::GameStream(seed, Rules::DrawPart::Move, play()->Game().moves + 1);
      int r = random.Range(0, 100);
      const auto& row = GameConfig::PERCENTAGE_LEVELS[static_cast<int>(level)];
      int L = 0;
      while (L < 3 && r >= row[L]) ++L;
      int id = random.Range(0, int(groups()[L].size()));
      int color = random.Range(0, 6);
      int angle = random.Range(0, 4);
      PuzzleController* p = DealOne();
      EXPECT_EQ(p->LevelId(), L) << "seed " << seed;
      EXPECT_EQ(p->PuzzleId(), id) << "seed " << seed;
      EXPECT_EQ(static_cast<int>(p->PuzzleType()), color) << "seed " << seed;
      EXPECT_EQ(p->Angle(), angle) << "seed " << seed;
    }
  }
  play()->Game().seed = 99;
  Rules::SeededStream random = Rules::GameStream(99, Rules::DrawPart::Move, play()->Game().moves + 1);
  std::array<int, 6> colors{};
  std::array<int, 4> angles{};
  for (int i = 0; i < 3; ++i) colors[i] = random.Range(0, 6), angles[i] = random.Range(0, 4);
  tray()->GenerateAllPuzzles(true);
  ASSERT_EQ(tray()->ListPuzzles().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    PuzzleController* p = tray()->ListPuzzles()[i];
    EXPECT_EQ(p->LevelId(), 0);
    EXPECT_EQ(p->PuzzleId(), 0);
    EXPECT_EQ(p->ListBlock(), (std::vector<Block>{{0, 0}}));
    EXPECT_EQ(static_cast<int>(p->PuzzleType()), colors[i]);
    EXPECT_EQ(p->Angle(), angles[i]);
    EXPECT_EQ(p->OrgPosition(), GameConfig::PUZZLE_POSITIONS[i]);
  }
}

// Over many deals the piece levels follow the difficulty's row; within a level every template,
// colour and code turns up.
TEST_F(TrayTest, LevelDistributionByDifficulty) {
  StartGame();
  DropAll();
  struct Case {
    GameLevel level;
    std::array<double, 4> expected;
  };
  const Case cases[] = {{GameLevel::VERY_EASY, {0.75, 0.25, 0, 0}}, {GameLevel::EXTREME, {0.19, 0.30, 0.35, 0.16}}};
  const int deals = 6000;
  for (const Case& c : cases) {
    play()->SetGameLevel(c.level);
    std::array<int, 4> byLevel{};
    std::map<std::pair<int, int>, int> byTemplate;
    std::array<int, 6> byColor{};
    std::array<int, 4> byAngle{};
    for (int i = 0; i < deals; ++i) {
      if (i % 50 == 0) Frames(1);  // let the engine retire the stopped slides
      play()->Game().seed = 2024 + static_cast<std::uint64_t>(i);
      PuzzleController* p = DealOne();
      ++byLevel[p->LevelId()];
      ++byTemplate[{p->LevelId(), p->PuzzleId()}];
      ++byColor[static_cast<int>(p->PuzzleType())];
      ++byAngle[p->Angle()];
    }
    for (int L = 0; L < 4; ++L) {
      double share = double(byLevel[L]) / deals;
      EXPECT_NEAR(share, c.expected[L], 0.025) << "level " << L;
      if (c.expected[L] == 0) {
        EXPECT_EQ(byLevel[L], 0) << "level " << L;
        continue;
      }
      for (int id = 0; id < int(groups()[L].size()); ++id) {
        double perTemplate = double(byLevel[L]) / groups()[L].size();
        EXPECT_NEAR(byTemplate[std::make_pair(L, id)], perTemplate, perTemplate * 0.3) << "level " << L << " template " << id;
      }
    }
    for (int n : byColor) EXPECT_NEAR(n, deals / 6.0, deals * 0.03);
    for (int n : byAngle) EXPECT_NEAR(n, deals / 4.0, deals * 0.03);
  }
}

// Every piece gets its look from the fit test, even after one has been found to fit.
TEST_F(TrayTest, CheckAllPuzzlesGreysEveryPieceThatFitsNowhere) {
  StartGame();
  tray()->RemoveAllOldPuzzles();
  Frames(1);
  FillAllBut({{0, 0}, {9, 9}});  // two lone holes: only the one-block piece fits
  tray()->LoadPuzzles({{0, 2, 0, 0}, {1, 0, 1, 0}, {0, 0, 2, 0}});  // bar of three, 2 x 2, one block
  auto p = pieces();
  for (PuzzleController* q : p) q->SetAllowRaycast(true);
  EXPECT_TRUE(tray()->onCheckAllPuzzles());
  EXPECT_FALSE(p[0]->IsSelectable());
  EXPECT_FALSE(p[1]->IsSelectable());
  EXPECT_TRUE(p[2]->IsSelectable());
  Fill(0, 0);
  Fill(9, 9);
  EXPECT_FALSE(tray()->onCheckAllPuzzles());
  EXPECT_FALSE(p[2]->IsSelectable());
  DropAll();
  EXPECT_FALSE(tray()->onCheckAllPuzzles()) << "an empty tray fits nowhere";
}

// A restored tray stands in its slots at once; a piece that fits nowhere is greyed and the game
// goes on; records the writer could not have made are skipped and their slots dealt anew.
TEST_F(TrayTest, LoadPuzzlesRebuildsTheSavedTray) {
  StartGame();
  tray()->RemoveAllOldPuzzles();
  Frames(1);
  FillAllBut({{0, 0}});
  const int bar3 = 2;  // Level1 template 2: the bar of three
  tray()->LoadPuzzles({{0, bar3, 4, 1}, {1, 0, 2, 2}, {0, 0, 5, 3}});
  auto p = pieces();
  ASSERT_EQ(p.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i]->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[i]);
  EXPECT_EQ(p[0]->ListBlock(), (std::vector<Block>{{0, 0}, {0, 1}, {0, 2}})) << "code 1 stands the bar up";
  EXPECT_EQ(static_cast<int>(p[0]->PuzzleType()), 4);
  EXPECT_EQ(p[1]->LevelId(), 1);
  EXPECT_EQ(p[1]->Angle(), 2);
  EXPECT_FALSE(p[0]->IsSelectable());
  EXPECT_FALSE(p[1]->IsSelectable());
  EXPECT_TRUE(p[2]->IsSelectable()) << "the one-block piece fits the last hole";
  EXPECT_EQ(play()->GameStatus(), Common::GameState::IS_PLAYING);

  tray()->RemoveAllOldPuzzles();
  Frames(1);
  tray()->LoadPuzzles({{7, 0, 1, 0}, {0, 999, 1, 0}, {0, 1, 9, 0}, {0, 1, 1, 4}, {0, 1, 3, 0}, {0, 0, 1, 0},
                       {0, 2, 1, 0}, {0, 3, 1, 0}});
  p = pieces();
  ASSERT_EQ(p.size(), 3u) << "at most one piece per slot";
  EXPECT_EQ(p[0]->PuzzleId(), 1);
  EXPECT_EQ(static_cast<int>(p[0]->PuzzleType()), 3);
  EXPECT_EQ(p[1]->PuzzleId(), 0);
  EXPECT_EQ(p[2]->PuzzleId(), 2);

  tray()->RemoveAllOldPuzzles();
  Frames(1);
  tray()->LoadPuzzles({{0, 2, 0, 0}, {-1, 0, 0, 0}});
  p = pieces();
  ASSERT_EQ(p.size(), 3u) << "empty slots are dealt anew";
  EXPECT_EQ(p[0]->PuzzleId(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i]->OrgPosition(), GameConfig::PUZZLE_POSITIONS[i]);
}

// `drag SLOT COL ROW` puts the piece's first block on the cell, including pieces whose first
// block is not their lowest-left one; `state` lists the tray slot by slot.
TEST_F(TrayTest, DragCommandAndTrayState) {
  StartGame();
  Frames(120);
  auto state = nlohmann::json::parse(Driver("state"));
  ASSERT_EQ(state["tray"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& e = state["tray"][i];
    PuzzleController* p = tray()->ListPuzzles()[i];
    EXPECT_EQ(e["level"], p->LevelId());
    EXPECT_EQ(e["id"], p->PuzzleId());
    EXPECT_EQ(e["color"], static_cast<int>(p->PuzzleType()));
    EXPECT_EQ(e["angle"], p->Angle());
    EXPECT_EQ(e["blocks"][0], nlohmann::json::array({0, 0}));
    EXPECT_EQ(e["blocks"].size(), p->ListBlock().size());
    EXPECT_EQ(e["selectable"], true);
    EXPECT_EQ(e["held"], false);
  }

  // Every template in every code, dropped with its first block on a cell chosen to fit.
  int placed = 0;
  for (std::size_t level = 0; level < groups().size(); ++level) {
    for (std::size_t id = 0; id < groups()[level].size(); ++id) {
      for (int code = 0; code < 4; ++code) {
        ClearBoard();
        tray()->RemoveAllOldPuzzles();
        Frames(1);
        tray()->LoadPuzzles({{int(level), int(id), 1, code}, {0, 0, 1, 0}, {0, 0, 1, 0}});
        PuzzleController* p = tray()->ListPuzzles()[0];
        const auto shape = p->ListBlock();
        Block a = anchorFor(p);
        a.x += 2, a.y += 3;
        Driver("drag 0 " + std::to_string(a.x) + " " + std::to_string(a.y));
        auto cells = nlohmann::json::parse(Driver("state"))["grid"]["cells"];
        std::set<std::pair<int, int>> filled;
        for (const auto& c : cells)
          if (c[2] == 2) filled.insert({c[0].get<int>(), c[1].get<int>()});
        std::set<std::pair<int, int>> expected;
        for (const Block& b : shape) expected.insert({a.x + b.x, a.y + b.y});
        EXPECT_EQ(filled, expected) << groups()[level][id]->path() << " code " << code;
        placed += filled == expected;
      }
    }
  }
  EXPECT_GT(placed, 0);

  // Errors: an empty slot, bad arguments, outside a game.
  tray()->RemoveAllOldPuzzles();
  Frames(1);
  EXPECT_EQ(Driver("drag 0 1 1", true), "error: slot 0 is empty");
  state = nlohmann::json::parse(Driver("state"));
  EXPECT_EQ(state["tray"], nlohmann::json::array({nullptr, nullptr, nullptr}));
  tray()->GenerateAllPuzzles(false);
  EXPECT_EQ(Driver("drag 3 1 1", true), "error: SLOT must be 0 to 2: 3");
  EXPECT_EQ(Driver("drag 0 x 1", true), "error: COL is not a whole number: x");
  EXPECT_EQ(Driver("drag 0 1", true), "error: drag needs SLOT COL ROW");
}

// `drag` lifts the piece of its slot or fails saying why, lifting and moving nothing: a greyed
// piece, one lying under another piece, a paused game.
TEST_F(TrayTest, DragFailsSayingWhyAndLiftsNothing) {
  StartGame();
  Frames(120);
  struct Case {
    const char* name;
    std::function<void()> setUp, undo;
    const char* command;
    const char* error;
  };
  Node* loose = nullptr;
  const std::vector<Case> cases = {
      {"greyed", [] { tray()->ListPuzzles()[1]->SetAllowRaycast(false); },
       [] { tray()->ListPuzzles()[1]->SetAllowRaycast(true); }, "drag 1 4 4",
       "error: the piece of slot 1 fits nowhere and cannot be lifted"},
      {"covered",
       [&] {
         // A copy left over slot 0, as a piece sliding past would be.
         loose = groups()[0][0]->Instantiate(tray()->ListPuzzles()[0]->node()->GetChild(0)->position(), 0.f,
                                             tray()->PuzzleTaskbar());
         Frames(1);
       },
       [&] { ObjectPool::Despawn(loose); }, "drag 0 4 4", "error: the piece of slot 0 lies under another piece"},
      {"paused", [] { play()->SetGameStatus(Common::GameState::IS_PAUSED); },
       [] { play()->SetGameStatus(Common::GameState::IS_PLAYING); }, "drag 2 4 4", "error: the game is paused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    const auto before = nlohmann::json::parse(Driver("state"));
    std::vector<Vec3> at;
    for (auto* p : tray()->ListPuzzles()) at.push_back(p->node()->position());
    EXPECT_EQ(Driver(c.command, true), c.error);
    Frames(1);
    EXPECT_FALSE(touch()->IsDragging());
    EXPECT_EQ(nlohmann::json::parse(Driver("state"))["grid"], before["grid"]);
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ(tray()->ListPuzzles()[i]->node()->position(), at[i]);
    c.undo();
    Frames(1);
  }
  // Once the cause is gone the same drag places its piece.
  Driver("drag 2 4 4");
  EXPECT_EQ(grid()->ListBlock()[4][4]->Status(), BlockState::IS_CHECKED);
}

// While a piece is held the state says so; `drag` waits for a running clearing before it lifts.
TEST_F(TrayTest, HeldFlagAndDragAfterAClearing) {
  StartGame();
  Frames(120);
  PuzzleController* p = tray()->ListPuzzles()[1];
  Driver::TouchDown(Driver::WorldToScreenTopLeft(p->node()->GetChild(0)->position()));
  Frames(1);
  auto state = nlohmann::json::parse(Driver("state"));
  EXPECT_EQ(state["tray"][1]["held"], true);
  EXPECT_EQ(state["tray"][0]["held"], false);
  Driver::TouchUp();
  Frames(60);

  // Fill row 0 but for the cells the piece of slot 0 covers there, then clear it with a drag:
  // the next drag starts only once the clearing has ended.
  tray()->RemoveAllOldPuzzles();
  Frames(1);
  tray()->LoadPuzzles({{0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}});  // a domino lying flat, two singles
  for (int x = 2; x < 10; ++x) Fill(x, 0);
  Driver("drag 0 0 0");
  EXPECT_TRUE(play()->IsPlayEffect()) << "the row is clearing";
  Driver("drag 0 5 5");
  EXPECT_FALSE(play()->IsPlayEffect());
  EXPECT_EQ(grid()->ListBlock()[5][5]->Status(), BlockState::IS_CHECKED) << "the second drag placed its piece";
  EXPECT_EQ(play()->ScoreManager()->TotalScore(), 2 + 10 + 1);
}

}  // namespace
}  // namespace Tilora::Game::Play
