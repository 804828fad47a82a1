// Fuzz target: the board client's reading of what comes back from the network, which anyone on
// the way can write. The first byte picks the request answered (the health check, a game sent,
// a day's board) and the next two its status; the rest is the body, with a Retry-After of its
// own when it starts "R<digits>\n". Whatever comes, nothing breaks, and what the client keeps
// stays within its bounds: a state of a submission, shares from 0 to 1, at most 100 rows of
// names of at most 16 characters with no control or direction character.
#include "engine/base/LocalDate.h"
#include "engine/net/HttpTransport.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "game/online/BoardClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Tilora;
using Game::Online::BoardClient;
using Game::Online::Submission;

class Scripted : public Engine::HttpTransport {
 public:
  std::uint64_t Send(Engine::HttpRequest) override { return open = ++last; }
  std::vector<Engine::HttpResponse> Poll() override {
    std::vector<Engine::HttpResponse> out;
    out.swap(ready);
    return out;
  }
  std::size_t InFlight() const override { return open ? 1 : 0; }
  std::uint64_t open = 0, last = 0;
  std::vector<Engine::HttpResponse> ready;
};

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "board_answer: %s\n", what);
  std::abort();
}

bool Printable(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return s.find("\xE2\x80\xAE") == std::string::npos && s.find("\xE2\x80\x8B") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // Each input starts from an empty store.
  for (const char* key : {"board_day_2027-01-03", BoardClient::PREF_PLAYER, BoardClient::PREF_NAME, BoardClient::PREF_OPTED_IN})
    Engine::Prefs::DeleteKey(key);
  Engine::Device::SetNetworkReachable(true);
  Engine::LocalDate::Set({2027, 1, 3});
  Scripted* transport = nullptr;
  double now = 0;
  Game::Online::BoardSettings settings;
  settings.pageOrigin = data[0] % 3 == 0;
  settings.server = "http://127.0.0.1:1";
  settings.clock = [&now] { return now; };
  BoardClient client(
      [&transport] {
        auto t = std::make_unique<Scripted>();
        transport = t.get();
        return t;
      },
      settings);
  client.SetName("Fuzz", nullptr);
  client.SetOptedIn(data[0] % 3 == 1);
  client.OfferRecord("2027-01-03", "{\"format\":1}");
  client.RequestBoard("2027-01-03");
  client.Update();
  Engine::HttpResponse r;
  r.id = transport ? transport->open : 0;
  r.reached = true;
  r.status = 100 + (data[1] << 8 | data[2]) % 500;
  r.body.assign(reinterpret_cast<const char*>(data) + 3, size - 3);
  if (r.body.size() > 1 && r.body[0] == 'R') {
    const std::size_t line = r.body.find('\n');
    r.headers["retry-after"] = r.body.substr(1, line == std::string::npos ? std::string::npos : line - 1);
  }
  // The same answer for each request the client makes in a few rounds.
  for (int round = 0; round < 4 && transport; ++round) {
    r.id = transport->open;
    transport->ready.push_back(r);
    client.Update();
    now += 4000;
    client.Update();
  }
  if (const Submission* s = client.SubmissionFor("2027-01-03")) {
    if (s->beat < 0 || s->beat > 1 || s->score < 0 || s->rank < 0 || s->players < 0) Broken("a submission out of bounds");
    if (s->state == Submission::State::Refused && (s->error.empty() || s->error.size() > 4 * 240 || !Printable(s->error)))
      Broken("a refusal's reason out of bounds");
  }
  if (const auto* b = client.BoardFor("2027-01-03")) {
    if (b->top.size() > 100 || b->players < 0 || b->youBeat < 0 || b->youBeat > 1) Broken("a board out of bounds");
    for (const auto& e : b->top)
      if (e.name.size() > 16 * 4 || !Printable(e.name) || e.rank < 1 || e.score < 0) Broken("a row out of bounds");
  }
  (void)client.Describe();
  Engine::Device::Reset();
  Engine::LocalDate::Reset();
  return 0;
}
