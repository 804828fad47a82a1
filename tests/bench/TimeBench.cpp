// Time mode figure on the real play scene: one frame's logic with the low-time warning on, three
// bonuses flying to the bar and time items counting down on a half-filled board.
#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "game/common/GameConfig.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/TimebarManager.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Tilora::Engine;
using namespace Tilora::Game;
using Play::BlockController;
using Play::GridManager;

// Every other cell of the 8 x 8 board filled (no line complete), four of them with time items.
void SetUpTimeBoard(GridManager* grid) {
  for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
    for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y)
      if ((x + y) % 2 == 0 && grid->ListBlock()[x][y]->Status() != Common::BlockState::IS_CHECKED) {
        BlockController* cell = grid->ListBlock()[x][y];
        grid->VirtualFill({cell}, static_cast<Common::BlockColor>((x + y) % 6));
        grid->FillBlock({cell});
      }
  while (grid->ListBlockTime().size() < 4 && grid->GenerateTimeItem()) {
  }
}

void BM_TimeFrameLogicWarningAndThreeBonuses(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Testing::BootPlay(dir.path, Common::GameMod::Time);
  auto* play = Play::PlayManager::Instance();
  ::TimebarManager* bar = play->TimebarManager();
  GridManager* grid = play->GridManager();
  const Template::Ptr bonus = Template::Load("Play/Grid/TimeBonus");
  const Vec3 from[3] = {grid->ListBlock()[0][0]->node()->position(), grid->ListBlock()[4][2]->node()->position(),
                        grid->ListBlock()[7][7]->node()->position()};
  SetUpTimeBoard(grid);
  bar->SetRemainingTime(15.f);
  long frames = 0, launched = 0;
  // Three copies in the pool from here on (two preloaded, one made), so a free one means a landing.
  for (; launched < 3; ++launched) bar->GenerateTimeBonus(from[launched], 0.4f);
  Driver::RunFrames(1);
  for (auto _ : state) {
    // Keep three in the air, the clock in its last twenty seconds and the items ticking.
    if (ObjectPool::FreeCount(bonus) > 0 || bar->RemainingTime() < 2.f || bar->RemainingTime() > 19.f ||
        grid->ListBlockTime().empty()) {
      state.PauseTiming();
      while (ObjectPool::FreeCount(bonus) > 0) bar->GenerateTimeBonus(from[launched++ % 3], 0.4f);
      if (bar->RemainingTime() < 2.f || bar->RemainingTime() > 19.f) bar->SetRemainingTime(15.f);
      SetUpTimeBoard(grid);
      state.ResumeTiming();
    }
    Driver::RunFrames(1);
    ++frames;
  }
  if (!bar->IsPlayEffectTime()) state.SkipWithError("the warning went off");
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["bonuses"] = static_cast<double>(launched);
  App::Instance().Shutdown();
}
BENCHMARK(BM_TimeFrameLogicWarningAndThreeBonuses)->Unit(benchmark::kMicrosecond);

}  // namespace
