// The play screen's small looks, read from drawn frames: the bomb's count (large on the bomb,
// red and pulsing from 3 moves left), a piece lifted by the keys (raised off its cells, and
// marked red where it does not fit), a greyed tray piece (its shape whole), the "+N" of a move
// (clear of the blocks just placed) and each mode's colour on the board's frame and backdrop.
#include "engine/core/Node.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/model/RPuzzle.h"
#include "game/play/BlockController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/FadingScore.h"
#include "game/play/GridManager.h"
#include "game/play/KeyboardController.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/PlayManager.h"
#include "engine/render/Camera.h"
#include "support/DrawnFrame.h"
#include "support/PlayApp.h"

#include <algorithm>
#include <string>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::GameMod;
using Testing::DrawnFrame;
using Testing::Rgb8;

// The pixels of a box that differ between two frames: their count and their bounding box.
struct Difference {
  std::size_t pixels = 0;
  Bounds box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  std::size_t red = 0;  // of those, how many are the danger red in `with`
};

bool Danger(Rgb8 a) { return a.r > 200 && a.g < 130 && a.b < 150 && a.r - a.g > 110; }

Difference Compare(const DrawnFrame& with, const DrawnFrame& without, Bounds area) {
  Difference d;
  for (int y = static_cast<int>(area.min.y); y < static_cast<int>(area.max.y); ++y)
    for (int x = static_cast<int>(area.min.x); x < static_cast<int>(area.max.x); ++x) {
      const Rgb8 a = with.At(x, y), b = without.At(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 60) continue;
      ++d.pixels;
      d.box.min = {std::min(d.box.min.x, float(x)), std::min(d.box.min.y, float(y))};
      d.box.max = {std::max(d.box.max.x, float(x + 1)), std::max(d.box.max.y, float(y + 1))};
      if (Danger(a)) ++d.red;
    }
  return d;
}

class PlayLookTest : public Testing::PlayApp {
 protected:
  static BlockController* cell(int x, int y) { return grid()->ListBlock()[x][y]; }
  static void Fill(BlockController* b, BlockColor c) {
    grid()->VirtualFill({b}, c);
    grid()->FillBlock({b});
  }
  // The cells under the lifted piece (where its blocks would go), each by its name.
  static std::vector<std::string> Footprint() {
    const KeyboardController* keys = play()->KeyboardController();
    std::vector<std::string> names;
    for (const auto& b : keys->Held()->ListBlock())
      names.push_back(std::to_string(keys->Column() + b.x) + "-" + std::to_string(keys->Row() + b.y));
    return names;
  }
  static std::size_t DangerPixels(const DrawnFrame& f, const std::vector<std::string>& cells) {
    std::size_t n = 0;
    for (const auto& name : cells) {
      const Bounds b = DrawnFrame::Box(name);
      for (int y = static_cast<int>(b.min.y); y < static_cast<int>(b.max.y); ++y)
        for (int x = static_cast<int>(b.min.x); x < static_cast<int>(b.max.x); ++x) n += Danger(f.At(x, y));
    }
    return n;
  }
};

TEST_F(PlayLookTest, TheBombsCountIsLargeOnTheBombAndRedAndPulsingFromThreeMovesLeft) {
  StartGame(GameMod::Bomb);
  struct Case {
    int moves;
    bool warning;
  };
  for (Case c : {Case{9, false}, Case{4, false}, Case{3, true}, Case{1, true}}) {
    SCOPED_TRACE(c.moves);
    BlockController* bomb = cell(3, 3);
    Fill(bomb, BlockColor::GREEN);
    grid()->SetCell(bomb->Id(), BlockColor::GREEN, Common::BlockType::BOMB, 0.f, c.moves);
    Frames(30);  // the bomb's appearing pop is over
    const Bounds box = DrawnFrame::Box("3-3");
    Text* count = bomb->TxtCount();
    ASSERT_EQ(count->text(), std::to_string(c.moves));
    // Over a whole pulse: the digit drawn against the same frame without it.
    float smallest = 1e9f, largest = 0.f;  // the number's height
    for (int f = 0; f < 6; ++f) {
      DrawnFrame with;
      count->SetText("");
      DrawnFrame without;
      count->SetText(std::to_string(c.moves));
      const Difference d = Compare(with, without, box);
      smallest = std::min(smallest, d.box.size().y);
      largest = std::max(largest, d.box.size().y);
      if (f == 0) {
        EXPECT_GE(d.box.size().y, box.size().y * 0.45f) << "the number is small in its cell";
        EXPECT_NEAR(d.box.center().x, box.center().x, box.size().x * 0.15f) << "the number is not on the bomb";
        if (c.warning) EXPECT_GT(d.red, d.pixels / 4) << "the number is not red";
        else EXPECT_EQ(d.red, 0u) << "the number is red early";
      }
      Frames(6);
    }
    if (c.warning) EXPECT_GT(largest, smallest * 1.15f) << "the number does not pulse";
    else EXPECT_LE(largest - smallest, 1.f) << "the number pulses early";
    bomb->DisableItem(true);
  }
}

TEST_F(PlayLookTest, APieceLiftedByTheKeysFloatsAboveItsCellsAndShowsWhereItDoesNotFit) {
  StartGame();
  tray()->LoadPuzzles({{1, 0, 1, 0}, {0, 2, 3, 0}, {0, 0, 2, 0}});  // a green 2 x 2 first: nothing red about it
  Frames(40);  // the tray's pieces are in their slots
  Driver("key 1");
  Frames(2);
  KeyboardController* keys = play()->KeyboardController();
  PuzzleController* piece = keys->Held();
  ASSERT_NE(piece, nullptr);
  ASSERT_FALSE(piece->ListFillBoxes().empty()) << "a new board has room for the piece";
  const std::vector<std::string> cells = Footprint();
  float footprintBottom = 0.f, cellHeight = 0.f;
  for (const auto& name : cells) {
    const Bounds b = DrawnFrame::Box(name);
    footprintBottom = std::max(footprintBottom, b.max.y);
    cellHeight = b.size().y;
  }
  {
    // The piece as drawn: the frame against the same frame without it.
    DrawnFrame with;
    piece->node()->SetActive(false);
    DrawnFrame without;
    piece->node()->SetActive(true);
    const Difference d = Compare(with, without, {{0.f, 0.f}, {float(with.width()), float(with.height())}});
    ASSERT_GT(d.pixels, 0u);
    EXPECT_LT(d.box.max.y, footprintBottom - cellHeight * 0.2f) << "the lifted piece sits on its cells, not above them";
    EXPECT_EQ(DangerPixels(with, cells), 0u) << "a piece that fits is marked as not fitting";
  }
  // Sent back, the cells under it filled and lifted again to the same place: it does not fit.
  Driver("key Escape");
  Frames(40);
  for (const auto& name : cells) {
    const auto dash = name.find('-');
    Fill(cell(std::stoi(name.substr(0, dash)), std::stoi(name.substr(dash + 1))), BlockColor::YELLOW);
  }
  Driver("key 1");
  Frames(2);
  ASSERT_EQ(keys->Held(), piece);
  ASSERT_EQ(Footprint(), cells);
  ASSERT_TRUE(piece->ListFillBoxes().empty());
  {
    DrawnFrame f;
    float area = 0.f;
    for (const auto& name : cells) area += DrawnFrame::Box(name).size().x * DrawnFrame::Box(name).size().y;
    EXPECT_GT(static_cast<float>(DangerPixels(f, cells)), area * 0.15f) << "nothing says the piece does not fit here";
    for (const auto& child : piece->node()->children())
      EXPECT_LT(child->GetComponent<SpriteRenderer>()->color().a, 0.8f) << "a piece that does not fit is drawn solid";
  }
  // Sent back, it is the tray's solid piece again and the marks go.
  Driver("key Escape");
  Frames(2);
  for (const auto& child : piece->node()->children()) EXPECT_FLOAT_EQ(child->GetComponent<SpriteRenderer>()->color().a, 1.f);
  DrawnFrame after;
  EXPECT_EQ(DangerPixels(after, cells), 0u);
}

// The pixels where a node's drawing differs from the frame without it.
Difference Drawn(Node* n, Bounds area = {{0.f, 0.f}, {1e5f, 1e5f}}) {
  DrawnFrame with;
  n->SetActive(false);
  DrawnFrame without;
  n->SetActive(true);
  area.max = {std::min(area.max.x, float(with.width())), std::min(area.max.y, float(with.height()))};
  return Compare(with, without, area);
}

TEST_F(PlayLookTest, AGreyedTrayPieceKeepsItsShapeAndLosesItsColour) {
  StartGame();
  tray()->LoadPuzzles({{1, 0, 1, 0}, {3, 0, 2, 0}, {0, 2, 3, 1}});  // a 2 x 2, a 3 x 3, a bar of three standing
  Frames(40);
  for (PuzzleController* piece : tray()->ListPuzzles()) {
    const Difference live = Drawn(piece->node());
    piece->SetAllowRaycast(false);
    const Difference greyed = Drawn(piece->node());
    EXPECT_NEAR(greyed.box.size().x, live.box.size().x, live.box.size().x * 0.05f) << "the greyed piece shrank";
    EXPECT_NEAR(greyed.box.size().y, live.box.size().y, live.box.size().y * 0.05f) << "the greyed piece shrank";
    EXPECT_GT(static_cast<float>(greyed.pixels), static_cast<float>(live.pixels) * 0.9f) << "the greyed blocks cover less of the shape";
    // No colour left: the middle of its first block is grey.
    const Vec3 c = Camera::main()->WorldToScreenPoint(piece->node()->GetChild(0)->position());
    DrawnFrame f;
    const Rgb8 p = f.At(static_cast<int>(c.x), f.height() - 1 - static_cast<int>(c.y));
    EXPECT_LT(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}), 60) << "the greyed piece keeps its colour";
    piece->SetAllowRaycast(true);
  }
}

TEST_F(PlayLookTest, AMovesScoreStartsAboveTheBlocksJustPlaced) {
  StartGame();
  Frames(40);
  Driver("drag 1 4 3");
  std::vector<FadingScore*> labels;
  play()->MainCanvas()->GetComponentsInChildren(labels);
  ASSERT_EQ(labels.size(), 1u);
  // The cells the piece filled.
  Bounds placed{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (const auto& column : grid()->ListBlock())
    for (BlockController* b : column)
      if (b->Status() == Common::BlockState::IS_CHECKED) {
        const Bounds box = DrawnFrame::Box(b->node()->name());
        placed = {{std::min(placed.min.x, box.min.x), std::min(placed.min.y, box.min.y)},
                  {std::max(placed.max.x, box.max.x), std::max(placed.max.y, box.max.y)}};
      }
  ASSERT_LT(placed.min.x, placed.max.x);
  // Over its whole rise, the label leaves the placed blocks as they are drawn and stays over them.
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE("frame " + std::to_string(f * 6));
    const Difference over = Drawn(labels[0]->node(), placed);
    EXPECT_LT(static_cast<float>(over.pixels), placed.size().x * placed.size().y * 0.03f) << "the +N covers the blocks";
    const Difference all = Drawn(labels[0]->node());
    if (all.pixels > 0) {
      EXPECT_NEAR(all.box.center().x, placed.center().x, placed.size().x * 0.5f);
    }
    Frames(6);
  }
}

TEST_F(PlayLookTest, EachModeFramesItsBoardAndLightsItsBackdropInItsOwnColour) {
  // Classic blue, Time green, Bomb red-orange: the channel that stands out in each.
  const GameMod modes[3] = {GameMod::Classic, GameMod::Time, GameMod::Bomb};
  const int channel[3] = {2, 1, 0};
  Rgb8 frame[3], backdrop[3];
  for (int m = 0; m < 3; ++m) {
    StartGame(modes[m]);
    Frames(2);
    DrawnFrame f;
    const Bounds board = DrawnFrame::Box("PanelGrid");
    const int y = static_cast<int>(board.center().y);
    frame[m] = f.At(static_cast<int>(board.min.x) + 2, y);  // on the board's left edge
    backdrop[m] = f.At(static_cast<int>(board.min.x * 0.5f), y);  // beside the board
    TearDown();
    SetUp();
  }
  auto ch = [](Rgb8 p, int i) { return i == 0 ? p.r : i == 1 ? p.g : p.b; };
  for (int m = 0; m < 3; ++m) {
    SCOPED_TRACE(m);
    for (int other = 0; other < 3; ++other) {
      if (other == m) continue;
      // The frame is the mode's colour; the backdrop is tinted toward it, more than in the others.
      EXPECT_GT(ch(frame[m], channel[m]), ch(frame[m], channel[other])) << "frame";
      EXPECT_GT(ch(backdrop[m], channel[m]), ch(backdrop[other], channel[m])) << "backdrop";
    }
  }
}

}  // namespace
}  // namespace Tilora::Game::Play
