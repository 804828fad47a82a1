// Statistics: the record of a mode (its figures, the last scores, its text and what it accepts),
// games counted once through the real play scene (ended, revived, replayed, left for home,
// killed), and the popup on the home screen (tabs, chart, reset, keys, the driver's figures).
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Node.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/ModeTable.h"
#include "game/common/NumberText.h"
#include "game/common/TransformUtils.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupManager.h"
#include "game/home/PopupStats.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/model/RPuzzle.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/stats/DailyStats.h"
#include "game/stats/GameTally.h"
#include "game/stats/ModeStats.h"
#include "game/stats/StatsStore.h"
#include "support/PlayApp.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace Tilora::Game {
namespace {

using namespace Tilora::Engine;
using Common::GameMod;
using Common::ModeTable;
using Stats::GameFigures;
using Stats::ModeStats;
using Stats::OpenGame;
using nlohmann::json;

constexpr int kToOffer = 144;  // frames from the end of a game to its offer or its screen

TEST(ModeStatsTest, KeepsTheLastFiftyScoresAndAveragesTheLastTwenty) {
  ModeStats s;
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.Average(), 0);
  // Three games: the average rounds (5 / 3 = 1.67).
  s.Add({1, 2, 2, 10.4});
  s.Add({2, 0, 0, 0.2});
  s.Add({2, 5, 3, 20.0});
  EXPECT_EQ(s.Average(), 2);
  EXPECT_EQ(s.Games(), 3);
  EXPECT_EQ(s.Best(), 2);
  EXPECT_EQ(s.Lines(), 7);
  EXPECT_EQ(s.LongestCombo(), 3);
  EXPECT_EQ(s.Seconds(), 30);  // 10 + 0 + 20: each game's time rounded
  EXPECT_EQ(s.Last(), (std::vector<std::int64_t>{1, 2, 2}));

  ModeStats many;
  for (int score = 1; score <= 60; ++score) many.Add({score, 0, 0, 0.0});
  EXPECT_EQ(many.Games(), 60);
  ASSERT_EQ(many.Last().size(), ModeStats::LAST_KEPT);
  EXPECT_EQ(many.Last().front(), 11);
  EXPECT_EQ(many.Last().back(), 60);
  EXPECT_EQ(many.Average(), 51);  // 41..60: 50.5, rounded up
  EXPECT_EQ(many.Best(), 60);
}

TEST(ModeStatsTest, AnOpenGameShowsOnlyOnceItCountsAndAResetKeepsFollowingIt) {
  ModeStats s;
  s.Add({100, 1, 1, 60.0});
  s.open = OpenGame{{40, 2, 2, 30.0}, false};
  EXPECT_EQ(s.Shown().Games(), 1);
  s.open->counted = true;
  const ModeStats shown = s.Shown();
  EXPECT_EQ(shown.Games(), 2);
  EXPECT_EQ(shown.Last(), (std::vector<std::int64_t>{100, 40}));
  EXPECT_EQ(shown.Lines(), 3);
  EXPECT_FALSE(shown.open);

  s.Reset();
  EXPECT_TRUE(s.Shown().Empty());
  ASSERT_TRUE(s.open);
  EXPECT_FALSE(s.open->counted);
  EXPECT_EQ(s.open->figures, (GameFigures{40, 2, 2, 30.0}));
}

TEST(ModeStatsTest, TextReadsBackAndAnythingElseReadsAsNoStatistics) {
  ModeStats s;
  s.Add({1234, 7, 3, 95.0});
  s.Add({0, 0, 0, 180.0});
  s.open = OpenGame{{56, 4, 2, 12.25}, true};
  const std::string text = s.ToJson();
  ModeStats back = ModeStats::FromJson(text);
  EXPECT_EQ(back.ToJson(), text);
  EXPECT_EQ(back.Last(), s.Last());
  ASSERT_TRUE(back.open);
  EXPECT_EQ(back.open->figures.seconds, 12.3);  // kept to tenths
  EXPECT_LT(text.size(), 200u);

  // More than fifty scores stored (by hand): the newest fifty are read.
  json j = json::parse(text);
  j.erase("open");
  j["last"] = json::array();
  for (int i = 0; i < 70; ++i) j["last"].push_back(i);
  back = ModeStats::FromJson(j.dump());
  ASSERT_EQ(back.Last().size(), ModeStats::LAST_KEPT);
  EXPECT_EQ(back.Last().front(), 20);

  const std::string base = R"("best":5,"lines":1,"combo":1,"seconds":3,"last":[5])";
  ASSERT_FALSE(ModeStats::FromJson(R"({"games":1,)" + base + "}").Empty());
  for (const std::string& bad : std::vector<std::string>{
           "", "not json", "[1,2]", "7", R"({"games":1})",  // not a record, or figures missing
           R"({"games":-1,)" + base + "}",                    // negative
           R"({"games":1.5,)" + base + "}",                   // not whole
           R"({"games":"1",)" + base + "}",                   // text
           R"({"games":18446744073709551615,)" + base + "}",  // beyond any real count
           R"({"games":1,"best":5,"lines":1,"combo":1,"seconds":3,"last":{}})",
           R"({"games":1,"best":5,"lines":1,"combo":1,"seconds":3,"last":[5,-2]})",
           R"({"games":1,)" + base + R"(,"open":{"score":1,"lines":0,"combo":0,"seconds":1}})",  // no "counted"
           R"({"games":1,)" + base + R"(,"open":{"score":1,"lines":0,"combo":0,"seconds":-4,"counted":true}})",
           R"({"games":1,)" + base + R"(,"open":[]})"}) {
    const ModeStats read = ModeStats::FromJson(bad);
    EXPECT_TRUE(read.Empty()) << bad;
    EXPECT_FALSE(read.open) << bad;
  }
}

TEST(NumberTextTest, GroupsThousandsAndSpellsTime) {
  for (auto [value, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-5, "0"}})
    EXPECT_EQ(Common::NumberText::Grouped(value), text);
  for (auto [seconds, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0 s"}, {59, "59 s"}, {60, "1 min 0 s"}, {3599, "59 min 59 s"}, {3600, "1 h 0 min"},
           {4337100, "1,204 h 45 min"}})
    EXPECT_EQ(Common::NumberText::Duration(seconds), text);
}

class StatsTest : public Testing::PlayApp {
 protected:
  void StartHome() {
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register();
    Boot("HomeScene");
    Frames(1);
  }
  json State() { return json::parse(Driver("state")); }
  // What the statistics show for a mode, by its name in lower case.
  static json Shown(const char* mode) { return Stats::StatsStore::ShownJson()[mode]; }
  static int Score() { return play()->ScoreManager()->TotalScore(); }

  // A tray of three single blocks, so that every drop lands where it is asked.
  static void Singles() {
    tray()->RemoveAllOldPuzzles();
    tray()->LoadPuzzles({{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}});
  }
  void Drop(int col, int row) {
    Singles();
    Driver("drag 0 " + std::to_string(col) + " " + std::to_string(row));
    Frames(40);  // any clearing ends
  }
  // The bottom row filled but for its first cell, and with `column` the first column too: a drop
  // in that cell clears one line, or two at once.
  static void FillAroundFirstCell(bool column) {
    Play::GridManager::Cells cells;
    for (int x = 1; x < GameConfig::GRID_WIDTH; ++x) cells.push_back(grid()->ListBlock()[x][0]);
    for (int y = 1; column && y < GameConfig::GRID_HEIGHT; ++y) cells.push_back(grid()->ListBlock()[0][y]);
    grid()->VirtualFill(cells, Common::BlockColor::RED);
    grid()->FillBlock(cells);
  }
  // The end of the game and its offer declined: the game-over screen, its interstitial closed.
  void EndAndDecline() {
    EndByNoMove();
    Frames(kToOffer);
    Driver("click btnClose");
    Frames(90);
    if (!State()["ad"].is_null()) Driver("click btnCloseAd");
    Frames(30);
  }
  // A button of the score bar that its pause opens (home, replay).
  void FromPause(const std::string& name) {
    Driver("click btnPause");
    Driver("click " + name);
    Frames(2);
  }
  void WatchWholeVideo() {
    Driver("click btnWatchVideo");
    ASSERT_EQ(State()["ad"], "rewarded");
    Driver("wait 5");
    Driver("click btnCloseAd");
    Frames(1);
  }
  // A finished game of the daily challenge on `day` (days from 2026-01-01) earning `stars`.
  static void PlayDaily(int day, int stars) {
    Common::DailyChallenge& daily = Common::GameManager::Instance()->Daily();
    const auto& targets = daily.Targets(day);
    ASSERT_EQ(daily.Record(day, stars > 0 ? targets[static_cast<std::size_t>(stars - 1)] : targets[0] - 1), stars);
  }
  // The Daily tab's own figures as the popup shows them and as `state` has them.
  json DailyShown() {
    Driver("click btnTabDaily");
    const json daily = State()["stats"]["daily"];
    for (auto [label, field] : std::vector<std::pair<const char*, const char*>>{
             {"txtDays", "daysPlayed"}, {"txtStars", "stars"}, {"txtStreak", "bestStreak"}})
      EXPECT_EQ(json::parse(Driver(std::string("find ") + label))["text"], std::to_string(daily[field].get<int>())) << label;
    return {daily["daysPlayed"], daily["stars"], daily["bestStreak"]};
  }
  // A node of the statistics popup.
  static Node* Find(const std::string& name) {
    const Home::BasePopup* popup = Home::HomeManager::Instance()->popupManager->Get(PopupKey::STATS);
    return Utils::TransformUtils::GetTransformRecursive(popup->Root(), name);
  }
  static RectTransform* Rect(Node* n) { return n->GetComponent<RectTransform>(); }
  // The statistics popup, opened on the home screen.
  Home::PopupStats* OpenStats() {
    Driver("click btnStats");
    Frames(30);
    return static_cast<Home::PopupStats*>(Home::HomeManager::Instance()->popupManager->Get(PopupKey::STATS));
  }
};

TEST_F(StatsTest, ThreeGamesGiveTheirCountsBestAverageLastScoresLinesAndTime) {
  StartGame(GameMod::Classic);
  Frames(60);  // the ads have loaded
  std::vector<int> scores;
  // The first game: a drop that clears two rows at once, then one more.
  std::int64_t seconds = 0;
  FillAroundFirstCell(true);
  Drop(0, 0);
  Drop(5, 5);
  ASSERT_GT(Score(), GameConfig::SCORE_PER_LINE[1]);
  scores.push_back(Score());
  seconds += std::llround(play()->Tally()->Figures().seconds);
  EndAndDecline();
  ASSERT_EQ(State()["status"], 2);
  // Two more, of one drop and of three.
  for (int drops : {1, 3}) {
    Driver("click btnReplay");
    Frames(2);
    for (int k = 0; k < drops; ++k) Drop(k, 4);
    scores.push_back(Score());
    seconds += std::llround(play()->Tally()->Figures().seconds);
    EndAndDecline();
  }
  ASSERT_EQ(scores.size(), 3u);
  EXPECT_EQ(scores[1], 1);
  EXPECT_EQ(scores[2], 3);

  Driver("click btnHome");
  Frames(2);
  OpenStats();
  const json stats = State()["stats"];
  const json classic = stats["classic"];
  EXPECT_EQ(classic["games"], 3);
  EXPECT_EQ(classic["best"], scores[0]);
  EXPECT_EQ(classic["average20"], (scores[0] + scores[1] + scores[2] + 1) / 3);
  EXPECT_EQ(classic["last"], json(scores));
  EXPECT_EQ(classic["lines"], 2);
  EXPECT_EQ(classic["longestCombo"], 2);
  EXPECT_GT(seconds, 0);
  EXPECT_EQ(classic["seconds"], seconds);
  for (const char* other : {"time", "bomb"}) {
    EXPECT_EQ(stats[other]["games"], 0) << other;
    EXPECT_EQ(stats[other]["last"], json::array()) << other;
  }
  // The best score the home screen shows is the game's own record, untouched.
  EXPECT_EQ(Prefs::GetInt("0best_score"), scores[0]);
}

TEST_F(StatsTest, ARevivedGameCountsOnceWithItsFinalScore) {
  StartGame(GameMod::Bomb);
  Frames(60);
  Drop(2, 2);
  EndByNoMove();
  Frames(kToOffer);
  WatchWholeVideo();
  ASSERT_EQ(State()["status"], 0);
  EXPECT_EQ(Shown("bomb")["games"], 0) << "the offer is no end";
  play()->ScoreManager()->AddScore(7);  // the revived game goes on scoring
  EndAndDecline();
  EXPECT_EQ(Shown("bomb")["games"], 1);
  EXPECT_EQ(Shown("bomb")["last"], json::array({Score()}));
  // The screen's replay starts a new game; the ended one is not counted again.
  Driver("click btnReplay");
  Frames(2);
  EXPECT_EQ(Shown("bomb")["games"], 1);
}

TEST_F(StatsTest, AGameGivenUpByReplayCountsWithItsScoreAndOneWithoutAMoveDoesNot) {
  StartGame(GameMod::Time);
  Drop(1, 1);
  Drop(3, 1);
  const int score = Score();
  FromPause("btnReplay");
  EXPECT_EQ(Shown("time")["games"], 1);
  EXPECT_EQ(Shown("time")["last"], json::array({score}));
  Frames(30);
  FromPause("btnReplay");  // before the first move
  EXPECT_EQ(Shown("time")["games"], 1);
}

TEST_F(StatsTest, AGameLeftForHomeCountsAtOnceAndOnlyOnceWhenItEnds) {
  StartGame(GameMod::Classic);
  Frames(60);
  Drop(4, 4);
  FromPause("btnHome");
  EXPECT_EQ(State()["scene"], "HomeScene");
  EXPECT_EQ(Shown("classic")["games"], 1);
  EXPECT_EQ(Shown("classic")["last"], json::array({1}));

  // Back to the same game, two more points, and its end.
  Driver("click btnClassic");
  Frames(2);
  ASSERT_EQ(Score(), 1) << "the game came back";
  EXPECT_EQ(Shown("classic")["games"], 1);
  Drop(6, 6);
  Drop(7, 7);
  EndAndDecline();
  EXPECT_EQ(Shown("classic")["games"], 1);
  EXPECT_EQ(Shown("classic")["last"], json::array({3}));
}

TEST_F(StatsTest, PlayTimeCountsOnlyWhileTheGameIsPlayed) {
  StartGame(GameMod::Classic);
  auto seconds = [] { return play()->Tally()->Figures().seconds; };
  const double start = seconds();
  Frames(120);
  EXPECT_NEAR(seconds() - start, 2.0, 1e-3);
  Driver("click btnPause");
  const double paused = seconds();
  Frames(300);
  EXPECT_EQ(seconds(), paused);
  Driver("click btnResume");
  Frames(60);
  EXPECT_NEAR(seconds() - paused, 1.0, 0.05);
  // Over: the banner and the offer are no play.
  Drop(0, 0);
  EndByNoMove();
  const double over = seconds();
  Frames(kToOffer + 60);
  EXPECT_EQ(seconds(), over);
}

TEST_F(StatsTest, AKilledGameCarriesOnWithItsFiguresAndOneWhoseSaveIsGoneCounts) {
  StartGame(GameMod::Classic);
  FillAroundFirstCell(false);
  Drop(0, 0);  // one line; the move's save keeps the figures
  Frames(60);
  const GameFigures before = play()->Tally()->Figures();
  ASSERT_EQ(before.lines, 1);
  Driver("pause");  // the app leaves: saved
  Restart(GameMod::Classic);
  ASSERT_EQ(Score(), before.score);
  EXPECT_EQ(play()->Tally()->Figures().lines, 1);
  EXPECT_NEAR(play()->Tally()->Figures().seconds, before.seconds, 0.1);
  EXPECT_EQ(Shown("classic")["games"], 0) << "still in progress";

  // The figures of a game whose save can no longer be read belong to a game that is over.
  App::Instance().Shutdown();
  json prefs = json::parse(std::ifstream(dataDir / "prefs.json"));
  prefs["pref_classical"] = "{not a game";
  Seed(prefs);
  StartGame(GameMod::Classic);
  EXPECT_EQ(Score(), 0);
  EXPECT_EQ(Shown("classic")["games"], 1);
  EXPECT_EQ(Shown("classic")["last"], json::array({before.score}));
  EXPECT_EQ(Shown("classic")["lines"], 1);
}

TEST_F(StatsTest, AGameKilledAtItsOfferCountsOnceWhenTheOfferIsDeclinedAfterTheRestart) {
  StartGame(GameMod::Classic);
  Frames(60);
  FillAroundFirstCell(false);
  Drop(0, 0);
  const int score = Score();
  EndByNoMove();
  Frames(kToOffer);
  Restart(GameMod::Classic);
  Frames(30);
  ASSERT_EQ(State()["status"], 2) << "the game comes back at its offer";
  EXPECT_EQ(Shown("classic")["games"], 0);
  Driver("click btnClose");
  Frames(2);
  EXPECT_EQ(Shown("classic")["games"], 1);
  EXPECT_EQ(Shown("classic")["last"], json::array({score}));
  EXPECT_EQ(Shown("classic")["lines"], 1) << "its figures came back with it";
  Restart(GameMod::Classic);
  EXPECT_EQ(Score(), 0);
  EXPECT_EQ(Shown("classic")["games"], 1);
}

TEST_F(StatsTest, AStoreFromBeforeStatisticsOpensWithNoneAndTheFiguresShowOnlyWithThePopup) {
  const json old = {{"is_music_on", 0},        {"star_count", 3},           {"0best_score", 4200},
                    {"2best_score", 90},        {"pref_time", "{}"}};
  Seed(old);
  StartHome();
  EXPECT_FALSE(State().contains("stats"));
  Home::PopupStats* popup = OpenStats();
  const json state = State();
  ASSERT_EQ(state["popup"], "Home/PopupStats");
  for (const auto& mode : ModeTable::All()) {
    const json figures = state["stats"][ModeTable::LowerName(mode)];
    json none = {{"games", 0}, {"best", 0}, {"average20", 0}, {"lines", 0}, {"longestCombo", 0}, {"seconds", 0},
                 {"last", json::array()}};
    if (mode.mode == GameMod::Daily) none.update({{"daysPlayed", 0}, {"stars", 0}, {"bestStreak", 0}});
    EXPECT_EQ(figures, none) << mode.name;
    Driver(std::string("click btnTab") + mode.name);
    EXPECT_EQ(json::parse(Driver("find txtEmpty"))["active"], true) << mode.name;
    EXPECT_TRUE(popup->Bars().empty());
  }
  EXPECT_EQ(json::parse(Driver("find txtGames"))["text"], "0");
  EXPECT_EQ(json::parse(Driver("find txtTime"))["text"], "0 s");
  // The Daily tab (the last) says so the same way, its own three figures at 0.
  for (const char* name : {"txtDays", "txtStars", "txtStreak"}) EXPECT_EQ(json::parse(Driver(std::string("find ") + name))["text"], "0") << name;
  Driver("click btnClose");
  Frames(30);
  EXPECT_FALSE(State().contains("stats"));
  // Nothing of the old store changed by opening it.
  for (const auto& [key, value] : old.items()) EXPECT_EQ(Prefs::All()[key], value) << key;
}

TEST_F(StatsTest, TheChartHasABarForEachOfTheLastFiftyScoresNewestAtTheRightBestInGold) {
  ModeStats classic;
  for (int i = 0; i < 55; ++i) classic.Add({100 + i * 10, 0, 0, 60.0});
  classic.Add({300, 1, 1, 60.0});  // the newest, below the best
  ModeStats bomb;
  bomb.Add({700, 4, 2, 125.0});
  Seed({{"stats_classic", classic.ToJson()}, {"stats_bomb", bomb.ToJson()}});
  StartHome();
  Home::PopupStats* popup = OpenStats();
  ASSERT_EQ(popup->ShownTab(), 0u) << "opens on the mode last chosen (Classic in a new run)";
  const auto& bars = popup->Bars();
  ASSERT_EQ(bars.size(), ModeStats::LAST_KEPT);
  float lastX = -1e9f;
  for (Node* bar : bars) {
    EXPECT_GT(bar->localPosition().x, lastX);
    lastX = bar->localPosition().x;
  }
  // Heights follow the scores; the best game's bar is gold, the others are not.
  const auto height = [&](std::size_t i) { return bars[i]->GetComponent<RectTransform>()->size.y; };
  const std::int64_t best = classic.Best();
  EXPECT_NEAR(height(49) / height(48), 300.f / static_cast<float>(best), 1e-3f);
  EXPECT_EQ(bars[48]->GetComponent<Image>()->sprite(), Sprite::Load(Home::PopupStats::BAR_BEST));
  EXPECT_EQ(bars[49]->GetComponent<Image>()->sprite(), Sprite::Load(Home::PopupStats::BAR));
  EXPECT_EQ(json::parse(Driver("find txtBestLine"))["text"], "Best " + Common::NumberText::Grouped(best));
  EXPECT_EQ(json::parse(Driver("find txtEmpty"))["active"], false);
  EXPECT_EQ(json::parse(Driver("find txtGames"))["text"], "56");

  Driver("click btnTabBomb");
  ASSERT_EQ(popup->ShownTab(), 2u);
  ASSERT_EQ(popup->Bars().size(), 1u);
  EXPECT_EQ(json::parse(Driver("find txtChartTitle"))["text"], "Last game");
  EXPECT_EQ(json::parse(Driver("find txtCombo"))["text"], "2 lines");
  EXPECT_EQ(json::parse(Driver("find txtTime"))["text"], "2 min 5 s");
  // A lone game's bar is no wider than one of ten; it stands at the right end.
  EXPECT_GT(popup->Bars()[0]->localPosition().x, 0.f);
  Driver("click btnTabTime");
  EXPECT_TRUE(popup->Bars().empty());
  EXPECT_EQ(json::parse(Driver("find txtEmptyHint"))["text"], "Finish a Time game to see it here");
}

TEST_F(StatsTest, ResetAsksFirstAndKeepsBestScoresSavedGamesAndAGameInProgress) {
  StartGame(GameMod::Classic);
  Frames(60);
  Drop(2, 2);
  EndAndDecline();
  Driver("click btnReplay");
  Frames(2);
  Drop(3, 3);
  FromPause("btnHome");  // the game in progress is saved, and counted
  const std::string saved = Prefs::GetString("pref_classical");
  ASSERT_FALSE(saved.empty());
  const int best = Prefs::GetInt("0best_score");
  ASSERT_GT(best, 0);
  ASSERT_EQ(Shown("classic")["games"], 2);

  Home::PopupStats* popup = OpenStats();
  Driver("click btnReset");
  Frames(30);
  ASSERT_TRUE(popup->IsAsking());
  // Only the question's buttons can be reached; Escape answers "Cancel".
  std::set<std::string> reachable;
  for (Button* b : FocusNavigator::Reachable()) reachable.insert(b->node()->name());
  EXPECT_EQ(reachable, (std::set<std::string>{"btnConfirmReset", "btnCancel"}));
  Driver("key Escape");
  EXPECT_FALSE(popup->IsAsking());
  EXPECT_EQ(State()["popup"], "Home/PopupStats");
  EXPECT_EQ(Shown("classic")["games"], 2);

  Driver("click btnReset");
  Frames(30);
  Driver("click btnConfirmReset");
  Frames(1);
  EXPECT_FALSE(popup->IsAsking());
  EXPECT_EQ(State()["stats"]["classic"]["games"], 0);
  EXPECT_EQ(json::parse(Driver("find txtEmpty"))["active"], true);
  EXPECT_EQ(Prefs::GetInt("0best_score"), best);
  EXPECT_EQ(Prefs::GetString("pref_classical"), saved);

  // The game in progress counts again, once, when it ends.
  Driver("click btnClose");
  Frames(30);
  Driver("click btnClassic");
  Frames(2);
  EndAndDecline();
  EXPECT_EQ(Shown("classic")["games"], 1);
  EXPECT_EQ(Shown("classic")["last"], json::array({1}));
}

TEST_F(StatsTest, TheKeysReachEveryTabAndTheResetButton) {
  StartHome();
  OpenStats();
  std::set<std::string> reachable;
  for (Button* b : FocusNavigator::Reachable()) reachable.insert(b->node()->name());
  std::set<std::string> expected{"btnClose", "btnReset"};
  for (const auto& mode : ModeTable::All()) expected.insert(std::string("btnTab") + mode.name);
  EXPECT_EQ(reachable, expected);
  Driver("key Escape");
  Frames(30);
  EXPECT_EQ(State()["popup"], nullptr);
}

TEST_F(StatsTest, TheDailyTabCountsTheDaysPlayedTheirBestStarsAndTheBestStreakFromTheCalendarsRecords) {
  constexpr int kDec1 = 334;  // 2026-12-01
  StartHome();
  Driver("date 2026-12-10");
  // Two days with stars, a day played without one, four in a row, a day missed, today.
  for (auto [date, stars] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 0}, {5, 3}, {6, 2}, {7, 3}, {8, 1}, {10, 2}})
    PlayDaily(kDec1 + date - 1, stars);
  PlayDaily(kDec1 + 6, 1);  // a worse replay of the 7th: the day keeps its three stars
  Home::PopupStats* popup = OpenStats();
  const float fullChart = Rect(Find("chart"))->size.y;
  EXPECT_FALSE(Find("wellDaily")->activeInHierarchy()) << "only the Daily tab has the strip";
  EXPECT_EQ(DailyShown(), json({8, 14, 4}));
  EXPECT_EQ(Common::DailyChallenge::Streaks().best, 4) << "the calendar's best streak is the same";
  EXPECT_TRUE(Find("wellDaily")->activeInHierarchy());
  EXPECT_EQ(Rect(Find("chart"))->size.y, fullChart - Home::PopupStats::DAILY_CHART_CUT) << "the chart makes room under the strip";
  EXPECT_EQ(json::parse(Driver("find txtEmpty"))["active"], true) << "no game of the statistics' own yet";

  // The chart comes back whole on another tab; a game of the day that ends counts at once.
  Driver("click btnTabBomb");
  EXPECT_EQ(Rect(Find("chart"))->size.y, fullChart);
  EXPECT_FALSE(Find("wellDaily")->activeInHierarchy());
  Driver("date 2026-12-11");
  PlayDaily(kDec1 + 10, 3);
  EXPECT_EQ(DailyShown(), json({9, 17, 4}));
  EXPECT_EQ(popup->ShownTab(), 3u);
}

TEST_F(StatsTest, ResetCountsTheDailyFiguresFromThenOnAndLeavesTheCalendarsRecords) {
  constexpr int kDec1 = 334;
  StartHome();
  Driver("date 2026-12-03");
  PlayDaily(kDec1, 2);
  PlayDaily(kDec1 + 1, 3);
  const auto records = [] {
    json kept = json::object();
    for (const auto& [key, value] : Prefs::All().items())
      if (key.rfind("daily_", 0) == 0) kept[key] = value;
    return kept;
  };
  const json before = records();
  ASSERT_EQ(before.size(), 5u);  // two bests, two stars, the first day
  const Rules::Streaks streaks = Common::DailyChallenge::Streaks();
  OpenStats();
  ASSERT_EQ(DailyShown(), json({2, 5, 2}));
  const auto reset = [&] {
    Driver("click btnReset");
    Frames(30);
    Driver("click btnConfirmReset");
    Frames(1);
  };
  reset();
  EXPECT_EQ(DailyShown(), json({0, 0, 0}));
  EXPECT_EQ(records(), before) << "the calendar's and the best scores' own data";
  EXPECT_EQ(Common::DailyChallenge::Streaks(), streaks);

  // Today had not been played: its game counts when it ends.
  PlayDaily(kDec1 + 2, 1);
  EXPECT_EQ(DailyShown(), json({1, 1, 1}));
  // Reset once today is played: today's game is one from before it, tomorrow's counts.
  reset();
  EXPECT_EQ(DailyShown(), json({0, 0, 0}));
  PlayDaily(kDec1 + 2, 3);
  EXPECT_EQ(DailyShown(), json({0, 0, 0}));
  Driver("date 2026-12-04");
  PlayDaily(kDec1 + 3, 2);
  EXPECT_EQ(DailyShown(), json({1, 2, 1}));
  EXPECT_EQ(Prefs::GetInt(Stats::DailyStats::PREF_FROM), kDec1 + 3);
}

}  // namespace
}  // namespace Tilora::Game
