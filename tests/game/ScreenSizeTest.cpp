// Crisp at every size: the home and play screens drawn at the screen's own pixel size, the
// backdrop over the whole frame (nothing of the clear colour shows anywhere), text as sharp on a
// large screen as on the 720-pixel one, and a window that changes shape under a scene keeping
// its layout whole, its backdrop and its dims over the whole frame.
#include "engine/platform/App.h"
#include "engine/render/Camera.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "support/DrawnFrame.h"
#include "support/PlayApp.h"

#include <algorithm>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Testing::DrawnFrame;
using Testing::Rgb8;

// The clear colour the tests give the camera: a pixel of it is a pixel nothing was drawn on.
constexpr Rgb8 kClear{255, 0, 255};

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{720, 1280}, {450, 800}, {800, 800}, {1280, 720}, {1440, 2560}};

class ScreenSizeTest : public Testing::PlayApp {
 protected:
  void BootHome(Size s) {
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register();
    Boot("HomeScene", nullptr, s.w, s.h);
    Frames(40);  // the native ad has loaded
  }
  static void ShowClearColour() { Camera::main()->backgroundColor = {1.f, 0.f, 1.f, 1.f}; }

  // The largest step in luminance between two neighbouring pixels inside a node's box: a sharp
  // edge steps from the text's colour to the background's in one pixel, an upscaled one in two.
  static float SharpestEdge(const DrawnFrame& f, const std::string& name) {
    const Bounds b = DrawnFrame::Box(name);
    float best = 0.f;
    for (int y = static_cast<int>(b.min.y); y < static_cast<int>(b.max.y); ++y)
      for (int x = static_cast<int>(b.min.x); x + 1 < static_cast<int>(b.max.x); ++x)
        best = std::max(best, std::abs(DrawnFrame::Luminance(f.At(x + 1, y)) - DrawnFrame::Luminance(f.At(x, y))));
    return best;
  }

  void Restart() {
    TearDown();
    SetUp();
  }
};

TEST_F(ScreenSizeTest, HomeAndPlayFillTheFrameAtTheScreensOwnSize) {
  for (Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    BootHome(s);
    ShowClearColour();
    {
      DrawnFrame home;
      EXPECT_EQ(home.width(), s.w);
      EXPECT_EQ(home.height(), s.h);
      EXPECT_EQ(home.Count(kClear), 0u) << "the home screen leaves a band of the clear colour";
    }
    Driver("click btnClassic");
    Frames(30);
    ShowClearColour();
    DrawnFrame play;
    EXPECT_EQ(play.width(), s.w);
    EXPECT_EQ(play.height(), s.h);
    EXPECT_EQ(play.Count(kClear), 0u) << "the play screen leaves a band of the clear colour";
    // The board and the tray lie wholly on screen.
    for (const char* name : {"PanelGrid", "PanelPuzzleTaskbar"}) {
      const Bounds b = DrawnFrame::Box(name);
      EXPECT_GE(b.min.x, 0.f) << name;
      EXPECT_GE(b.min.y, 0.f) << name;
      EXPECT_LE(b.max.x, static_cast<float>(s.w)) << name;
      EXPECT_LE(b.max.y, static_cast<float>(s.h)) << name;
    }
    Restart();
  }
}

TEST_F(ScreenSizeTest, TextIsAsSharpOnALargeScreenAsOnTheReferenceOne) {
  float edge[2] = {};
  const Size sizes[2] = {{720, 1280}, {1440, 2560}};
  for (int i = 0; i < 2; ++i) {
    BootHome(sizes[i]);
    DrawnFrame f;
    ASSERT_EQ(f.width(), sizes[i].w);
    edge[i] = std::min(SharpestEdge(f, "txtChoose"), 1.f);
    Restart();
  }
  EXPECT_GT(edge[0], 0.3f) << "the label is drawn at all";
  EXPECT_GE(edge[1], edge[0] * 0.85f) << "text at 1440 pixels is softer than at 720: drawn small and scaled up";
}

TEST_F(ScreenSizeTest, AWindowThatChangesShapeKeepsTheLayoutWholeAndTheFrameCovered) {
  BootHome({720, 1280});
  Driver("click btnSetting");
  Frames(30);
  for (Size s : {Size{1100, 1280}, Size{720, 1700}, Size{540, 960}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    App::Instance().SetDisplay(s.w, s.h, 1.f);
    Frames(2);
    ShowClearColour();
    DrawnFrame f;
    ASSERT_EQ(f.width(), s.w);
    EXPECT_EQ(f.Count(kClear), 0u);
    // What was laid out stays on screen, and a finger still reaches it.
    for (const char* name : {"btnClose", "btnMusic", "btnQuit"}) {
      const Bounds b = DrawnFrame::Box(name);
      EXPECT_GE(b.min.x, 0.f) << name;
      EXPECT_LE(b.max.x, static_cast<float>(s.w)) << name;
      EXPECT_GE(b.min.y, 0.f) << name;
      EXPECT_LE(b.max.y, static_cast<float>(s.h)) << name;
    }
    // The popup's dim reaches the frame's edges as it does its middle: the corners are as dark
    // with the popup up as the dim makes the backdrop anywhere.
    const float corner = DrawnFrame::Luminance(f.At(2, 2)) + DrawnFrame::Luminance(f.At(s.w - 3, s.h - 3));
    Driver("click btnClose");
    Frames(30);
    DrawnFrame open;
    const float bare = DrawnFrame::Luminance(open.At(2, 2)) + DrawnFrame::Luminance(open.At(s.w - 3, s.h - 3));
    EXPECT_LT(corner, bare * 0.75f) << "the dim stops short of the frame's edges";
    Driver("click btnSetting");
    Frames(30);
  }
  Driver("click btnClose");
  Frames(30);
  Driver("click btnClassic");
  Frames(2);
  DrawnFrame play;
  const Bounds grid = DrawnFrame::Box("PanelGrid");
  EXPECT_GE(grid.min.x, 0.f);
  EXPECT_LE(grid.max.x, 540.f) << "the next scene is laid out for the window as it is now";
}

}  // namespace
}  // namespace Tilora::Game::Play
