// Figures of a screen nobody touches: the logic of one frame of an untouched Classic game and of
// the home screen, the share of those frames that must be drawn (the window draws only when
// something visible changed), the cost of one drawn home frame in software, and of a frame of the
// breathing logo as a window keeping its last frame draws it.
#include "engine/core/Redraw.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/common/Const.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <SDL.h>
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

// A frame of the home screen while its logo breathes, logic and drawing, at the window's first
// size (450 x 800) in software into pixels that keep the frame before: most frames move the logo
// by less than a pixel and draw nothing; "drawn" is the share of frames that drew, "pixels" the
// pixels drawn again a frame.
void BM_HomeBreathFrame450x800(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Game::Common::GameManager::DestroyInstance();
  Tilora::Game::Common::GameSetup::Register();
  AppConfig c;
  c.headless = true;
  c.dataDir = dir.path;
  c.seed = 1;
  c.width = 450;
  c.height = 800;
  c.startScene = Tilora::Game::Common::Const::SCENE_HOME;
  App::Instance().Boot(c);
  Driver::RunFrames(90);  // the ad has come in
  Node* logo = SceneManager::ActiveScene() ? SceneManager::ActiveScene()->Find("imgLogo") : nullptr;
  Animator* breath = logo ? logo->GetComponent<Animator>() : nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, Screen::width(), Screen::height(), 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!breath || !renderer) {
    state.SkipWithError("no logo or no renderer");
  } else {
    Renderer::DrawFrame(renderer, Screen::width(), Screen::height());
    long frames = 0, drawn = 0;
    double pixels = 0;
    for (auto _ : state) {
      if (!breath->IsPlaying()) breath->Play("Idle");
      Driver::RunFrames(1);
      SDL_Rect changed{};
      Renderer::DrawFrame(renderer, Screen::width(), Screen::height(), &changed);
      SDL_RenderFlush(renderer);
      ++frames;
      if (changed.w > 0 && changed.h > 0) ++drawn, pixels += static_cast<double>(changed.w) * changed.h;
    }
    state.counters["drawn"] = frames ? static_cast<double>(drawn) / static_cast<double>(frames) : 0.0;
    state.counters["pixels"] = frames ? pixels / static_cast<double>(frames) : 0.0;
  }
  Renderer::ReleaseTextures();
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  App::Instance().Shutdown();
  Tilora::Game::Common::GameManager::DestroyInstance();
}
BENCHMARK(BM_HomeBreathFrame450x800)->Unit(benchmark::kMicrosecond);

}  // namespace
