// The day's game in the real app: its records in the store (a worse replay keeps the best, the
// streak across a gap), the result line, a game saved before midnight and finished after that
// counts for its own day, a saved game of the wrong day, and the calendar's stars and closed days.
#include "engine/base/LocalDate.h"
#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/home/PanelHome.h"
#include "game/play/DailyManager.h"
#include "game/play/PlayManager.h"
#include "game/play/ScoreManager.h"
#include "game/rules/Daily.h"
#include "game/rules/Policy.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Tilora::Engine::LocalDate;
using Tilora::Engine::Prefs;
using Tilora::Game::Common::DailyChallenge;
using Tilora::Game::Common::GameManager;
using Tilora::Game::Common::GameMod;
using Tilora::Game::Utils::TransformUtils;
using nlohmann::json;

constexpr int kChristmas = 358;  // 2026-12-25

class DailyTest : public Tilora::Testing::PlayApp {
 protected:
  // The home screen on `date`, with a fresh app-wide state.
  void StartHome(const std::string& date) {
    GameManager::DestroyInstance();
    Tilora::Game::Common::GameSetup::Register();
    Boot("HomeScene");
    Driver("date " + date);
    Frames(1);
  }
  // The Daily entry, and the calendar once it has opened.
  void OpenCalendar() {
    Driver("click btnDaily");
    Frames(20);
  }
  json State() { return json::parse(Driver("state")); }
  DailyChallenge& Daily() { return GameManager::Instance()->Daily(); }
  // Every cell filled and the move settled: the day's game ends with no piece that fits.
  void EndTheGame() {
    EndByNoMove();
    Driver("wait 3");
  }
};

TEST_F(DailyTest, AWorseReplayKeepsTheDaysRecordAndTheResultLineSaysIt) {
  StartHome("2026-12-25");
  const auto& t = Daily().Targets(kChristmas);
  ASSERT_LT(t[0], t[1]);
  ASSERT_LT(t[1], t[2]);
  EXPECT_EQ(Daily().Record(kChristmas, t[1]), 2);
  EXPECT_EQ(Daily().Record(kChristmas, t[0] - 1), 0) << "the replay itself earns what it earns";
  EXPECT_EQ(DailyChallenge::BestScore(kChristmas), t[1]);
  EXPECT_EQ(DailyChallenge::Stars(kChristmas), 2);
  EXPECT_EQ(Daily().Record(kChristmas, t[2]), 3);
  EXPECT_EQ(DailyChallenge::Stars(kChristmas), 3);
  EXPECT_EQ(DailyChallenge::ShareLine(kChristmas, 2, 1240, 4), "Tilora Daily 2026-12-25 \u2605\u2605\u2606 1,240 \u00B7 streak 4");
  EXPECT_EQ(DailyChallenge::ShareLine(kChristmas, 0, 7, 0), "Tilora Daily 2026-12-25 \u2606\u2606\u2606 7 \u00B7 streak 0");
  // Stored values out of range read within it.
  Prefs::SetInt("daily_stars_2026-12-24", 9);
  Prefs::SetInt("daily_best_2026-12-24", -5);
  EXPECT_EQ(DailyChallenge::Stars(kChristmas - 1), 3);
  EXPECT_EQ(DailyChallenge::BestScore(kChristmas - 1), 0);
}

TEST_F(DailyTest, TheStreakRunsToTodayOrYesterdayAndBreaksAtAGap) {
  StartHome("2026-12-25");
  for (int day : {kChristmas - 6, kChristmas - 5, kChristmas - 4, kChristmas - 2, kChristmas - 1})
    Daily().Record(day, Daily().Targets(day)[0]);
  EXPECT_EQ(DailyChallenge::FirstDay(), kChristmas - 6);
  EXPECT_EQ(DailyChallenge::Streaks(), (Tilora::Game::Rules::Streaks{2, 3})) << "today has no star yet: yesterday's run stands";
  Driver("date 2026-12-26");
  EXPECT_EQ(DailyChallenge::Streaks(), (Tilora::Game::Rules::Streaks{0, 3})) << "a day without a star breaks it";
  Daily().Record(kChristmas + 1, 0);
  EXPECT_EQ(DailyChallenge::Streaks().current, 0) << "a game without a star does not count";
  EXPECT_TRUE(DailyChallenge::Played(kChristmas + 1)) << "but its day was played";
  // The clock set back before the first day played: that day's game moves the first day back.
  Driver("date 2026-12-10");
  Daily().Record(kChristmas - 15, 0);
  Driver("date 2026-12-26");
  EXPECT_EQ(DailyChallenge::FirstDay(), kChristmas - 15);
}

TEST_F(DailyTest, AGameSavedBeforeMidnightAndFinishedAfterCountsForItsOwnDay) {
  StartHome("2026-12-25");
  OpenCalendar();
  Driver("click btnPlayDaily");
  Frames(30);
  json s = State();
  ASSERT_EQ(s["daily"]["date"], "2026-12-25");
  // One move, then the app is sent away and ended.
  bool moved = false;
  for (int slot = 0; slot < 3 && !moved; ++slot)
    for (int x = 0; x < 10 && !moved; ++x)
      for (int y = 0; y < 10 && !moved; ++y) {
        Driver("drag " + std::to_string(slot) + " " + std::to_string(x) + " " + std::to_string(y));
        moved = State()["daily"]["piecesLeft"] == 29;
      }
  ASSERT_TRUE(moved);
  const int score = State()["score"];
  Driver("pause");
  ASSERT_TRUE(DailyChallenge::HasSavedGame(kChristmas));

  // After midnight the calendar offers the game in progress on its own day.
  StartHome("2026-12-26");
  OpenCalendar();
  Driver("click btnDay25");
  EXPECT_EQ(State()["daily"]["date"], "2026-12-25");
  EXPECT_EQ(State()["daily"]["piecesLeft"], 29);
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtPlay")->text(), "Continue");
  Driver("click btnPlayDaily");
  Frames(2);
  s = State();
  EXPECT_EQ(s["daily"]["date"], "2026-12-25");
  EXPECT_EQ(s["daily"]["piecesLeft"], 29);
  EXPECT_EQ(s["score"], score);
  // The date changes again while it is played: still the 25th's game.
  Driver("date 2026-12-27");
  EndTheGame();
  EXPECT_TRUE(play()->Daily()->ResultShown());
  EXPECT_EQ(DailyChallenge::BestScore(kChristmas), play()->ScoreManager()->TotalScore());
  EXPECT_FALSE(Prefs::HasKey("daily_best_2026-12-26"));
  EXPECT_FALSE(Prefs::HasKey("daily_best_2026-12-27"));
  EXPECT_FALSE(DailyChallenge::HasSavedGame(kChristmas)) << "the ended game is no longer in progress";
}

TEST_F(DailyTest, ASavedGameThatIsNotTheDaysStartsTheDayAfresh) {
  const json record = {{"totalScore", 40}, {"life", 0},          {"totalTime", 0},
                       {"rocketMoveCount", 0}, {"otherMoveCount", 0}, {"listBlock", json::array()},
                       {"listPuzzle", json::array({{{"levelId", 0}, {"puzzleId", 0}, {"color", 1}, {"angle", 0}}})}};
  struct Case {
    const char* why;
    json extra;
    bool restored;
  };
  for (const Case& c : {Case{"the day's own", {{"date", "2026-12-25"}, {"piecesLeft", 5}}, true},
                        Case{"another day's date", {{"date", "2026-12-24"}, {"piecesLeft", 5}}, false},
                        Case{"more pieces left than the day has", {{"date", "2026-12-25"}, {"piecesLeft", 31}}, false},
                        Case{"fewer pieces left than the tray holds", {{"date", "2026-12-25"}, {"piecesLeft", 0}}, false},
                        Case{"no date", {{"piecesLeft", 5}}, false}}) {
    SCOPED_TRACE(c.why);
    StartHome("2026-12-25");
    json text = record;
    text.update(c.extra);
    Prefs::SetString(DailyChallenge::SaveKey(kChristmas), text.dump());
    OpenCalendar();
    Driver("click btnPlayDaily");
    Frames(2);
    const json s = State();
    EXPECT_EQ(s["score"], c.restored ? 40 : 0);
    EXPECT_EQ(s["daily"]["piecesLeft"], c.restored ? 5 : 30);
    TearDown();
    SetUp();
  }
}

// A first day's game left unfinished keeps its month reachable: started on the 31st of January
// (the first day ever played), put away after a move, the calendar of the 1st of February goes
// back to January and offers to continue it.
TEST_F(DailyTest, TheFirstMonthCountsADayWithAGameInProgress) {
  StartHome("2026-01-31");
  OpenCalendar();
  Driver("click btnPlayDaily");
  Frames(30);
  bool moved = false;
  for (int x = 0; x < 10 && !moved; ++x)
    for (int y = 0; y < 10 && !moved; ++y) {
      Driver("drag 0 " + std::to_string(x) + " " + std::to_string(y));
      moved = State()["daily"]["piecesLeft"] == 29;
    }
  ASSERT_TRUE(moved);
  Driver("pause");
  ASSERT_FALSE(Prefs::HasKey(DailyChallenge::PREF_FIRST_DAY)) << "no game of any day has ended yet";

  StartHome("2026-02-01");
  OpenCalendar();
  Tilora::Engine::Node* prev = TransformUtils::GetTransformRecursive(scene().root(), "btnPrevMonth");
  ASSERT_NE(prev, nullptr);
  EXPECT_TRUE(prev->activeSelf());
  Driver("click btnPrevMonth");
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtMonth")->text(), "January 2026");
  Driver("click btnDay31");
  EXPECT_EQ(State()["daily"]["piecesLeft"], 29);
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtPlay")->text(), "Continue");
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(scene().root(), "btnPrevMonth")->activeSelf()) << "and no further back";
}

// The home screen left open across midnight: its Daily entry moves on to the new day, its date
// and that day's stars, without a new visit.
TEST_F(DailyTest, TheDailyEntryFollowsTheDateAcrossMidnight) {
  StartHome("2026-12-25");
  Daily().Record(kChristmas + 1, Daily().Targets(kChristmas + 1)[1]);  // the 26th already has two stars
  StartHome("2026-12-25");
  auto entryText = [&] { return TransformUtils::GetTextRecursive(TransformUtils::GetTransformRecursive(scene().root(), "btnDaily"), "txtDate")->text(); };
  auto lit = [&] {
    int n = 0;
    for (int i = 1; i <= 3; ++i)
      n += TransformUtils::GetImageRecursive(TransformUtils::GetTransformRecursive(scene().root(), "btnDaily"), "imgStar" + std::to_string(i))->sprite() ==
           Tilora::Engine::Sprite::Load("Ui/Star");
    return n;
  };
  EXPECT_EQ(entryText(), "Dec 25");
  EXPECT_EQ(lit(), 0);
  Driver("date 2026-12-26");
  Frames(1);
  EXPECT_EQ(entryText(), "Dec 26");
  EXPECT_EQ(lit(), 2);
  // Back from the background on a later day.
  Driver("focus 0");
  Driver("date 2026-12-27");
  Driver("focus 1");
  EXPECT_EQ(entryText(), "Dec 27");
  EXPECT_EQ(lit(), 0);
}

// The streak counts days played on their own date: a missed day played later from the calendar
// keeps its stars but does not mend the streak; a later on-time star on that day would.
TEST_F(DailyTest, AMissedDayPlayedLaterKeepsItsStarsButDoesNotMendTheStreak) {
  StartHome("2026-12-25");
  for (int day : {kChristmas - 3, kChristmas - 1}) Daily().Record(day, Daily().Targets(day)[0]);
  EXPECT_EQ(DailyChallenge::Streaks(), (Tilora::Game::Rules::Streaks{1, 1}));
  // The 23rd, missed, played on the 25th.
  Daily().Record(kChristmas - 2, Daily().Targets(kChristmas - 2)[2], false);
  EXPECT_EQ(DailyChallenge::Stars(kChristmas - 2), 3) << "its stars are kept";
  EXPECT_FALSE(DailyChallenge::StreakDay(kChristmas - 2));
  EXPECT_EQ(DailyChallenge::Streaks(), (Tilora::Game::Rules::Streaks{1, 1})) << "the gap stays a gap";
  EXPECT_EQ(DailyChallenge::Since(0).stars, 5) << "the statistics count every star";
  // A late game on a day that already has its own date's star takes nothing away.
  Daily().Record(kChristmas - 1, Daily().Targets(kChristmas - 1)[2], false);
  EXPECT_TRUE(DailyChallenge::StreakDay(kChristmas - 1));
  // Today's own game counts.
  Daily().Record(kChristmas, Daily().Targets(kChristmas)[0]);
  EXPECT_EQ(DailyChallenge::Streaks().current, 2);
}

// A day's game begun from the calendar after its date is recorded as late; the result card says
// why the game ended and when the next one comes; Share gives the day's record (a worse replay
// shares the best), and a past day's line carries no streak.
TEST_F(DailyTest, ThePlayedGameRecordsWhenItWasBegunAndSharesTheDaysRecord) {
  StartHome("2026-12-25");
  Daily().Record(kChristmas - 1, Daily().Targets(kChristmas - 1)[1]);
  const int best = DailyChallenge::BestScore(kChristmas - 1);
  OpenCalendar();
  Driver("click btnDay24");
  Driver("click btnPlayDaily");
  Frames(30);
  ASSERT_EQ(State()["daily"]["date"], "2026-12-24");
  EndTheGame();
  ASSERT_TRUE(play()->Daily()->ResultShown());
  EXPECT_LT(play()->ScoreManager()->TotalScore(), best) << "a worse replay";
  EXPECT_EQ(TransformUtils::GetTextRecursive(play()->Daily()->Result(), "txtEndReason")->text(), "No piece fits");
  EXPECT_EQ(TransformUtils::GetTextRecursive(play()->Daily()->Result(), "txtNextGame")->text().rfind("Next game in ", 0), 0u);
  Driver("click btnShare");
  EXPECT_EQ(State()["share"]["text"], DailyChallenge::ShareLine(kChristmas - 1, 2, best, std::nullopt));
  EXPECT_EQ(State()["share"]["text"].get<std::string>().find("streak"), std::string::npos);
  EXPECT_TRUE(DailyChallenge::StreakDay(kChristmas - 1)) << "the day's own star still counts";

  // Today's line carries the streak; a star earned on a day played late does not count in it.
  EXPECT_EQ(DailyChallenge::RecordLine(kChristmas), DailyChallenge::ShareLine(kChristmas, 0, 0, 1));
  StartHome("2026-12-25");
  Prefs::DeleteKey("daily_stars_2026-12-23");
  Prefs::DeleteKey("daily_best_2026-12-23");
  OpenCalendar();
  Driver("click btnDay23");
  Driver("click btnPlayDaily");
  Frames(30);
  // Put away: the save says the game was begun after its date.
  Driver("pause");
  EXPECT_FALSE(json::parse(Prefs::GetString(DailyChallenge::SaveKey(kChristmas - 2)))["onTime"].get<bool>());
}

TEST(DailyText, TheNextGameCountsDownInWholeMinutes) {
  struct Case {
    int seconds;
    const char* text;
  };
  for (const Case& c : {Case{86400, "Next game in 24 h"}, Case{18720, "Next game in 5 h 12 min"}, Case{18661, "Next game in 5 h 12 min"},
                        Case{3600, "Next game in 1 h"}, Case{59, "Next game in 1 min"}, Case{1, "Next game in 1 min"}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(DailyChallenge::NextGameText(c.seconds), c.text);
  }
  EXPECT_EQ(DailyChallenge::ShareLine(kChristmas, 3, 1240, std::nullopt), "Tilora Daily 2026-12-25 \u2605\u2605\u2605 1,240");
}

// The calendar tells a day played without a star from one not played (a look of its own, its
// empty stars shown), shows the chosen day's best beside its targets, and marks a month with a
// star on every day it has had.
TEST_F(DailyTest, TheCalendarTellsPlayedDaysAndMarksAMonthOfStars) {
  StartHome("2026-12-25");
  Daily().Record(kChristmas - 4, 0);
  Daily().Record(kChristmas - 3, 1234);
  OpenCalendar();
  auto cell = [&](int date) { return TransformUtils::GetTransformRecursive(scene().root(), "btnDay" + std::to_string(date)); };
  auto look = [&](int date) { return cell(date)->GetComponent<Tilora::Engine::Image>()->sprite(); };
  EXPECT_EQ(look(21), Tilora::Engine::Sprite::Load("Ui/DayCellPlayed"));
  EXPECT_EQ(look(20), Tilora::Engine::Sprite::Load("Ui/DayCell"));
  EXPECT_TRUE(TransformUtils::GetTransformRecursive(cell(21), "stars")->activeSelf());
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(cell(20), "stars")->activeSelf()) << "a day not played shows no stars";
  Driver("click btnDay22");
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtDayBest")->text(), "1,234");
  Driver("click btnDay20");
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtDayBest")->text(), "\u2013");
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(scene().root(), "imgMonthDone")->activeSelf());

  // November with a star on each of its 30 days; December, not yet.
  for (int day = Tilora::Game::Rules::DayNumber({2026, 11, 1}); day <= Tilora::Game::Rules::DayNumber({2026, 11, 30}); ++day)
    Daily().Record(day, Daily().Targets(day)[0]);
  Driver("click btnClose");
  Driver("frames 20");
  OpenCalendar();
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(scene().root(), "imgMonthDone")->activeSelf());
  Driver("click btnPrevMonth");
  EXPECT_TRUE(TransformUtils::GetTransformRecursive(scene().root(), "imgMonthDone")->activeSelf());
}

// The Daily entry's line: yesterday's result until today's game is played, then the countdown.
TEST_F(DailyTest, TheDailyEntryShowsYesterdayUntilTodayIsPlayedThenTheCountdown) {
  StartHome("2026-12-25");
  EXPECT_EQ(Tilora::Game::Home::PanelHome::DailyNote(kChristmas, 3600), "Next game in 1 h") << "nothing played yesterday";
  Daily().Record(kChristmas - 1, 412);
  const int stars = DailyChallenge::Stars(kChristmas - 1);
  EXPECT_EQ(Tilora::Game::Home::PanelHome::DailyNote(kChristmas, 3600),
            "Yesterday 412 \u00B7 " + std::to_string(stars) + (stars == 1 ? " star" : " stars"));
  StartHome("2026-12-25");
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtNote")->text().rfind("Yesterday 412", 0), 0u);
  Daily().Record(kChristmas, 5);
  EXPECT_EQ(Tilora::Game::Home::PanelHome::DailyNote(kChristmas, 3600), "Next game in 1 h");
}

// The targets against players of every strength over October 2026 on the game's own pieces: the
// year's calibration (README), with room for a month's smaller sample. Random play seldom earns a
// star, first-legal-move play on fewer than half the days, the one-move greedy player one star on
// most days and three on almost none, and the strong player that sets them three on every day.
TEST_F(DailyTest, TheTargetsHoldTheirCalibrationOverAMonth) {
  namespace R = Tilora::Game::Rules;
  StartHome("2026-11-01");
  const R::PieceCatalogue& cat = GameManager::Instance()->Catalogue();
  const int from = R::DayNumber({2026, 10, 1}), days = 31;
  int random = 0, first = 0, greedy = 0, greedyThree = 0, strongThree = 0;
  for (int day = from; day < from + days; ++day) {
    const R::DailyDeal& deal = Daily().Deal(day);
    const auto& t = Daily().Targets(day);
    R::PolicyStream stream(static_cast<std::uint64_t>(day) * 0x2545F4914F6CDD1Dull + 7);
    random += R::StarsFor(R::PlayDaily(deal, cat, [&](const R::GameState& g) { return R::ChooseRandom(g, stream); }).score, t) >= 1;
    first += R::StarsFor(R::PlayDaily(deal, cat, [](const R::GameState& g) { return R::ChooseFirst(g); }).score, t) >= 1;
    const int g = R::StarsFor(R::GreedyDailyScore(deal, cat), t);
    greedy += g >= 1;
    greedyThree += g == 3;
    strongThree += R::StarsFor(R::StrongDailyGame(deal, cat).score, t) == 3;
  }
  EXPECT_LE(random * 100, 20 * days) << random << " days";
  EXPECT_LE(first * 100, 50 * days) << first << " days";
  EXPECT_GE(greedy * 100, 70 * days) << greedy << " days";
  EXPECT_LE(greedyThree * 100, 15 * days) << greedyThree << " days";
  EXPECT_EQ(strongThree, days);
}

// The day's game continued at every count of pieces left, on an empty board: the tray holds what
// the deck still has (fewer than three near the end, a short tray refilled from the deck), and a
// game with one or two left can be finished.
TEST_F(DailyTest, ADaysGameContinuesAtEveryCountOfPiecesLeft) {
  struct Case {
    int left;
    int saved;  // pieces in the saved tray
  };
  std::vector<Case> cases;
  for (int left = 0; left <= 30; ++left) cases.push_back({left, std::min(left, 3)});
  cases.push_back({10, 1});  // a tray with empty slots and a deck to fill them
  cases.push_back({2, 1});   // one short, and one left in the deck
  cases.push_back({3, 0});   // an empty tray, three in the deck
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + " left, " + std::to_string(c.saved) + " in the tray");
    StartHome("2026-01-16");
    const int day = 15;
    const auto& deal = Daily().Deal(day);
    json puzzles = json::array();
    const int first = 30 - c.left;
    for (int i = 0; i < c.saved; ++i) {
      const auto& p = deal.pieces[static_cast<std::size_t>(first + i)];
      puzzles.push_back({{"levelId", p.levelId}, {"puzzleId", p.puzzleId}, {"color", static_cast<int>(p.color)}, {"angle", p.angle}});
    }
    const json record = {{"totalScore", 40},       {"life", 0},      {"totalTime", 0},          {"rocketMoveCount", 0},
                         {"otherMoveCount", 0},    {"listBlock", json::array()}, {"listPuzzle", puzzles},
                         {"date", "2026-01-16"},   {"piecesLeft", c.left}};
    Prefs::SetString(DailyChallenge::SaveKey(day), record.dump());
    OpenCalendar();
    Driver("click btnPlayDaily");
    Frames(2);
    json s = State();
    ASSERT_EQ(s["daily"]["date"], "2026-01-16");
    EXPECT_EQ(s["score"], 40);
    EXPECT_EQ(s["daily"]["piecesLeft"], c.left);
    int inTray = 0;
    for (const auto& slot : s["tray"]) inTray += !slot.is_null();
    EXPECT_EQ(inTray, std::min(c.left, 3)) << "the tray takes what the deck still has";
    if (!s["tray"].empty() && !s["tray"][0].is_null() && c.saved > 0) {
      const auto& p = deal.pieces[static_cast<std::size_t>(first)];
      EXPECT_EQ(s["tray"][0]["level"], p.levelId);
      EXPECT_EQ(s["tray"][0]["id"], p.puzzleId);
    }
    if (c.left <= 2) {
      // Every piece placed, far apart on the empty board: the game ends as finished.
      for (int i = 0; i < c.left; ++i) Driver("drag 0 " + std::to_string(i * 5) + " " + std::to_string(i * 5));
      Driver("wait 4");
      EXPECT_TRUE(play()->Daily()->ResultShown());
      EXPECT_EQ(State()["daily"]["piecesLeft"], 0);
      EXPECT_TRUE(DailyChallenge::Played(day));
      EXPECT_FALSE(DailyChallenge::HasSavedGame(day));
    } else {
      EXPECT_EQ(s["status"], 0) << "still playing";
    }
    TearDown();
    SetUp();
  }
}

// Every daily and statistics entry is range checked when the store is read: what is out of range
// is set aside (kept in prefs.aside.json, named on standard error), the rest kept; the first day
// played is worked out again from the day records.
TEST_F(DailyTest, TheStoresDailyAndStatisticsEntriesOutOfRangeAreSetAsideWhenRead) {
  const json record = {{"totalScore", 40}, {"life", 0},          {"totalTime", 0},
                       {"rocketMoveCount", 0}, {"otherMoveCount", 0}, {"listBlock", json::array()},
                       {"listPuzzle", json::array({{{"levelId", 0}, {"puzzleId", 0}, {"color", 1}, {"angle", 0}}})}};
  auto save = [&](const char* date, int left) {
    json r = record;
    r["date"] = date;
    r["piecesLeft"] = left;
    return r.dump();
  };
  const std::string stats = R"({"games":2,"best":9,"lines":1,"combo":1,"seconds":30,"last":[4,9]})";
  const json kept = {{"daily_best_2026-12-22", 1'000'000'000}, {"daily_stars_2026-12-22", 1}, {"daily_stars_2026-12-23", 3},
                     {"daily_best_2026-12-23", 0},           {"stats_classic", stats},     {"stats_daily_from", kChristmas - 10},
                     {"2best_score", 7},                     {"pref_daily_2026-12-25", save("2026-12-25", 5)},
                     {"pref_daily_record", "a finished game's record"}};
  const json spoilt = {{"daily_best_2026-12-20", -5},
                       {"daily_best_2026-12-21", 1'000'000'001},
                       {"daily_best_2026-02-30", 10},
                       {"daily_stars_2026-12-19", 4},
                       {"daily_stars_2026-12-18", "3"},
                       {"stats_time", R"({"games":-1,"best":9,"lines":1,"combo":1,"seconds":30,"last":[]})"},
                       {"stats_bomb", "not a record"},
                       {"stats_daily_from", "x"},
                       {"1best_score", -1},
                       {"pref_daily_2026-12-24", save("2026-12-23", 5)},
                       {"pref_daily_2026-12-17", save("2026-12-17", 31)},
                       {"pref_daily_2026-12-16", save("2026-12-16", 0)}};
  for (const json& first : {json("2026-12-01"), json(2147483647), json(kChristmas - 3), json(nullptr)}) {
    SCOPED_TRACE(first.dump());
    json store = kept;
    store.update(spoilt);
    store["stats_daily_from"] = "x";
    if (!first.is_null()) store["daily_first"] = first;
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << store.dump();
    testing::internal::CaptureStderr();
    StartHome("2026-12-25");
    const std::string err = testing::internal::GetCapturedStderr();
    json expected = kept;
    expected.erase("stats_daily_from");
    expected["daily_first"] = kChristmas - 3;  // 2026-12-22, the first day with a record
    json now = Prefs::All();
    for (const char* k : {"is_music_on", "is_sound_on"}) now.erase(k);
    EXPECT_EQ(now, expected);
    const json aside = json::parse(std::ifstream(dataDir / "prefs.aside.json"));
    for (const auto& [key, value] : spoilt.items()) {
      if (key == "stats_daily_from") continue;
      EXPECT_EQ(err.find(key + " set aside"), err.rfind(key + " set aside")) << key << " named once";
      EXPECT_NE(err.find(key + " set aside"), std::string::npos) << key << "\n" << err;
      EXPECT_EQ(aside.value(key, json()), value) << key;
    }
    EXPECT_EQ(err.find("daily_first set aside") != std::string::npos, first.is_string() || first == 2147483647) << err;
    const DailyChallenge::Totals totals = DailyChallenge::Since(0);
    EXPECT_EQ(totals.daysPlayed, 2);
    EXPECT_EQ(totals.stars, 4);
    EXPECT_EQ(DailyChallenge::SavedPiecesLeft(kChristmas), 5);
    TearDown();
    SetUp();
  }
}

TEST_F(DailyTest, TheCalendarShowsAPlayedDaysStarsAndKeepsTheDaysToComeClosed) {
  StartHome("2026-12-25");
  Daily().Record(kChristmas - 3, Daily().Targets(kChristmas - 3)[1]);
  // The home screen, built before: a new visit shows the stars.
  OpenCalendar();
  Driver("click btnDay22");
  json s = State();
  EXPECT_EQ(s["daily"]["date"], "2026-12-22");
  EXPECT_EQ(s["daily"]["stars"], 2);
  EXPECT_EQ(s["daily"]["streak"], 0);
  EXPECT_EQ(s["daily"]["bestStreak"], 1);
  Tilora::Engine::Node* cell = TransformUtils::GetTransformRecursive(scene().root(), "btnDay22");
  ASSERT_NE(cell, nullptr);
  const auto lit = Tilora::Engine::Sprite::Load("Ui/Star");
  EXPECT_EQ(TransformUtils::GetImageRecursive(cell, "imgStar2")->sprite(), lit);
  EXPECT_NE(TransformUtils::GetImageRecursive(cell, "imgStar3")->sprite(), lit);
  // A day still to come cannot be chosen.
  Tilora::Engine::Node* later = TransformUtils::GetTransformRecursive(scene().root(), "btnDay26");
  ASSERT_NE(later, nullptr);
  EXPECT_FALSE(later->GetComponent<Tilora::Engine::Button>()->interactable);
  Driver("click btnDay26", true);
  EXPECT_EQ(State()["daily"]["date"], "2026-12-22");
  // Earlier months open back to the first one played.
  Daily().Record(kChristmas - 40, 0);
  Driver("click btnClose");
  Driver("frames 20");
  OpenCalendar();
  Driver("click btnPrevMonth");
  EXPECT_EQ(TransformUtils::GetTextRecursive(scene().root(), "txtMonth")->text(), "November 2026");
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(scene().root(), "btnPrevMonth")->activeSelf());
}

}  // namespace
