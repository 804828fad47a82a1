// The rules core alone: one move (placement, lines, the clearing with a rocket chain, score,
// level, the deal, item pacing) on a busy Classic board.
#include "game/rules/Game.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace Tilora::Game::Rules;

PieceCatalogue BenchCatalogue() {
  PieceCatalogue c;
  c.groups = {{{{0, 0}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {0, 1}, {1, 0}}},
              {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}}},
              {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}},
              {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}}};
  return c;
}

// About half the cells filled, rows 2 and 3 complete but for column 4, rockets at (1, 2), (6, 3)
// and (1, 7) (reached by the first one's column), and the rocket counter at its threshold.
GameState BusyBoard() {
  GameState g;
  g.mode = GameMod::Classic;
  g.board = Board(10);
  std::uint32_t bits = 0x9E3779B9u;
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) {
      bits = bits * 1664525u + 1013904223u;
      const bool fill = (y == 2 || y == 3) ? x != 4 : (bits >> 16 & 1u) || (x == 1 && y == 7);
      if (!fill) continue;
      const bool rocket = (x == 1 && (y == 2 || y == 7)) || (x == 6 && y == 3);
      g.board.Restore({x, y}, static_cast<BlockColor>((x * 7 + y * 3) % 6), rocket ? BlockType::ROCKET : BlockType::NONE, 0, 0);
    }
  g.tray = {Piece{0, 1, BlockColor::GREEN, 1, {{0, 0}, {0, 1}}}, Piece{0, 0, BlockColor::RED, 0, {{0, 0}}},
            Piece{0, 0, BlockColor::RED, 0, {{0, 0}}}};
  g.score = 600;
  g.level = GameLevel::MEDIUM;
  g.counters = {5, 0};
  return g;
}

// One iteration is a batch of moves, each on a fresh copy of the busy board made beforehand (the
// copies are not timed); `us_per_move` is one move's time.
void BM_RulesCoreMove(benchmark::State& state) {
  const PieceCatalogue catalogue = BenchCatalogue();
  const GameState busy = BusyBoard();
  SeededStream random(7);
  constexpr int kBatch = 256;
  GameState probe = busy;
  const MoveResult r = Move(probe, 0, {4, 2}, catalogue, random);
  if (r.lines != 2 || r.rockets != 3) state.SkipWithError("the busy board's move does not clear two lines and three rockets");
  std::vector<GameState> games;
  double seconds = 0;
  for (auto _ : state) {
    games.assign(kBatch, busy);
    const auto start = std::chrono::steady_clock::now();
    for (GameState& g : games) benchmark::DoNotOptimize(Move(g, 0, {4, 2}, catalogue, random));
    const double batch = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(batch);
    seconds += batch;
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["us_per_move"] = benchmark::Counter(seconds * 1e6 / kBatch, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RulesCoreMove)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
