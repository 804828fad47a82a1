#include "support/HeadlessApp.h"

#include "engine/assets/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/Driver.h"
#include "engine/platform/App.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace Tilora::Testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> n{0};
  path = fs::temp_directory_path() / ("tilora-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(path);
  fs::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

void HeadlessApp::SetUp() {
  static TempDir root;
  static int n = 0;
  dataDir = root.path / std::to_string(n++);
  Engine::Resources::SetRoots({TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
}

void HeadlessApp::TearDown() { Engine::App::Instance().Shutdown(); }

void HeadlessApp::Boot(const std::string& startScene, std::function<void(Engine::Scene&)> builder, int width, int height,
                       std::function<void()> beforeStart) {
  if (builder) Engine::SceneManager::Register(startScene, std::move(builder));
  Engine::AppConfig config;
  config.headless = true;
  config.dataDir = dataDir;
  config.seed = 1234;
  config.width = width;
  config.height = height;
  config.startScene = startScene;
  config.beforeStartScene = std::move(beforeStart);
  Engine::App::Instance().Boot(config);
}

void HeadlessApp::Frames(int n) { Engine::Driver::RunFrames(n); }

std::string HeadlessApp::Driver(const std::string& line, bool mayFail) {
  std::ostringstream out;
  bool ok = Engine::Driver::Execute(line, out);
  if (!mayFail) {
    EXPECT_TRUE(ok) << line << " -> " << out.str();
  }
  std::string s = out.str();
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

DrawnFrame::Runs DrawnFrame::AcrossTheMiddle(std::array<int, 3> rgb, int x0, int y0, int x1, int y1, int tolerance) const {
  if (x1 < 0) x1 = w;
  if (y1 < 0) y1 = h;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
  auto near = [&](int x, int y) {
    const auto c = Rgb(x, y);
    for (int i = 0; i < 3; ++i)
      if (std::abs(c[static_cast<std::size_t>(i)] - rgb[static_cast<std::size_t>(i)]) > tolerance) return false;
    return true;
  };
  int top = y1, bottom = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (near(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  Runs runs;
  if (bottom < 0) return runs;
  const int y = (top + bottom) / 2;
  for (int x = x0, run = 0; x <= x1; ++x) {
    if (x < x1 && near(x, y)) {
      ++run;
      continue;
    }
    if (run > 0 && ++runs.count == 1) runs.firstWidth = run;
    run = 0;
  }
  return runs;
}

DrawnFrame HeadlessApp::ReadFrame() {
  std::string error;
  DrawnFrame f;
  EXPECT_TRUE(Engine::App::Instance().RenderFrameOffscreen(error)) << error;
  const SDL_Surface* s = Engine::App::Instance().offscreen();
  if (!s) return f;
  f.w = s->w;
  f.h = s->h;
  f.argb.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
  for (int y = 0; y < s->h; ++y)
    std::memcpy(f.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w),
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                static_cast<std::size_t>(s->w) * 4);
  return f;
}

Engine::Scene& HeadlessApp::scene() { return *Engine::SceneManager::ActiveScene(); }

}  // namespace Tilora::Testing
