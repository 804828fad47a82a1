/*
 * Answers the board's API requests with a status and a JSON body. A submission meets its checks in
 * order of cost: the address's rate limit, the day, the size and nesting of the text, the JSON
 * fields, the key's rate limit, the name, and last the replay of the game. What passes goes to the
 * store, whose standing becomes the reply. Reading a board asks its own rate limit first, then
 * writes the store's rows out by hand. An exception from the store in either call becomes a 503.
 */
#include "server/BoardService.h"

#include "engine/base/JsonDepth.h"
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

// The replace handler writes malformed UTF-8 as U+FFFD, where the library's default would throw.
Reply Json(int status, const json& body) { return Reply{status, body.dump(-1, ' ', false, json::error_handler_t::replace), 0}; }
Reply Fail(int status, std::string_view sentence) { return Reply{status, BoardService::Error(sentence), 0}; }
// The wait goes out twice: in the sentence for the player and in retryAfter for the caller.
Reply Busy(int seconds) {
  Reply r = Fail(429, "Too many requests; try again in " + std::to_string(seconds) + " s.");
  r.retryAfter = seconds;
  return r;
}

// The share of the day's other players below a score, 0 with nobody else.
double Beat(const Standing& s) {
  // The player is one of s.players and is taken off: with 5 players and 3 of them lower, the share
  // is 3 / 4 = 0.75. A lone player would divide by zero, hence the test below.
  const std::int64_t others = s.players - 1;
  return others > 0 ? static_cast<double>(s.lower) / static_cast<double>(others) : 0.0;
}

// `text` as a JSON string onto `out`: quotes, backslashes and control characters escaped, a byte
// that is not part of well-formed UTF-8 written as U+FFFD.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c < 0x20) {
        static const char* hex = "0123456789abcdef";
        static const char* shortForm = "btnvfr";  // \b \t \n, then \f \r (no \v in JSON)
        if (c >= 8 && c <= 13 && c != 11) {
          out += '\\';
          out += shortForm[c - 8];
          ++i;
          continue;
        }
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must fall in (no overlong forms,
    // no surrogates, nothing past U+10FFFF).
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    // A lead byte outside these three ranges (a stray continuation byte, 0xC0, 0xC1, 0xF5 and up)
    // leaves n at 0 and counts as malformed.
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, low = c == 0xE0 ? 0xA0 : 0x80, high = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    bool whole = n > 0 && i + n <= text.size();
    for (std::size_t k = 1; whole && k < n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      whole = k == 1 ? b >= low && b <= high : b >= 0x80 && b <= 0xBF;
    }
    if (whole) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Only one byte is skipped, so the next one is judged afresh as a possible start. A text
      // ending in E2 82 gives two replacement characters.
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out += '"';
}

// Goes through the library so that a share reads the same here as in the reply to a submission.
std::string Number(double d) { return json(d).dump(); }

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The second number of each limiter is a half or a quarter of its first: 3, 30 and 150 with the
// default limits. The max keeps a small limit from dividing down to 0, as 1 / 2 would.
BoardService::BoardService(Store& store, const DailyVerifier& verifier, const Limits& limits)
    : store_(store),
      verifier_(verifier),
      names_(BuiltInBlockedWords()),
      keySubmits_(limits.submitsPerKeyPerMinute, std::max(1, limits.submitsPerKeyPerMinute / 2)),
      addressSubmits_(limits.submitsPerAddressPerMinute, std::max(1, limits.submitsPerAddressPerMinute / 4)),
      addressReads_(limits.readsPerAddressPerMinute, std::max(1, limits.readsPerAddressPerMinute / 4)) {}

std::string BoardService::Error(std::string_view sentence) { return json{{"error", std::string(sentence)}}.dump(); }

Reply BoardService::Submit(std::string_view date, std::string_view body, const std::string& address) {
  // A nonzero answer from Take is the number of seconds to wait. Asking before anything is parsed
  // puts malformed requests under the limit as well.
  if (int wait = addressSubmits_.Take(address)) return Busy(wait);
  const std::optional<int> day = ParseDay(date);
  if (!day) return Fail(404, "There is no day " + std::string(date) + ".");
  // At noon UTC on 2026-01-10 the open days run from 2026-01-09 to 2026-01-11, because the window
  // covers every time zone's today and yesterday.
  if (!OpenDaysAt(std::chrono::system_clock::now()).Contains(*day))
    return Fail(409, "The board of " + std::string(date) + " does not take games now: only today's and yesterday's do.");
  if (body.size() > MAX_BODY) return Fail(413, "The request is larger than a game's record can be.");
  if (Engine::JsonNestingDepth(body) > MAX_DEPTH) return Fail(400, "The request nests too deep to be a game.");
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next line
  // turns into a 400.
  const ordered request = ordered::parse(body, nullptr, false);
  if (request.is_discarded()) return Fail(400, "The request is not valid JSON.");
  if (!request.is_object()) return Fail(400, "The request is not a JSON object.");
  // The pointers lead into `request`, so they hold only while it lives and stays unchanged.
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
  // Counted by hash, which is the same for upper and lower case digits, so respelling a key does
  // not start a new count.
  if (int wait = keySubmits_.Take(*hash)) return Busy(wait);
  Submission s;
  std::string why;
  if (!names_.Normalise(name->get_ref<const std::string&>(), s.name, why)) return Fail(400, why);

  // The verifier reads text, so a record sent as an object is written out again in its own member
  // order, while one sent as a string is taken as it stands.
  s.record = record->is_string() ? record->get<std::string>() : record->dump();
  // A record sent as a string is a second JSON text once unescaped, so its nesting is measured by
  // itself.
  if (record->is_string() && Engine::JsonNestingDepth(s.record) > MAX_DEPTH) return Fail(400, "The record nests too deep to be a game.");
  const Verdict verdict = verifier_.Verify(s.record, *day);
  // Other rules answer 409, since the record may be fine elsewhere; a game that fails the checks
  // or the replay answers 422.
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
  // "score" is this game's, the other members describe the player's best. After a best of 900, a
  // game of 700 answers score 700, best 900 and the rank of the 900.
  return Json(200, json{{"score", verdict.score},
                        {"rank", standing.higher + 1},
                        {"players", standing.players},
                        {"beat", Beat(standing)},
                        {"best", standing.score}});
}

// Any real calendar day can be read, open for games or not. A null playerKey leaves the hash
// empty, while a malformed key is refused rather than ignored.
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
  // Written straight out (a board is read far more often than anything else): the members in
  // the order a JSON object of the library would give them.
  std::string body;
  body.reserve(128 + view.top.size() * 48);
  // The date is written from the parsed number, not copied from the request, so it needs no
  // escaping.
  body += R"({"date":")";
  body += FormatDay(*day);
  body += R"(","players":)";
  body += std::to_string(view.players);
  body += R"(,"top":[)";
  // Equal scores share a rank: the rank is one more than the players above.
  std::int64_t rank = 0;
  for (std::size_t i = 0; i < view.top.size(); ++i) {
    // Scores 900, 900, 700 get the ranks 1, 1, 3: a tie keeps the rank, and the next lower score
    // takes its position plus one.
    if (i == 0 || view.top[i].score != view.top[i - 1].score) rank = static_cast<std::int64_t>(i) + 1;
    body += i == 0 ? R"({"name":)" : R"(,{"name":)";
    // The name is the one free text in this body, so it alone goes through the escaping.
    AppendString(body, view.top[i].name);
    body += R"(,"rank":)";
    body += std::to_string(rank);
    body += R"(,"score":)";
    body += std::to_string(view.top[i].score);
    body += '}';
  }
  body += R"(],"you":)";
  if (view.you) {
    body += R"({"beat":)";
    body += Number(Beat(*view.you));
    body += R"(,"rank":)";
    body += std::to_string(view.you->higher + 1);
    body += R"(,"score":)";
    body += std::to_string(view.you->score);
    body += '}';
  } else {
    body += "null";
  }
  body += '}';
  return Reply{200, std::move(body), 0};
}

Reply BoardService::Health() const { return Json(200, json{{"ok", true}, {"db", store_.Kind()}}); }

}  // namespace Tilora::Server
