// Board figures on the real play scene: one frame's logic while two lines and a chain of rockets
// clear, and a software-rendered 720 x 1280 frame of a busy board with a ghost and a line preview.
#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/render/Renderer.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/PuzzleManager.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Tilora::Engine;
using namespace Tilora::Game;
using Play::BlockController;
using Play::GridManager;

void FillCell(GridManager* grid, int x, int y, Common::BlockColor c) {
  BlockController* cell = grid->ListBlock()[x][y];
  if (cell->Status() == Common::BlockState::IS_CHECKED) return;
  grid->VirtualFill({cell}, c);
  grid->FillBlock({cell});
}

void Rocket(GridManager* grid, int x, int y) {
  BlockController* cell = grid->ListBlock()[x][y];
  if (cell->Type() != Common::BlockType::NONE) return;
  grid->SetCell({x, y}, cell->Color(), Common::BlockType::ROCKET);
}

// A busy board: about half the cells filled at random, rows 2 and 3 complete but for column 4,
// rockets at (1, 2), (6, 3) and (1, 7) (reached by the first one's column).
void SetUpBusyBoard(GridManager* grid) {
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y)
      if ((y == 2 || y == 3) ? x != 4 : Random::VisualRange(0.f, 1.f) < 0.5f)
        FillCell(grid, x, y, static_cast<Common::BlockColor>((x * 7 + y * 3) % 6));
  FillCell(grid, 1, 7, Common::BlockColor::BLUE);
  Rocket(grid, 1, 2);
  Rocket(grid, 6, 3);
  Rocket(grid, 1, 7);
}

// The drop of a vertical domino at (4, 2) that completes rows 2 and 3: the game's move, shown.
void DropDomino(GridManager* grid) {
  auto* play = Play::PlayManager::Instance();
  play->Game().tray.at(0) = Rules::Piece{0, 1, Common::BlockColor::GREEN, 1, {{0, 0}, {0, 1}}};
  grid->GetFillBlocks(grid->ListBlock()[4][2]->node(), {{0, 0}, {0, 1}}, Common::BlockColor::GREEN);
  Play::PuzzleController* piece = play->PuzzleManager()->ListPuzzles().at(0);
  play->PlayMove(piece, 0, {4, 2}, {0.f, 0.f, 0.f});
  ObjectPool::Despawn(piece->node());
}

void BM_BoardFrameLogicTwoLinesAndRockets(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Testing::BootClassicPlay(dir.path);
  auto* play = Play::PlayManager::Instance();
  SetUpBusyBoard(play->GridManager());
  DropDomino(play->GridManager());
  long frames = 0;
  for (auto _ : state) {
    if (!play->IsPlayEffect()) {
      state.PauseTiming();
      play->SetGameStatus(Common::GameState::IS_PLAYING);
      SetUpBusyBoard(play->GridManager());
      DropDomino(play->GridManager());
      state.ResumeTiming();
    }
    Driver::RunFrames(1);
    ++frames;
  }
  state.counters["frames"] = static_cast<double>(frames);
  App::Instance().Shutdown();
}
BENCHMARK(BM_BoardFrameLogicTwoLinesAndRockets)->Unit(benchmark::kMicrosecond);

void BM_BoardSoftwareFrameBusy720x1280(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Tilora::Testing::BootClassicPlay(dir.path);
  auto* play = Play::PlayManager::Instance();
  GridManager* grid = play->GridManager();
  SetUpBusyBoard(grid);
  Driver::RunFrames(40);  // the tray settles
  // A ghost completing rows 2 and 3, drawn as a line preview.
  auto fill = grid->GetFillBlocks(grid->ListBlock()[4][2]->node(), {{0, 0}, {0, 1}}, Common::BlockColor::GREEN);
  for (auto& line : grid->GetDeleteLines(fill))
    for (auto* cell : line) cell->onCheckCanDelete(Common::BlockColor::GREEN);
  Driver::RunFrames(1);
  std::string err;
  App::Instance().SaveScreenshot(dir.path / "busy.png", err);  // warms the texture caches
  for (auto _ : state) {
    Driver::RunFrames(1);
    if (!App::Instance().RenderFrameOffscreen(err)) state.SkipWithError(err.c_str());
  }
  // As a GPU renderer would send them (copies in a row from one texture are one call).
  state.counters["draw_calls"] = Renderer::DrawCalls();
  App::Instance().Shutdown();
}
BENCHMARK(BM_BoardSoftwareFrameBusy720x1280)->Unit(benchmark::kMillisecond);

}  // namespace
