// The remembered window: its file's round trip, the forms of it that are ignored (garbage, sizes
// out of range, a position off every display), and the atomic write.
#include "engine/platform/WindowState.h"
#include "support/HeadlessApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace {

using Tilora::Engine::WindowState;
using Tilora::Testing::TempDir;

// A laptop screen with a second monitor to its right.
const std::vector<WindowState::Rect> kDisplays{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};

TEST(WindowStateTest, SavedAndLoadedBack) {
  TempDir dir;
  WindowState s;
  s.width = 540;
  s.height = 960;
  s.x = 2200;  // on the second display
  s.y = 120;
  s.fullscreen = true;
  ASSERT_TRUE(s.Save(dir.path));
  WindowState back = WindowState::Load(dir.path, kDisplays);
  EXPECT_EQ(back.width, 540);
  EXPECT_EQ(back.height, 960);
  EXPECT_EQ(back.x, 2200);
  EXPECT_EQ(back.y, 120);
  EXPECT_TRUE(back.fullscreen);
  // Written whole, by rename: only the file itself is left in the folder.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    ++files;
    EXPECT_EQ(e.path().filename(), "window.json");
  }
  EXPECT_EQ(files, 1);
}

TEST(WindowStateTest, NoFileOrAnUnwritableFolderIsHarmless) {
  TempDir dir;
  WindowState none = WindowState::Load(dir.path, kDisplays);
  EXPECT_EQ(none.width, 0);
  EXPECT_FALSE(none.x.has_value());
  EXPECT_FALSE(none.fullscreen);
  EXPECT_FALSE(WindowState{}.Save(dir.path / "no" / "such" / "folder"));
}

TEST(WindowStateTest, BadFormsAreIgnoredPartByPart) {
  struct Case {
    const char* text;
    int width, height;
    std::optional<int> x;
    bool fullscreen;
  };
  const Case cases[] = {
      {"", 0, 0, std::nullopt, false},
      {"\x01garbage{{", 0, 0, std::nullopt, false},
      {"[540, 960]", 0, 0, std::nullopt, false},
      {R"({"width":540,"height":960,"x":100,"y":50,"fullscreen":false})", 540, 960, 100, false},
      // Off every display: to the left, far below, or above the top (the title bar out of reach).
      {R"({"width":540,"height":960,"x":-2000,"y":50})", 540, 960, std::nullopt, false},
      {R"({"width":540,"height":960,"x":100,"y":5000})", 540, 960, std::nullopt, false},
      {R"({"width":540,"height":960,"x":100,"y":-300})", 540, 960, std::nullopt, false},
      // Hanging mostly off the left edge, with a grip of the title bar still on screen: kept.
      {R"({"width":540,"height":960,"x":-450,"y":50})", 540, 960, -450, false},
      // Sizes out of range or of the wrong type go; the rest stays.
      {R"({"width":50,"height":960,"x":100,"y":50})", 0, 0, 100, false},
      {R"({"width":99999,"height":960,"fullscreen":true})", 0, 0, std::nullopt, true},
      {R"({"width":"540","height":960.5,"x":1e300,"y":"a","fullscreen":1})", 0, 0, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WindowState s = WindowState::Parse(c.text, kDisplays);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y.has_value(), c.x.has_value());
    EXPECT_EQ(s.fullscreen, c.fullscreen);
  }
  // With its monitor unplugged, a window left on the second display opens centred instead.
  WindowState s = WindowState::Parse(R"({"width":540,"height":960,"x":2200,"y":120})", {kDisplays[0]});
  EXPECT_FALSE(s.x.has_value());
}

}  // namespace
