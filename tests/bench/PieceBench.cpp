// The tray's fit test over a full tray of three pieces, on the real play scene: an empty board
// (the first cell fits), a board in mid-game, and two boards where nothing fits (every anchor is
// tried for every piece and all three are greyed).
#include "engine/core/Node.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/model/RPuzzle.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleManager.h"
#include "game/rules/RandomStream.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Tilora::Engine;
using namespace Tilora::Game;

enum Board { EMPTY, MIDGAME, NO_FIT, LATE_MISS };

// Fills a cell the way a drop does (ghost, then filled), so the game's board holds it too.
void Fill(Play::GridManager* grid, int x, int y) {
  const Play::GridManager::Cells cells{grid->ListBlock()[x][y]};
  grid->VirtualFill(cells, Common::BlockColor::RED);
  grid->FillBlock(cells);
}

void BM_onCheckAllPuzzles(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Testing::BootClassicPlay(dir.path);
  auto* play = Play::PlayManager::Instance();
  auto* grid = play->GridManager();
  auto* tray = play->PuzzleManager();
  tray->RemoveAllOldPuzzles();
  Driver::RunFrames(1);
  const Board board = static_cast<Board>(state.range(0));
  if (board == LATE_MISS) {
    // One cell filled in every 3 x 3 window: three 3 x 3 squares try every anchor and most
    // attempts get several blocks in before they miss.
    for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
      for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y)
        if (x % 3 == 2 && y % 3 == 2) Fill(grid, x, y);
    tray->LoadPuzzles({{3, 0, 0, 0}, {3, 0, 1, 2}, {3, 0, 2, 0}});
  } else if (board == NO_FIT) {
    // Every other cell filled: nothing bigger than one block fits, and a one-block piece is not
    // dealt here, so each anchor is tried until its second block fails.
    for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
      for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y)
        if ((x + y) % 2 == 0) Fill(grid, x, y);
    // 3 x 3 square, bar of five, big corner: the largest of the set.
    tray->LoadPuzzles({{3, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 2, 0}});
  } else {
    if (board == MIDGAME) {
      // About half the board taken, in the scattered way a game leaves it.
      Rules::SeededStream random(3);
      for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
        for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y)
          if (random.Range(0, 100) < 55) Fill(grid, x, y);
    }
    tray->LoadPuzzles({{3, 0, 0, 0}, {1, 2, 1, 1}, {0, 2, 2, 0}});  // 3 x 3, L, bar of three
  }
  bool fits = false;
  for (auto _ : state) {
    fits = tray->onCheckAllPuzzles();
    benchmark::DoNotOptimize(fits);
  }
  const char* labels[] = {"empty board", "mid-game board", "nothing fits", "three 3x3, late misses"};
  state.SetLabel(labels[board]);
  const bool shouldFit = board == EMPTY || board == MIDGAME;
  if (shouldFit != fits) state.SkipWithError("the board is not what the case says");
  App::Instance().Shutdown();
  Common::GameManager::DestroyInstance();
}
BENCHMARK(BM_onCheckAllPuzzles)->Arg(EMPTY)->Arg(MIDGAME)->Arg(NO_FIT)->Arg(LATE_MISS)->Unit(benchmark::kNanosecond);

}  // namespace
