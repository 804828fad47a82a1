// The game record on the game's own piece templates: replaying a 1,500-move Classic record on the
// core, reading its text, and daily records read and replayed one after another as a server
// verifies them (a day's deal made for each).
#include "engine/platform/App.h"
#include "game/common/GameManager.h"
#include "game/rules/Policy.h"
#include "game/rules/Record.h"
#include "support/HeadlessApp.h"
#include "support/PlayApp.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Tilora::Game;

// The game's templates as it loads them, kept once the game booted to load them has shut down.
const Rules::PieceCatalogue& GameCatalogue() {
  static const Rules::PieceCatalogue catalogue = [] {
    Tilora::Testing::TempDir dir;
    Tilora::Testing::BootPlay(dir.path, Common::GameMod::Classic);
    Rules::PieceCatalogue c = Common::GameManager::Instance()->Catalogue();
    Tilora::Engine::App::Instance().Shutdown();
    return c;
  }();
  return catalogue;
}

// The greedy player's record of a game of `mode` (Daily: day `seed`), at most `maxMoves` moves.
Rules::GameRecord Greedy(Rules::GameMod mode, std::uint64_t seed, int maxMoves) {
  const Rules::PieceCatalogue& catalogue = GameCatalogue();
  const bool daily = mode == Rules::GameMod::Daily;
  const int day = static_cast<int>(seed);
  Rules::GameState g = daily ? Rules::NewDailyGame(Rules::MakeDailyDeal(day, catalogue), catalogue) : Rules::NewSeededGame(mode, seed, catalogue);
  Rules::GameRecord r = daily ? Rules::NewDailyRecord(day, catalogue) : Rules::NewRecord(mode, seed, catalogue);
  for (int m = 0; m < maxMoves && g.end == Rules::EndReason::None; ++m) {
    const auto c = Rules::ChooseGreedy(g);
    if (!c) break;
    if (daily) Rules::DailyMove(g, day, c->slot, c->anchor, catalogue);
    else Rules::SeededMove(g, c->slot, c->anchor, catalogue);
    r.entries.push_back(Rules::RecordEntry::MoveAt(c->slot, c->anchor));
  }
  return r;
}

// The first seeded greedy Classic game that lasts 1,500 moves, cut there.
const Rules::GameRecord& Classic1500() {
  static const Rules::GameRecord record = [] {
    for (std::uint64_t seed = 1;; ++seed) {
      Rules::GameRecord r = Greedy(Rules::GameMod::Classic, seed, 1500);
      if (r.entries.size() == 1500) return r;
    }
  }();
  return record;
}

void BM_RecordReplayClassic1500(benchmark::State& state) {
  const Rules::GameRecord& record = Classic1500();
  const Rules::PieceCatalogue& catalogue = GameCatalogue();
  if (!Rules::Replay(record, catalogue).ok) state.SkipWithError("the record does not replay");
  for (auto _ : state) benchmark::DoNotOptimize(Rules::Replay(record, catalogue));
  state.counters["bytes"] = static_cast<double>(Rules::WriteRecord(record).size());
}
BENCHMARK(BM_RecordReplayClassic1500)->Unit(benchmark::kMillisecond);

void BM_RecordReadClassic1500(benchmark::State& state) {
  const std::string text = Rules::WriteRecord(Classic1500());
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(Rules::ReadRecord(text, error));
}
BENCHMARK(BM_RecordReadClassic1500)->Unit(benchmark::kMicrosecond);

// Records of 100 days, each read from its text and replayed; items per second is records per
// second on one core.
void BM_RecordVerifyDaily(benchmark::State& state) {
  const Rules::PieceCatalogue& catalogue = GameCatalogue();
  std::vector<std::string> texts;
  for (int day = 0; day < 100; ++day) texts.push_back(Rules::WriteRecord(Greedy(Rules::GameMod::Daily, static_cast<std::uint64_t>(day), 100)));
  std::size_t i = 0;
  std::string error;
  for (auto _ : state) {
    const auto record = Rules::ReadRecord(texts[i++ % texts.size()], error);
    const Rules::ReplayResult r = Rules::Replay(*record, catalogue);
    if (!r.ok) state.SkipWithError("a daily record does not replay");
    benchmark::DoNotOptimize(r.score);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordVerifyDaily)->Unit(benchmark::kMicrosecond);

}  // namespace
