// The play controller in the real play scene, headless: a new game, the driver's board fields,
// the level rule, a drop that does not fit, and the no-move end of a game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/model/GameDataModel.h"
#include "game/setup/GameSetup.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::BlockState;
using Common::GameLevel;
using Common::GameMod;
using Common::GameState;
using nlohmann::json;

class PlayTest : public Testing::PlayApp {
 protected:
  json State() { return json::parse(Driver("state")); }
  static void FillAll() {
    GridManager::Cells all;
    for (const auto& col : grid()->ListBlock())
      for (auto* b : col) all.push_back(b);
    grid()->VirtualFill(all, BlockColor::BLUE);
    grid()->FillBlock(all);
  }
};

TEST_F(PlayTest, LevelRiseFollowsTheScoreThresholds) {
  struct Case {
    int total;
    GameLevel level;
  };
  // From VERY_EASY: a total equal to a threshold stays at the lower level.
  for (Case c : {Case{0, GameLevel::VERY_EASY}, Case{1, GameLevel::VERY_EASY}, Case{250, GameLevel::VERY_EASY},
                 Case{251, GameLevel::EASY}, Case{500, GameLevel::EASY}, Case{501, GameLevel::MEDIUM},
                 Case{750, GameLevel::MEDIUM}, Case{751, GameLevel::HARD}, Case{1000, GameLevel::HARD},
                 Case{1001, GameLevel::EXTREME}, Case{99999, GameLevel::EXTREME}})
    EXPECT_EQ(PlayManager::LevelForScore(c.total, GameLevel::VERY_EASY), c.level) << c.total;
  // A total not above the first threshold leaves the level as it is.
  EXPECT_EQ(PlayManager::LevelForScore(0, GameLevel::HARD), GameLevel::HARD);

  // Through the real score: 250 stays VERY_EASY, one point more is EASY.
  StartGame();
  play()->ScoreManager()->GenerateScore({0, 0, 0}, 250);
  EXPECT_EQ(play()->GameLevel(), GameLevel::VERY_EASY);
  EXPECT_EQ(State()["level"], 0);
  play()->ScoreManager()->GenerateScore({0, 0, 0}, 1);
  EXPECT_EQ(play()->GameLevel(), GameLevel::EASY);
  EXPECT_EQ(State()["level"], 1);
}

TEST_F(PlayTest, NewGameAndTheDriversBoardFields) {
  StartGame();
  EXPECT_EQ(PlayManager::Instance(), play());
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_EQ(play()->Life(), 2);
  EXPECT_EQ(play()->TimebarManager(), nullptr);
  EXPECT_EQ(play()->PrefKeySaveGame(), "pref_classical");
  EXPECT_EQ(play()->DictBlockSprs().size(), 6u);
  EXPECT_EQ(play()->DictBlockItems().size(), 3u);
  EXPECT_GE(play()->DictComboSprs().size(), 5u);
  EXPECT_EQ(play()->Red(), (Color{1.f, 65 / 255.f, 37 / 255.f, 1.f}));
  ASSERT_NE(scene().Find("TouchController"), nullptr);

  json s = State();
  EXPECT_EQ(s["mode"], 0);
  EXPECT_EQ(s["status"], 0);
  EXPECT_EQ(s["level"], 0);
  EXPECT_EQ(s["life"], 2);
  EXPECT_EQ(s["effect"], false);
  EXPECT_EQ(s["grid"]["size"], 10);
  EXPECT_TRUE(s["grid"]["cells"].empty());
  EXPECT_EQ(s["counters"], json::array({0, 0}));
  EXPECT_TRUE(s["time"].is_null());

  // Cells: every filled one, and an item with its count.
  BlockController* b = grid()->ListBlock()[3][1];
  b->VirtualCheck(BlockColor::PURPLE);
  grid()->FillBlock({b});
  grid()->SetCell(b->Id(), BlockColor::PURPLE, Common::BlockType::BOMB, 0.f, 7);
  grid()->ListBlock()[4][1]->VirtualCheck(BlockColor::GREEN);
  s = State();
  ASSERT_EQ(s["grid"]["cells"].size(), 2u);
  EXPECT_EQ(s["grid"]["cells"][0], json::array({3, 1, 2, 2, 3, 7}));
  EXPECT_EQ(s["grid"]["cells"][1], json::array({4, 1, 1, 1, 0, 0}));
}

TEST_F(PlayTest, TimeModeHasAnEightGridAndTheClock) {
  StartGame(GameMod::Time);
  ASSERT_NE(play()->TimebarManager(), nullptr);
  json s = State();
  EXPECT_EQ(s["mode"], 1);
  EXPECT_EQ(s["grid"]["size"], 8);
  EXPECT_NEAR(s["time"].get<float>(), 180.f - 1 / 60.f, 1e-3f);
  Driver("wait 1");
  EXPECT_NEAR(State()["time"].get<float>(), 179.f - 1 / 60.f, 1e-3f);
}

TEST_F(PlayTest, DropsOffTheGridOrOnFilledCellsChangeNothing) {
  StartGame();
  // Every cell but the top row filled, so no piece of more than one row fits low down.
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 5; ++y) {
      auto* b = grid()->ListBlock()[x][y];
      b->VirtualCheck(BlockColor::RED);
      grid()->FillBlock({b});
    }
  Frames(1);
  const json before = State();
  for (const char* drag : {"drag 0 -4 2", "drag 1 12 12", "drag 2 0 0", "drag 0 4 2"}) {
    SCOPED_TRACE(drag);
    Driver(drag);
    json s = State();
    bool failSound = false;
    for (const auto& clip : s["audio"]["playing"]) failSound |= clip == "Sound/Puzzle Drop Fail";
    EXPECT_TRUE(failSound);
    Driver("wait 1");
    s = State();
    EXPECT_EQ(s["grid"], before["grid"]);
    EXPECT_EQ(s["score"], before["score"]);
    EXPECT_EQ(s["counters"], before["counters"]);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(s["tray"][i]["id"], before["tray"][i]["id"]);
      EXPECT_EQ(s["tray"][i]["held"], false);
    }
  }
}

TEST_F(PlayTest, NoMoveEndsTheGameAndShowsTheReasonAfterADelay) {
  StartGame();
  Prefs::SetString("pref_classical", "something");
  FillAll();
  grid()->EndOfMove();
  EXPECT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
  EXPECT_EQ(State()["status"], 2);
  for (auto* piece : play()->PuzzleManager()->ListPuzzles()) EXPECT_FALSE(piece->IsSelectable());
  Node* panel = play()->PopupManager()->PanelGameOverReason();
  Frames(1);
  // The game is saved as it ended, in place of the game before the losing move.
  const auto saved = Model::GameDataModel::FromJson(Prefs::GetString("pref_classical"));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->gameOver);
  Frames(70);
  EXPECT_FALSE(panel->activeInHierarchy());
  Frames(1);  // 1.2 s
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_EQ(play()->PopupManager()->TxtReason()->text(), "No Move !!!");
  // A second no-move while the game is over does not start the sequence again.
  play()->PopupManager()->NoMoveGameOver();
  EXPECT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
  // The board takes no touch while the game is over.
  const json before = State();
  Driver("drag 0 0 9", true);
  EXPECT_EQ(State()["grid"], before["grid"]);
}

}  // namespace
}  // namespace Tilora::Game::Play
