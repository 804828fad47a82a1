// Time mode in the real play scene, headless: the bar and its seconds, the low-time warning and
// its clock, the end at zero, the hourglass, and the bonuses that fly from cleared time items.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/platform/Driver.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimeBonusController.h"
#include "game/play/TimebarManager.h"
#include "game/play/TouchController.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::GameManager;
using Common::GameMod;
using Common::GameState;
using nlohmann::json;

constexpr float kFrame = 1.f / 60.f;

class TimeModeTest : public Testing::PlayApp {
 protected:
  void StartTime(int width = 720, int height = 1280) {
    StartGame(GameMod::Time, width, height);
    ASSERT_NE(bar(), nullptr);
  }
  static ::TimebarManager* bar() { return play()->TimebarManager(); }
  static bool ClockTicking() { return Sounding(GameManager::InstanceAudio()->clipClock); }
  static Node* Part(const char* name) { return Utils::TransformUtils::GetTransformRecursive(bar()->PanelTimebar(), name); }
  static float Alpha(const char* name) { return Part(name)->GetComponent<Image>()->drawnAlpha(); }
  static Color BarColor() { return bar()->Timebar()->node()->GetComponent<Image>()->color(); }
  // The bonus labels out of the pool now.
  static std::vector<Node*> Flying() {
    std::vector<TimeBonusController*> all;
    play()->MainCanvas()->GetComponentsInChildren(all);
    std::vector<Node*> out;
    for (auto* b : all) out.push_back(b->node());
    return out;
  }
  // Frames until no bonus is flying (at most `limit`); the frames it took.
  int UntilLanded(int limit = 600) {
    int n = 0;
    while (!Flying().empty() && n < limit) {
      Frames(1);
      ++n;
    }
    EXPECT_TRUE(Flying().empty()) << "a bonus never landed";
    return n;
  }
  // A filled cell of the grid carrying a time item with `seconds` left.
  static BlockController* TimeItem(int x, int y, float seconds) {
    BlockController* cell = grid()->ListBlock()[x][y];
    grid()->VirtualFill({cell}, BlockColor::BLUE);
    grid()->FillBlock({cell});
    EXPECT_EQ(grid()->ListFilledBlockEmpty().size(), 1u);
    EXPECT_TRUE(grid()->GenerateTimeItem());  // the only filled cell takes it
    EXPECT_EQ(cell->Type(), Common::BlockType::TIME);
    grid()->SetCell(cell->Id(), BlockColor::BLUE, Common::BlockType::TIME, seconds);
    return cell;
  }
  // Fills the rest of row `y` and clears it: the last empty cell takes a one-block piece, the
  // game's move.
  static void ClearRow(int y) {
    GridManager::Cells row;
    for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
      if (grid()->ListBlock()[x][y]->Status() != Common::BlockState::IS_CHECKED) row.push_back(grid()->ListBlock()[x][y]);
    ASSERT_FALSE(row.empty());
    BlockController* last = row.back();
    row.pop_back();
    grid()->VirtualFill(row, BlockColor::RED);
    grid()->FillBlock(row);
    play()->Game().tray.at(0) = Rules::Piece{0, 0, BlockColor::RED, 0, {{0, 0}}};
    grid()->VirtualFill({last}, BlockColor::RED);
    PuzzleController* piece = tray()->ListPuzzles().at(0);
    ASSERT_TRUE(play()->PlayMove(piece, 0, last->Id(), {0.f, 0.f, 0.f}));
        ObjectPool::Despawn(piece->node());
  }
  // The countdown held still, as it is during the game-over sequence, so that a flight's
  // arithmetic is exact.
  static void HoldClock() { play()->SetGameStatus(GameState::IS_GAME_OVER); }
};

TEST_F(TimeModeTest, LabelsRoundTheSeconds) {
  struct Case {
    float time;
    const char* bar;    // the bar's seconds: nearest, a half to the even one
    const char* bonus;  // a bonus label: the whole part plus one
  };
  for (Case c : {Case{180.f, "180", "181"}, Case{180.f - kFrame, "180", "180"}, Case{19.5f, "20", "20"},
                 Case{18.5f, "18", "19"}, Case{20.5f, "20", "21"}, Case{0.5f, "0", "1"}, Case{1.5f, "2", "2"},
                 Case{0.4f, "0", "1"}, Case{6.2f, "6", "7"}, Case{6.f, "6", "7"}, Case{0.3f, "0", "1"},
                 Case{-0.01f, "0", "1"}}) {
    EXPECT_EQ(::TimebarManager::TimeText(c.time), c.bar) << c.time;
    EXPECT_EQ(TimeBonusController::BonusText(c.time), c.bonus) << c.time;
  }
}

TEST_F(TimeModeTest, NewGameShowsTheFullBarBetweenScoreBarAndGrid) {
  StartTime();
  // One frame has run: the label still rounds to 180 and the bar is a frame short of full.
  EXPECT_EQ(bar()->TxtTime()->text(), "180");
  EXPECT_NEAR(bar()->Timebar()->size.x, (180.f - kFrame) / 180.f * bar()->TimebarWidth(), 1e-3f);
  EXPECT_GT(bar()->TimebarWidth(), 0.f);
  EXPECT_FALSE(bar()->IsPlayEffectTime());
  EXPECT_FALSE(ClockTicking());
  EXPECT_EQ(bar()->AnimatorTime()->currentState(), "Idle");
  EXPECT_TRUE(bar()->AnimatorHourglass()->IsPlaying());
  EXPECT_EQ(bar()->PanelTimebar()->parent(), play()->MainCanvas());
  EXPECT_NEAR(bar()->PanelTimebar()->position().y,
              (play()->ScoreManager()->BotPosition() + grid()->MaxLimit().y) * 0.5f, 1e-4f);
  EXPECT_EQ(bar()->TimebarPosition(), bar()->Timebar()->node()->position());
  EXPECT_EQ(ObjectPool::FreeCount(Template::Load("Play/Grid/TimeBonus")), 2);

  // The driver finds the bar and its label; the bar's width follows the time.
  json timebar = json::parse(Driver("find Timebar"));
  json label = json::parse(Driver("find txtTime"));
  EXPECT_TRUE(timebar["active"]);
  EXPECT_EQ(label["text"], "180");
  Driver("wait 90");
  EXPECT_EQ(json::parse(Driver("find txtTime"))["text"], "90");
  EXPECT_NEAR(json::parse(Driver("find Timebar"))["w"].get<float>() / timebar["w"].get<float>(), 0.5f, 0.01f);

  // A restored game's time shows before any frame runs.
  bar()->SetRemainingTime(42.4f);
  EXPECT_EQ(bar()->TxtTime()->text(), "42");
  EXPECT_NEAR(bar()->Timebar()->size.x, 42.4f / 180.f * bar()->TimebarWidth(), 1e-3f);
}

TEST_F(TimeModeTest, PanelShrinksOnSquatScreens) {
  struct Case {
    int width, height;
    float scale;
  };
  for (Case c : {Case{720, 1280, 1.f}, Case{900, 1280, 0.74f}}) {
    SCOPED_TRACE(c.width);
    StartTime(c.width, c.height);
    EXPECT_NEAR(bar()->PanelTimebar()->localScale().x, c.scale, 1e-4f);
    EXPECT_NEAR(bar()->PanelTimebar()->localScale().y, c.scale, 1e-4f);
  }
}

TEST_F(TimeModeTest, WarningStartsOnTheFrameThatBeginsAtTwentySeconds) {
  struct Case {
    float start;
    bool warning;
  };
  // The clock counts whole ticks: a tick above 20 s starts without the warning.
  for (Case c : {Case{20.f, true}, Case{20.f + kFrame, false}, Case{5.f, true}}) {
    SCOPED_TRACE(c.start);
    StartTime();
    bar()->SetRemainingTime(c.start);
    Frames(1);
    EXPECT_EQ(bar()->IsPlayEffectTime(), c.warning);
    EXPECT_EQ(ClockTicking(), c.warning);
    EXPECT_EQ(bar()->AnimatorTime()->currentState(), c.warning ? "ClockWink" : "Idle");
    EXPECT_NEAR(bar()->RemainingTime(), c.start - kFrame, 1e-4f);
  }
}

TEST_F(TimeModeTest, WarningWinksAndAnExtraSecondsEndItOnTheNextFrame) {
  StartTime();
  const Color green = BarColor();
  bar()->SetRemainingTime(15.f);
  Frames(1);
  ASSERT_TRUE(bar()->IsPlayEffectTime());
  // The wink: the red rim and the bar's colour change as the clip runs.
  Frames(10);
  EXPECT_GT(Alpha("imgWarning"), 0.2f);
  EXPECT_NE(BarColor(), green);
  const float rim = Alpha("imgWarning");
  Frames(15);
  EXPECT_NE(Alpha("imgWarning"), rim) << "the wink stands still";

  // A bonus lifts 15 s to 21.2 s: the warning holds for the rest of this frame and ends on the next.
  bar()->SetRemainingTime(15.f);
  bar()->AddRemainingTime(6.2f);
  EXPECT_FLOAT_EQ(bar()->RemainingTime(), 21.2f);
  EXPECT_TRUE(bar()->IsPlayEffectTime());
  EXPECT_TRUE(ClockTicking());
  Frames(1);
  EXPECT_FALSE(bar()->IsPlayEffectTime());
  EXPECT_FALSE(ClockTicking());
  EXPECT_EQ(bar()->AnimatorTime()->currentState(), "Idle");
  EXPECT_EQ(Alpha("imgWarning"), 0.f);
  EXPECT_EQ(BarColor(), green);
  EXPECT_EQ(bar()->TxtTime()->text(), "21");
}

TEST_F(TimeModeTest, GameEndsOnTheFirstFrameThatStartsAtZero) {
  StartTime();
  Frames(119);  // the dealt pieces settle into their slots
  // Lift a piece and hold it over the board.
  PuzzleController* piece = tray()->ListPuzzles().at(0);
  const Vec3 home = piece->node()->position();
  Driver::TouchDown(Driver::WorldToScreenTopLeft(piece->node()->GetChild(0)->position()));
  Frames(1);
  Driver::TouchMove(Driver::WorldToScreenTopLeft(grid()->ListBlock()[3][3]->node()->position()));
  Frames(1);
  ASSERT_TRUE(touch()->IsDragging());

  // A frame that starts with a tick left still counts it down: the label shows 0 and the bar is
  // empty.
  bar()->SetRemainingTime(kFrame);
  Frames(1);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_EQ(bar()->RemainingTime(), 0.f);
  EXPECT_EQ(bar()->Timebar()->size.x, 0.f);
  EXPECT_EQ(bar()->TxtTime()->text(), "0");

  // The next one ends the game: time up, the piece goes home, the hourglass freezes.
  Frames(1);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
  EXPECT_FALSE(touch()->IsDragging());
  EXPECT_FALSE(bar()->AnimatorHourglass()->enabled());
  EXPECT_EQ(bar()->TxtTime()->text(), "0");
  const float left = bar()->RemainingTime();
  Driver("wait 1.3");
  EXPECT_EQ(bar()->RemainingTime(), left) << "the countdown ran after the end";
  EXPECT_EQ(play()->PopupManager()->TxtReason()->text(), GameConfig::TIME_UP);
  Driver("wait 1");
  EXPECT_NEAR(piece->node()->position().x, home.x, 1e-3f);
  EXPECT_NEAR(piece->node()->position().y, home.y, 1e-3f);
}

TEST_F(TimeModeTest, TimeUpAtExactlyZeroWithoutAnAction) {
  StartTime();
  bar()->SetRemainingTime(0.f);
  bar()->CountDown(nullptr);
  EXPECT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
  EXPECT_EQ(bar()->RemainingTime(), 0.f);
  Driver("wait 1.3");
  EXPECT_EQ(play()->PopupManager()->TxtReason()->text(), GameConfig::TIME_UP);
}

TEST_F(TimeModeTest, HourglassFreezesInItsPoseAndTurnsAgainAfterARefill) {
  StartTime();
  Driver("wait 1.8");  // in the middle of a turn
  Node* glass = Part("icHourglass");
  const float angle = glass->localRotation();
  ASSERT_GT(angle, 1.f);
  ASSERT_LT(angle, 179.f);
  bar()->SetAnimatorHourglass(false);
  Frames(30);
  EXPECT_EQ(glass->localRotation(), angle);

  // The warning on, then time up: the warning's look and clock go, its flag stays until a
  // revived game's first frame above 20 s.
  bar()->SetAnimatorHourglass(true);
  bar()->SetRemainingTime(0.02f);
  Frames(3);
  ASSERT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
  EXPECT_TRUE(bar()->IsPlayEffectTime());
  EXPECT_FALSE(ClockTicking());
  EXPECT_EQ(bar()->AnimatorTime()->currentState(), "Idle");

  bar()->Refill();
  play()->Game().end = Rules::EndReason::None;  // revived
  play()->SetGameStatus(GameState::IS_PLAYING);
  EXPECT_EQ(bar()->RemainingTime(), 180.f);
  EXPECT_EQ(bar()->TxtTime()->text(), "180");
  EXPECT_TRUE(bar()->AnimatorHourglass()->enabled());
  Frames(1);
  EXPECT_FALSE(bar()->IsPlayEffectTime());
  EXPECT_FALSE(ClockTicking());
  Driver("wait 1.8");
  EXPECT_NE(glass->localRotation(), 0.f) << "the hourglass turns again";
}

TEST_F(TimeModeTest, ClearedTimeItemFliesFromItsCellToTheBar) {
  StartTime();
  BlockController* cell = TimeItem(0, 0, 6.2f);
  HoldClock();
  bar()->SetRemainingTime(170.f);
  const Vec3 start = cell->node()->position();
  ClearRow(0);  // its first cell clears at once

  std::vector<Node*> flying = Flying();
  ASSERT_EQ(flying.size(), 1u);
  Node* label = flying[0];
  EXPECT_EQ(label->parent(), play()->MainCanvas());
  // Launched from the cell, it has made its first drift step already (a thirtieth of the way).
  EXPECT_GT(Vec3::Distance(label->position(), start), 0.f);
  EXPECT_LE(Vec3::Distance(label->position(), start), 1.5f * 2.f * kFrame + 1e-5f);
  const float s = grid()->GridScale();
  EXPECT_NEAR(label->localScale().x, grid()->BlockScale().x * s, 1e-5f);
  EXPECT_NEAR(label->localScale().y, grid()->BlockScale().y * s, 1e-5f);
  EXPECT_EQ(label->FindChild("txtTimeBonus")->GetComponent<Text>()->text(), "7");
  EXPECT_EQ(cell->Type(), Common::BlockType::NONE);

  // Its path, a frame at a time: half a second of drift within 1.5 of the cell, two frames at
  // rest (the still frame, and the flight's first, which starts at rest), then the flight, whose
  // share of the way left grows with the time it has flown (frame time x flown time x 10).
  std::vector<Vec3> path{label->position()};
  while (label->activeSelf() && path.size() < 600) {
    Frames(1);
    if (label->activeSelf()) path.push_back(label->position());
  }
  ASSERT_FALSE(label->activeSelf()) << "the bonus never landed";
  const std::size_t drift = 30;  // 0.5 s of frames, the first step at launch
  ASSERT_GT(path.size(), drift + 4);
  for (std::size_t i = 1; i < drift; ++i) {
    EXPECT_NE(path[i], path[i - 1]) << "frame " << i;
    EXPECT_LE(Vec3::Distance(path[i], start), 1.5f + 1e-4f) << "frame " << i;
  }
  EXPECT_EQ(path[drift], path[drift - 1]);
  EXPECT_EQ(path[drift + 1], path[drift]);
  const Vec3 target = bar()->TimebarPosition();
  for (std::size_t i = drift + 2; i < path.size(); ++i) {
    const float flown = static_cast<float>(i - drift - 1) * kFrame;
    const float share = Vec3::Distance(path[i], path[i - 1]) / Vec3::Distance(path[i - 1], target);
    EXPECT_NEAR(share, kFrame * flown * 10.f, 1e-3f) << "frame " << i;
    EXPECT_GT(Vec3::Distance(path[i - 1], target), 0.5f) << "frame " << i;
  }
  EXPECT_LE(Vec3::Distance(path.back(), target), 0.5f);

  // Landed: the seconds added, the label back in the pool for the next one.
  EXPECT_FLOAT_EQ(bar()->RemainingTime(), 176.2f);
  EXPECT_EQ(bar()->TxtTime()->text(), "176");
  EXPECT_EQ(ObjectPool::FreeCount(Template::Load("Play/Grid/TimeBonus")), 2);
  bar()->GenerateTimeBonus(start, 1.f);
  EXPECT_EQ(ObjectPool::FreeCount(Template::Load("Play/Grid/TimeBonus")), 1) << "the next bonus is a pooled label";
}

// The clock gains a cleared item's seconds with the move, never past 180; the bar shows them when
// the label lands.
TEST_F(TimeModeTest, BonusesNeverLiftTheTimePastOneHundredAndEighty) {
  struct Case {
    float at, bonus, after;
  };
  for (Case c : {Case{175.f, 6.2f, 180.f}, Case{179.9f, 20.f, 180.f}, Case{100.f, 19.5f, 119.5f}}) {
    SCOPED_TRACE(c.at);
    StartTime();
    HoldClock();
    bar()->SetRemainingTime(c.at);
    TimeItem(0, 2, c.bonus);
    ClearRow(2);  // its first cell, the item's, clears at once
    EXPECT_FLOAT_EQ(bar()->RemainingTime(), c.after);
    EXPECT_EQ(bar()->TxtTime()->text(), ::TimebarManager::TimeText(c.at)) << "the bar waits for the label";
    EXPECT_EQ(Flying().size(), 1u);
    UntilLanded();
    EXPECT_FLOAT_EQ(bar()->RemainingTime(), c.after);
    EXPECT_EQ(bar()->TxtTime()->text(), ::TimebarManager::TimeText(c.after));
    EXPECT_EQ(bar()->TimeInFlight(), 0.f);
  }
}

// Seconds won just before the clock runs out count at once: the game goes on while their label
// flies.
TEST_F(TimeModeTest, BonusWonAsTheClockRunsOutKeepsTheGameGoing) {
  StartTime();
  TimeItem(1, 1, 9.5f);
  bar()->SetRemainingTime(0.2f);
  ClearRow(1);
  EXPECT_FLOAT_EQ(bar()->RemainingTime(), 9.7f);
  Driver("wait 0.3");
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  ASSERT_EQ(Flying().size(), 1u);
  EXPECT_EQ(bar()->TxtTime()->text(), "0") << "the bar shows the seconds once they land";
  UntilLanded();
  EXPECT_EQ(play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_NEAR(bar()->RemainingTime(), 9.7f - 0.3f - static_cast<float>(Flying().size()), 1.5f);
  EXPECT_EQ(bar()->TxtTime()->text(), ::TimebarManager::TimeText(bar()->RemainingTime()));
}

// A save holds the game's clock, bonuses on their way included; once they land nothing is
// counted twice.
TEST_F(TimeModeTest, ASaveCountsTheBonusesStillFlyingAsArrived) {
  struct Case {
    float at, bonus, saved;
  };
  for (const Case& c : {Case{100.f, 6.5f, 106.5f}, Case{178.f, 6.5f, 180.f}}) {
    SCOPED_TRACE(c.at);
    StartTime();
    HoldClock();
    bar()->SetRemainingTime(c.at);
    TimeItem(3, 3, c.bonus);
    ClearRow(3);
    Frames(10);
    ASSERT_EQ(Flying().size(), 1u);
    EXPECT_GT(bar()->TimeInFlight(), 0.f);
    play()->SetGameStatus(GameState::IS_PLAYING);
    Driver("pause");
    EXPECT_FLOAT_EQ(json::parse(Prefs::GetString("pref_time", "{}"))["totalTime"].get<float>(), c.saved);
    HoldClock();
    UntilLanded();
    EXPECT_EQ(bar()->TimeInFlight(), 0.f);
    EXPECT_FLOAT_EQ(bar()->RemainingTime(), c.saved);
  }
}

TEST_F(TimeModeTest, BonusStandsStillWhilePaused) {
  StartTime();
  bar()->GenerateTimeBonus(grid()->ListBlock()[4][4]->node()->position(), 3.f);
  Frames(5);
  Driver("click btnPause");
  Node* label = Flying().at(0);
  const Vec3 at = label->position();
  const float time = bar()->RemainingTime();
  Frames(120);
  EXPECT_EQ(label->position(), at);
  EXPECT_EQ(bar()->RemainingTime(), time);
  Driver("click btnPause");
  UntilLanded();
  EXPECT_GT(bar()->RemainingTime(), 180.f - 3.f) << "the bonus added its seconds after the pause";
}

}  // namespace
}  // namespace Tilora::Game::Play
