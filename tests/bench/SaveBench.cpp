// One save of a full Classic board: what the main thread spends (the record, its JSON text and the
// store's text, queued for the writer), and the whole save until it is on disk (the back-up and
// the file, each through a temp file, fsync and rename, and the folder's fsync).
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using namespace Tilora::Engine;
using namespace Tilora::Game;

// Every cell filled, one in seven carrying a rocket; the other modes hold saves of the same size.
Play::PlayManager* FullBoard(const Tilora::Testing::TempDir& dir) {
  Tilora::Testing::BootClassicPlay(dir.path);
  auto* play = Play::PlayManager::Instance();
  Play::GridManager* grid = play->GridManager();
  int n = 0;
  for (const auto& column : grid->ListBlock())
    for (Play::BlockController* cell : column) {
      grid->VirtualFill({cell}, static_cast<Common::BlockColor>(n % 6));
      grid->FillBlock({cell});
      if (n++ % 7 == 0) grid->SetCell(cell->Id(), cell->Color(), Common::BlockType::ROCKET);
    }
  play->SaveGame();
  Prefs::SetString("pref_time", Prefs::GetString("pref_classical"));
  Prefs::SetString("pref_bomb", Prefs::GetString("pref_classical"));
  Prefs::Flush();
  return play;
}

void BM_SaveFullBoardMainThread(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Play::PlayManager* play = FullBoard(dir);
  for (auto _ : state) play->SaveGame();
  state.counters["bytes"] = static_cast<double>(Prefs::All().dump().size());
  Prefs::Flush();
  App::Instance().Shutdown();
}
BENCHMARK(BM_SaveFullBoardMainThread)->Unit(benchmark::kMicrosecond);

void BM_SaveFullBoardOnDisk(benchmark::State& state) {
  Tilora::Testing::TempDir dir;
  Play::PlayManager* play = FullBoard(dir);
  int score = 0;
  for (auto _ : state) {
    play->SetLife(++score % 3);  // a change, so that every save is written
    play->SaveGame();
    Prefs::Flush();
  }
  App::Instance().Shutdown();
}
BENCHMARK(BM_SaveFullBoardOnDisk)->Unit(benchmark::kMillisecond);

}  // namespace
