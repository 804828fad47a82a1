// Keyboard play in the real play scene, headless: lifting by number and Tab, moving within the
// board, a drop that does not fit, Escape's order, a finger taking over, and Time mode's pause
// when the window loses focus.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/KeyInput.h"
#include "engine/platform/Driver.h"
#include "game/common/Enums.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/KeyboardController.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/TouchController.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockState;
using Common::GameMod;
using Common::GameState;

class KeyboardTest : public Testing::PlayApp {
 protected:
  void StartClassic() {
    StartGame();
    Frames(119);  // the dealt pieces slide into their slots
  }
  static KeyboardController* keys() { return play()->KeyboardController(); }
  static PuzzleController* slot(std::size_t i) { return tray()->ListPuzzles().at(i); }
  static void Fill(int x, int y) { grid()->SetCell({x, y}, Common::BlockColor::BLUE); }
  std::string Focus() {
    auto s = nlohmann::json::parse(Driver("state"));
    return s["focus"].is_null() ? "" : s["focus"].get<std::string>();
  }
  bool Playing(const char* clip) {
    auto playing = nlohmann::json::parse(Driver("state"))["audio"]["playing"];
    for (const auto& p : playing)
      if (p == clip) return true;
    return false;
  }
};

TEST_F(KeyboardTest, NumbersAndTabLiftPiecesAndSkipGreyedOnes) {
  StartClassic();
  Driver("key 2");
  EXPECT_EQ(keys()->Held(), slot(1));
  // Another number sends the first back and lifts the other.
  Driver("key 1");
  EXPECT_EQ(keys()->Held(), slot(0));
  EXPECT_FALSE(slot(1)->ListFillBoxes().size());
  // Tab steps on, passing over a greyed piece; Shift+Tab steps back.
  slot(1)->SetAllowRaycast(false);
  Driver("key Tab");
  EXPECT_EQ(keys()->Held(), slot(2));
  Driver("key Shift+Tab");
  EXPECT_EQ(keys()->Held(), slot(0));
  Driver("key 2");
  EXPECT_EQ(keys()->Held(), slot(0)) << "a greyed piece is not lifted";
}

TEST_F(KeyboardTest, TheLiftedPieceStaysWhollyOnTheBoard) {
  StartClassic();
  Driver("key 1");
  const auto& blocks = slot(0)->ListBlock();
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& b : blocks) {
    minX = std::min(minX, b.x), maxX = std::max(maxX, b.x);
    minY = std::min(minY, b.y), maxY = std::max(maxY, b.y);
  }
  // Lifted over the middle of the board, its ghost already shown.
  EXPECT_EQ(slot(0)->ListFillBoxes().size(), blocks.size());
  for (int i = 0; i < 12; ++i) Driver("key Left"), Driver("key S");
  EXPECT_EQ(keys()->Column(), -minX);
  EXPECT_EQ(keys()->Row(), -minY);
  for (int i = 0; i < 12; ++i) Driver("key D"), Driver("key Up");
  EXPECT_EQ(keys()->Column(), 9 - maxX);
  EXPECT_EQ(keys()->Row(), 9 - maxY);
  // The ghost follows, cell for cell.
  for (const auto& b : blocks)
    EXPECT_EQ(grid()->ListBlock()[9 - maxX + b.x][9 - maxY + b.y]->Status(), BlockState::IS_CHECKING);
}

TEST_F(KeyboardTest, ADropWhereThePieceDoesNotFitKeepsItLifted) {
  StartClassic();
  Driver("key 1");
  const int c = keys()->Column(), r = keys()->Row();
  Driver("key Escape");
  Fill(c, r);  // the cell under the first block is taken
  Driver("key 1");
  ASSERT_EQ(keys()->Column(), c);
  EXPECT_TRUE(slot(0)->ListFillBoxes().empty());
  Driver("key Return");
  EXPECT_EQ(keys()->Held(), slot(0));
  EXPECT_TRUE(Playing("Sound/Puzzle Drop Fail"));
  // Moved to where it fits, it drops like a drag: filled, replaced, scored.
  PuzzleController* piece = slot(0);
  for (int i = 0; i < 12; ++i) Driver("key Down"), Driver("key Left");
  Driver("key Return");
  EXPECT_EQ(keys()->Held(), nullptr);
  EXPECT_NE(slot(0), piece);
  Frames(120);
  EXPECT_EQ(nlohmann::json::parse(Driver("state"))["score"], static_cast<int>(piece->ListBlock().size()));
}

TEST_F(KeyboardTest, EscapeSendsThePieceBackThenPausesThenResumes) {
  StartClassic();
  Driver("key 3");
  ASSERT_EQ(keys()->Held(), slot(2));
  Driver("key Escape");
  EXPECT_EQ(keys()->Held(), nullptr);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_TRUE(slot(2)->ListFillBoxes().empty()) << "the ghost goes with it";
  Driver("key Escape");
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PAUSED);
  EXPECT_EQ(Time::timeScale(), 0.f);
  // In the pause panel the arrows move the ring; the pieces stay put.
  Driver("key Down");
  EXPECT_EQ(Focus(), "btnResume");
  Driver("key 1");
  EXPECT_EQ(keys()->Held(), nullptr);
  Driver("key Escape");
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(Focus(), "") << "no ring while a game is played";
}

// A phone's Back (Android's key, the page's history Back) does what Escape does, and shows no
// focus ring: a phone has no keyboard play to turn to.
TEST_F(KeyboardTest, APhonesBackIsEscapeWithNoRing) {
  StartClassic();
  ASSERT_TRUE(KeyInput::KeyDown("AC Back"));
  Frames(1);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PAUSED);
  EXPECT_EQ(Focus(), "") << "no ring on the pause panel";
  KeyInput::KeyDown("AC Back");
  Frames(1);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
}

TEST_F(KeyboardTest, PausingWithAPieceLiftedSendsItBack) {
  StartClassic();
  Driver("key 1");
  Driver("key P");
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PAUSED);
  EXPECT_EQ(keys()->Held(), nullptr);
  Driver("key Pause");  // a controller's Start
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
}

TEST_F(KeyboardTest, AFingerTakesOverFromTheKeys) {
  StartClassic();
  Driver("key 1");
  PuzzleController* piece = slot(0);
  // A touch on the second piece: the first goes back, the finger holds the second.
  Vec2 p = Driver::WorldToScreenTopLeft(slot(1)->node()->GetChild(0)->position());
  Driver("down " + std::to_string(p.x) + " " + std::to_string(p.y));
  EXPECT_EQ(keys()->Held(), nullptr);
  EXPECT_TRUE(piece->ListFillBoxes().empty());
  EXPECT_EQ(touch()->PuzzleListener(), static_cast<Interface::IPuzzle*>(slot(1)));
  Driver("key 3");
  EXPECT_EQ(keys()->Held(), nullptr) << "keys lift nothing while a finger holds a piece";
  Driver("up");
}

TEST_F(KeyboardTest, LosingFocusPausesOnlyTimeMode) {
  struct Case {
    GameMod mode;
    GameState after;
  };
  for (Case c : {Case{GameMod::Time, GameState::IS_PAUSED}, Case{GameMod::Classic, GameState::IS_PLAYING},
                 Case{GameMod::Bomb, GameState::IS_PLAYING}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    StartGame(c.mode);
    Frames(10);
    Driver("key 1");
    Driver("focus 0");
    EXPECT_EQ(play()->GameStatus(), c.after);
    EXPECT_EQ(keys()->Held(), nullptr) << "the lifted piece goes back";
    Driver("focus 1");
    EXPECT_EQ(play()->GameStatus(), c.after) << "gaining focus does not resume by itself";
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace Tilora::Game::Play
