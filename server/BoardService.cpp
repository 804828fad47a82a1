#include "server/BoardService.h"

#include "server/DayWindow.h"
#include "server/PlayerKey.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

namespace Tilora::Server {
namespace {

using json = nlohmann::json;
// A request keeps its members' order: a record's text starts with its format.
using ordered = nlohmann::ordered_json;

Reply Json(int status, const json& body) { return Reply{status, body.dump(-1, ' ', false, json::error_handler_t::replace), 0}; }
Reply Fail(int status, std::string_view sentence) { return Reply{status, BoardService::Error(sentence), 0}; }
Reply Busy(int seconds) {
  Reply r = Fail(429, "Too many requests; try again in " + std::to_string(seconds) + " s.");
  r.retryAfter = seconds;
  return r;
}

// The deepest nesting of arrays and objects, counted before parsing, so no deep tree is built.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// The share of the day's other players below a score, 0 with nobody else.
double Beat(const Standing& s) {
  const std::int64_t others = s.players - 1;
  return others > 0 ? static_cast<double>(s.lower) / static_cast<double>(others) : 0.0;
}

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

BoardService::BoardService(Store& store, const DailyVerifier& verifier, const Limits& limits)
    : store_(store),
      verifier_(verifier),
      names_(BuiltInBlockedWords()),
      keySubmits_(limits.submitsPerKeyPerMinute, std::max(1, limits.submitsPerKeyPerMinute / 2)),
      addressSubmits_(limits.submitsPerAddressPerMinute, std::max(1, limits.submitsPerAddressPerMinute / 4)),
      addressReads_(limits.readsPerAddressPerMinute, std::max(1, limits.readsPerAddressPerMinute / 4)) {}

std::string BoardService::Error(std::string_view sentence) { return json{{"error", std::string(sentence)}}.dump(); }

Reply BoardService::Submit(std::string_view date, std::string_view body, const std::string& address) {
  if (int wait = addressSubmits_.Take(address)) return Busy(wait);
  const std::optional<int> day = ParseDay(date);
  if (!day) return Fail(404, "There is no day " + std::string(date) + ".");
  if (!OpenDaysAt(std::chrono::system_clock::now()).Contains(*day))
    return Fail(409, "The board of " + std::string(date) + " does not take games now: only today's and yesterday's do.");
  if (body.size() > MAX_BODY) return Fail(413, "The request is larger than a game's record can be.");
  if (NestingDepth(body) > MAX_DEPTH) return Fail(400, "The request nests too deep to be a game.");
  const ordered request = ordered::parse(body, nullptr, false);
  if (request.is_discarded()) return Fail(400, "The request is not valid JSON.");
  if (!request.is_object()) return Fail(400, "The request is not a JSON object.");
  auto field = [&](const char* name) -> const ordered* {
    auto it = request.find(name);
    return it == request.end() ? nullptr : &*it;
  };
  const ordered* player = field("player");
  const ordered* name = field("name");
  const ordered* record = field("record");
  if (!player || !player->is_string()) return Fail(400, "The request names no player key.");
  if (!name || !name->is_string()) return Fail(400, "The request names no player name.");
  if (!record || !(record->is_object() || record->is_string())) return Fail(400, "The request holds no game record.");
  const std::optional<std::string> hash = HashPlayerKey(player->get_ref<const std::string&>());
  if (!hash) return Fail(400, "The player key is not 32 hexadecimal digits.");
  if (int wait = keySubmits_.Take(*hash)) return Busy(wait);
  Submission s;
  std::string why;
  if (!names_.Normalise(name->get_ref<const std::string&>(), s.name, why)) return Fail(400, why);

  s.record = record->is_string() ? record->get<std::string>() : record->dump();
  if (record->is_string() && NestingDepth(s.record) > MAX_DEPTH) return Fail(400, "The record nests too deep to be a game.");
  const Verdict verdict = verifier_.Verify(s.record, *day);
  switch (verdict.kind) {
    case Verdict::Kind::Proven: break;
    case Verdict::Kind::Unreadable: return Fail(400, verdict.error);
    case Verdict::Kind::OtherRules: return Fail(409, verdict.error);
    case Verdict::Kind::Illegal: return Fail(422, verdict.error);
  }
  s.day = *day;
  s.playerHash = *hash;
  s.score = verdict.score;
  s.at = NowMicros();
  Standing standing;
  try {
    standing = store_.Submit(s);
  } catch (const std::exception&) {
    return Fail(503, "The board cannot keep games right now; try again later.");
  }
  return Json(200, json{{"score", verdict.score},
                        {"rank", standing.higher + 1},
                        {"players", standing.players},
                        {"beat", Beat(standing)},
                        {"best", standing.score}});
}

Reply BoardService::Board(std::string_view date, const std::string* playerKey, const std::string& address) {
  if (int wait = addressReads_.Take(address)) return Busy(wait);
  const std::optional<int> day = ParseDay(date);
  if (!day) return Fail(404, "There is no day " + std::string(date) + ".");
  std::string hash;
  if (playerKey) {
    const std::optional<std::string> h = HashPlayerKey(*playerKey);
    if (!h) return Fail(400, "The player key is not 32 hexadecimal digits.");
    hash = *h;
  }
  BoardView view;
  try {
    view = store_.Board(*day, hash, TOP_ROWS);
  } catch (const std::exception&) {
    return Fail(503, "The board cannot be read right now; try again later.");
  }
  json top = json::array();
  // Equal scores share a rank: the rank is one more than the players above.
  std::int64_t rank = 0;
  for (std::size_t i = 0; i < view.top.size(); ++i) {
    if (i == 0 || view.top[i].score != view.top[i - 1].score) rank = static_cast<std::int64_t>(i) + 1;
    top.push_back(json{{"rank", rank}, {"name", view.top[i].name}, {"score", view.top[i].score}});
  }
  json you = nullptr;
  if (view.you) you = json{{"rank", view.you->higher + 1}, {"score", view.you->score}, {"beat", Beat(*view.you)}};
  return Json(200, json{{"date", FormatDay(*day)}, {"players", view.players}, {"top", top}, {"you", you}});
}

Reply BoardService::Health() const { return Json(200, json{{"ok", true}, {"db", store_.Kind()}}); }

}  // namespace Tilora::Server
