// The window draws a frame only when something visible changed. Here every frame of a session
// (home screen, settings popup, a game with a drag that clears a line, a toast, the pause panel)
// is looked at as the window would: where the app says the frame is out of date it is drawn and
// kept as "on screen"; everywhere else a fresh drawing must match what is on screen, pixel for
// pixel. The app is also sent to the background and back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayback.h"
#include "engine/core/Redraw.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/Application.h"
#include "engine/platform/Toast.h"
#include "engine/ui/Text.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/TimebarManager.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using nlohmann::json;

class DrawOnChangeTest : public Testing::PlayApp {
 protected:
  using Pixels = std::vector<std::uint32_t>;

  void BootHome() {
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register();
    Boot("HomeScene");
  }

  // From now on every frame is drawn on change and checked against a fresh drawing.
  void WatchFrames() {
    App::Instance().SetFrameObserver([this] { CheckFrame(); });
  }

  Pixels Draw() {
    std::string error;
    EXPECT_TRUE(App::Instance().RenderFrameOffscreen(error)) << error;
    const SDL_Surface* s = App::Instance().offscreen();
    Pixels p(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    for (int y = 0; y < s->h; ++y)
      std::memcpy(p.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w),
                  static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                  static_cast<std::size_t>(s->w) * 4);
    return p;
  }

  void CheckFrame() {
    if (App::Instance().FrameOutOfDate()) {
      onScreen = Draw();
      ++drawn;
      return;
    }
    ++skipped;
    Pixels fresh = Draw();
    if (fresh != onScreen) {
      auto n = std::inner_product(fresh.begin(), fresh.end(), onScreen.begin(), std::size_t{0}, std::plus<>(),
                                  [](std::uint32_t a, std::uint32_t b) { return a != b ? std::size_t{1} : 0; });
      mismatches.push_back(step + ": " + std::to_string(n) + " pixels differ");
      onScreen = std::move(fresh);
    }
  }

  // Runs driver lines under a name for the report, with the frames they run checked.
  void Do(const std::string& name, std::initializer_list<std::string> lines) {
    step = name;
    for (const auto& l : lines) Driver(l);
  }

  // Drawn and skipped frames counted over `lines`.
  std::pair<int, int> Count(const std::string& name, std::initializer_list<std::string> lines) {
    int d = drawn, s = skipped;
    Do(name, lines);
    return {drawn - d, skipped - s};
  }

  // Fills the row of the first tray piece's lowest blocks, all but where the piece will land,
  // so that dropping it there clears the row. Returns the drag command.
  std::string PrepareClearingDrag() {
    json piece = json::parse(Driver("state"))["tray"][0];
    int minX = 0, minY = 0;
    for (auto& b : piece["blocks"]) minX = std::min(minX, b[0].get<int>()), minY = std::min(minY, b[1].get<int>());
    int col = -minX, row = -minY;
    std::vector<bool> covered(static_cast<std::size_t>(grid()->ListBlock().size()), false);
    for (auto& b : piece["blocks"])
      if (b[1].get<int>() + row == row) covered[static_cast<std::size_t>(b[0].get<int>() + col)] = true;
    GridManager::Cells cells;
    for (std::size_t x = 0; x < covered.size(); ++x)
      if (!covered[x]) cells.push_back(grid()->ListBlock()[x][static_cast<std::size_t>(row)]);
    grid()->VirtualFill(cells, Common::BlockColor::BLUE);
    grid()->FillBlock(cells);
    return "drag 0 " + std::to_string(col) + " " + std::to_string(row);
  }

  Pixels onScreen;
  int drawn = 0, skipped = 0;
  std::string step;
  std::vector<std::string> mismatches;
};

TEST_F(DrawOnChangeTest, FramesDrawnOnlyOnChangeMatchFramesDrawnEveryTime) {
  BootHome();
  WatchFrames();
  Do("home", {"frames 20"});
  Do("settings popup", {"click btnSetting", "wait 0.6", "click btnClose", "wait 0.6"});
  Do("classic", {"click btnClassic", "wait 1"});
  ASSERT_NE(PlayManager::Instance(), nullptr);

  // A game nobody touches draws nothing.
  auto idle = Count("idle board", {"wait 0.5"});
  EXPECT_EQ(idle.first, 0);
  EXPECT_EQ(idle.second, 30);

  std::string drag = PrepareClearingDrag();
  int filledBefore = static_cast<int>(json::parse(Driver("state"))["grid"]["cells"].size());
  Do("drag and clear", {drag, "wait 1.2"});
  EXPECT_LT(static_cast<int>(json::parse(Driver("state"))["grid"]["cells"].size()), filledBefore) << "no line cleared";

  step = "toast";
  Toast::ShowShort("Saved");
  Do("toast", {"wait 2.5"});
  Do("pause panel", {"click btnPause", "wait 0.7", "click btnResume", "wait 0.7"});

  EXPECT_TRUE(mismatches.empty()) << mismatches.front() << " (and " << mismatches.size() - 1 << " more)";
  EXPECT_GT(drawn, 100);
  EXPECT_GT(skipped, 100);
}

TEST_F(DrawOnChangeTest, ATimeGameCountingDownMatchesToo) {
  StartGame(Common::GameMod::Time);
  WatchFrames();
  auto counting = Count("time countdown", {"wait 1.2"});
  EXPECT_GT(counting.first, 0) << "the countdown is drawn";
  Do("time pause panel", {"click btnPause", "wait 0.7"});
  EXPECT_TRUE(mismatches.empty()) << mismatches.front() << " (and " << mismatches.size() - 1 << " more)";
  EXPECT_GT(skipped, 0);
}

TEST_F(DrawOnChangeTest, AChangeNobodyReportsShowsAsAMismatch) {
  // The comparison above can fail: a change the app has not looked at yet shows.
  BootHome();
  WatchFrames();
  Do("home", {"frames 2"});
  Text* label = nullptr;
  for (Component* c : SceneManager::ActiveComponents())
    if (auto* t = dynamic_cast<Text*>(c); t && !t->text().empty()) label = t;
  ASSERT_NE(label, nullptr);
  label->fontSize *= 2.f;
  Redraw::Taken();
  App::Instance().SetFrameObserver(nullptr);
  ASSERT_FALSE(App::Instance().FrameOutOfDate());
  skipped = 0;
  CheckFrame();
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(mismatches.size(), 1u);
}

TEST_F(DrawOnChangeTest, InTheBackgroundTheSoundStopsAndThePauseNoticeGoesOut) {
  StartGame(Common::GameMod::Time);
  Frames(30);
  auto& app = App::Instance();
  app.SetInBackground(true);
  EXPECT_TRUE(app.inBackground());
  EXPECT_TRUE(AudioPlayback::Instance().suspended());
  EXPECT_TRUE(Application::isPaused()) << "the pause notice (the game saves on it)";
  Redraw::Taken();
  app.SetInBackground(false);
  EXPECT_FALSE(AudioPlayback::Instance().suspended());
  EXPECT_FALSE(Application::isPaused());
  EXPECT_TRUE(app.FrameOutOfDate()) << "the window is drawn again when it comes back";
}

}  // namespace
}  // namespace Tilora::Game::Play
