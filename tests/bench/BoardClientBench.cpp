// What the online board's client costs a frame when nothing goes: a day sent, and a day queued
// for a player who has not opted in (the client looks at its store, not at the network).
#include "engine/base/LocalDate.h"
#include "engine/net/HttpTransport.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "game/online/BoardClient.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Tilora;

// Puts nothing on the wire: a request only raises the count, and polling yields no responses, so a
// non-zero count after the loop shows that the client tried to ask.
class NoTransport : public Engine::HttpTransport {
 public:
  std::uint64_t Send(Engine::HttpRequest) override { return ++sent; }
  std::vector<Engine::HttpResponse> Poll() override { return {}; }
  std::size_t InFlight() const override { return 0; }
  std::uint64_t sent = 0;
};

void BoardClientFrame(benchmark::State& state, bool optedIn) {
  // With the network reported as up, being offline cannot be why the client stays quiet.
  Engine::Device::SetNetworkReachable(true);
  Engine::LocalDate::Set({2027, 1, 3});
  for (const char* key : {"board_day_2027-01-03", "board_opted_in", "board_name"}) Engine::Prefs::DeleteKey(key);
  // The date in the key matches the local date set above, so this entry is the one for today.
  Engine::Prefs::SetString("board_day_2027-01-03", optedIn ? R"({"record":"r","state":"sent","score":5,"rank":1,"players":1,"beat":0,"best":5})"
                                                           : R"({"record":"r","state":"queued"})");
  Engine::Prefs::SetString("board_name", "Bench");
  Engine::Prefs::SetInt("board_opted_in", optedIn ? 1 : 0);
  Game::Online::BoardSettings settings;
  settings.server = "http://127.0.0.1:9";
  NoTransport* transport = nullptr;
  // The client owns the transport; the raw pointer is kept only to read the count while the client
  // is in scope.
  Game::Online::BoardClient client(
      [&transport] {
        auto t = std::make_unique<NoTransport>();
        transport = t.get();
        return t;
      },
      settings);
  // Runs once untimed, so first-call work stays out of the figure.
  client.Update();
  for (auto _ : state) client.Update();
  // A factory that was never called leaves the pointer null, and that also fails the run.
  if (!transport || transport->sent != 0) state.SkipWithError("the client asked something");
  Engine::Device::Reset();
  Engine::LocalDate::Reset();
}

void BM_BoardClientFrameSent(benchmark::State& state) { BoardClientFrame(state, true); }
void BM_BoardClientFrameQueuedNotOptedIn(benchmark::State& state) { BoardClientFrame(state, false); }
BENCHMARK(BM_BoardClientFrameSent);
BENCHMARK(BM_BoardClientFrameQueuedNotOptedIn);

}  // namespace
