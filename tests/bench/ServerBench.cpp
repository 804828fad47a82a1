// What the board's server spends proving one daily game: the record read and replayed on the core.
#include "game/rules/Daily.h"
#include "game/rules/Policy.h"
#include "game/rules/Record.h"
#include "server/DailyVerifier.h"
#include "sim/PieceFiles.h"

#include <benchmark/benchmark.h>

namespace {

namespace Rules = Tilora::Game::Rules;

// The whole game is played and written out before the loop, so the timing covers Verify alone. The
// greedy policy picks the moves, which gives the verifier a full game to replay.
void BM_VerifyDailyRecord(benchmark::State& state) {
  const Tilora::Server::DailyVerifier verifier(Tilora::Sim::LoadPieceCatalogue(TILORA_BENCH_RESOURCES));
  const int day = 367;
  const Rules::DailyDeal deal = Rules::MakeDailyDeal(day, verifier.Catalogue());
  Rules::GameState game = Rules::NewDailyGame(deal, verifier.Catalogue());
  Rules::GameRecord record = Rules::NewDailyRecord(day, verifier.Catalogue());
  while (game.end == Rules::EndReason::None) {
    const auto c = Rules::ChooseGreedy(game);
    if (!c) break;
    // The move goes to the game and to the record with the same slot and anchor; if they differed,
    // the replay would leave the game played here.
    Rules::DailyMove(game, day, c->slot, c->anchor, verifier.Catalogue());
    record.entries.push_back(Rules::RecordEntry::MoveAt(c->slot, c->anchor));
  }
  const std::string text = Rules::WriteRecord(record);
  for (auto _ : state) {
    const Tilora::Server::Verdict v = verifier.Verify(text, day);
    // A refused record could end early and time less work, so it is reported as an error.
    if (v.kind != Tilora::Server::Verdict::Kind::Proven) state.SkipWithError(v.error.c_str());
    benchmark::DoNotOptimize(v.score);
  }
}
BENCHMARK(BM_VerifyDailyRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
