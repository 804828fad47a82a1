// Engine figures: boot to first frame, and a software-rendered frame of 300 sprites and 30 labels.
#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace Tilora::Engine;

namespace {

AppConfig Headless(const std::string& scene, const std::filesystem::path& dir) {
  AppConfig c;
  c.headless = true;
  c.dataDir = dir;
  c.seed = 1;
  c.startScene = scene;
  return c;
}

// The whole process, as a player starts it: boot, the home screen's first frame, exit.
void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  // The one-line script on standard input asks for a single frame. The quotes keep a path with
  // spaces as one shell argument.
  const std::string cmd = "printf 'frames 1\\n' | '" TILORA_BINARY "' --headless --data-dir '" + dir.path.string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("tilora failed");
}
// The work happens in a child process, which this process's own CPU time would miss, so wall time
// is used.
BENCHMARK(BM_ProcessStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BuildBusyScene(Scene& s) {
  s.CreateNode("Main Camera")->AddComponent<Camera>();
  Node* bg = s.CreateNode("Background");
  bg->SetLocalScale({10.f / 12.8f, 10.f / 12.8f, 1});
  auto* bgr = bg->AddComponent<SpriteRenderer>();
  bgr->SetSprite(Sprite::Load("Ui/Background"));
  bgr->SetSortingLayerName("Background");
  const char* colors[] = {"Color/1", "Color/2", "Color/3", "Color/4", "Color/5", "Color/6"};
  for (int i = 0; i < 300; ++i) {
    Node* n = s.CreateNode("Sprite");
    // Twelve columns by 25 rows: sprite 299 is in column 11, row 24, at about (2.57, 4.38).
    n->SetLocalPosition({-2.6f + (i % 12) * 0.47f, -4.5f + (i / 12) * 0.37f, 0});
    n->SetLocalScale({0.45f, 0.45f, 1});
    auto* sr = n->AddComponent<SpriteRenderer>();
    // Six divides the twelve columns, so each column keeps one image while neighbours in a row
    // always differ.
    sr->SetSprite(Sprite::Load(colors[i % 6]));
    sr->SetSortingLayerName("Gameplay");
  }
  Node* canvas = s.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 30; ++i) {
    Node* t = s.CreateNode("Label", canvas);
    // Three columns by ten rows, x from -200 to 200 and y from -450 to 405.
    t->SetLocalPosition({-200.f + (i % 3) * 200.f, -450.f + (i / 3) * 95.f, 0});
    t->AddComponent<RectTransform>()->size = {190, 80};
    auto* text = t->AddComponent<Text>();
    // Each label gets its own four-digit number, 1000 to 2073, so no two share a text.
    text->SetText(std::to_string(1000 + i * 37));
    text->fontSize = 44;
    text->outlineWidth = 3;
    text->outlineColor = {0.1f, 0.1f, 0.3f, 1};
  }
}

void BM_SoftwareFrame300Sprites30Labels(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  // The scene must be registered before Boot, which is given only its name.
  SceneManager::Register("BenchBusy", BuildBusyScene);
  App::Instance().Boot(Headless("BenchBusy", dir.path));
  Driver::RunFrames(1);
  std::string err;
  auto shot = dir.path / "busy.png";
  App::Instance().SaveScreenshot(shot, err);  // warms the texture caches
  for (auto _ : state) {
    // The timed part is one frame of logic plus its drawing, not drawing alone.
    Driver::RunFrames(1);
    if (!App::Instance().RenderFrameOffscreen(err)) state.SkipWithError(err.c_str());
  }
  App::Instance().Shutdown();
}
BENCHMARK(BM_SoftwareFrame300Sprites30Labels)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies the program's main; the other benchmark files only register their cases, and a second
// main would clash at link time.
BENCHMARK_MAIN();
