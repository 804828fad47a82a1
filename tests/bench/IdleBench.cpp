// Figures of a screen nobody touches: the logic of one frame of an untouched Classic game and of
// the home screen, the share of those frames that must be drawn (the window draws only when
// something visible changed), and the cost of one drawn home frame in software.
#include "engine/core/Redraw.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "game/common/Const.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Tilora::Engine;

void BootHome(const std::filesystem::path& dir) {
  Tilora::Game::Common::GameManager::DestroyInstance();
  Tilora::Game::Common::GameSetup::Register();
  AppConfig c;
  c.headless = true;
  c.dataDir = dir;
  c.seed = 1;
  c.startScene = Tilora::Game::Common::Const::SCENE_HOME;
  App::Instance().Boot(c);
  Driver::RunFrames(60);  // the screen settles
}

// One frame of logic and the draw-or-not decision; "drawn" is the share of frames out of date.
// The drawing itself is left out: taking the redraw request stands for it.
void IdleFrames(benchmark::State& state) {
  App& app = App::Instance();
  std::string err;
  app.RenderFrameOffscreen(err);  // the camera's view as drawn
  long frames = 0, drawn = 0;
  for (auto _ : state) {
    Driver::RunFrames(1);
    ++frames;
    if (app.FrameOutOfDate()) {
      ++drawn;
      Redraw::Taken();
    }
  }
  state.counters["drawn"] = frames ? static_cast<double>(drawn) / static_cast<double>(frames) : 0.0;
}

void BM_IdleClassicFrameLogic(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Testing::BootClassicPlay(dir.path);
  Driver::RunFrames(60);
  IdleFrames(state);
  App::Instance().Shutdown();
  Tilora::Game::Common::GameManager::DestroyInstance();
}
BENCHMARK(BM_IdleClassicFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_HomeFrameLogic(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  BootHome(dir.path);
  IdleFrames(state);
  App::Instance().Shutdown();
  Tilora::Game::Common::GameManager::DestroyInstance();
}
BENCHMARK(BM_HomeFrameLogic)->Unit(benchmark::kMicrosecond);

void BM_HomeSoftwareFrame720x1280(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  BootHome(dir.path);
  std::string err;
  App::Instance().RenderFrameOffscreen(err);  // warms the texture caches
  for (auto _ : state) {
    Driver::RunFrames(1);
    if (!App::Instance().RenderFrameOffscreen(err)) state.SkipWithError(err.c_str());
  }
  App::Instance().Shutdown();
  Tilora::Game::Common::GameManager::DestroyInstance();
}
BENCHMARK(BM_HomeSoftwareFrame720x1280)->Unit(benchmark::kMillisecond);

}  // namespace
