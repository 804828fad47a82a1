/*
 * Keeps the player's daily games in the preference store and exchanges them with an online board
 * over HTTP. Other code offers records and asks for boards, which only marks work to be done;
 * Update, called repeatedly, collects the answers and sends what is due. Requests in the air are
 * held in asked under the transport's id, and Take passes each answer to the handler for its kind.
 * A game moves from queued to sending and then to sent or refused, and goes back to queued when
 * the board cannot be reached or is busy. Temporary failures share one growing wait that holds
 * back every kind of request. The stored state is read on first use, so methods that depend on it
 * call Load first.
 */
#include "game/online/BoardClient.h"

#include "engine/base/JsonDepth.h"
#include "engine/base/LocalDate.h"
#include "engine/net/HttpTransport.h"
#include "engine/net/SecureRandom.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "game/online/BoardName.h"
#include "game/rules/Daily.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace Tilora::Game::Online {

using Engine::HttpRequest;
using Engine::HttpResponse;
using Engine::LocalDate;
using Engine::Prefs;
using json = nlohmann::json;

namespace {

// A running day count, so that ages can be subtracted across the ends of months and years.
int DayOf(const LocalDate::Ymd& d) { return Rules::DayNumber({d.year, d.month, d.day}); }

// The longest record kept: a daily game's is well under 2 KB, and the board takes 16 KB at most.
constexpr std::size_t kMaxRecord = 15 * 1024;
// Passed as the limit when a sentence from the board or the store is made printable.
constexpr std::size_t kMaxSentence = 240;
// An answer with more top rows than this is refused as a whole, not cut short.
constexpr int kMaxTop = 100;
// Answers nest two levels deep; anything much deeper is not one of them.
constexpr int kMaxDepth = 8;


// The form PlayerKey writes: 16 bytes as 32 lowercase hex digits. Capital letters are refused.
bool IsKey(const std::string& k) {
  return k.size() == 32 && std::all_of(k.begin(), k.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}


std::optional<json> ParseObject(const std::string& text) {
  // The depth is measured on the raw text, before the parser has to follow the nesting.
  if (Engine::JsonNestingDepth(text) > kMaxDepth) return std::nullopt;
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

// A whole number in [lo, hi] under `name`.
std::optional<int> Whole(const json& j, const char* name, int lo, int hi) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  const auto v = it->get<long long>();
  if (v < lo || v > hi) return std::nullopt;
  return static_cast<int>(v);
}

// A fraction from 0 to 1 with both ends allowed; 0.25 passes and 25 does not.
std::optional<double> Share(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v) || v < 0 || v > 1) return std::nullopt;
  return v;
}

// The top of the int range, so a value that passes Whole fits its cast.
constexpr int kMaxCount = std::numeric_limits<int>::max();

// The board's reason for a refusal, or a sentence of our own when it gave none.
std::string Reason(const HttpResponse& r) {
  if (auto j = ParseObject(r.body)) {
    auto it = j->find("error");
    if (it != j->end() && it->is_string()) {
      // A sentence with nothing printable left in it counts as none, and the general one below is
      // used.
      std::string s = BoardName::Printable(it->get<std::string>(), kMaxSentence);
      if (!s.empty()) return s;
    }
  }
  return "The board refused the game (HTTP " + std::to_string(r.status) + ").";
}

// Worth asking again later: the server is busy, overloaded or between versions.
bool Retryable(int status) { return status == 408 || status == 425 || status == 429 || status >= 500; }

// LoadStore reads back "queued", "sent" and "refused". "sending" appears in Describe but not in
// the store, because Store replaces it.
const char* StateName(Submission::State s) {
  switch (s) {
    case Submission::State::Queued: return "queued";
    case Submission::State::Sending: return "sending";
    case Submission::State::Sent: return "sent";
    case Submission::State::Refused: return "refused";
  }
  return "queued";
}

}  // namespace

// Accepts an http or https address and returns it without trailing slashes, so that a path
// starting with a slash can be appended directly. Spaces, control and non-ASCII characters,
// queries and fragments make it no address.
std::optional<std::string> BoardClient::ServerAddress(const std::string& text) {
  std::string s = text;
  std::size_t scheme = 0;
  if (s.rfind("http://", 0) == 0) scheme = 7;
  else if (s.rfind("https://", 0) == 0) scheme = 8;
  else return std::nullopt;
  if (s.size() > 2048) return std::nullopt;
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7F || c == '?' || c == '#' || c == '\\' || c == '"' || c == '<' || c == '>') return std::nullopt;
  while (s.size() > scheme && s.back() == '/') s.pop_back();
  // Without a path, find gives npos; the count is then far past the end and substr takes the rest
  // of the text.
  const std::string host = s.substr(scheme, s.find('/', scheme) - scheme);
  // An "@" would mean user details in front of the host, and a leading colon a port with no host
  // before it.
  if (host.empty() || host.find('@') != std::string::npos || host.front() == ':') return std::nullopt;
  return s;
}

// Reads nothing from the store and opens no transport; that waits for the first Load.
BoardClient::BoardClient(TransportMaker make, BoardSettings s) : makeTransport(std::move(make)), settings(std::move(s)) {}

BoardClient::~BoardClient() = default;

double BoardClient::Now() const {
  if (settings.clock) return settings.clock();
  using namespace std::chrono;
  // Seconds on a clock that does not jump when the device's time is set, so waits keep their
  // length.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void BoardClient::Load() const {
  if (loaded) return;
  // Const queries can be the first use of the client, so the delayed load has to get past const
  // here.
  const_cast<BoardClient*>(this)->LoadStore();
}

void BoardClient::LoadStore() {
  // Set before the work, so that a Load reached during it would return at once.
  loaded = true;
  // When the page's own server is the board, base stays empty and requests carry a bare path.
  // Otherwise an address must be configured, with the settings taking precedence over the stored
  // preference.
  bool board = settings.pageOrigin;
  if (!settings.pageOrigin) {
    base = ServerAddress(settings.server.empty() ? Prefs::GetString(PREF_SERVER) : settings.server).value_or("");
    board = !base.empty();
    const std::size_t from = base.find("://") == std::string::npos ? 0 : base.find("://") + 3;
    // The part between the scheme and the first slash, with its port if there is one; the
    // reachability checks use it.
    host = base.substr(from, base.find('/', from) - from);
  }
  // Without a board, transport stays null, which is what Enabled, Update and the other methods
  // test.
  if (board && makeTransport) transport = makeTransport();
  key = Prefs::GetString(PREF_PLAYER);
  // A damaged key is put aside and treated as missing, so PlayerKey can make a new one when a game
  // is next sent.
  if (!key.empty() && !IsKey(key)) {
    Prefs::SetAside(PREF_PLAYER, "not a player key");
    key.clear();
  }
  const std::string stored = Prefs::GetString(PREF_NAME);
  std::string why;
  if (!stored.empty() && !BoardName::Normalise(stored, name, why)) {
    Prefs::SetAside(PREF_NAME, "not a name the board takes");
    // An empty name keeps ReadyToSend false until the player chooses another.
    name.clear();
  }
  // The keys are gathered first, so that setting an entry aside below cannot disturb the walk over
  // the store.
  std::vector<std::string> keys;
  for (const auto& [k, v] : Prefs::All().items())
    if (k.rfind(PREF_DAY_PREFIX, 0) == 0) keys.push_back(k);
  for (const std::string& k : keys) {
    const std::string date = k.substr(std::string(PREF_DAY_PREFIX).size());
    const auto entry = LocalDate::Parse(date) ? ParseObject(Prefs::GetString(k)) : std::nullopt;
    Day d;
    bool ok = entry.has_value();
    if (ok) {
      const json& j = *entry;
      auto text = j.find("record");
      auto state = j.find("state");
      // Each test relies on the one before it: the text is looked into only once it is known to be
      // there and to be a string.
      ok = text != j.end() && text->is_string() && !text->get_ref<const std::string&>().empty() &&
           text->get_ref<const std::string&>().size() <= kMaxRecord && state != j.end() && state->is_string();
      if (ok) {
        d.record = text->get<std::string>();
        const std::string st = state->get<std::string>();
        if (st == "queued") d.submission.state = Submission::State::Queued;
        else if (st == "sent") d.submission.state = Submission::State::Sent;
        else if (st == "refused") d.submission.state = Submission::State::Refused;
        else ok = false;
      }
      if (ok) {
        d.submission.date = date;
        // The figures are optional and fall back one by one: -1 for a local score not known, 0 for
        // the rest. Only the record and its state decide whether the day is kept.
        d.localScore = Whole(j, "local", -1, kMaxCount).value_or(-1);
        d.submission.score = Whole(j, "score", 0, kMaxCount).value_or(0);
        d.submission.rank = Whole(j, "rank", 0, kMaxCount).value_or(0);
        d.submission.players = Whole(j, "players", 0, kMaxCount).value_or(0);
        d.submission.best = Whole(j, "best", 0, kMaxCount).value_or(0);
        d.submission.beat = Share(j, "beat").value_or(0);
        d.refusedStatus = Whole(j, "status", 0, 999).value_or(0);
        if (auto e = j.find("error"); e != j.end() && e->is_string())
          d.submission.error = BoardName::Printable(e->get<std::string>(), kMaxSentence);
      }
    }
    if (!ok) {
      // Only this day is lost; every other entry stays as it is.
      Prefs::SetAside(k, "not a day of the online board");
      continue;
    }
    days[date] = std::move(d);
  }
  Prune();
}

// A day exactly KEEP_DAYS old stays, and one day older goes. Dates ahead of today are kept too.
void BoardClient::Prune() {
  const int today = DayOf(LocalDate::Today());
  for (auto it = days.begin(); it != days.end();) {
    const auto ymd = LocalDate::Parse(it->first);
    if (ymd && DayOf(*ymd) < today - KEEP_DAYS) {
      // The stored entry goes first, because its key is built from the map entry that the next
      // line destroys.
      Prefs::DeleteKey(PREF_DAY_PREFIX + it->first);
      it = days.erase(it);
    } else {
      ++it;
    }
  }
}

void BoardClient::Store(const std::string& date) const {
  auto it = days.find(date);
  if (it == days.end()) return;
  const Day& d = it->second;
  // A record on its way is kept as queued: a run that ends before the answer sends it again.
  const Submission::State state = d.submission.state == Submission::State::Sending ? Submission::State::Queued : d.submission.state;
  json j{{"record", d.record}, {"state", StateName(state)}, {"local", d.localScore}};
  // Each state stores only the figures that belong to it; LoadStore fills in defaults for the
  // others.
  if (state == Submission::State::Sent) {
    j["score"] = d.submission.score;
    j["rank"] = d.submission.rank;
    j["players"] = d.submission.players;
    j["beat"] = d.submission.beat;
    j["best"] = d.submission.best;
  }
  if (state == Submission::State::Refused) {
    j["error"] = d.submission.error;
    j["status"] = d.refusedStatus;
  }
  // Bytes that are not valid UTF-8 are replaced, where the default handling would throw.
  Prefs::SetString(PREF_DAY_PREFIX + date, j.dump(-1, ' ', false, json::error_handler_t::replace));
}

bool BoardClient::Enabled() const {
  Load();
  // A board on the page's own server counts only after its health answer; a configured address
  // counts straight away.
  return transport && (settings.pageOrigin ? healthy : true);
}

bool BoardClient::OptedIn() const {
  Load();
  return Prefs::GetInt(PREF_OPTED_IN, 0) == 1;
}

void BoardClient::SetOptedIn(bool on) {
  Load();
  // Setting the same value again writes nothing and announces no change.
  if (OptedIn() == on) return;
  Prefs::SetInt(PREF_OPTED_IN, on ? 1 : 0);
  Changed();
}

const std::string& BoardClient::Name() const {
  Load();
  return name;
}

// On a name the board would not take, the old one stays and the reason goes to why, if the caller
// passed it.
bool BoardClient::SetName(const std::string& raw, std::string* why) {
  Load();
  std::string normal, reason;
  if (!BoardName::Normalise(raw, normal, reason)) {
    if (why) *why = reason;
    return false;
  }
  // The check is on the normalised form, so the same name typed differently is a success that
  // stores nothing and sends no refused game again.
  if (normal == name) return true;
  name = normal;
  Prefs::SetString(PREF_NAME, name);
  // A game the board turned away for its request (400: the name among the reasons) goes again
  // under the new name; other refusals stand.
  for (auto& [date, d] : days)
    if (d.submission.state == Submission::State::Refused && d.refusedStatus == 400) {
      d.submission.state = Submission::State::Queued;
      d.submission.error.clear();
      d.refusedStatus = 0;
      Store(date);
    }
  Changed();
  return true;
}

// With make false this only looks, and may return an empty key. With make true the result is still
// empty if the system gives no random bytes, so callers have to check it.
const std::string& BoardClient::PlayerKey(bool make) {
  Load();
  if (!key.empty() || !make) return key;
  unsigned char bytes[16];
  if (!Engine::SecureRandom::Fill(bytes, sizeof bytes)) return key;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string k;
  for (unsigned char b : bytes) {
    // The high half comes first: the byte 0xA7 becomes "a7".
    k += kHex[b >> 4];
    k += kHex[b & 15];
  }
  key = k;
  Prefs::SetString(PREF_PLAYER, key);
  return key;
}

// Takes a finished game for a day, one per day. A record that is empty, too long or under an
// invalid date is ignored.
void BoardClient::OfferRecord(const std::string& date, const std::string& record) {
  Load();
  if (!LocalDate::Parse(date) || record.empty() || record.size() > kMaxRecord) return;
  // Without a scoring function the score is -1, and any different record then replaces the one
  // held.
  const int local = settings.score ? settings.score(record) : -1;
  auto it = days.find(date);
  if (it != days.end()) {
    const Day& d = it->second;
    if (d.record == record) return;  // this very game: it goes once
    // Known scores decide: a game that does not beat the one on its way or on the board stays home.
    const Submission::State s = d.submission.state;
    if (s != Submission::State::Refused && local >= 0) {
      // The score to beat is the higher of the held game's and, once sent, the board's best. With
      // 500 held and 800 on the board, a game of 700 or 800 is dropped and one of 900 goes on.
      const int held = std::max(d.localScore, s == Submission::State::Sent ? d.submission.best : -1);
      if (held >= 0 && local <= held) return;
    }
  }
  Day& d = days[date];
  d.record = record;
  d.localScore = local;
  d.refusedStatus = 0;
  const bool sending = d.submission.state == Submission::State::Sending;
  d.submission = Submission{};
  d.submission.date = date;
  // A record under way stays so; its answer finds the newer one and queues it.
  if (sending) d.submission.state = Submission::State::Sending;
  // Stored as queued even while an older record is in the air, so the new one survives the end of
  // the run.
  Store(date);
  Changed();
}

// Only notes the wish; Update sends it. A date already waiting or already asked for is not added
// twice. Neither a name nor opting in is needed.
void BoardClient::RequestBoard(const std::string& date) {
  Load();
  if (!transport || !LocalDate::Parse(date)) return;
  if (std::find(boardsWanted.begin(), boardsWanted.end(), date) != boardsWanted.end()) return;
  for (const auto& [id, r] : asked)
    if (r.ask == Ask::Board && r.date == date) return;
  boardsWanted.push_back(date);
}

// Null when no game is held for that day; otherwise it points at the client's own entry, not a
// copy.
const Submission* BoardClient::SubmissionFor(const std::string& date) const {
  Load();
  auto it = days.find(date);
  return it == days.end() ? nullptr : &it->second.submission;
}

const DayBoard* BoardClient::BoardFor(const std::string& date) const {
  auto it = boards.find(date);
  return it == boards.end() ? nullptr : &it->second;
}

bool BoardClient::ReadyToSend() const { return Enabled() && OptedIn() && !name.empty(); }

bool BoardClient::Busy() const { return !asked.empty(); }

bool BoardClient::RetryingSoon() const {
  // Waiting without a network has no known end, so it does not count as a retry that is near.
  if (!transport || !netWas || waitUntil <= 0) return false;
  const double left = waitUntil - Now();
  // With 2.5 seconds left this is true if something is waiting to go; with 4 seconds left it is
  // false.
  return left > 0 && left <= 3.0 && Wanting();
}

// Tells whether nothing is under way and nothing would go now. Work held back by a wait or by a
// missing network counts as settled.
bool BoardClient::Settled() const {
  if (!asked.empty()) return false;
  if (!transport || !Wanting()) return true;
  if (Now() < waitUntil) return true;  // waiting out a failure: nothing goes now
  // Asks the device afresh, since netWas can be out of date between Update's checks.
  return !Engine::Device::isHostReachable(host);
}

std::string BoardClient::Url(const std::string& path) const { return base + path; }

void BoardClient::Send(Ask ask, const std::string& date, const std::string& method, const std::string& path, std::string body) {
  HttpRequest r;
  r.method = method;
  r.url = Url(path);
  r.body = std::move(body);
  r.timeoutMs = TIMEOUT_MS;
  // The transport's id is the only link between an answer and its request, so it is recorded with
  // the kind and the day.
  const std::uint64_t id = transport->Send(std::move(r));
  asked[id] = Request{ask, date};
}

bool BoardClient::InFlight(Ask ask) const {
  return std::any_of(asked.begin(), asked.end(), [ask](const auto& a) { return a.second.ask == ask; });
}

bool BoardClient::Wanting() const {
  // Until the page's server has proved to be a board, the health question is the only thing worth
  // sending. Once noBoard is set, nothing is.
  if (settings.pageOrigin && !healthy) return !noBoard && !InFlight(Ask::Health);
  if (!boardsWanted.empty()) return true;
  // One game goes at a time, so further queued ones do not count while a post is in the air.
  if (InFlight(Ask::Submit)) return false;
  const bool queued = std::any_of(days.begin(), days.end(), [](const auto& d) { return d.second.submission.state == Submission::State::Queued; });
  return queued && ReadyToSend();
}

void BoardClient::Update() {
  Load();
  if (!transport) return;
  if (!asked.empty()) {
    for (HttpResponse& r : transport->Poll()) {
      auto it = asked.find(r.id);
      if (it == asked.end()) continue;
      // Copied out because erasing the entry destroys it, and erased before Take so that the
      // handlers no longer see this request as in flight.
      const Request request = it->second;
      asked.erase(it);
      Take(request, r);
    }
  }
  // Most frames end here: nothing would go, so neither the clock nor the network is looked at.
  if (!Wanting()) return;
  const double now = Now();
  // The device's network is looked at right before a request, and while offline or waiting out
  // a failure at most once a second (on the desktop it reads the routing table).
  const bool waiting = now < waitUntil;
  // Online and not waiting, the network is checked before each send. Otherwise the next look is a
  // second away: a check at 10.0 allows another from 11.0.
  if ((netWas && !waiting) || now >= netCheckAt) {
    netCheckAt = now + 1.0;
    const bool net = Engine::Device::isHostReachable(host);
    if (net && !netWas) {
      // The network is back: what waited goes at once.
      failures = 0;
      waitUntil = 0;
    }
    netWas = net;
  }
  if (!netWas || now < waitUntil) return;
  if (settings.pageOrigin && !healthy) {
    Send(Ask::Health, "", "GET", "/api/health", "");
    // Nothing else goes until the answer is in; games and wanted boards stay where they are.
    return;
  }
  if (ReadyToSend() && !InFlight(Ask::Submit)) {
    for (auto& [date, d] : days) {
      if (d.submission.state != Submission::State::Queued) continue;
      const std::string& player = PlayerKey(true);
      // Without a key the game cannot be sent; it stays queued for a later Update.
      if (player.empty()) break;
      json body{{"player", player}, {"name", name}, {"record", d.record}};
      // Remembers exactly what was posted, because OfferRecord may replace the record before the
      // answer comes.
      d.sending = d.record;
      d.submission.state = Submission::State::Sending;
      ++posts;
      Send(Ask::Submit, date, "POST", "/api/daily/" + date + "/games", body.dump(-1, ' ', false, json::error_handler_t::replace));
      Changed();
      break;  // one game at a time
    }
  }
  std::vector<std::string> wanted;
  // Emptied before sending, so a board that fails can be put back by TakeBoard without clashing
  // with this loop.
  wanted.swap(boardsWanted);
  // Looking at a board does not create a player key; one is added to the request only if it
  // already exists.
  const std::string& player = PlayerKey(false);
  for (const std::string& date : wanted)
    Send(Ask::Board, date, "GET", "/api/daily/" + date + "/board" + (player.empty() ? "" : "?player=" + player), "");
}

void BoardClient::Failed(const HttpResponse& r) {
  ++failures;
  // The wait doubles with each failure in a row: one, two, then four times the first wait, up to
  // the longest. The exponent stops at 16 to keep the power small.
  double wait = std::min(LONGEST_RETRY_SECONDS, FIRST_RETRY_SECONDS * std::pow(2.0, std::min(failures - 1, 16)));
  if (r.reached)
    if (auto after = r.RetryAfterSeconds()) wait = std::max(wait, static_cast<double>(std::clamp(*after, 1, 3600)));
  // The later end wins, so a second failure cannot cut short a wait already set.
  waitUntil = std::max(waitUntil, Now() + wait);
}

void BoardClient::Take(const Request& request, const HttpResponse& r) {
  const bool wasReachable = reachable;
  reachable = r.reached;
  if (reachable != wasReachable) Changed();
  switch (request.ask) {
    case Ask::Health: {
      if (!r.reached) return Failed(r);
      const auto j = r.status == 200 ? ParseObject(r.body) : std::nullopt;
      auto ok = j ? j->find("ok") : json::const_iterator{};
      // The answer must be an object whose "ok" is the boolean true. j is tested first, because
      // without it the iterator belongs to no object.
      if (j && ok != j->end() && ok->is_boolean() && ok->get<bool>()) {
        healthy = true;
        failures = 0;
      } else if (Retryable(r.status)) {
        Failed(r);
      } else {
        noBoard = true;  // a plain web server: the page has no board, and plays as it always did
      }
      Changed();
      return;
    }
    case Ask::Submit: return TakeSubmit(request.date, r);
    case Ask::Board: return TakeBoard(request.date, r);
  }
}

// Settles the game in the air: queued again, sent or refused.
void BoardClient::TakeSubmit(const std::string& date, const HttpResponse& r) {
  auto it = days.find(date);
  if (it == days.end()) return;
  Day& d = it->second;
  const bool newer = d.sending != d.record;  // a better game came while this one was on its way
  d.sending.clear();
  Changed();
  if (!r.reached || Retryable(r.status)) {
    // No Store is needed: the entry was written as queued before it was sent, and still says so.
    d.submission.state = Submission::State::Queued;
    return Failed(r);
  }
  if (r.status == 200) {
    const auto j = ParseObject(r.body);
    const auto score = j ? Whole(*j, "score", 0, kMaxCount) : std::nullopt;
    const auto rank = j ? Whole(*j, "rank", 1, kMaxCount) : std::nullopt;
    const auto players = j ? Whole(*j, "players", 1, kMaxCount) : std::nullopt;
    const auto beat = j ? Share(*j, "beat") : std::nullopt;
    // These four figures make an answer the board's; "best" may be missing and is filled in below.
    if (!score || !rank || !players || !beat) {
      // Not the board's answer (a proxy's page, a broken server): asked again later.
      d.submission.state = Submission::State::Queued;
      return Failed(r);
    }
    failures = 0;
    // The figures belong to the older game, and the newer one goes back in the queue to be sent in
    // its turn.
    d.submission.state = newer ? Submission::State::Queued : Submission::State::Sent;
    d.submission.score = *score;
    d.submission.rank = *rank;
    d.submission.players = *players;
    d.submission.beat = *beat;
    // Without a best in the answer, the higher of this score and the one known is kept: 700 after
    // a known 900 leaves 900.
    d.submission.best = Whole(*j, "best", 0, kMaxCount).value_or(std::max(*score, d.submission.best));
    d.submission.error.clear();
    Store(date);
    RequestBoard(date);  // the top rows with this game in them
    return;
  }
  // A refusal is still an answer from a working server, so the growing wait starts over.
  failures = 0;
  if (newer) {
    // The refusal was for the older record; the newer one gets its own try.
    d.submission.state = Submission::State::Queued;
    return;
  }
  d.submission.state = Submission::State::Refused;
  d.submission.error = Reason(r);
  // Kept, and stored, so that SetName can pick out the games worth sending again under a new name.
  d.refusedStatus = r.status;
  Store(date);
}

void BoardClient::TakeBoard(const std::string& date, const HttpResponse& r) {
  if (!r.reached || Retryable(r.status)) {
    Failed(r);
    RequestBoard(date);  // asked again once the wait is over
    return;
  }
  if (r.status != 200) return;  // no such board: nothing to show
  const auto j = ParseObject(r.body);
  // Filled separately and moved into boards only when every part has passed, so a half-read answer
  // cannot replace a good board.
  DayBoard b;
  b.date = date;
  bool ok = j.has_value();
  if (ok) {
    auto d = j->find("date");
    const auto players = Whole(*j, "players", 0, kMaxCount);
    auto top = j->find("top");
    auto you = j->find("you");
    // The answer must name the day asked for. "you" may be absent or null, for a player with no
    // game on that board.
    ok = d != j->end() && d->is_string() && d->get<std::string>() == date && players && top != j->end() && top->is_array() &&
         top->size() <= static_cast<std::size_t>(kMaxTop) && (you == j->end() || you->is_null() || you->is_object());
    if (ok) {
      b.players = *players;
      for (const json& e : *top) {
        if (!e.is_object()) {
          // A single bad row refuses the whole board, because leaving it out would show a list
          // with a gap.
          ok = false;
          break;
        }
        const auto rank = Whole(e, "rank", 1, kMaxCount);
        const auto score = Whole(e, "score", 0, kMaxCount);
        auto n = e.find("name");
        if (!rank || !score || n == e.end() || !n->is_string()) {
          ok = false;
          break;
        }
        // Names come from other players, so they are made printable and held to the length limit
        // before anything shows them.
        b.top.push_back(BoardEntry{*rank, BoardName::Printable(n->get<std::string>(), BoardName::MAX_LENGTH), *score});
      }
    }
    if (ok && you != j->end() && you->is_object()) {
      const auto rank = Whole(*you, "rank", 1, kMaxCount);
      const auto score = Whole(*you, "score", 0, kMaxCount);
      const auto beat = Share(*you, "beat");
      ok = rank && score && beat;
      if (ok) {
        // The player's row carries the name held here, not one from the answer.
        b.you = BoardEntry{*rank, name, *score};
        b.youBeat = *beat;
      }
    }
  }
  if (!ok) return;  // a malformed answer shows nothing, and the last good board stays
  failures = 0;
  boards[date] = std::move(b);
  Changed();
}

// A snapshot of the client's state as one line of JSON. The player key is reported only as present
// or not.
std::string BoardClient::Describe() const {
  Load();
  json days_ = json::object();
  for (const auto& [date, d] : days) {
    json s{{"state", StateName(d.submission.state)}};
    if (d.submission.state == Submission::State::Sent) {
      s["score"] = d.submission.score;
      s["rank"] = d.submission.rank;
      s["players"] = d.submission.players;
      s["beat"] = d.submission.beat;
      s["best"] = d.submission.best;
    }
    if (d.submission.state == Submission::State::Refused) s["error"] = d.submission.error;
    days_[date] = s;
  }
  json boards_ = json::object();
  for (const auto& [date, b] : boards) {
    json top = json::array();
    for (const BoardEntry& e : b.top) top.push_back(json{{"rank", e.rank}, {"name", e.name}, {"score", e.score}});
    // Stays null in the text when the player has no row on that board.
    json you = nullptr;
    if (b.you) you = json{{"rank", b.you->rank}, {"score", b.you->score}, {"beat", b.youBeat}};
    boards_[date] = json{{"players", b.players}, {"top", top}, {"you", you}};
  }
  // A wait already over would come out negative, so it is shown as 0; a remaining one is rounded
  // to tenths below, 2.34 becoming 2.3.
  const double wait = std::max(0.0, waitUntil - Now());
  json j{{"enabled", Enabled()},
         {"reachable", reachable},
         {"optedIn", OptedIn()},
         {"name", name},
         {"key", !key.empty()},
         {"inFlight", asked.size()},
         {"posts", posts},
         {"retryIn", std::round(wait * 10) / 10},
         {"submissions", days_},
         {"boards", boards_},
         {"revision", revision}};
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace Tilora::Game::Online
