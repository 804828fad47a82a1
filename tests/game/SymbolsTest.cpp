// The Symbols switch: stored by the settings popup, off unless exactly 1 is stored, and read by
// the play scene when it starts, which then draws every block, on the board and in the tray,
// with the shape of its colour, each shape standing out from its block at 3 : 1 or more.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "support/DrawnFrame.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::GameManager;

class SymbolsTest : public Testing::PlayApp {
 protected:
  // The art folder the play scene drew its blocks from, checked against the tray's pieces.
  std::string BlockArt() {
    std::string folder;
    for (int c = 0; c < 6; ++c) {
      const std::string path = play()->DictBlockSprs().at(static_cast<BlockColor>(c))->path();
      const auto slash = path.rfind('/');
      EXPECT_EQ(path.substr(slash + 1), std::to_string(c + 1));
      if (c == 0) folder = path.substr(0, slash);
      EXPECT_EQ(path.substr(0, slash), folder) << "every colour from one set";
    }
    for (PuzzleController* p : tray()->ListPuzzles()) {
      const auto* sr = p->node()->GetChild(0)->GetComponent<SpriteRenderer>();
      EXPECT_EQ(sr->sprite()->path().rfind(folder + "/", 0), 0u) << sr->sprite()->path();
    }
    return folder;
  }
};

TEST_F(SymbolsTest, TheSettingsSwitchIsStoredAndTheNextGameDrawsShapes) {
  GameManager::DestroyInstance();
  Common::GameSetup::Register();
  Boot("HomeScene");
  Frames(1);
  Driver("click btnSetting");
  Frames(30);
  Driver("click btnSymbols");
  EXPECT_EQ(Prefs::GetInt("is_symbols_on", -1), 1);
  Driver("click btnSymbols");
  EXPECT_EQ(Prefs::GetInt("is_symbols_on", -1), 0);
  Driver("click btnSymbols");
  Driver("click btnClose");
  Frames(30);
  Driver("click btnClassic");
  Frames(2);
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(BlockArt(), "ColorSymbol");
}

TEST_F(SymbolsTest, OnlyAStoredOneTurnsShapesOn) {
  struct Case {
    const char* prefs;
    const char* art;
  };
  for (Case c : {Case{"{}", "Color"}, Case{R"({"is_symbols_on":1})", "ColorSymbol"},
                 Case{R"({"is_symbols_on":2})", "Color"}, Case{R"({"is_symbols_on":"1"})", "Color"}}) {
    SCOPED_TRACE(c.prefs);
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << c.prefs;
    StartGame();
    EXPECT_EQ(BlockArt(), c.art);
    TearDown();
    SetUp();
  }
}

TEST_F(SymbolsTest, EveryShapeStandsOutFromItsBlockAtThreeToOneAsDrawn) {
  std::filesystem::create_directories(dataDir);
  std::ofstream(dataDir / "prefs.json") << R"({"is_symbols_on":1})";
  StartGame();
  // One block of each colour along the bottom row.
  for (int c = 0; c < 6; ++c) {
    auto* cell = grid()->ListBlock()[static_cast<std::size_t>(2 * c % 10)][static_cast<std::size_t>(c < 5 ? 1 : 3)];
    grid()->VirtualFill({cell}, static_cast<BlockColor>(c));
    grid()->FillBlock({cell});
  }
  Frames(30);  // the blocks' landing settle is over
  Testing::DrawnFrame f;
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE("colour " + std::to_string(c));
    const std::string name = std::to_string(2 * c % 10) + "-" + std::to_string(c < 5 ? 1 : 3);
    const Bounds box = Testing::DrawnFrame::Box(name);
    // The mean luminance of a 5 x 5 patch at a share of the cell (from its top-left).
    auto patch = [&](float u, float v) {
      const int cx = static_cast<int>(box.min.x + u * box.size().x), cy = static_cast<int>(box.min.y + v * box.size().y);
      float sum = 0.f;
      for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) sum += Testing::DrawnFrame::Luminance(f.At(x, y));
      return sum / 25.f;
    };
    // The shape's middle against the face on either side of it, below the gloss.
    const float shape = patch(0.5f, 0.48f), face = (patch(0.16f, 0.58f) + patch(0.84f, 0.58f)) * 0.5f;
    EXPECT_GE(Testing::DrawnFrame::Contrast(shape, face), 3.f);
  }
}

}  // namespace
}  // namespace Tilora::Game::Play
