// The day's game in the real app: its records in the store (a worse replay keeps the best, the
// streak across a gap), the result line, a game saved before midnight and finished after that
// counts for its own day, a saved game of the wrong day, and the calendar's stars and closed days.
#include "engine/core/Node.h"
#include "engine/platform/LocalDate.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/DailyManager.h"
#include "game/play/PlayManager.h"
#include "game/play/ScoreManager.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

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
                     {"2best_score", 7},                     {"pref_daily_2026-12-25", save("2026-12-25", 5)}};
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
