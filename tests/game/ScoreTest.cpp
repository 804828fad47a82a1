// The score bar through the real play scene, headless and seeded: the counting display, the
// best label, the level rule, the pause panel and the bar's home, replay, music and sound buttons.
#include "engine/anim/Animator.h"
#include "engine/anim/PanelFade.h"
#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Enums.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/TransformUtils.h"
#include "game/play/FadingScore.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/TimebarManager.h"
#include "game/play/ScoreManager.h"
#include "support/HeadlessApp.h"

#include <SDL.h>
#include <SDL_image.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::GameLevel;
using Common::GameManager;
using Common::GameMod;
using Common::GameState;
using Utils::TransformUtils;

// Fixture shared by the tests here. A test calls BootPlay first, then reaches the running scene
// through the accessors below and drives it with Driver commands and Frames. The accessors look
// the managers up on each call, so they stay right after a replay has swapped the scene.
class ScoreTest : public Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Common::GameSetup::Register();
  }

  // Starts a game on a store that holds `prefs` (written before the app opens it).
  void BootPlay(const nlohmann::json& prefs = nlohmann::json::object(), int width = 720, int height = 1280,
                GameMod mode = GameMod::Classic) {
    // The directory and prefs.json must exist before Boot, because the stored best, saved game and
    // switches are picked up from there during start-up. The stream is a temporary, so the file is
    // flushed and closed by the end of this statement.
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << prefs.dump();
    Boot("PlayScene", nullptr, width, height);
    GameManager::Instance()->SetGameMod(mode);  // read when the scene starts, at the first frame
    // The first frame starts the scene with the chosen mode; the managers the tests use are
    // expected from here on.
    Frames(1);
    ASSERT_NE(Score(), nullptr);
  }

  static PlayManager* Play() { return PlayManager::Instance(); }
  // Gives null while there is no PlayManager, which lets BootPlay and the replay test assert on
  // it. Bar has no such guard and needs a booted scene.
  static ScoreManager* Score() { return Play() ? Play()->ScoreManager() : nullptr; }
  Node* Bar() const { return Score()->ScoreTaskbar(); }
  nlohmann::json State() { return nlohmann::json::parse(Driver("state")); }
  // Looks the clip up in the mixer's list of playing clips, as reported by the driver's state, so
  // it tells what sounds right now and not what was once started.
  bool Playing(const std::string& clip) {
    auto state = State();
    for (const auto& p : state["audio"]["playing"])
      if (p == clip) return true;
    return false;
  }
  // Frames until the display has caught up; each frame's step.
  std::vector<int> CountSteps() {
    std::vector<int> steps;
    // The guard stops after 2000 frames, so a display that never reaches the total ends in a wrong
    // step list instead of a hang.
    for (int guard = 0; guard < 2000 && Score()->IScore() != Score()->TotalScore(); ++guard) {
      int before = Score()->IScore();
      Frames(1);
      steps.push_back(Score()->IScore() - before);
      // The label must agree with the counter on every frame, not just at the end.
      EXPECT_EQ(Score()->TxtScore()->text(), std::to_string(Score()->IScore()));
    }
    return steps;
  }
};

TEST_F(ScoreTest, DisplayCountsByTensWhileTheGapIsAHundredOrMoreThenByOnes) {
  BootPlay();
  struct Case {
    int gain, tens, ones;
  };
  // The gap is judged anew each frame. For 250, sixteen steps of 10 bring it to 90, and the rest
  // goes by ones. For 100, one step of 10 is taken because 100 itself still counts as large, then
  // 90 ones. The cases run on in one game, so each starts from the previous total.
  for (Case c : {Case{5, 0, 5}, Case{100, 1, 90}, Case{250, 16, 90}}) {
    int start = Score()->TotalScore();
    Score()->GenerateScore({0.f, 0.f, 0.f}, c.gain);
    // The total jumps at once; only the display lags behind it.
    EXPECT_EQ(Score()->TotalScore(), start + c.gain);
    std::vector<int> expected(c.tens, 10);
    expected.insert(expected.end(), c.ones, 1);
    EXPECT_EQ(CountSteps(), expected) << "gain of " << c.gain;
    // A few more frames would reveal a display that overshoots or keeps counting after it has
    // caught up.
    Frames(3);
    EXPECT_EQ(Score()->IScore(), start + c.gain) << "the display rests on the total";
  }
  auto state = State();
  // 5 + 100 + 250 from the three cases.
  EXPECT_EQ(state["score"], 355);
  EXPECT_EQ(state["shown"], 355);
}

TEST_F(ScoreTest, NewGameKeepsTheTemplateScoreTextAndShowsTheStoredBest) {
  BootPlay({{"0best_score", 300}});
  EXPECT_EQ(Score()->TxtScore()->text(), "0");
  EXPECT_EQ(Score()->TxtBestScore()->text(), "300");
  EXPECT_EQ(State()["best"], 300);
}

TEST_F(ScoreTest, BestLabelFollowsTheCountingScoreOncePastTheStoredBest) {
  // The second key holds a much larger best. The label still has to start at 300, so a Classic
  // game must read 0best_score and not 1best_score.
  BootPlay({{"0best_score", 300}, {"1best_score", 5000}});
  // 23 steps of 10 bring the display to 230 with a gap of 90, and from there it counts by ones. It
  // therefore crosses the stored best one point at a time, and 301 is the first value that the
  // best label has to copy.
  Score()->GenerateScore({0.f, 0.f, 0.f}, 320);
  while (Score()->IScore() != Score()->TotalScore()) {
    Frames(1);
    int shown = Score()->IScore();
    if (shown > 300)
      ASSERT_EQ(Score()->TxtBestScore()->text(), std::to_string(shown));
    else
      ASSERT_EQ(Score()->TxtBestScore()->text(), "300") << "shown " << shown;
  }
  // The state reports the best as shown, which has moved to 320, while BestScore and the store
  // below keep 300.
  EXPECT_EQ(State()["best"], 320);
  EXPECT_EQ(Score()->BestScore(), 300) << "the stored best changes only at game over";
  EXPECT_EQ(Prefs::GetInt("0best_score", -1), 300);
}

TEST_F(ScoreTest, AbsentBestScoreShowsZero) {
  BootPlay();
  EXPECT_EQ(Score()->TxtBestScore()->text(), "0");
  EXPECT_EQ(State()["best"], 0);
}

TEST_F(ScoreTest, LevelRisesPastEachThresholdAndStaysOnAThreshold) {
  BootPlay();
  struct Case {
    int total;
    GameLevel level;
  };
  // Each threshold is tried on the value and one above it: 250 is still VERY_EASY and 251 is EASY,
  // so the comparison is strictly greater. Totals rise through the list, so no step has to take
  // points away.
  for (Case c : {Case{0, GameLevel::VERY_EASY}, Case{250, GameLevel::VERY_EASY}, Case{251, GameLevel::EASY},
                 Case{500, GameLevel::EASY}, Case{501, GameLevel::MEDIUM}, Case{750, GameLevel::MEDIUM},
                 Case{751, GameLevel::HARD}, Case{1000, GameLevel::HARD}, Case{1001, GameLevel::EXTREME},
                 Case{5000, GameLevel::EXTREME}}) {
    // Adds just the difference, so the total lands on the case's value: from 250 to 251 it adds 1.
    Score()->AddScore(c.total - Score()->TotalScore());
    EXPECT_EQ(Play()->GameLevel(), c.level) << "total " << c.total;
  }
}

TEST_F(ScoreTest, LoadScoreSetsTotalAndDisplayAtOnce) {
  BootPlay({{"0best_score", 300}});
  // 600 is above the stored 300, so the best label follows too, and it lies between 501 and 750,
  // so the level becomes MEDIUM without any AddScore call.
  Score()->LoadScore(600);
  EXPECT_EQ(Score()->IScore(), 600);
  EXPECT_EQ(Score()->TxtScore()->text(), "600");
  EXPECT_EQ(Score()->TxtBestScore()->text(), "600");
  EXPECT_EQ(Play()->GameLevel(), GameLevel::MEDIUM);
  // Frames are run to show that the display does not start counting again after a load.
  Frames(2);
  EXPECT_EQ(Score()->IScore(), 600);
}

TEST_F(ScoreTest, FloatingScoreRisesFromWhereEachPieceWasReleased) {
  BootPlay();
  Node* canvas = Play()->MainCanvas();
  // Both scores are given without a frame between them, so the first label is still in use and the
  // second call has to bring out another one instead of moving it.
  Score()->GenerateScore({1.f, -1.f, 0.f}, 12);
  Score()->GenerateScore({-1.5f, 0.5f, 0.f}, 130);  // the pooled label is still floating
  std::vector<FadingScore*> labels;
  canvas->GetComponentsInChildren(labels);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->TxtScore()->text(), "+12");
  EXPECT_NEAR(labels[0]->node()->position().x, 1.f, 1e-3f);
  EXPECT_NEAR(labels[0]->node()->position().y, -1.f, 1e-3f);
  EXPECT_EQ(labels[1]->TxtScore()->text(), "+130");
  EXPECT_NEAR(labels[1]->node()->position().x, -1.5f, 1e-3f);
  EXPECT_NEAR(labels[1]->node()->position().y, 0.5f, 1e-3f);
  for (auto* label : labels) EXPECT_EQ(label->node()->parent(), canvas);
  // Long enough for both labels to finish and leave the canvas.
  Frames(70);
  // Cleared so that pointers from the first search cannot be counted in the second.
  labels.clear();
  canvas->GetComponentsInChildren(labels);
  EXPECT_TRUE(labels.empty()) << "both labels went back to the pool";
}

// Released on the top row or lower down, the label stays readable below the bar for its whole
// rise; lower down it starts where the piece was released.
TEST_F(ScoreTest, FloatingScoreEndsItsRiseBelowTheBar) {
  BootPlay();
  const float barBottom = Bar()->GetComponent<RectTransform>()->worldBounds().min.y;
  // Slightly under the board's upper limit, where a label rising freely from the release point is
  // most likely to run into the bar.
  const float topRow = Play()->GridManager()->MaxLimit().y - 0.3f;
  for (float y : {topRow, 0.f}) {
    SCOPED_TRACE(y);
    Score()->GenerateScore({0.5f, y, 0.f}, 13);
    std::vector<FadingScore*> labels;
    Play()->MainCanvas()->GetComponentsInChildren(labels);
    // Also proves on the second pass that the label of the first one is gone from the canvas.
    ASSERT_EQ(labels.size(), 1u);
    Node* label = labels[0]->node();
    // Only the lower release must start exactly where the piece was let go; the one on the top row
    // may be moved down to leave room for its rise.
    if (y == 0.f) {
      EXPECT_NEAR(label->position().y, 0.f, 1e-4f);
    }
    auto* box = labels[0]->TxtScore()->node()->GetComponent<RectTransform>();
    // Runs until the label is switched off, with a cap of 120 frames. The check comes before the
    // frame step, so the starting position is tested as well.
    for (int f = 0; f < 120 && label->activeSelf(); ++f) {
      ASSERT_LT(box->worldBounds().max.y, barBottom) << "frame " << f;
      Frames(1);
    }
    EXPECT_FALSE(label->activeSelf()) << "the label went back to the pool";
  }
}

// Released at either side of the board, a wide label stays whole on screen through its pop and
// rise (it starts further in): no pixel of its white text reaches the screen's edge columns.
TEST_F(ScoreTest, FloatingScoreStaysOnScreenAtTheBoardsSides) {
  BootPlay();
  // Near-white pixels in the three outermost columns on either side of a drawn frame.
  auto whiteAtEdges = [&] {
    const std::string file = (dataDir / "frame.png").string();
    Driver("screen " + file);
    // A failed load or conversion returns -1, which no check accepts as 0, so a missing picture
    // cannot pass for clean edges.
    SDL_Surface* png = IMG_Load(file.c_str());
    if (!png) return -1;
    // RGBA32 puts red, green, blue and alpha in that byte order on any machine, so p[0] to p[2]
    // below are the colours whatever format the PNG was loaded in. The result is a new surface, so
    // the loaded one can be freed straight away.
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(png);
    if (!frame) return -1;
    int count = 0;
    for (int y = 0; y < frame->h; ++y)
      for (int x : {0, 1, 2, frame->w - 3, frame->w - 2, frame->w - 1}) {
        // Rows are stepped by pitch and not by width times 4, since a surface may pad its rows.
        const auto* p = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch + x * 4;
        if (p[0] >= 235 && p[1] >= 235 && p[2] >= 235) ++count;
      }
    SDL_FreeSurface(frame);
    return count;
  };
  // Without this baseline, white scenery at the edges could be mistaken for the label.
  ASSERT_EQ(whiteAtEdges(), 0) << "nothing white at the edges before a label shows";
  for (float x : {Play()->GridManager()->MinLimit().x, Play()->GridManager()->MaxLimit().x}) {
    SCOPED_TRACE(x);
    Score()->GenerateScore({x, 0.f, 0.f}, 1024);
    int frame = 0;
    for (int at : {3, 8, 20, 40}) {  // growing, at its largest (0.13 s), rising, fading
      // The list holds frame numbers counted from the release, so only the difference is run: 3,
      // 5, 12 and then 20 frames.
      Frames(at - frame);
      frame = at;
      EXPECT_EQ(whiteAtEdges(), 0) << "frame " << at;
    }
    // Lets this label finish, so that it cannot show up in the pictures taken for the other side.
    Frames(70);
  }
}

// The bar swaps the score for its buttons (and back) without a frame that shows both.
TEST_F(ScoreTest, PauseSwapNeverShowsTheScoreAndTheButtonsTogether) {
  BootPlay();
  auto shown = [&](const char* group, const char* part) {
    Node* g = TransformUtils::GetTransformRecursive(Bar(), group);
    Node* n = TransformUtils::GetTransformRecursive(g, part);
    // A part counts as visible only if its group is active and it is drawn with more than a trace
    // of alpha, so a group that is active but still faded out does not count.
    return g->activeInHierarchy() && n->GetComponent<Graphic>()->drawnAlpha() > 0.02f;
  };
  // Round 0 pauses and round 1 resumes, so the swap is watched in both directions.
  for (int round = 0; round < 2; ++round) {
    Driver("click btnPause");
    // Frames(1) sits in the loop's step, so the first look is taken right after the click, before
    // the loop runs a frame.
    for (int f = 0; f < 30; ++f, Frames(1))
      ASSERT_FALSE(shown("groupScore", "txtScore") && shown("groupSettings", "btnHome")) << "round " << round << " frame " << f;
    EXPECT_EQ(shown("groupScore", "txtScore"), round == 1);
    EXPECT_EQ(shown("groupSettings", "btnHome"), round == 0);
  }
}

TEST_F(ScoreTest, ModeTagNamesTheModeUnderTheTray) {
  const std::vector<std::pair<GameMod, std::string>> modes{{GameMod::Classic, "Classic"}, {GameMod::Time, "Time"}, {GameMod::Bomb, "Bomb"}};
  for (const auto& [mode, name] : modes) {
    SCOPED_TRACE(name);
    // Each mode gets an app of its own, shut down at the end of the pass, because the mode is read
    // only when the scene starts.
    BootPlay(nlohmann::json::object(), 720, 1280, mode);
    Node* tag = Score()->ModeTag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(TransformUtils::GetTextRecursive(tag, "txtMode")->text(), name);
    EXPECT_EQ(tag->GetComponent<Image>()->sprite()->path(), "Ui/ModeTag" + name);
    App::Instance().Shutdown();
  }
}

// From 9:21 portrait to 16:9 landscape the bar, the time bar, the board, the tray and the mode
// tag stand whole inside the screen, top to bottom without overlapping, and the background
// fills it.
TEST_F(ScoreTest, PlayScreenStaysWholeAtEverySize) {
  // In world units. The view is 10 units high, so on a 1280 pixel high screen this is 0.02 * 128,
  // about 2.6 pixels.
  constexpr float kTouch = 0.02f;  // neighbours may touch (a pixel or two), never cover each other
  struct Size {
    int w, h;
  };
  // Eight sizes in two modes make sixteen boots; Time is included because it adds the time bar to
  // the layout.
  for (Size c : {Size{540, 1260}, Size{720, 1440}, Size{720, 1280}, Size{1080, 1620}, Size{768, 1024}, Size{1080, 1080},
                 Size{1280, 720}, Size{1920, 1080}})
  for (GameMod mode : {GameMod::Classic, GameMod::Time}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (mode == GameMod::Time ? " Time" : " Classic"));
    BootPlay(nlohmann::json::object(), c.w, c.h, mode);
    // Half the view in world units: the height is fixed and the width follows the aspect ratio.
    // 720x1280 gives a halfW of 2.8125, 1920x1080 about 8.89.
    const float halfW = 5.f * c.w / c.h, halfH = 5.f;
    auto inside = [&](Bounds b, const char* what) {
      EXPECT_GE(b.min.x, -halfW) << what;
      EXPECT_LE(b.max.x, halfW) << what;
      EXPECT_GE(b.min.y, -halfH) << what;
      EXPECT_LE(b.max.y, halfH) << what;
    };
    const Bounds bar = Bar()->GetComponent<RectTransform>()->worldBounds();
    const Bounds board{Play()->GridManager()->MinLimit(), Play()->GridManager()->MaxLimit()};
    Node* strip = TransformUtils::GetTransformRecursive(Play()->PuzzleManager()->PuzzleTaskbar(), "imgTaskbar");
    const Bounds tray = strip->GetComponent<SpriteRenderer>()->bounds();
    const Bounds tag = Score()->ModeTag()->GetComponent<RectTransform>()->worldBounds();
    inside(bar, "bar");
    inside(board, "board");
    inside(tray, "tray");
    inside(tag, "mode tag");
    // Measured against the play area's CamWidth and not the screen's halfW used by the inside
    // check.
    EXPECT_LE(bar.size().x, Play()->CamWidth() - 0.3f) << "the bar keeps clear of the play area's sides";
    // Portrait: the bar (and the time bar) above the board, the tray below it. A wide screen
    // plays side by side: the board at the left, the bar, time bar, tray and tag down a column.
    const bool side = Play()->SideLayout().has_value();
    // Whole numbers avoid rounding at the limit. 1280x720 gives 2560 >= 2160 and plays side by
    // side; 1080x1080 gives 2160 >= 3240, which is false, and stays stacked.
    EXPECT_EQ(side, c.w * 2 >= c.h * 3) << "side by side from 3:2 on";
    // The part that comes next below the bars: the tray in the side column, the board in the
    // stacked layout.
    const float underBar = side ? tray.max.y : board.max.y;
    // Checked only where the scene has a time bar. It has to fit between the bar and the part
    // below.
    if (auto* clock = Play()->TimebarManager()) {
      const Bounds timebar = clock->PanelTimebar()->GetComponent<RectTransform>()->worldBounds();
      inside(timebar, "time bar");
      EXPECT_LE(timebar.size().x, Play()->CamWidth() - 0.3f) << "the time bar keeps clear of the sides";
      EXPECT_GT(bar.min.y, timebar.max.y - kTouch);
      EXPECT_GT(timebar.min.y, underBar - kTouch);
    }
    // No touching is allowed here, unlike the checks that use kTouch.
    EXPECT_GT(bar.min.y, underBar);
    if (side) {
      EXPECT_GT(tray.min.x, board.max.x) << "the tray beside the board";
      EXPECT_GT(bar.min.x, board.max.x) << "the bar beside the board";
    } else {
      EXPECT_GT(board.min.y, tray.max.y - kTouch);
    }
    EXPECT_GT(tray.min.y, tag.max.y);
    const Bounds backdrop = scene().Find("Background")->GetComponent<SpriteRenderer>()->bounds();
    // The background may reach past the screen but must not fall short of it; 1e-3 only absorbs
    // rounding.
    EXPECT_LE(backdrop.min.x, -halfW + 1e-3f);
    EXPECT_GE(backdrop.max.x, halfW - 1e-3f);
    EXPECT_LE(backdrop.min.y, -halfH + 1e-3f);
    EXPECT_GE(backdrop.max.y, halfH - 1e-3f);
    App::Instance().Shutdown();
  }
}

TEST_F(ScoreTest, PauseTwiceReturnsToPlayAtFullSpeed) {
  BootPlay();
  EXPECT_TRUE(Driver("click btnHome", true).starts_with("error")) << "the settings buttons hide while playing";
  Driver("click btnPause");
  auto state = State();
  EXPECT_EQ(state["status"], static_cast<int>(GameState::IS_PAUSED));
  // Checked right after the click: the freeze does not wait for the bar's animation.
  EXPECT_EQ(state["timeScale"], 0);
  EXPECT_TRUE(Score()->PanelPause()->activeSelf());
  EXPECT_EQ(Bar()->GetComponent<Animator>()->currentState(), "ShowSettings");
  EXPECT_TRUE(Playing("Sound/Button Click"));

  // Time stands still, the display still counts and the bar's look still plays.
  Score()->AddScore(3);
  // Three points need three frames of counting; the remaining frames let the bar's animation end.
  Frames(20);
  // Confirms that those frames really ran on frozen time, so neither the counting nor the
  // animation can depend on deltaTime.
  EXPECT_EQ(Time::deltaTime(), 0.f);
  EXPECT_EQ(Score()->IScore(), 3);
  EXPECT_FALSE(Bar()->GetComponent<Animator>()->IsPlaying()) << "the bar's look finished at time scale 0";
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(Bar(), "groupScore")->activeSelf());
  EXPECT_TRUE(TransformUtils::GetTransformRecursive(Bar(), "icResume")->activeSelf());

  // The same button resumes when the game is already paused.
  Driver("click btnPause");
  state = State();
  EXPECT_EQ(state["status"], static_cast<int>(GameState::IS_PLAYING));
  EXPECT_EQ(state["timeScale"], 1);
  // Asks the fade and not activeSelf, because a panel that is fading out can still be active.
  EXPECT_FALSE(PanelFade::IsShown(Score()->PanelPause())) << "on its way out";
  EXPECT_EQ(Bar()->GetComponent<Animator>()->currentState(), "ShowScores");
  // The groups are compared only after the swap has had time to finish.
  Frames(30);
  EXPECT_TRUE(TransformUtils::GetTransformRecursive(Bar(), "groupScore")->activeSelf());
  EXPECT_FALSE(TransformUtils::GetTransformRecursive(Bar(), "groupSettings")->activeSelf());
}

TEST_F(ScoreTest, PauseSilencesTheLowTimeClockAndResumeStartsItAgain) {
  BootPlay(nlohmann::json::object(), 720, 1280, GameMod::Time);
  ASSERT_NE(Play()->TimebarManager(), nullptr);
  // Low enough to set off the low-time effect, which the frames after it let begin.
  Play()->TimebarManager()->SetRemainingTime(15.f);
  Frames(2);
  // Both preconditions are asserted, since a clock that never started would make the silence after
  // the pause prove nothing.
  ASSERT_TRUE(Play()->TimebarManager()->IsPlayEffectTime());
  ASSERT_TRUE(Playing("Sound/Clock"));
  Driver("click btnPause");
  EXPECT_FALSE(Playing("Sound/Clock"));
  Driver("click btnPause");
  EXPECT_EQ(Play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_TRUE(Playing("Sound/Clock"));
}

TEST_F(ScoreTest, PausePanelsPlayButtonResumes) {
  BootPlay();
  Driver("click btnPause");
  // Gives the panel time to appear before its button is clicked.
  Frames(30);
  Driver("click btnResume");
  auto state = State();
  EXPECT_EQ(state["status"], static_cast<int>(GameState::IS_PLAYING));
  EXPECT_EQ(state["timeScale"], 1);
  EXPECT_FALSE(PanelFade::IsShown(Score()->PanelPause())) << "on its way out";
}

TEST_F(ScoreTest, PauseAfterGameOverOnlyClicks) {
  BootPlay();
  // Sets the state directly, so the test does not have to play a game to its end.
  Play()->SetGameStatus(GameState::IS_GAME_OVER);
  Driver("click btnPause");
  auto state = State();
  EXPECT_EQ(state["status"], static_cast<int>(GameState::IS_GAME_OVER));
  EXPECT_EQ(state["timeScale"], 1);
  // The click sound is the only effect left: no panel, no change of status and no stopped time.
  EXPECT_FALSE(Score()->PanelPause()->activeSelf());
  EXPECT_TRUE(Playing("Sound/Button Click"));
}

TEST_F(ScoreTest, PauseWithTwoFingersDownDoesNothingAtAll) {
  BootPlay();
  Input::FingerDown(1, {5.f, 640.f});
  Input::FingerDown(2, {15.f, 640.f});
  // The touches are counted once a frame has taken them in.
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  // Called directly instead of through a driver click, so the two fingers stay the only input.
  Score()->onPause();
  EXPECT_EQ(Play()->GameStatus(), GameState::IS_PLAYING);
  EXPECT_EQ(Time::timeScale(), 1.f);
  // After a game over the click still sounds, but here even that is absent, so the finger check
  // has to come before the sound.
  EXPECT_FALSE(Playing("Sound/Button Click"));
}

TEST_F(ScoreTest, ReplayDiscardsTheSavedGameAndStartsAFreshScene) {
  // Starts from a saved game as well, so that both the stored score and the one being played have
  // to be dropped.
  BootPlay({{"pref_classical", "{\"totalScore\":40}"}});
  scene().CreateNode("marker");  // gone with the old scene
  Score()->AddScore(40);
  Driver("click btnPause");
  Driver("click btnReplay");
  // The new scene is in place after this frame.
  Frames(1);
  EXPECT_EQ(Prefs::GetString("pref_classical", "missing"), "");
  // Score() now finds the new scene's manager; a pointer kept from before the replay would belong
  // to the old scene.
  ASSERT_NE(Score(), nullptr);
  EXPECT_EQ(scene().Find("marker"), nullptr);
  auto state = State();
  EXPECT_EQ(state["scene"], "PlayScene");
  EXPECT_EQ(state["status"], static_cast<int>(GameState::IS_PLAYING));
  EXPECT_EQ(state["timeScale"], 1);
  // Neither the saved 40 nor the 40 added above may carry over.
  EXPECT_EQ(state["score"], 0);
  EXPECT_FALSE(Score()->PanelPause()->activeSelf());
}

TEST_F(ScoreTest, HomeLeavesForTheHomeSceneAtFullSpeed) {
  BootPlay();
  Driver("click btnPause");
  Driver("click btnHome");
  Frames(1);
  auto state = State();
  EXPECT_EQ(state["scene"], "HomeScene");
  // The pause had set the scale to 0, and the scale outlives the scene, so leaving has to restore
  // it or the home scene would stand still.
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(ScoreTest, MusicAndSoundSwitchesFlipIconLookStoreAndMixer) {
  struct Case {
    const char* button;
    const char* iconOn;
    const char* iconOff;
    const char* pref;
    const char* db;
  };
  for (Case c : {Case{"btnMusic", "icMusicOn", "icMusicOff", "is_music_on", "musicDb"},
                 Case{"btnSound", "icSoundOn", "icSoundOff", "is_sound_on", "soundDb"}}) {
    SCOPED_TRACE(c.button);
    BootPlay();
    auto* image = TransformUtils::GetImageRecursive(Bar(), c.button);
    Node* on = TransformUtils::GetTransformRecursive(Bar(), c.iconOn);
    Node* off = TransformUtils::GetTransformRecursive(Bar(), c.iconOff);
    // With nothing stored, both switches start out on.
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(image->grayscale());
    // The settings buttons can be clicked only while paused, and the frames let the bar finish
    // bringing them in.
    Driver("click btnPause");
    Frames(20);

    Driver(std::string("click ") + c.button);
    EXPECT_FALSE(on->activeSelf());
    EXPECT_TRUE(off->activeSelf());
    EXPECT_TRUE(image->grayscale());
    // The fallback of -1 tells a stored 0 from a key that was not written at all.
    EXPECT_EQ(Prefs::GetInt(c.pref, -1), 0);
    // Off is -80 dB, practically silent, and on is 0 dB, which leaves the level unchanged.
    EXPECT_EQ(State()["audio"][c.db], -80);

    Driver(std::string("click ") + c.button);
    EXPECT_TRUE(on->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(image->grayscale());
    EXPECT_EQ(Prefs::GetInt(c.pref, -1), 1);
    EXPECT_EQ(State()["audio"][c.db], 0);
    App::Instance().Shutdown();
  }
}

TEST_F(ScoreTest, StoredSwitchesAreAppliedWhenTheBarIsBuilt) {
  // Nothing is clicked in this test: icons, grey look and mixer levels must all come from the
  // stored values.
  BootPlay({{"is_music_on", 0}, {"is_sound_on", 0}});
  EXPECT_TRUE(TransformUtils::GetTransformRecursive(Bar(), "icMusicOff")->activeSelf());
  EXPECT_TRUE(TransformUtils::GetTransformRecursive(Bar(), "icSoundOff")->activeSelf());
  EXPECT_TRUE(TransformUtils::GetImageRecursive(Bar(), "btnMusic")->grayscale());
  auto audio = State()["audio"];
  EXPECT_EQ(audio["musicDb"], -80);
  EXPECT_EQ(audio["soundDb"], -80);
}

TEST_F(ScoreTest, BarSitsBetweenTheViewTopAndTheGridAndShrinksOnAWideScreen) {
  struct Case {
    int width, height;
    float scale;
  };
  for (Case c : {Case{720, 1280, 1.f}, Case{960, 1280, 0.74f}}) {
    SCOPED_TRACE(c.width);
    BootPlay(nlohmann::json::object(), c.width, c.height);
    EXPECT_FLOAT_EQ(Bar()->localScale().x, c.scale);
    EXPECT_FLOAT_EQ(Bar()->localScale().y, c.scale);
    // Midway between the top of the view and the top of the board. With a view 10 units high and a
    // board top at 3, for example, the bar would sit at (5 + 3) / 2 = 4.
    float expectedY = (Play()->CamHeight() * 0.5f + Play()->GridManager()->MaxLimit().y) * 0.5f;
    EXPECT_NEAR(Bar()->position().y, expectedY, 1e-4f);
    EXPECT_NEAR(Bar()->position().x, 0.f, 1e-4f);
    // The offset is 0.54 units below the bar's centre in both cases, so it does not shrink with
    // the bar at scale 0.74.
    EXPECT_NEAR(Score()->BotPosition(), expectedY - 108.f / 200.f, 1e-4f);
    App::Instance().Shutdown();
  }
}

}  // namespace
}  // namespace Tilora::Game::Play
