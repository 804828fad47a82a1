// Pieces in the real play scene, headless: orientation codes and block offsets, a piece object
// reused from the pool, greying, the one-finger touch dispatcher, the drag preview, the drop and
// the return to the slot.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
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
using Blocks = std::vector<Block>;

class PieceTest : public Testing::PlayApp {
 protected:
  // The real play scene in Classic, once the dealt pieces have slid into their slots.
  void StartClassic() {
    StartGame();
    Frames(119);
  }

  static PuzzleController* slot(std::size_t i) { return tray()->ListPuzzles().at(i); }
  static BlockState status(int x, int y) { return grid()->ListBlock()[x][y]->Status(); }
  static int filledCount() {
    int n = 0;
    for (const auto& col : grid()->ListBlock())
      for (const auto* cell : col) n += cell->Status() == BlockState::IS_CHECKED;
    return n;
  }
  // Screen point (top-left origin) of a piece's first block.
  static Vec2 firstBlockOnScreen(PuzzleController* p) {
    return Driver::WorldToScreenTopLeft(p->node()->GetChild(0)->position());
  }
  // Screen point of a grid cell's centre (top-left origin).
  static Vec2 cellOnScreen(int x, int y) {
    return Driver::WorldToScreenTopLeft(grid()->ListBlock()[x][y]->node()->position());
  }
  // An anchor cell where the piece fits on an empty grid, as far down-left as it goes.
  static Block anchorFor(const PuzzleController* p) {
    int minX = 0, minY = 0;
    for (const Block& b : p->ListBlock()) minX = std::min(minX, b.x), minY = std::min(minY, b.y);
    return {-minX, -minY};
  }
  // Finger point (top-left origin) that puts a held piece's first block over cell (col, row): the
  // piece floats half its lifted height plus the drag distance above the finger.
  static Vec2 fingerFor(PuzzleController* q, int col, int row) {
    Vec3 target = grid()->ListBlock()[col][row]->node()->position();
    Vec3 first = q->node()->GetChild(0)->position() - q->node()->position();
    float h = q->Collider()->bounds().size().y;
    return Driver::WorldToScreenTopLeft(target - first - Vec3{0, h * 0.5f + Common::Const::draggingDistance, 0});
  }
  // Lifts `p` from its slot and holds it so that its first block is over cell (col, row).
  void LiftOver(PuzzleController* p, int col, int row) {
    Driver::TouchDown(firstBlockOnScreen(p));
    Frames(1);
    Driver::TouchMove(fingerFor(p, col, row));
    Frames(1);
  }
  // A piece built straight from template JSON under the tray, set up like a dealt one.
  PuzzleController* BuildPiece(const std::vector<std::pair<float, float>>& cells, int angle) {
    nlohmann::json children = nlohmann::json::array();
    for (auto [x, y] : cells)
      children.push_back({{"name", "b"},
                          {"position", {x, y, 0}},
                          {"components", {{{"type", "SpriteRenderer"}, {"sprite", "Color/1"}}}}});
    nlohmann::json j = {{"name", "TestPiece"},
                        {"layer", "Puzzle"},
                        {"scale", {0.5, 0.5, 1}},
                        {"components", {{{"type", "PuzzleController"}}, {{"type", "BoxCollider2D"}}}},
                        {"children", children}};
    auto t = std::make_shared<const Template>("Test/Piece", j);
    Node* n = t->Instantiate({0, 0, 0}, 0.f, tray()->PuzzleTaskbar());
    tray()->SetUpPuzzle(n, GameConfig::PUZZLE_POSITIONS[0], 0, 0, Common::BlockColor::RED, angle);
    auto* pc = n->GetComponent<PuzzleController>();
    tray()->RemovePuzzleController(pc);  // keep the tray's own three pieces
    return pc;
  }
};

// The L of blocks (0,0), (0,1), (0,2), (1,0): code 1 and 3 are the diagonal mirror images, 2 the
// half turn. The first block need not sit at the piece's origin; its offset is always (0,0).
TEST_F(PieceTest, OrientationCodesOfTheL) {
  StartClassic();
  struct Case {
    int code;
    Blocks expected;
  };
  const Case cases[] = {
      {0, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
      {1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}},
      {2, {{0, 0}, {0, -1}, {0, -2}, {-1, 0}}},
      {3, {{0, 0}, {-1, 0}, {-2, 0}, {0, -1}}},
  };
  for (const Case& c : cases) {
    PuzzleController* p = BuildPiece({{-0.5f, -1.f}, {-0.5f, 0.f}, {-0.5f, 1.f}, {0.5f, -1.f}}, c.code);
    EXPECT_EQ(p->ListBlock(), c.expected) << "code " << c.code;
    EXPECT_EQ(p->Angle(), c.code);
  }
  for (int code = 0; code < 4; ++code)
    EXPECT_EQ(BuildPiece({{0.f, 0.f}}, code)->ListBlock(), (Blocks{{0, 0}})) << "one block, code " << code;
}

// Every real template, in every code, gives whole-cell offsets measured from its first block,
// its shape mapped as the code says, and a touch area around the blocks it shows.
TEST_F(PieceTest, RealTemplatesInEveryOrientation) {
  StartClassic();
  const auto& all = Common::GameManager::Instance()->ListAllPuzzle();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0][0]->Build()->childCount(), 1u) << "template 0 of the first group is the one-block piece";
  for (std::size_t level = 0; level < all.size(); ++level) {
    ASSERT_FALSE(all[level].empty());
    for (std::size_t id = 0; id < all[level].size(); ++id) {
      Blocks base;
      for (int code = 0; code < 4; ++code) {
        Node* n = ObjectPool::Spawn(all[level][id], {0, 0, 0});
        n->SetParent(tray()->PuzzleTaskbar(), true);
        tray()->SetUpPuzzle(n, {0, 0, 0}, int(level), int(id), Common::BlockColor::BLUE, code);
        auto* p = n->GetComponent<PuzzleController>();
        tray()->RemovePuzzleController(p);
        if (code == 0) base = p->ListBlock();
        Blocks expected;
        for (const Block& b : base) {
          switch (code) {
            case 0: expected.emplace_back(b.x, b.y); break;
            case 1: expected.emplace_back(b.y, b.x); break;
            case 2: expected.emplace_back(-b.x, -b.y); break;
            default: expected.emplace_back(-b.y, -b.x); break;
          }
        }
        EXPECT_EQ(p->ListBlock(), expected) << all[level][id]->path() << " code " << code;
        std::set<std::pair<int, int>> distinct;
        for (const Block& b : p->ListBlock()) distinct.insert({b.x, b.y});
        EXPECT_EQ(distinct.size(), p->ListBlock().size()) << all[level][id]->path() << ": blocks overlap";
        Bounds area = p->Collider()->bounds();
        for (const auto& child : n->children())
          EXPECT_TRUE(area.Contains(child->position().xy())) << all[level][id]->path() << " code " << code;
        // At rest the touch area stays inside its own slot: a touch on one piece never lifts a
        // neighbour.
        const float slotWidth = (GameConfig::PUZZLE_POSITIONS[1].x - GameConfig::PUZZLE_POSITIONS[0].x) *
                                tray()->PuzzleTaskbar()->lossyScale().x;
        EXPECT_LT(area.size().x, slotWidth) << all[level][id]->path() << " code " << code;
        n->Destroy();
      }
    }
  }
}

// A piece object handed out again by the pool takes its new code from the template's layout,
// not from where its last orientation left the blocks.
TEST_F(PieceTest, ReusedPieceTakesItsOrientationFromTheTemplate) {
  StartClassic();
  const auto& tpl = Common::GameManager::Instance()->ListAllPuzzle()[1][2];  // the L of the second group
  auto deal = [&](int code) {
    Node* n = ObjectPool::Spawn(tpl, {0, 0, 0});
    n->SetParent(tray()->PuzzleTaskbar(), true);
    n->SetLocalPosition(GameConfig::GENERATE_POSITION);
    tray()->SetUpPuzzle(n, GameConfig::PUZZLE_POSITIONS[0], 1, 2, Common::BlockColor::GREEN, code);
    auto* p = n->GetComponent<PuzzleController>();
    tray()->RemovePuzzleController(p);
    return p;
  };
  // The shape and block placement each code gives a fresh copy.
  std::vector<Blocks> fresh;
  std::vector<std::vector<Vec3>> freshLayout;
  std::vector<Node*> loose;  // dealt outside the tray, over slot 0
  for (int code = 0; code < 4; ++code) {
    PuzzleController* p = deal(code);
    loose.push_back(p->node());
    fresh.push_back(p->ListBlock());
    std::vector<Vec3> layout;
    for (const auto& c : p->node()->children()) layout.push_back(c->localPosition());
    freshLayout.push_back(layout);
  }
  // Every pair of codes on one reused object: first a, then b.
  PuzzleController* p = deal(0);
  Node* object = p->node();
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      ObjectPool::Despawn(object);
      ASSERT_EQ(deal(a)->node(), object);
      ObjectPool::Despawn(object);
      PuzzleController* again = deal(b);
      ASSERT_EQ(again->node(), object) << "the pool hands out the same object";
      EXPECT_EQ(again->ListBlock(), fresh[b]) << "code " << a << " then " << b;
      EXPECT_EQ(again->Angle(), b);
      for (std::size_t i = 0; i < object->childCount(); ++i) {
        EXPECT_NEAR(object->GetChild(i)->localPosition().x, freshLayout[b][i].x, 1e-5);
        EXPECT_NEAR(object->GetChild(i)->localPosition().y, freshLayout[b][i].y, 1e-5);
      }
    }
  }
  // And in play: a placed piece goes back to the pool and comes out as a new piece whose shape
  // is its template's in its own code. The loose copies go first, so none covers slot 0.
  loose.push_back(object);
  for (Node* n : loose) ObjectPool::Despawn(n);
  std::set<Node*> placed;
  bool reused = false;
  for (int move = 0; move < 40 && !reused; ++move) {
    PuzzleController* next = nullptr;
    for (PuzzleController* c : tray()->ListPuzzles())
      if (placed.count(c->node())) next = c;
    if (next) {
      reused = true;
      // Compare with a fresh copy of the same template in the same code.
      Node* copy = Common::GameManager::Instance()->ListAllPuzzle()[next->LevelId()][next->PuzzleId()]->Instantiate(
          Vec3{0, 0, 0}, 0.f, tray()->PuzzleTaskbar());
      tray()->SetUpPuzzle(copy, {0, 0, 0}, next->LevelId(), next->PuzzleId(), next->PuzzleType(), next->Angle());
      auto* cp = copy->GetComponent<PuzzleController>();
      tray()->RemovePuzzleController(cp);
      EXPECT_EQ(next->ListBlock(), cp->ListBlock());
      break;
    }
    // Clear the board now and then so the game goes on, then place the piece of slot 0.
    PuzzleController* p0 = slot(0);
    placed.insert(p0->node());
    Block a = anchorFor(p0);
    Driver("drag 0 " + std::to_string(a.x) + " " + std::to_string(a.y));
    Frames(30);
    ClearBoard();
  }
  EXPECT_TRUE(reused) << "no piece object came back from the pool in 40 moves";
}

TEST_F(PieceTest, GreyedPieceCannotBeLifted) {
  StartClassic();
  PuzzleController* p = slot(1);
  const Sprite::Ptr colour = play()->DictBlockSprs()[p->PuzzleType()];
  p->SetAllowRaycast(false);
  // Greyed is told apart by more than brightness: grey blocks, dimmed, at full size so that
  // the shape reads as before.
  for (const auto& c : p->node()->children()) {
    const auto* sr = c->GetComponent<SpriteRenderer>();
    EXPECT_LT(sr->color().r, 0.8f);
    EXPECT_NE(sr->sprite(), colour);
    EXPECT_FLOAT_EQ(c->localScale().x, 1.f);
  }
  EXPECT_FALSE(p->IsSelectable());
  Vec2 at = firstBlockOnScreen(p);
  Driver::TouchDown(at);
  Frames(1);
  EXPECT_FALSE(touch()->IsDragging());
  Driver::TouchMove(cellOnScreen(5, 5));
  Frames(1);
  EXPECT_EQ(firstBlockOnScreen(p), at) << "a touch that lifted nothing moves nothing";
  Driver::TouchUp();
  Frames(1);
  p->SetAllowRaycast(true);
  for (const auto& c : p->node()->children()) {
    EXPECT_EQ(c->GetComponent<SpriteRenderer>()->color(), (Color{1, 1, 1, 1}));
    EXPECT_EQ(c->GetComponent<SpriteRenderer>()->sprite(), colour);
    EXPECT_FLOAT_EQ(c->localScale().x, 1.f);
  }
  Driver::TouchDown(firstBlockOnScreen(p));
  Frames(1);
  EXPECT_TRUE(touch()->IsDragging());
  EXPECT_EQ(touch()->PuzzleListener(), p);
}

// Only touch 0 is followed: a second finger neither lifts nor moves anything.
TEST_F(PieceTest, SecondFingerLiftsAndMovesNothing) {
  StartClassic();
  auto bottomLeft = [](Vec2 topLeft) { return Vec2{topLeft.x, float(Screen::height()) - topLeft.y}; };
  PuzzleController* a = slot(0);
  PuzzleController* b = slot(2);

  // Finger 0 rests on the empty board; finger 1 comes down on a piece and drags over the grid.
  Driver::TouchDown(cellOnScreen(5, 5));
  Frames(1);
  Input::FingerDown(1, bottomLeft(firstBlockOnScreen(b)));
  Frames(1);
  Vec3 bAt = b->node()->position();
  Input::FingerMove(1, bottomLeft(cellOnScreen(2, 2)));
  Frames(3);
  EXPECT_FALSE(touch()->IsDragging());
  EXPECT_EQ(b->node()->position(), bAt);
  Input::FingerUp(1, bottomLeft(cellOnScreen(2, 2)));
  Driver::TouchUp();
  Frames(2);
  EXPECT_EQ(filledCount(), 0);

  // Finger 0 lifts a piece; finger 1 on another piece neither lifts it nor steers the held one.
  Driver::TouchDown(firstBlockOnScreen(a));
  Frames(1);
  ASSERT_EQ(touch()->PuzzleListener(), a);
  Input::FingerDown(1, bottomLeft(firstBlockOnScreen(b)));
  Frames(1);
  EXPECT_EQ(touch()->PuzzleListener(), a);
  Vec3 heldAt = a->node()->position();
  Input::FingerMove(1, bottomLeft(cellOnScreen(8, 8)));
  Frames(2);
  EXPECT_EQ(a->node()->position(), heldAt) << "finger 1 steered the held piece";
  EXPECT_EQ(b->node()->localPosition(), b->OrgPosition());
  // Finger 0 ends the drag at the screen's bottom-left corner (off the grid: the piece goes back);
  // finger 1, now the only touch, still moves nothing and its release drops nothing.
  Driver::TouchMove({4.f, static_cast<float>(Screen::height() - 4)});
  Frames(1);
  Driver::TouchUp();
  Frames(1);
  EXPECT_FALSE(touch()->IsDragging());
  Input::FingerMove(1, bottomLeft(cellOnScreen(3, 3)));
  Frames(2);
  Input::FingerUp(1, bottomLeft(cellOnScreen(3, 3)));
  Frames(2);
  EXPECT_FALSE(touch()->IsDragging());
  EXPECT_EQ(filledCount(), 0);
  EXPECT_EQ(tray()->ListPuzzles().size(), 3u);
}

// While the first block stays in one cell the preview is left alone; entering another cell
// rebuilds it; leaving the grid removes it.
TEST_F(PieceTest, PreviewFollowsTheFirstBlockFromCellToCell) {
  StartClassic();
  PuzzleController* p = slot(0);
  Block a = anchorFor(p);
  a.x += 2, a.y += 2;
  LiftOver(p, a.x, a.y);
  ASSERT_EQ(p->ListFillBoxes().size(), p->ListBlock().size());
  for (const Block& b : p->ListBlock()) EXPECT_EQ(status(a.x + b.x, a.y + b.y), BlockState::IS_CHECKING);

  // A small move inside the cell, and a finger held still: the preview is not rebuilt (a cell
  // emptied by hand stays empty).
  BlockController* ghost = p->ListFillBoxes().front();
  ghost->Uncheck();
  Vec2 f = fingerFor(p, a.x, a.y);
  Driver::TouchMove({f.x + 3.f, f.y - 2.f});
  Frames(3);
  EXPECT_EQ(ghost->Status(), BlockState::UN_CHECK);
  // One cell to the right: rebuilt at once.
  Driver::TouchMove(fingerFor(p, a.x + 1, a.y));
  Frames(1);
  EXPECT_EQ(p->TargetBlock(), grid()->ListBlock()[a.x + 1][a.y]->node());
  for (const Block& b : p->ListBlock()) EXPECT_EQ(status(a.x + 1 + b.x, a.y + b.y), BlockState::IS_CHECKING);
  // Off the grid: no preview, no target.
  Driver::TouchMove(Driver::WorldToScreenTopLeft({-20.f, 0.f, 0.f}));
  Frames(1);
  EXPECT_EQ(p->TargetBlock(), nullptr);
  EXPECT_TRUE(p->ListFillBoxes().empty());
  for (const auto& col : grid()->ListBlock())
    for (const auto* cell : col) EXPECT_EQ(cell->Status(), BlockState::UN_CHECK);
  Driver::TouchUp();
  Frames(1);
}

// A drop off the grid, or where a block would land on a filled cell, changes nothing but the
// piece's return (with the fail sound).
TEST_F(PieceTest, FailedDropChangesNothingButTheReturn) {
  StartClassic();
  auto trayIds = [] {
    std::vector<PuzzleController*> v(tray()->ListPuzzles().begin(), tray()->ListPuzzles().end());
    return v;
  };
  grid()->ListBlock()[4][4]->VirtualCheck(Common::BlockColor::RED);
  grid()->FillBlock({grid()->ListBlock()[4][4]});
  const auto before = trayIds();
  const int score = play()->ScoreManager()->TotalScore();
  PuzzleController* p = slot(1);
  struct Case {
    const char* what;
    int col, row;
  };
  // The last case puts the piece's first block on the filled cell (4,4).
  const Case cases[] = {{"left of the grid", -6, 3}, {"below the grid", 2, -8}, {"on a filled cell", 4, 4}};
  for (const Case& c : cases) {
    Driver("drag 1 " + std::to_string(c.col) + " " + std::to_string(c.row));
    auto playing = nlohmann::json::parse(Driver("state"))["audio"]["playing"];
    EXPECT_NE(std::find(playing.begin(), playing.end(), "Sound/Puzzle Drop Fail"), playing.end()) << c.what;
    EXPECT_EQ(trayIds(), before) << c.what;
    EXPECT_EQ(filledCount(), 1) << c.what;
    EXPECT_EQ(status(4, 4), BlockState::IS_CHECKED);
    EXPECT_EQ(play()->ScoreManager()->TotalScore(), score) << c.what;
    EXPECT_FALSE(touch()->IsDragging());
    EXPECT_TRUE(p->IsSliding()) << c.what << ": the piece slides back";
    EXPECT_EQ(p->node()->localScale(), p->OrgScale()) << c.what << ": resting look";
    Frames(120);
    EXPECT_EQ(p->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[1]) << c.what;
  }
  for (const auto& col : grid()->ListBlock())
    for (const auto* cell : col)
      if (cell != grid()->ListBlock()[4][4]) {
        EXPECT_EQ(cell->Status(), BlockState::UN_CHECK);
      }
}

// A successful drop fills the cells under the piece, scores its block count, refills the tray
// and releases the piece to the pool.
TEST_F(PieceTest, DropFillsCellsAndScoresTheBlocks) {
  StartClassic();
  PuzzleController* p = slot(0);
  const Blocks shape = p->ListBlock();
  Block a = anchorFor(p);
  a.x += 3, a.y += 2;
  Driver("drag 0 " + std::to_string(a.x) + " " + std::to_string(a.y));
  for (const Block& b : shape) EXPECT_EQ(status(a.x + b.x, a.y + b.y), BlockState::IS_CHECKED);
  EXPECT_EQ(filledCount(), int(shape.size()));
  EXPECT_EQ(play()->ScoreManager()->TotalScore(), int(shape.size()));
  EXPECT_FALSE(p->node()->activeSelf()) << "released to the pool";
  EXPECT_EQ(tray()->ListPuzzles().size(), 3u);
  auto playing = nlohmann::json::parse(Driver("state"))["audio"]["playing"];
  EXPECT_NE(std::find(playing.begin(), playing.end(), "Sound/Puzzle Drop Success"), playing.end());
}

// The choices made where the game leaves it open: a focus loss ends the hold; a second
// touch-down sends a still-held piece home first; a return forgets the last target cell.
TEST_F(PieceTest, FocusLossAndStaleHolds) {
  StartClassic();
  PuzzleController* p = slot(0);
  Block a = anchorFor(p);
  a.x += 2, a.y += 2;

  // Focus lost mid-drag: the preview goes, the piece slides home, and the hold ends, so the
  // rest of that touch moves nothing.
  LiftOver(p, a.x, a.y);
  ASSERT_FALSE(p->ListFillBoxes().empty());
  Driver("focus 0");
  EXPECT_FALSE(touch()->IsDragging());
  EXPECT_EQ(touch()->PuzzleListener(), nullptr);
  EXPECT_TRUE(p->ListFillBoxes().empty());
  EXPECT_EQ(p->TargetBlock(), nullptr) << "a return forgets the target cell";
  EXPECT_EQ(status(a.x, a.y), BlockState::UN_CHECK);
  Driver("focus 1");
  Driver::TouchMove(fingerFor(p, a.x + 1, a.y));
  Frames(90);
  EXPECT_EQ(p->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[0]);
  Driver::TouchUp();
  Frames(1);
  EXPECT_EQ(filledCount(), 0);

  // Lifted again onto the very cell it was last over: the preview is built there at once, and
  // the drop succeeds.
  LiftOver(p, a.x, a.y);
  EXPECT_EQ(p->ListFillBoxes().size(), p->ListBlock().size());
  Driver::TouchMove(fingerFor(p, a.x, a.y));
  Frames(1);
  Driver::TouchUp();
  Frames(1);
  EXPECT_EQ(filledCount(), int(p->ListBlock().size()));

  // A piece held by a touch whose release never came (cancelled): the next touch-down sends it
  // home before it picks anything.
  PuzzleController* q = slot(0);
  PuzzleController* r = slot(1);
  LiftOver(q, 7, 7);
  Input::FingerCancel(0);
  Frames(2);
  ASSERT_EQ(touch()->PuzzleListener(), q) << "a cancelled touch is not a release";
  Driver::TouchDown(firstBlockOnScreen(r));
  Frames(1);
  EXPECT_EQ(touch()->PuzzleListener(), r);
  EXPECT_TRUE(q->ListFillBoxes().empty());
  EXPECT_EQ(q->node()->localScale(), q->OrgScale());
  EXPECT_TRUE(q->IsSliding());
  Driver::TouchUp();
  Frames(120);
  EXPECT_EQ(q->node()->localPosition(), q->OrgPosition());
}

// While a clearing runs a touch-down lifts nothing; a piece lifted before still drops.
TEST_F(PieceTest, TouchDownIgnoredWhileClearing) {
  StartClassic();
  play()->SetIsPlayEffect(true);
  Driver::TouchDown(firstBlockOnScreen(slot(0)));
  Frames(1);
  EXPECT_FALSE(touch()->IsDragging());
  Driver::TouchUp();
  Frames(1);
  EXPECT_EQ(filledCount(), 0);
  play()->SetIsPlayEffect(false);
  PuzzleController* p = slot(0);
  Block a = anchorFor(p);
  Driver::TouchDown(firstBlockOnScreen(p));
  Frames(1);
  ASSERT_TRUE(touch()->IsDragging());
  play()->SetIsPlayEffect(true);
  Driver::TouchMove(fingerFor(p, a.x, a.y));
  Frames(1);
  Driver::TouchUp();
  Frames(1);
  EXPECT_FALSE(touch()->IsDragging());
  EXPECT_EQ(filledCount(), int(p->ListBlock().size())) << "the piece lifted before the clearing is placed";
  play()->SetIsPlayEffect(false);
}

}  // namespace
}  // namespace Tilora::Game::Play
