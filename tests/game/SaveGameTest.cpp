// Saved games: the record's JSON form, each mode's game written and rebuilt through the real
// play scene (score, cells and items, tray, clock, continues, counters), the events that write and
// discard it, a save made while lines clear, and records that cannot be a game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsWriter.h"
#include "engine/ui/Text.h"
#include "game/common/GameConfig.h"
#include "game/model/GameDataModel.h"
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
using Common::BlockState;
using Common::BlockType;
using Common::GameMod;
using Common::GameState;
using Model::DataSaved;
using Model::GameDataModel;
using Model::RBlock;
using Model::RPuzzle;
using nlohmann::json;

// The store key a game of the mode is saved under. A mode that is neither Classic nor Time falls
// through to the bomb key, so a new mode would silently share it.
const char* KeyOf(GameMod mode) {
  return mode == GameMod::Classic ? "pref_classical" : mode == GameMod::Time ? "pref_time" : "pref_bomb";
}

// A filled cell of colour `color`, with an item.
RBlock Cell(int x, int y, int color, BlockType type = BlockType::NONE, float time = 0.f, int bomb = 0) {
  // The fixed 2 is the status of a filled cell. A test that needs another status builds an RBlock
  // directly, as the ghost cell with status 1 does in the discard test.
  return {x, y, 2, color, static_cast<int>(type), time, bomb};
}

// Compares whole texts, so a change of member order, spacing or number form fails here even when
// the record would still read back.
TEST(GameDataModelTest, TextIsCompactInFieldOrderAndReadsBackInAnyOrder) {
  DataSaved d;
  d.totalScore = 120;
  d.life = 1;
  d.totalTime = 37.5f;
  d.rocketMoveCount = 4;
  d.otherMoveCount = 3;
  // 6.2 has no exact float, so this cell shows that the writer uses the short decimal form 6.2 and
  // not 6.19999980926513671875, and that the short form reads back to the identical float.
  d.listBlock = {Cell(0, 2, 3), Cell(5, 1, 4, BlockType::TIME, 6.2f)};
  d.listPuzzle = {{1, 2, 5, 3}};
  const std::string text = GameDataModel::ToJson(d);
  EXPECT_EQ(text,
            R"({"totalScore":120,"life":1,"totalTime":37.5,"rocketMoveCount":4,"otherMoveCount":3,"listBlock":[)"
            R"({"x":0,"y":2,"status":2,"blockColor":3,"blockType":0,"remainingTime":0.0,"cooldownBomb":0},)"
            R"({"x":5,"y":1,"status":2,"blockColor":4,"blockType":2,"remainingTime":6.2,"cooldownBomb":0}],)"
            R"("listPuzzle":[{"levelId":1,"puzzleId":2,"color":5,"angle":3}]})");
  auto back = GameDataModel::FromJson(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->listBlock[1].remainingTime, 6.2f);
  EXPECT_EQ(GameDataModel::ToJson(*back), text);
  // A default record still writes the seven basic members, with empty arrays rather than absent
  // ones. The members of an ended game are left out.
  EXPECT_EQ(GameDataModel::ToJson(DataSaved{}),
            R"({"totalScore":0,"life":0,"totalTime":0.0,"rocketMoveCount":0,"otherMoveCount":0,)"
            R"("listBlock":[],"listPuzzle":[]})");

  // Any member order, whitespace, and any number in a float member.
  back = GameDataModel::FromJson(
      R"({ "listPuzzle": [], "otherMoveCount": 0, "listBlock": [{"cooldownBomb": 0, "remainingTime": 6.19999980926513671875,)"
      R"( "blockType": 2, "blockColor": 1, "status": 2, "y": 7, "x": 7}], "rocketMoveCount": 2, "totalTime": 15,)"
      R"( "life": 2, "totalScore": 9, "extra": true })");
  // The input also covers an unknown member, which is ignored, and a whole number 15 for a float
  // member. The long decimal is the exact value of 6.2f, so narrowing it must give 6.2f again.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->totalTime, 15.f);
  EXPECT_EQ(back->listBlock.at(0).remainingTime, 6.2f);
  EXPECT_EQ(back->listBlock.at(0).x, 7);
  EXPECT_FALSE(back->gameOver) << "a record without the ended game's members is a game in play";
  // With no previousBest in the text the field is -1, which no real score can be, so a missing
  // record differs from a best score of 0.
  EXPECT_EQ(back->previousBest, -1);

  // An ended game adds its members after the others, and reads back.
  DataSaved ended;
  ended.life = 2;
  ended.gameOver = true;
  ended.reason = "Bomb Blast !!!";
  ended.previousBest = 100;
  const std::string endedText = GameDataModel::ToJson(ended);
  EXPECT_EQ(endedText, R"({"totalScore":0,"life":2,"totalTime":0.0,"rocketMoveCount":0,"otherMoveCount":0,)"
                       R"("listBlock":[],"listPuzzle":[],"gameOver":true,"reason":"Bomb Blast !!!","previousBest":100})");
  back = GameDataModel::FromJson(endedText);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->gameOver);
  EXPECT_EQ(back->reason, "Bomb Blast !!!");
  EXPECT_EQ(back->previousBest, 100);

  // The shared tail of the bad texts below. The accepted text on the next line is the control: if
  // the tail itself were malformed, the rejections would prove nothing.
  const std::string rest = R"("rocketMoveCount":0,"otherMoveCount":0,"listBlock":[],"listPuzzle":[]})";
  ASSERT_TRUE(GameDataModel::FromJson(R"({"totalScore":1,"life":1,"totalTime":0,)" + rest));
  // Each text breaks one rule. 2147483648 is one more than the largest signed 32-bit number, and
  // 1e39 exceeds the largest float, about 3.4e38. The members of an ended game may be absent, but
  // when present they must have the right type.
  for (const std::string& bad : std::vector<std::string>{
           R"({"totalScore":1,"life":1,)" + rest,                        // a member missing
           R"({"totalScore":1.5,"life":1,"totalTime":0,)" + rest,        // a float where an integer goes
           R"({"totalScore":2147483648,"life":1,"totalTime":0,)" + rest,  // past 32 bits
           R"({"totalScore":"1","life":1,"totalTime":0,)" + rest,        // text for a number
           R"({"totalScore":1,"life":1,"totalTime":1e39,)" + rest,       // too large for a float
           R"({"totalScore":1,"life":1,"totalTime":0,"rocketMoveCount":0,"otherMoveCount":0,"listBlock":{},"listPuzzle":[]})",
           R"({"totalScore":1,"life":1,"totalTime":0,"rocketMoveCount":0,"otherMoveCount":0,"listBlock":[],"listPuzzle":[{"levelId":0}]})",
           R"({"totalScore":1,"life":1,"totalTime":0,"gameOver":1,)" + rest,        // a number for a flag
           R"({"totalScore":1,"life":1,"totalTime":0,"reason":7,)" + rest,          // a number for a text
           R"({"totalScore":1,"life":1,"totalTime":0,"previousBest":0.5,)" + rest,  // a float for a score
           std::string("[1,2]"), std::string(R"({"totalScore":1,"life")")})
    EXPECT_FALSE(GameDataModel::FromJson(bad)) << bad;
}

// The tests share one cycle: Seed puts entries in the store, StartGame loads the mode's game, the
// driver plays it, and Restart stands for a kill followed by a new start. What is compared after a
// Restart has therefore gone through the saved record.
class SaveGameTest : public Testing::PlayApp {
 protected:
  // A snapshot taken at the call. It does not follow the game, so a test asks again after each
  // action it wants to see.
  json State() { return json::parse(Driver("state")); }
  // The fallback "absent" keeps two outcomes apart: a finished or replayed game leaves an empty
  // string, while a record set aside leaves no entry.
  static std::string Saved(GameMod mode) { return Prefs::GetString(KeyOf(mode), "absent"); }
  // A record that does not parse fails the test with its text, but does not stop it: the caller
  // goes on with a default record, so further failures after that one may only follow from it.
  static DataSaved SavedRecord(GameMod mode) {
    auto d = GameDataModel::FromJson(Saved(mode));
    EXPECT_TRUE(d) << Saved(mode);
    return d.value_or(DataSaved{});
  }
  // Column first, then row. The cell is looked up at each call, so the result belongs to the
  // current scene; a pointer kept across a Restart would not.
  static BlockController* At(int x, int y) { return grid()->ListBlock()[x][y]; }
  // The parts of a state that a restart must bring back, as one array to compare. The clock,
  // status and displayed score stay out because they may differ while the game is the same.
  static json Board(const json& s) { return json{s["grid"], s["tray"], s["score"], s["life"], s["counters"]}; }
};

TEST_F(SaveGameTest, ClassicGameComesBackCellForCellAndPieceForPiece) {
  DataSaved d;
  d.totalScore = 120;
  d.life = 1;
  d.rocketMoveCount = 4;
  // The rocket stands second on purpose: the board keeps it apart from the item-less cells, so the
  // order written later differs from the order read here.
  d.listBlock = {Cell(0, 0, 3), Cell(0, 1, 5, BlockType::ROCKET), Cell(4, 9, 0), Cell(9, 3, 2)};
  d.listPuzzle = {{1, 2, 5, 1}, {0, 0, 0, 0}, {3, 1, 2, 3}};
  const std::string text = GameDataModel::ToJson(d);
  // The other two modes hold a text that is no record and an empty string. Starting and saving
  // Classic must leave both as they are, which the end of the test checks.
  Seed({{"pref_classical", text}, {"pref_time", "time's own"}, {"pref_bomb", ""}});
  StartGame(GameMod::Classic);

  json s = State();
  EXPECT_EQ(s["score"], 120);
  EXPECT_EQ(s["shown"], 120) << "the display starts at the total";
  EXPECT_EQ(s["life"], 1);
  EXPECT_EQ(s["counters"], json::array({4, 0}));
  // Each row is x, y, status, colour, item type and item count, sorted by column and then row. The
  // rocket cell (0, 1) of colour 5 becomes 0, 1, 2, 5, 1, 0.
  EXPECT_EQ(s["grid"]["cells"], json::parse("[[0,0,2,3,0,0],[0,1,2,5,1,0],[4,9,2,0,0,0],[9,3,2,2,0,0]]"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RPuzzle& r = d.listPuzzle[i];
    EXPECT_EQ(s["tray"][i]["level"], r.levelId);
    EXPECT_EQ(s["tray"][i]["id"], r.puzzleId);
    EXPECT_EQ(s["tray"][i]["color"], r.color);
    EXPECT_EQ(s["tray"][i]["angle"], r.angle);
    const PuzzleController* p = tray()->ListPuzzles()[i];
    EXPECT_EQ(p->node()->localPosition(), GameConfig::PUZZLE_POSITIONS[i]) << "in its slot at once";
    EXPECT_FALSE(p->IsSliding());
  }
  EXPECT_EQ(At(0, 1)->Type(), BlockType::ROCKET);
  EXPECT_EQ(grid()->ListFilledBlockEmpty().size(), 3u) << "a rocket cell joins no list";
  // The entry stays until the game writes a newer one, so a kill between loading and the first
  // move loses nothing.
  EXPECT_EQ(Saved(GameMod::Classic), text) << "reading keeps the game";

  // The driver's "pause" pauses the app, which writes the save. It is not the pause button, which
  // opens the panel through "click btnPause".
  Driver("pause");
  // A save from before seeds and records were kept goes on with a seed and a record of its own.
  // Its cells in the order of the board's lists: the item-less ones as they joined, the rocket last.
  const std::string again = Saved(GameMod::Classic);
  json read = json::parse(text), written = json::parse(again);
  // The four cells come out in the order 0, 2, 3, 1 of the input: the three item-less ones, then
  // the rocket.
  EXPECT_EQ(written["listBlock"], json({read["listBlock"][0], read["listBlock"][2], read["listBlock"][3], read["listBlock"][1]}));
  // Erasing a key that an object lacks does nothing, so one list serves both sides although the
  // seeded text has only listBlock of these five. What remains is compared member by member,
  // whatever its order in the text.
  for (const char* member : {"listBlock", "seed", "moves", "revives", "record"}) written.erase(member), read.erase(member);
  EXPECT_EQ(written, read) << "the same game is written as it was read";
  EXPECT_NE(again.find(R"(,"seed":")"), std::string::npos);
  EXPECT_NE(again.find(R"(,"record":")"), std::string::npos);
  EXPECT_EQ(Saved(GameMod::Time), "time's own");
  EXPECT_EQ(Saved(GameMod::Bomb), "");
}

TEST_F(SaveGameTest, AGameOfMovesSurvivesAKillAfterEveryMoveAndAfterARestore) {
  DataSaved singles;
  singles.life = 2;
  // Single blocks fit on any free cell, so the drags below cannot fail for reasons of shape or of
  // a random tray.
  singles.listPuzzle = {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}};
  Seed({{"pref_classical", GameDataModel::ToJson(singles)}});
  StartGame(GameMod::Classic);
  // Index 0 is used for each drag: the tray's list closes up when a piece is placed, so the next
  // piece moves to the front. The three drags of this test use up the three singles.
  Driver("drag 0 0 0");
  Driver("drag 0 5 5");
  Driver("wait 1");
  const json before = State();
  ASSERT_GT(before["score"].get<int>(), 0);
  EXPECT_EQ(SavedRecord(GameMod::Classic).totalScore, before["score"].get<int>()) << "written after the move";

  Restart(GameMod::Classic);
  EXPECT_EQ(Board(State()), Board(before));
  // Restarted again with no move in between: loading a game must not use up or alter its record.
  Restart(GameMod::Classic);
  EXPECT_EQ(Board(State()), Board(before)) << "a restored game killed again is still there";

  // Another move after the restore (the last single block), killed at once.
  Driver("drag 0 9 9");
  Driver("wait 1");
  const json after = State();
  // Without a change of score, the comparison after the next restart could pass on the older save.
  ASSERT_NE(after["score"], before["score"]);
  Restart(GameMod::Classic);
  EXPECT_EQ(Board(State()), Board(after));
}

TEST_F(SaveGameTest, TimeGameKeepsItsClockAndItsTimeItems) {
  struct Case {
    float saved;
    bool warning;
    bool over;
  };
  // 15 s is already in the warning range after one frame. A clock at or just below zero is still
  // accepted as a game and ends on its first frame, because a save can catch the clock slightly
  // past its end.
  for (Case c : {Case{37.5f, false, false}, Case{15.f, true, false}, Case{0.f, false, true}, Case{-0.01f, false, true}}) {
    SCOPED_TRACE(c.saved);
    DataSaved d;
    d.life = 2;
    d.totalTime = c.saved;
    d.otherMoveCount = 3;
    d.listBlock = {Cell(2, 2, 1, BlockType::TIME, 6.2f), Cell(3, 2, 1)};
    d.listPuzzle = {{0, 0, 1, 0}, {0, 1, 2, 1}, {0, 0, 4, 0}};
    Seed({{"pref_time", GameDataModel::ToJson(d)}});
    StartGame(GameMod::Time);  // and its first frame
    TimebarManager* bar = play()->TimebarManager();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(play()->GameStatus() == GameState::IS_GAME_OVER, c.over);
    EXPECT_EQ(bar->IsPlayEffectTime(), c.warning) << "the warning starts on the first frame";
    if (!c.over) {
      // One frame of 1/60 s has run since loading, so 37.5 becomes about 37.483. The item's own
      // countdown below loses the same amount.
      EXPECT_NEAR(bar->RemainingTime(), c.saved - 1 / 60.f, 1e-4f);
      EXPECT_NEAR(At(2, 2)->RemainingTime(), 6.2f - 1 / 60.f, 1e-4f) << "the item goes on counting";
    }
    EXPECT_EQ(tray()->OtherMoveCount(), 3);
    // Only the item at (2, 2) joins the timed list; the plain cell at (3, 2) does not.
    EXPECT_EQ(grid()->ListBlockTime().size(), 1u);
    if (c.over) {
      // The reason appears 1.2 s after the end, so the text is read only after that delay.
      Driver("wait 1.2");
      EXPECT_EQ(play()->PopupManager()->TxtReason()->text(), "Time Up !!!");
      const DataSaved ended = SavedRecord(GameMod::Time);
      EXPECT_TRUE(ended.gameOver) << "kept, as ended, for its continue offer";
      EXPECT_EQ(ended.reason, "Time Up !!!");
    }
    // The app is closed in each round so that the next case loads its own seed and not the state
    // still in memory.
    App::Instance().Shutdown();
  }
}

TEST_F(SaveGameTest, BombKeepsItsCountAndCountsOnAfterTheNextMove) {
  DataSaved d;
  d.life = 2;
  d.otherMoveCount = 1;
  d.rocketMoveCount = 1;
  d.listBlock = {Cell(0, 0, 2, BlockType::BOMB, 0.f, 3)};
  d.listPuzzle = {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}};
  Seed({{"pref_bomb", GameDataModel::ToJson(d)}, {"pref_classical", "classic's own"}});
  StartGame(GameMod::Bomb);
  EXPECT_EQ(At(0, 0)->CooldownBomb(), 3);
  EXPECT_EQ(At(0, 0)->TxtCount()->text(), "3");
  ASSERT_EQ(grid()->ListBlockBomb().size(), 1u);
  // A cell away from the bomb completes no line, so the bomb survives the move and its count drops
  // from 3 to 2. Both move counters go from 1 to 2.
  Driver("drag 0 7 7");
  EXPECT_EQ(At(0, 0)->CooldownBomb(), 2);
  // Read without a pause before it: the move itself writes the save, and only after the bomb has
  // counted down.
  const DataSaved after = SavedRecord(GameMod::Bomb);
  // Fatal, because the lines below index the second cell.
  ASSERT_EQ(after.listBlock.size(), 2u);
  // The item-less cell first, then the bomb: the board's lists in order.
  EXPECT_EQ(after.listBlock[1].blockType, static_cast<int>(BlockType::BOMB));
  EXPECT_EQ(after.listBlock[1].cooldownBomb, 2) << "the settled move is written";
  EXPECT_EQ(after.otherMoveCount, 2);
  EXPECT_EQ(after.rocketMoveCount, 2);
  EXPECT_EQ(Saved(GameMod::Classic), "classic's own");
}

TEST_F(SaveGameTest, PausePanelAndHeldPieceAreNotPartOfTheSavedGame) {
  DataSaved d;
  d.life = 0;  // both continues used
  d.totalScore = 40;
  d.listPuzzle = {{0, 2, 1, 0}, {0, 0, 2, 0}, {1, 0, 3, 0}};
  Seed({{"pref_classical", GameDataModel::ToJson(d)}});
  StartGame(GameMod::Classic);
  EXPECT_EQ(play()->Life(), 0);

  // Lift the bar of slot 0 and hold it over the board: ghosts show.
  Node* first = tray()->ListPuzzles()[0]->node()->GetChild(0);
  // The touch goes to a block of the piece, not to the piece's own origin, which need not lie on a
  // block.
  Engine::Driver::TouchDown(Engine::Driver::WorldToScreenTopLeft(first->position()));
  // A frame between touch and move lets the piece be picked up before it is dragged.
  Frames(1);
  Engine::Driver::TouchMove(Engine::Driver::WorldToScreenTopLeft(At(4, 3)->node()->position()));
  Frames(2);
  int ghosts = 0;
  for (const auto& column : grid()->ListBlock())
    for (const BlockController* c : column) ghosts += c->Status() == BlockState::IS_CHECKING;
  // Proves that ghosts are on the board at the save; otherwise the empty listBlock below would say
  // nothing about leaving them out.
  ASSERT_GT(ghosts, 0);
  Driver("pause");
  EXPECT_NE(Saved(GameMod::Classic).find(R"("listBlock":[])"), std::string::npos) << Saved(GameMod::Classic);
  // The lifted piece still counts as one of the tray's three, so a kill in the middle of a drag
  // does not lose it.
  EXPECT_EQ(SavedRecord(GameMod::Classic).listPuzzle.size(), 3u);

  Restart(GameMod::Classic);
  json s = State();
  EXPECT_TRUE(s["grid"]["cells"].empty());
  EXPECT_EQ(s["tray"][0]["id"], 2);
  EXPECT_EQ(s["tray"][0]["held"], false);
  EXPECT_EQ(s["life"], 0);

  // The pause panel open at the save: the restored game plays, panel closed.
  Driver("click btnPause");
  // The game's own pause is open when the app's pause writes the save. The record does not carry
  // the paused status, so the restored game starts in play.
  ASSERT_EQ(play()->GameStatus(), GameState::IS_PAUSED);
  Driver("pause");
  Restart(GameMod::Classic);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_FALSE(play()->ScoreManager()->PanelPause()->activeSelf());
  EXPECT_EQ(State()["score"], 40);
}

TEST_F(SaveGameTest, SaveDuringAClearingWritesTheBoardAsTheClearingLeavesIt) {
  // Classic: row 0 full but for (9, 0), a rocket at (3, 0) whose column holds (3, 5) and (3, 6);
  // (6, 6) stays. Time: row 0 of the 8 x 8 grid with a time item of 5 s in it.
  struct Case {
    // left lists the cells that must remain after the clearing, as x and y. timeAfter is checked
    // for Time only, so Classic's 0 has no effect.
    GameMod mode;
    std::vector<RBlock> cells;
    std::vector<std::vector<int>> left;
    float timeAfter;
  };
  std::vector<RBlock> classic{Cell(3, 5, 1), Cell(3, 6, 1), Cell(6, 6, 4)};
  // Columns 0 to 8 of row 0 are filled, with the rocket at column 3. The missing tenth cell is the
  // one the drag fills.
  for (int x = 0; x < 9; ++x) classic.push_back(Cell(x, 0, 2, x == 3 ? BlockType::ROCKET : BlockType::NONE));
  std::vector<RBlock> timed{Cell(5, 5, 0)};
  for (int x = 0; x < 7; ++x) timed.push_back(x == 2 ? Cell(x, 0, 2, BlockType::TIME, 5.f) : Cell(x, 0, 2));
  // The Time case starts at 100 s and clears an item worth 5 s, which gives the expected 105 s.
  for (const Case& c : {Case{GameMod::Classic, classic, {{6, 6}}, 0.f}, Case{GameMod::Time, timed, {{5, 5}}, 105.f}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    DataSaved d;
    d.life = 2;
    d.totalTime = 100.f;
    d.listBlock = c.cells;
    d.listPuzzle = {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}};
    Seed({{KeyOf(c.mode), GameDataModel::ToJson(d)}});
    StartGame(c.mode);
    // Read after StartGame because the width depends on the mode: the last column is 9 in Classic
    // and 7 in Time.
    const int last = GameConfig::GRID_WIDTH - 1;
    Driver("drag 0 " + std::to_string(last) + " 0");
    ASSERT_TRUE(play()->IsPlayEffect());
    // The neighbour of the dropped block still counts as filled at this moment. A save that simply
    // copied the filled cells would write the row back and score it a second time after loading.
    ASSERT_EQ(At(last - 1, 0)->Status(), BlockState::IS_CHECKED) << "the row is still clearing";
    Driver("pause");
    const DataSaved saved = SavedRecord(c.mode);
    std::vector<std::vector<int>> left;
    for (const RBlock& b : saved.listBlock) left.push_back({b.x, b.y});
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(saved.totalScore, 11) << "the line's score is in";
    if (c.mode == GameMod::Time) {
      // The tolerance covers the frames the clock has run since the start. It is far smaller than
      // the item's 5 s, so a lost bonus still fails.
      EXPECT_NEAR(saved.totalTime, c.timeAfter, 0.5f) << "with the item's seconds";
    }

    Restart(c.mode);
    EXPECT_EQ(State()["score"], 11);
    EXPECT_EQ(State()["grid"]["cells"].size(), c.left.size());
    App::Instance().Shutdown();
  }
}

TEST_F(SaveGameTest, ARecordThatCannotBeAGameIsDiscardedAndANewGameStarts) {
  // Valid in each of the three modes: the cell (1, 1) lies inside both grid sizes and the clock is
  // in range. A case that spoils one thing is therefore rejected for that thing alone.
  const DataSaved good = [] {
    DataSaved d;
    d.totalScore = 30;
    d.life = 2;
    d.totalTime = 90.f;
    d.listBlock = {Cell(1, 1, 1)};
    d.listPuzzle = {{0, 0, 1, 0}};
    return d;
  }();
  // A case gives either a change to the good record or a finished text. With neither, the loop
  // edits the written clock instead.
  struct Case {
    const char* what;
    GameMod mode;
    std::function<void(DataSaved&)> spoil;
    const char* text = nullptr;  // or this text as it stands
  };
  // These helpers append to the good record instead of replacing its contents. Adding a cell at
  // (1, 1) therefore makes a duplicate of the one already there.
  auto cell = [](RBlock b) { return [b](DataSaved& d) { d.listBlock.push_back(b); }; };
  auto piece = [](RPuzzle p) { return [p](DataSaved& d) { d.listPuzzle.push_back(p); }; };
  auto ended = [](std::string reason, int life) {
    return [reason, life](DataSaved& d) {
      d.gameOver = true;
      d.reason = reason;
      d.life = life;
    };
  };
  constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
  // Where a limit is a whole number, the value is the first one outside it: column 10, row 8 of
  // the small grid, colour 6, bomb counts 0 and 10, piece group 4, orientation 4 and life 3.
  // Loosening a limit by one fails here.
  const std::vector<Case> cases{
      {"not JSON", GameMod::Classic, nullptr, "{\"totalScore\":30,"},
      {"not a record", GameMod::Classic, nullptr, "[]"},
      {"column past the grid", GameMod::Classic, cell(Cell(10, 0, 1))},
      {"row past the 8 x 8 grid", GameMod::Time, cell(Cell(0, 8, 1))},
      {"negative row", GameMod::Classic, cell(Cell(0, -1, 1))},
      {"two records for a cell", GameMod::Classic, cell(Cell(1, 1, 2))},
      {"colour out of range", GameMod::Classic, cell(Cell(2, 2, 6))},
      {"type out of range", GameMod::Classic, cell(RBlock{2, 2, 2, 1, 4, 0.f, 0})},
      {"a ghost cell", GameMod::Classic, cell(RBlock{2, 2, 1, 1, 0, 0.f, 0})},
      {"a time item in Classic", GameMod::Classic, cell(Cell(2, 2, 1, BlockType::TIME, 5.f))},
      {"a bomb outside Bomb", GameMod::Time, cell(Cell(2, 2, 1, BlockType::BOMB, 0.f, 4))},
      {"bomb count 0", GameMod::Bomb, cell(Cell(2, 2, 1, BlockType::BOMB, 0.f, 0))},
      {"bomb count 10", GameMod::Bomb, cell(Cell(2, 2, 1, BlockType::BOMB, 0.f, 10))},
      {"time item far below zero", GameMod::Time, cell(Cell(2, 2, 1, BlockType::TIME, -5.f))},
      {"time item above 20 s", GameMod::Time, cell(Cell(2, 2, 1, BlockType::TIME, 21.f))},
      {"clock far below zero", GameMod::Time, [](DataSaved& d) { d.totalTime = -30.f; }},
      {"clock above 180 s", GameMod::Time, [](DataSaved& d) { d.totalTime = 181.f; }},
      {"clock not finite", GameMod::Time, nullptr, nullptr},
      {"piece group 4", GameMod::Classic, piece({4, 0, 1, 0})},
      {"template that does not exist", GameMod::Classic, piece({0, 99, 1, 0})},
      {"piece colour 6", GameMod::Classic, piece({0, 0, 6, 0})},
      {"orientation code 4", GameMod::Classic, piece({0, 0, 1, 4})},
      {"orientation code -1", GameMod::Classic, piece({0, 0, 1, -1})},
      {"four pieces", GameMod::Classic, [](DataSaved& d) { d.listPuzzle.assign(4, RPuzzle{0, 0, 1, 0}); }},
      {"negative life", GameMod::Classic, [](DataSaved& d) { d.life = -1; }},
      {"life above the continues", GameMod::Bomb, [](DataSaved& d) { d.life = 3; }},
      {"negative score", GameMod::Classic, [](DataSaved& d) { d.totalScore = -5; }},
      {"negative counter", GameMod::Bomb, [](DataSaved& d) { d.otherMoveCount = -1; }},
      // Numbers a move would carry past 32 bits.
      {"score past the maximum", GameMod::Classic, [](DataSaved& d) { d.totalScore = kIntMax; }},
      {"rocket counter past the maximum", GameMod::Classic, [](DataSaved& d) { d.rocketMoveCount = kIntMax; }},
      {"item counter past the maximum", GameMod::Bomb, [](DataSaved& d) { d.otherMoveCount = kIntMax; }},
      {"ended with no offer left", GameMod::Classic, ended(GameConfig::NO_MOVE, 0)},
      {"ended by the clock outside Time", GameMod::Bomb, ended(GameConfig::TIME_UP, 1)},
      {"ended by a bomb outside Bomb", GameMod::Time, ended(GameConfig::BOMB_BLAST, 1)},
      {"ended for no known reason", GameMod::Classic, ended("Tired !!!", 2)},
      // Past an entry's cap and the file's: left out when the store is read, the rest kept.
      {"a board of 100,000 blocks", GameMod::Bomb, [](DataSaved& d) { d.listBlock.assign(100'000, Cell(1, 1, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    if (c.text) {
      text = c.text;
    } else if (!c.spoil) {
      text = GameDataModel::ToJson(good);
      // The clock is spoiled in the text because the value must be a plain JSON number that a
      // float cannot hold. The search relies on the good record's 90 being written as 90.0.
      text.replace(text.find("90.0"), 4, "1e39");  // too large for a float
    } else {
      DataSaved d = good;
      c.spoil(d);
      text = GameDataModel::ToJson(d);
    }
    // The other modes hold short marker texts, so the last loop can tell whether rejecting one
    // entry touched another.
    json prefs{{"pref_classical", "classic's"}, {"pref_time", "time's"}, {"pref_bomb", "bomb's"}};
    prefs[KeyOf(c.mode)] = text;
    Seed(prefs);
    // The file of an earlier case would otherwise remain and could satisfy the check below.
    std::filesystem::remove(dataDir / "prefs.aside.json");
    // Capturing covers just the start, where the record is read and rejected. Each capture must be
    // closed by its Get call before the next one begins.
    testing::internal::CaptureStderr();
    StartGame(c.mode);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(KeyOf(c.mode)), std::string::npos) << "named on standard error: " << err;
    // The oversized board is dropped when the store is read, so nothing of it is kept aside and
    // the check is skipped for it. It must still be named on standard error.
    if (text.size() <= Prefs::kMaxValueBytes) {
      EXPECT_EQ(json::parse(std::ifstream(dataDir / "prefs.aside.json")).value(KeyOf(c.mode), ""), text) << "kept aside";
    }
    json s = State();
    EXPECT_EQ(s["score"], 0);
    EXPECT_EQ(s["life"], 2);
    EXPECT_TRUE(s["grid"]["cells"].empty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s["tray"][i].is_null());
    EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
    // The rejected entry is gone entirely and not just emptied, and the two others are unchanged.
    // Otherwise the next start would reject the same record again.
    for (GameMod m : {GameMod::Classic, GameMod::Time, GameMod::Bomb})
      EXPECT_EQ(Saved(m), m == c.mode ? "absent" : prefs[KeyOf(m)].get<std::string>()) << "set aside";
    App::Instance().Shutdown();
  }

  // The edge of each range is a game, and a move on it overflows nothing.
  DataSaved edge = good;
  edge.totalScore = GameDataModel::MAX_SCORE;
  edge.rocketMoveCount = edge.otherMoveCount = GameDataModel::MAX_MOVE_COUNT;
  // Slightly negative times are in range, unlike the -30 and -5 of the cases above. The first cell
  // is the last one of the 8 x 8 grid with the highest colour and the longest item time.
  edge.totalTime = -0.5f;
  edge.listBlock = {Cell(7, 7, 5, BlockType::TIME, 20.f), Cell(0, 0, 0, BlockType::TIME, -0.02f)};
  edge.listPuzzle = {{3, 2, 5, 3}, {0, 0, 0, 0}, {1, 6, 0, 0}};
  Seed({{"pref_time", GameDataModel::ToJson(edge)}});
  StartGame(GameMod::Time);
  EXPECT_EQ(State()["grid"]["cells"].size(), 2u);
  EXPECT_EQ(State()["score"], GameDataModel::MAX_SCORE);
  App::Instance().Shutdown();
  // A clock of -0.5 s ends the game on its first frame, so the same record is loaded again with
  // time left to make a move on it.
  edge.totalTime = 90.f;
  Seed({{"pref_time", GameDataModel::ToJson(edge)}});
  StartGame(GameMod::Time);
  Driver("drag 1 4 4");
  Driver("wait 1");
  // The limit on a saved score leaves room for a move below the 32-bit maximum. An overflow would
  // turn the score negative and fail this comparison.
  EXPECT_GT(State()["score"].get<std::int64_t>(), GameDataModel::MAX_SCORE);
}

TEST_F(SaveGameTest, ARecordWithoutPiecesGetsANewTrayAndAStuckOneEndsAtOnce) {
  // listPuzzle stays empty: unlike four pieces, no pieces is a valid record, and the tray is dealt
  // anew while board and score are kept.
  DataSaved d;
  d.life = 1;
  d.totalScore = 70;
  d.listBlock = {Cell(4, 4, 3), Cell(5, 4, 3)};
  Seed({{"pref_classical", GameDataModel::ToJson(d)}});
  StartGame(GameMod::Classic);
  json s = State();
  EXPECT_EQ(s["grid"]["cells"].size(), 2u);
  EXPECT_EQ(s["score"], 70);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(s["tray"][i].is_null());
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  App::Instance().Shutdown();

  // Every cell filled but one: only a single block could go, and the tray holds none.
  d.listBlock.clear();
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      if (x != 9 || y != 9) d.listBlock.push_back(Cell(x, y, (x + y) % 6));
  // None of these is the single block 0, 0, which alone would fit in the free cell (9, 9). Rows 0
  // to 8 are full, so the expected end also depends on loading not clearing lines by itself.
  d.listPuzzle = {{0, 1, 1, 0}, {0, 2, 2, 0}, {1, 0, 3, 0}};
  Seed({{"pref_classical", GameDataModel::ToJson(d)}});
  StartGame(GameMod::Classic);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER) << "no piece fits: the no-move end starts";
  for (const PuzzleController* p : tray()->ListPuzzles()) EXPECT_FALSE(p->IsSelectable());
  Driver("wait 1.2");
  EXPECT_EQ(play()->PopupManager()->TxtReason()->text(), "No Move !!!");
  EXPECT_TRUE(SavedRecord(GameMod::Classic).gameOver);
  // The end alone costs no continue.
  EXPECT_EQ(play()->Life(), 1);
}

TEST_F(SaveGameTest, HomeWritesReplayAndGameOverDiscard) {
  // Replaces the dealt tray, which is random, with three single blocks so that the drags are
  // certain to fit.
  auto singles = [] {
    tray()->RemoveAllOldPuzzles();
    tray()->LoadPuzzles({{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}});
  };
  StartGame(GameMod::Bomb);
  singles();
  Driver("drag 0 3 3");
  const std::string afterMove = Saved(GameMod::Bomb);
  ASSERT_FALSE(afterMove.empty());
  Driver("click btnPause");
  Driver("click btnHome");
  Frames(1);
  EXPECT_EQ(State()["scene"], "HomeScene");
  // Leaving for the home screen keeps the save of the last move byte for byte.
  EXPECT_EQ(Saved(GameMod::Bomb), afterMove);

  Restart(GameMod::Bomb);
  Driver("click btnPause");
  Driver("click btnReplay");
  Frames(1);
  // Replay empties the entry at once, so a kill before the new game's first move does not bring
  // the old one back.
  EXPECT_EQ(Saved(GameMod::Bomb), "");
  EXPECT_EQ(State()["score"], 0);

  // An ended game is written as ended while its offer is to come, and goes once it is declined.
  singles();
  Driver("drag 0 3 3");
  // Ends the game through the popup directly, without filling the board first.
  play()->PopupManager()->NoMoveGameOver();
  Driver("pause");
  EXPECT_TRUE(SavedRecord(GameMod::Bomb).gameOver);
  Driver("resume");
  Frames(kToOffer);
  // Closing the offer declines it, and that is the point where the record is dropped.
  Driver("click btnClose");
  EXPECT_EQ(Saved(GameMod::Bomb), "");
  // The app's pause would normally write a save. After the final end it must not, or the finished
  // game would return at the next start.
  Driver("pause");
  EXPECT_EQ(Saved(GameMod::Bomb), "") << "nothing is written once the game is over for good";
}

// A game killed at any moment of its end comes back at its continue offer, for every reason:
// 0.5 s after the end (before the banner) and during the rewarded video. Each restart shows the
// same offer with the same life and the board as the losing move left it. The best score is
// stored the moment the game ends, and once the offer is declined the new-record card still
// shows and the game is gone.
TEST_F(SaveGameTest, AGameKilledAtItsEndComesBackAtItsOfferForEveryReason) {
  for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The best score has a key of its own for each mode, the mode's number followed by best_score,
    // such as 0best_score for Classic.
    const std::string bestKey = std::to_string(static_cast<int>(mode)) + "best_score";
    DataSaved d;
    d.life = 2;
    d.totalScore = 500;
    d.listBlock = {Cell(1, 1, 2)};
    // At count 1 the next move brings the bomb to 0.
    if (mode == GameMod::Bomb) d.listBlock.push_back(Cell(0, 0, 3, BlockType::BOMB, 0.f, 1));
    d.listPuzzle = {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}};
    // The old best of 100 is below the game's 500, so the end sets a new record, and 100 is the
    // value the new-record card must still compare with after the restarts.
    Seed({{KeyOf(mode), GameDataModel::ToJson(d)}, {bestKey, 100}});
    StartGame(mode);
    Frames(60);  // the first video has loaded
    const char* reason = EndTheGame(mode);
    // Half a second falls before the 1.2 s at which the reason appears, so the first kill happens
    // with neither banner nor offer on screen.
    Driver("wait 0.5");
    ASSERT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
    const json atEnd = State();
    const int score = atEnd["score"];  // with the losing move's points
    EXPECT_EQ(json::parse(Driver("prefs"))[bestKey], score) << "stored the moment the game ended";
    // The label names the kill done by the Restart that opens the round. The first round kills the
    // game just after its end; its last lines then start a video, and the second round's Restart
    // kills the game 2 s into it.
    for (const char* killed : {"0.5 s after the end", "during the rewarded video"}) {
      SCOPED_TRACE(killed);
      Restart(mode);
      const json s = State();
      EXPECT_EQ(s["status"], 2);
      EXPECT_TRUE(play()->PopupManager()->PanelContinue()->activeInHierarchy());
      // The game was seeded with 2. Reopening the offer must not take another continue, so the
      // number stays 1 through each restart.
      EXPECT_EQ(s["life"], 1) << "the same offer, with the same life";
      EXPECT_EQ(s["grid"], atEnd["grid"]) << "as the losing move left it";
      EXPECT_EQ(s["tray"], atEnd["tray"]);
      EXPECT_EQ(s["score"], score);
      // A restarted app has to load its video again before the button can show one.
      Frames(60);
      Driver("click btnWatchVideo");
      ASSERT_EQ(State()["ad"], "rewarded");
      Driver("wait 2");
    }
    Restart(mode);
    ASSERT_TRUE(play()->PopupManager()->PanelContinue()->activeInHierarchy());
    Driver("click btnClose");
    // The stored best already equals this score by now, so comparing with it would show no record.
    // The card depends on the previous best kept in the ended game's record.
    EXPECT_TRUE(play()->PopupManager()->PopupNewRecord()->activeSelf()) << "500 beats the 100 it had to beat";
    EXPECT_EQ(json::parse(Driver("find txtReason"))["text"], reason);
    EXPECT_EQ(Saved(mode), "");
    Restart(mode);
    const json fresh = State();
    EXPECT_EQ(fresh["status"], 0);
    EXPECT_EQ(fresh["score"], 0);
    EXPECT_EQ(fresh["life"], 2);
    // Declining drops the game but not the best score, which is stored apart from it.
    EXPECT_EQ(fresh["best"], score);
    App::Instance().Shutdown();
  }
}

TEST_F(SaveGameTest, ARevivedGameSurvivesAKillAndAnEndWithNoOfferLeftLeavesNone) {
  StartGame(GameMod::Classic);
  Frames(60);
  play()->ScoreManager()->LoadScore(70);
  // Nothing left in the tray to place on the empty board: a no-move end.
  tray()->RemoveAllOldPuzzles();
  // The end-of-move check finds no piece that can be placed, which is a no-move end even on an
  // empty board.
  grid()->EndOfMove();
  Frames(kToOffer);
  WatchWholeVideo();
  const json revived = State();
  ASSERT_EQ(revived["status"], 0);
  // No move and no app pause comes between the revive and the kill, so the revive itself must have
  // written the game.
  Restart(GameMod::Classic);  // killed right after the revive
  EXPECT_EQ(State()["status"], 0);
  EXPECT_EQ(Board(State()), Board(revived));

  // No offer left: the end is the end at once, the best stored with it.
  play()->SetLife(0);
  // With life 0 no offer can follow, so one frame after the end the entry is already empty and 90
  // has replaced the lower best.
  play()->ScoreManager()->LoadScore(90);
  EndByNoMove();
  Frames(1);
  EXPECT_EQ(Saved(GameMod::Classic), "");
  EXPECT_EQ(play()->PrefBestScore(), 90);
  Restart(GameMod::Classic);
  EXPECT_EQ(State()["score"], 0);
  EXPECT_EQ(State()["best"], 90);
}

// A copy killed the moment the revive shows comes back revived, not at the offer: the revive's
// save is on disk in the frame the video closes, before anything after that frame could write it.
TEST_F(SaveGameTest, ARevivesSaveIsOnDiskInTheFrameTheVideoCloses) {
  StartGame(GameMod::Classic);
  Frames(60);
  tray()->RemoveAllOldPuzzles();
  grid()->EndOfMove();
  Frames(kToOffer);
  Driver("click btnWatchVideo");
  // Leaves the video running long enough for its close button to work.
  Driver("wait 5");
  // From here nothing reaches the disk by itself (as a page's write after its frame).
  PrefsWriter::Instance().WriteLater([] {});
  // Restores normal writing from a destructor because a failed ASSERT leaves the test early. The
  // writer is shared by the whole process, and later tests would otherwise never get their saves
  // on disk.
  struct WriterBack {
    ~WriterBack() { PrefsWriter::Instance().WriteLater(nullptr); }
  } writerBack;
  Driver("click btnCloseAd");
  ASSERT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  // Reads the file itself, since Prefs would answer from memory and hide a save that had not been
  // written. A missing entry becomes an empty text, which fails to parse and stops the test below.
  const json onDisk = json::parse(std::ifstream(dataDir / "prefs.json"));
  const auto record = GameDataModel::FromJson(onDisk.value("pref_classical", ""));
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->gameOver) << "the offer's save, not the revive's";
  // The revive has used one of the two continues.
  EXPECT_EQ(record->life, 1);
  ASSERT_EQ(record->listPuzzle.size(), 3u);
  for (const RPuzzle& p : record->listPuzzle) EXPECT_EQ(std::pair(p.levelId, p.puzzleId), std::pair(0, 0)) << "a single block";
}

// The clock is written as it runs, not only with moves: a Time game killed at any frame of play
// gives back less than a second.
TEST_F(SaveGameTest, ATimeGameKilledInPlayGivesBackLessThanASecond) {
  StartGame(GameMod::Time);
  TimebarManager* bar = play()->TimebarManager();
  // 150 frames are 2.5 s at 60 frames a second, enough to pass several of the clock's writes
  // without any move being made.
  for (int f = 0; f < 150; ++f) {
    Frames(1);
    // No saved game yet: a restart deals a new game with the full clock.
    const float saved = Prefs::GetString(KeyOf(GameMod::Time)).empty() ? static_cast<float>(GameConfig::GAME_TIME)
                                                                        : SavedRecord(GameMod::Time).totalTime;
    // The clock only runs down here, so a saved time below the current one would mean that a
    // restart takes time from the player.
    ASSERT_GE(saved, bar->RemainingTime()) << "frame " << f;
    ASSERT_LT(saved - bar->RemainingTime(), 1.f) << "frame " << f;
  }
  Driver("wait 2.5");
  const float killedAt = bar->RemainingTime();
  Restart(GameMod::Time);
  const float restored = play()->TimebarManager()->RemainingTime();
  EXPECT_LT(restored - killedAt, 1.f);
  // The restored game has run one frame already, so the difference can be as low as -1/60 s. The
  // limit of one and a half frames, 0.025 s, allows for that and for rounding, but not for a
  // second lost frame.
  EXPECT_GE(restored - killedAt, -1.5f / 60) << "no more than the restored game's first frame is taken";
}

}  // namespace
}  // namespace Tilora::Game::Play
