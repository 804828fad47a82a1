// Idle means idle: where the app says nothing is scheduled, frames with no input change nothing
// (neither the screen nor the game), so the window may sleep until the next event; an untouched
// game and a paused one get there, and a countdown, a toast, a move that is settling or a finger
// on the screen keep the frames coming.
#include "engine/core/Redraw.h"
#include "engine/platform/App.h"
#include "engine/platform/Toast.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"

#include <gtest/gtest.h>

#include <string>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;

class IdleTest : public Testing::PlayApp {
 protected:
  // What is on screen now counts as drawn (the window draws every frame that is out of date).
  void Drawn() {
    std::string err;
    ASSERT_TRUE(App::Instance().RenderFrameOffscreen(err)) << err;
  }
  // One frame as the window runs it; whether anything is scheduled after it.
  bool ScheduledAfterFrame() {
    Redraw::Taken();
    Frames(1);
    return App::Instance().AnythingScheduled();
  }
  // Frames run until nothing is scheduled; -1 when that does not happen within `limit`.
  int FramesToIdle(int limit) {
    for (int n = 1; n <= limit; ++n)
      if (!ScheduledAfterFrame()) return n;
    return -1;
  }
  // From idle, `frames` frames with no input draw nothing new and change nothing in the game.
  void ExpectNothingHappens(int frames) {
    const std::string before = Driver("state");
    Redraw::Taken();
    Frames(frames);
    EXPECT_FALSE(Redraw::requested()) << "something visible changed while idle";
    EXPECT_EQ(Driver("state"), before);
  }
};

TEST_F(IdleTest, AnUntouchedGameFallsIdleAndStaysStill) {
  StartGame();
  Drawn();
  const int settle = FramesToIdle(600);
  EXPECT_GT(settle, 1) << "the pieces slide in first";
  EXPECT_LT(settle, 300);
  ExpectNothingHappens(600);

  // A move: its lines and score take frames, then all is still again.
  Driver("drag 0 0 0");
  EXPECT_TRUE(App::Instance().AnythingScheduled());
  EXPECT_GT(FramesToIdle(600), 0);
  ExpectNothingHappens(300);
}

TEST_F(IdleTest, ACountdownAToastOrAFingerDownKeepTheFramesComing) {
  StartGame(Common::GameMod::Time);
  Drawn();
  EXPECT_EQ(FramesToIdle(240), -1) << "the clock runs";
  Driver("click btnPause");
  EXPECT_GT(FramesToIdle(300), 0) << "paused, the clock stands";
  ExpectNothingHappens(300);

  Toast::ShowShort("Saved");
  const int toast = FramesToIdle(600);
  EXPECT_GE(toast, static_cast<int>(Toast::SHORT_SECONDS * 60.f) - 1) << "up for its time";
  ExpectNothingHappens(120);

  Driver("down 10 10");
  EXPECT_EQ(FramesToIdle(120), -1);
  Driver("up");
  EXPECT_GT(FramesToIdle(120), 0);
}

// The home screen's logo breathes a few times and rests: from then on the untouched screen asks
// for no frames (the window sleeps, the page draws nothing), and a popup opened and closed
// brings it back to rest.
TEST_F(IdleTest, TheHomeScreenRestsOnceItsLogoHasBreathed) {
  Common::GameManager::DestroyInstance();
  Common::GameSetup::Register();
  Boot("HomeScene");
  Driver("frames 1");
  Drawn();
  const int settle = FramesToIdle(900);
  EXPECT_GT(settle, 5 * 60) << "the logo breathes first";
  EXPECT_LT(settle, 10 * 60) << "at rest within ten seconds";
  ExpectNothingHappens(600);

  Driver("click btnSetting");
  EXPECT_TRUE(App::Instance().AnythingScheduled()) << "the popup comes in";
  Driver("click btnClose");
  EXPECT_GT(FramesToIdle(120), 0);
  ExpectNothingHappens(300);
}

}  // namespace
}  // namespace Tilora::Game::Play
