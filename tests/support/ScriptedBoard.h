// A board's client for scene tests: the real BoardClient over a transport the test answers by
// hand, oldest request first, with the server's words.
#pragma once

#include "engine/net/HttpTransport.h"
#include "game/online/BoardClient.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tilora::Testing {

class ScriptedTransport : public Engine::HttpTransport {
 public:
  std::uint64_t Send(Engine::HttpRequest r) override;
  std::vector<Engine::HttpResponse> Poll() override;
  std::size_t InFlight() const override { return open.size() + ready.size(); }

  // The oldest open request whose URL holds `part`, answered with `status` and `body` (status 0:
  // the server was not reached); the request as it was sent, or an empty one (and a failure)
  // when none is open.
  Engine::HttpRequest Answer(const std::string& part, int status, const std::string& body);
  // Open requests whose URL holds `part`.
  int Open(const std::string& part) const;

  std::vector<Engine::HttpRequest> sent;

 private:
  std::deque<std::pair<std::uint64_t, Engine::HttpRequest>> open;
  std::vector<Engine::HttpResponse> ready;
  std::uint64_t lastId = 0;
};

// The client of a desktop whose board is at 127.0.0.1 (nothing is ever dialled), and its transport.
struct ScriptedBoard {
  ScriptedBoard();
  ScriptedBoard(const ScriptedBoard&) = delete;  // the client's transport maker points here
  ScriptedBoard& operator=(const ScriptedBoard&) = delete;
  ScriptedTransport* transport = nullptr;  // made at the client's first use, owned by it
  std::unique_ptr<Game::Online::BoardClient> client;
};

// A day's board as the server answers it: `players`, then `top` entries named by `names` (scores
// from 3,000 down by 60, at most 50 names), and the player's own entry at `youRank` (0: none).
std::string BoardAnswer(const std::string& date, int players, const std::vector<std::string>& names, int youRank = 0,
                        double youBeat = 0);

}  // namespace Tilora::Testing
