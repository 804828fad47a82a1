// What opening a day costs the first time: its deal (start board and deck) and the greedy
// player's whole game that sets its targets, on the game's own piece templates.
#include "engine/platform/App.h"
#include "game/common/GameManager.h"
#include "game/rules/Daily.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Tilora::Game;

void BM_DailyTargets(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Testing::BootPlay(dir.path, Common::GameMod::Classic);
  const Rules::PieceCatalogue& catalogue = Common::GameManager::Instance()->Catalogue();
  int day = 0;
  for (auto _ : state) {
    const Rules::DailyDeal deal = Rules::MakeDailyDeal(day++ % 3650, catalogue);
    benchmark::DoNotOptimize(Rules::DailyTargets(deal, catalogue));
  }
  // The scene is torn down here, not by the exit's destructors after the engine's own have run.
  Tilora::Engine::App::Instance().Shutdown();
}
BENCHMARK(BM_DailyTargets)->Unit(benchmark::kMillisecond);

}  // namespace
