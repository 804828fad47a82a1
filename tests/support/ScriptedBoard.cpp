/*
 * Lets a test play the server by hand. Requests the client sends wait in arrival order until
 * Answer turns one into a response, which the next Poll hands over. BoardAnswer builds a JSON body
 * that such an answer can carry.
 */
#include "support/ScriptedBoard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Tilora::Testing {

std::uint64_t ScriptedTransport::Send(Engine::HttpRequest r) {
  sent.push_back(r);
  open.emplace_back(++lastId, std::move(r));
  return lastId;
}

std::vector<Engine::HttpResponse> ScriptedTransport::Poll() {
  std::vector<Engine::HttpResponse> out;
  // The swap leaves the ready list empty, so each response is delivered once.
  out.swap(ready);
  return out;
}

int ScriptedTransport::Open(const std::string& part) const {
  int n = 0;
  for (const auto& [id, r] : open) n += r.url.find(part) != std::string::npos;
  return n;
}

Engine::HttpRequest ScriptedTransport::Answer(const std::string& part, int status, const std::string& body) {
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->second.url.find(part) == std::string::npos) continue;
    Engine::HttpResponse r;
    r.id = it->first;
    r.reached = status != 0;
    r.status = status;
    r.body = body;
    if (!r.reached) r.error = "Couldn't connect to server";
    // Copied out first, because the erase destroys the request and invalidates the iterator.
    Engine::HttpRequest asked = it->second;
    open.erase(it);
    ready.push_back(std::move(r));
    return asked;
  }
  ADD_FAILURE() << "no open request for " << part;
  return {};
}

ScriptedBoard::ScriptedBoard() {
  Game::Online::BoardSettings settings;
  settings.server = "http://127.0.0.1:9";
  client = std::make_unique<Game::Online::BoardClient>(
      [this] {
        auto t = std::make_unique<ScriptedTransport>();
        // The raw pointer is taken before ownership passes to the caller; it stays null until this
        // maker runs.
        transport = t.get();
        return t;
      },
      std::move(settings));
}

std::string BoardAnswer(const std::string& date, int players, const std::vector<std::string>& names, int youRank, double youBeat) {
  nlohmann::json top = nlohmann::json::array();
  for (std::size_t i = 0; i < names.size(); ++i)
    top.push_back({{"rank", i + 1}, {"name", names[i]}, {"score", 3000 - 60 * static_cast<int>(i)}});
  // Without a rank the key is still written, as JSON null. Rank 3 scores 2880, the same as the
  // third name in the top list.
  nlohmann::json you = nullptr;
  if (youRank > 0) you = {{"rank", youRank}, {"score", 3000 - 60 * (youRank - 1)}, {"beat", youBeat}};
  return nlohmann::json{{"date", date}, {"players", players}, {"top", top}, {"you", you}}.dump();
}

}  // namespace Tilora::Testing
