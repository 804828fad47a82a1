// The Symbols switch: stored by the settings popup, off unless exactly 1 is stored, and read by
// the play scene when it starts, which then draws every block, on the board and in the tray,
// with the shape of its colour.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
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

}  // namespace
}  // namespace Tilora::Game::Play
