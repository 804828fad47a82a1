// Idle means idle: where the app says nothing is scheduled, frames with no input change nothing
// (neither the screen nor the game), so the window may sleep until the next event; an untouched
// game and a paused one get there, and a countdown, a toast, a move that is settling or a finger
// on the screen keep the frames coming.
#include "engine/base/LocalDate.h"
#include "engine/core/Redraw.h"
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/platform/Toast.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// A window that keeps its last frame is drawn again only where a frame changed it: while the logo
// breathes that is the logo's rectangle (with the ad fading in, at first), or nothing, and every frame comes out as it does drawn
// whole (two runs of the same start, one drawn each way: a label's look follows what it was
// drawn at the frame before, so one run draws each frame once).
TEST_F(IdleTest, TheBreathingLogoDrawnOverTheFrameBeforeComesOutAsDrawnWhole) {
  constexpr int kFrames = 200;  // the first breath and a half
  struct Run {
    std::vector<std::size_t> frames;  // each frame's pixels, hashed
    int unchanged = 0;
    int whole = 0;          // frames drawn whole, past the first
    long long largest = 0;  // pixels of the largest rectangle drawn again alone
  };
  auto run = [&](bool overTheLast) {
    Run out;
    App::Instance().Shutdown();
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register();
    Boot("HomeScene");
    // The home screen's countdown to the next daily game must not turn a minute between the runs.
    Engine::LocalDate::SetTimeOfDay(12 * 3600 + 30);
    Driver("frames 1");
    const int w = Screen::width(), h = Screen::height();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return out;
    for (int f = 0; f < kFrames; ++f) {
      Frames(1);
      SDL_Rect changed{0, 0, w, h};
      Renderer::DrawFrame(renderer, w, h, overTheLast && f > 0 ? &changed : nullptr);
      SDL_RenderFlush(renderer);
      const char* px = static_cast<const char*>(surface->pixels);
      out.frames.push_back(std::hash<std::string_view>{}(std::string_view(px, static_cast<std::size_t>(w) * h * 4)));
      if (changed.w <= 0 || changed.h <= 0) ++out.unchanged;
      else if (changed.w == w && changed.h == h) ++out.whole;
      else out.largest = std::max(out.largest, static_cast<long long>(changed.w) * changed.h);
    }
    Renderer::ReleaseTextures();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
  };
  const Run whole = run(false);
  const Run kept = run(true);
  ASSERT_EQ(whole.frames.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(kept.frames.size(), whole.frames.size());
  for (int f = 0; f < kFrames; ++f)
    EXPECT_EQ(kept.frames[static_cast<std::size_t>(f)], whole.frames[static_cast<std::size_t>(f)]) << "frame " << f;
  const long long screen = static_cast<long long>(Screen::width()) * Screen::height();
  EXPECT_GT(kept.unchanged, kFrames / 4) << "frames where the logo moved less than a pixel draw nothing";
  EXPECT_LE(kept.whole, 4) << "drawn whole only to keep a copy that later frames put back";
  EXPECT_LT(kept.largest, screen / 5) << "a breath draws the logo's rectangle (and the ad coming in) only";
}

}  // namespace
}  // namespace Tilora::Game::Play
