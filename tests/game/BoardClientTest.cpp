// The online board's client against a scripted transport: nothing asked without a server, a
// day's record sent once and kept across restarts, the waits after failures and Retry-After,
// refusals kept with their reason, answers that are not the board's, the page's health check,
// and the player's name checked on the device.
#include "engine/net/HttpTransport.h"
#include "engine/platform/Device.h"
#include "engine/base/LocalDate.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "game/common/Enums.h"
#include "game/common/GameManager.h"
#include "game/online/BoardClient.h"
#include "game/online/BoardName.h"
#include "game/play/PlayManager.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <tuple>

namespace {

using namespace Tilora;
using Engine::HttpRequest;
using Engine::HttpResponse;
using Engine::Prefs;
using Game::Online::BoardClient;
using Game::Online::BoardName;
using Game::Online::BoardSettings;
using Game::Online::Submission;
using State = Submission::State;
using json = nlohmann::json;

// Requests are kept until the test answers them, oldest first.
class FakeTransport : public Engine::HttpTransport {
 public:
  // The id ties an answer back to its request: Answer copies it into the response, as the real
  // transport's caller would expect from Send.
  struct Asked {
    std::uint64_t id;
    HttpRequest request;
  };
  // Each request is stored twice. `sent` is the lasting log that the tests count, while `open` is
  // the queue Answer takes from, so clearing `open` leaves the counts alone. Ids start at 1, since
  // lastId is raised before use.
  std::uint64_t Send(HttpRequest r) override {
    sent.push_back({++lastId, r});
    open.push_back({lastId, std::move(r)});
    return lastId;
  }
  // The swap empties `ready`, so a response is handed over once and a second Poll in the same
  // frame returns nothing.
  std::vector<HttpResponse> Poll() override {
    std::vector<HttpResponse> out;
    out.swap(ready);
    return out;
  }
  // An answered request still counts until Poll has collected it, because the client has not seen
  // the answer yet.
  std::size_t InFlight() const override { return open.size() + ready.size(); }

  // The oldest open request, answered by the server (or not reached when `status` is 0).
  HttpRequest Answer(int status, const std::string& body, std::map<std::string, std::string> headers = {}) {
    EXPECT_FALSE(open.empty());
    // EXPECT_FALSE records the failure but lets the test run on, so this return is what keeps
    // front() from being called on an empty deque.
    if (open.empty()) return {};
    Asked a = open.front();
    open.pop_front();
    HttpResponse r;
    r.id = a.id;
    r.reached = status != 0;
    r.status = status;
    r.body = body;
    r.headers = std::move(headers);
    if (!r.reached) r.error = "Couldn't connect to server";
    // The answer only waits here. The client learns of it at its next Poll, which is why the tests
    // call Update after Answer before they look at the state.
    ready.push_back(std::move(r));
    return a.request;
  }
  std::vector<Asked> sent;
  std::deque<Asked> open;
  std::vector<HttpResponse> ready;
  std::uint64_t lastId = 0;
};

// The same day that SetUp gives LocalDate. Change both together, because entries are kept or let
// go by their distance from today.
constexpr const char* kToday = "2027-01-03";
// A well-formed answer to a sent game. Its 40 matches the score of "game:40", which the tests of
// better and worse games depend on.
const std::string kSent = R"({"score":40,"rank":2,"players":5,"beat":0.5,"best":40})";

class BoardClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Open(dir.path);
    Engine::Device::SetNetworkReachable(true);
    // The date is pinned so that the days written into the tests do not age with the real
    // calendar.
    Engine::LocalDate::Set({2027, 1, 3});
  }
  void TearDown() override {
    // The client goes first because its clock reads this fixture and its transport belongs to it.
    // After this line `fake` points at a destroyed object.
    client.reset();
    Prefs::Flush();  // before the folder goes
    Engine::Device::Reset();
    Engine::LocalDate::Reset();
  }
  // A client as a new run of the game makes it, on the same store.
  BoardClient& Start(std::string server = "http://127.0.0.1:8080", bool page = false, bool scores = true) {
    // The old client takes its transport with it, so `fake` is cleared next and stays null until
    // the new client asks the factory for one. References returned by an earlier Start are dead
    // from here on.
    client.reset();
    fake = nullptr;
    BoardSettings s;
    s.server = std::move(server);
    s.pageOrigin = page;
    // The clock reads `now` through the fixture at each call, so a test passes time, in seconds,
    // just by changing the member.
    s.clock = [this] { return now; };
    // "game:N" scores N; anything else does not replay.
    if (scores) s.score = [](const std::string& record) { return record.rfind("game:", 0) == 0 ? std::stoi(record.substr(5)) : -1; };
    client = std::make_unique<BoardClient>(
        [this] {
          // Start does not reset this count, so a zero after several clients means that none of
          // them made a transport.
          ++transportsMade;
          auto t = std::make_unique<FakeTransport>();
          // The raw pointer is taken before ownership moves to the client; it is valid only while
          // that client lives.
          fake = t.get();
          return t;
        },
        std::move(s));
    return *client;
  }
  // Adds to Start the two things a record waits for, a name and the player's consent, so an
  // offered record goes out at the next Update.
  BoardClient& Ready(std::string server = "http://127.0.0.1:8080") {
    BoardClient& c = Start(std::move(server));
    EXPECT_TRUE(c.SetName("Tester", nullptr));
    c.SetOptedIn(true);
    return c;
  }
  // Counts games sent and leaves out board reads and health checks. The log belongs to the current
  // transport, so the count starts from zero with each new client.
  std::size_t Posts() const {
    std::size_t n = 0;
    for (const auto& a : fake->sent) n += a.request.method == "POST";
    return n;
  }
  // A missing submission fails the test through EXPECT_NE and then yields Queued instead of
  // dereferencing null. A caller expecting Queued therefore still fails when there is no entry.
  State StateOf(const std::string& date = kToday) const {
    const Submission* s = client->SubmissionFor(date);
    EXPECT_NE(s, nullptr);
    return s ? s->state : State::Queued;
  }

  Testing::TempDir dir;
  double now = 1000;
  int transportsMade = 0;
  FakeTransport* fake = nullptr;
  std::unique_ptr<BoardClient> client;
};

TEST_F(BoardClientTest, WithoutAServerNothingIsEverAskedAndTheRecordStaysInTheStore) {
  for (const std::string server : {"", "ftp://host", "not an address"}) {
    BoardClient& c = Start(server);
    c.SetName("Tester", nullptr);
    c.SetOptedIn(true);
    c.OfferRecord(kToday, "game:10");
    c.RequestBoard(kToday);
    // Ten frames a minute apart leave room for a delayed request to show itself, not just one made
    // at once.
    for (int i = 0; i < 10; ++i, now += 60) c.Update();
    EXPECT_FALSE(c.Enabled()) << server;
    EXPECT_EQ(transportsMade, 0) << server;
    EXPECT_FALSE(c.Busy());
    EXPECT_TRUE(c.Settled());
    EXPECT_EQ(StateOf(), State::Queued) << "kept for a run with a board";
  }
  // The store's setting names the server when no flag does.
  Prefs::SetString(BoardClient::PREF_SERVER, "http://127.0.0.1:9/");
  BoardClient& c = Start("");
  EXPECT_TRUE(c.Enabled());
  // No record is offered to this client. The one queued in the loop above, with its name and
  // consent, comes back from the store and goes out here. The setting's trailing slash must not
  // double the one before `api`.
  c.Update();
  ASSERT_EQ(fake->sent.size(), 1u);
  EXPECT_EQ(fake->sent[0].request.url, "http://127.0.0.1:9/api/daily/2027-01-03/games");
}

TEST_F(BoardClientTest, ServerAddresses) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://board.example.org/", "https://board.example.org"},
      {"https://example.org/tilora//", "https://example.org/tilora"},
      {"http://", std::nullopt},
      {"http:///path", std::nullopt},
      {"https://user@host", std::nullopt},
      {"http://host/?x=1", std::nullopt},
      {"http://host/#a", std::nullopt},
      {"http://ho st", std::nullopt},
      {"http://host\n", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"127.0.0.1:8080", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(BoardClient::ServerAddress(text), want) << text;
}

TEST_F(BoardClientTest, ARecordIsSentOnceOptedInAndNamedAndStaysSentAcrossRuns) {
  BoardClient& c = Start();
  c.OfferRecord(kToday, "game:40");
  c.Update();
  EXPECT_TRUE(fake->sent.empty()) << "not opted in: kept, not sent";
  EXPECT_EQ(StateOf(), State::Queued);
  // Outer spaces are cut and inner runs become one space, so "  Zoë   T " is kept as "Zoë T". The
  // same form must reach the request body below.
  ASSERT_TRUE(c.SetName("  Zoë   T ", nullptr));
  EXPECT_EQ(c.Name(), "Zoë T");
  c.Update();
  EXPECT_TRUE(fake->sent.empty()) << "named but not opted in";
  // Taken before the consent, so the later comparison shows that the number grows when something a
  // screen may draw has changed.
  const auto before = c.Revision();
  c.SetOptedIn(true);
  c.Update();
  EXPECT_GT(c.Revision(), before);
  ASSERT_EQ(Posts(), 1u);
  EXPECT_EQ(StateOf(), State::Sending);
  const HttpRequest post = fake->Answer(200, kSent);
  EXPECT_EQ(post.url, "http://127.0.0.1:8080/api/daily/2027-01-03/games");
  const json body = json::parse(post.body);
  const std::string key = body["player"];
  // The player's key is 32 lowercase hexadecimal digits; the test of unreadable entries shows that
  // a stored key of another form is replaced.
  EXPECT_EQ(key.size(), 32u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(body["name"], "Zoë T");
  EXPECT_EQ(body["record"], "game:40") << "the record goes as its own text";
  c.Update();
  const Submission* s = c.SubmissionFor(kToday);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->state, State::Sent);
  EXPECT_EQ(std::make_tuple(s->score, s->rank, s->players, s->best), std::make_tuple(40, 2, 5, 40));
  EXPECT_DOUBLE_EQ(s->beat, 0.5);
  EXPECT_TRUE(c.Reachable());
  // The board of the day follows, with the player's key.
  c.Update();
  // Answer has already removed the POST, so the single open request must be the board read that
  // the client started by itself.
  ASSERT_EQ(fake->open.size(), 1u);
  EXPECT_EQ(fake->open.front().request.url, "http://127.0.0.1:8080/api/daily/2027-01-03/board?player=" + key);

  // The key is the store's, never shown.
  EXPECT_EQ(Prefs::GetString(BoardClient::PREF_PLAYER), key);
  // Describe is text for people to read, so the key must not appear anywhere in it.
  EXPECT_EQ(c.Describe().find(key), std::string::npos);
  Prefs::SetPrivate(BoardClient::PREF_PLAYER);
  EXPECT_FALSE(Prefs::Shown().contains(BoardClient::PREF_PLAYER));

  // A new run: the day is still sent, nothing goes again, not even the same game offered anew.
  Prefs::Open(dir.path);
  // This client knows only what the reopened store holds, and its transport is new, so the Posts
  // count below covers this run alone.
  BoardClient& again = Start();
  EXPECT_EQ(StateOf(), State::Sent);
  EXPECT_EQ(again.SubmissionFor(kToday)->rank, 2);
  again.OfferRecord(kToday, "game:40");
  for (int i = 0; i < 5; ++i, now += 600) again.Update();
  EXPECT_EQ(Posts(), 0u);
  EXPECT_EQ(again.Name(), "Zoë T");
}

TEST_F(BoardClientTest, FailuresWaitLongerEachTimeAndHonourRetryAfter) {
  BoardClient& c = Ready();
  c.OfferRecord(kToday, "game:40");
  c.Update();
  ASSERT_EQ(Posts(), 1u);
  fake->Answer(0, "");  // no connection
  c.Update();
  EXPECT_EQ(StateOf(), State::Queued);
  EXPECT_FALSE(c.Reachable());
  EXPECT_TRUE(c.Settled()) << "waiting out the failure: nothing goes now";
  // 2 s, then 4 s, then a 429's 30 s, then the server's 503 and at last the answer.
  auto sendsAfter = [&](double seconds) {
    // Steps to 0.01 s before the deadline and then 0.01 s past it. For a wait of 2 s from 1000 it
    // looks at 1001.99 and 1002.01, and returns true only if nothing went at the first look and
    // exactly one request at the second.
    const std::size_t before = fake->sent.size();
    now += seconds - 0.01;
    c.Update();
    const bool early = fake->sent.size() != before;
    now += 0.02;
    c.Update();
    return !early && fake->sent.size() == before + 1;
  };
  EXPECT_TRUE(sendsAfter(2));
  fake->Answer(0, "");
  c.Update();
  EXPECT_TRUE(sendsAfter(4));
  fake->Answer(429, R"({"error":"Too many games; wait a little."})", {{"retry-after", "30"}});
  c.Update();
  EXPECT_TRUE(c.Reachable());
  EXPECT_EQ(StateOf(), State::Queued) << "a 429 is no refusal";
  // Of the 30 s asked for, 4 s are left here and 2 s after the next step, so the switch to keeping
  // frames going lies somewhere between the two.
  now += 26;
  EXPECT_FALSE(c.RetryingSoon()) << "a long wait lets the window sleep";
  now += 2;
  EXPECT_TRUE(c.RetryingSoon()) << "its last seconds keep the frames going";
  // Puts the clock back to the moment the 429 was taken in, so that the next check measures the
  // full 30 s.
  now -= 28;
  EXPECT_TRUE(sendsAfter(30));
  fake->Answer(503, R"({"error":"The board cannot keep games right now; try again later."})");
  c.Update();
  // The doubling went on underneath the server's own wait: failures one to four stand for 2, 4, 8
  // and 16 s, and the 30 s of Retry-After merely took the place of the 8.
  EXPECT_TRUE(sendsAfter(16));
  fake->Answer(200, kSent);
  c.Update();
  EXPECT_EQ(StateOf(), State::Sent);
  // The first attempt and the four retries.
  EXPECT_EQ(Posts(), 5u);
  // A success starts the waits again from the shortest.
  c.OfferRecord("2027-01-02", "game:70");
  c.Update();
  c.Update();
  fake->open.clear();
  EXPECT_EQ(Posts(), 6u) << "the next day's game went at once";
}

TEST_F(BoardClientTest, RefusalsKeepTheBoardsReasonAndAreNotSentAgain) {
  struct Case {
    int status;
    std::string body;
    State state;
    std::string error;
  };
  // A 4xx answer is final and keeps the board's sentence, or a general one with the status when
  // the body is not readable JSON. A 5xx answer leaves the record queued without an error.
  // Direction and control characters are dropped from the sentence, so the 404 case gives "abc".
  const std::vector<Case> cases = {
      {422, R"({"error":"The record is not a legal game: entry 3 (move 3): the piece does not fit."})", State::Refused,
       "The record is not a legal game: entry 3 (move 3): the piece does not fit."},
      {409, R"({"error":"The board of 2027-01-03 does not take games now."})", State::Refused,
       "The board of 2027-01-03 does not take games now."},
      {413, "<html>too big</html>", State::Refused, "The board refused the game (HTTP 413)."},
      {404, R"({"error":"a\u202Eb\u0007c"})", State::Refused, "abc"},  // the sentence is drawn as plain text
      {500, "", State::Queued, ""},
      {502, "<html>bad gateway</html>", State::Queued, ""},
  };
  for (const Case& k : cases) {
    // Removes the previous case's entry before Ready builds a client on the store; a refusal left
    // there would keep this case's game from being sent.
    Prefs::DeleteKey(std::string(BoardClient::PREF_DAY_PREFIX) + kToday);
    BoardClient& c = Ready();
    c.OfferRecord(kToday, "game:40");
    c.Update();
    fake->Answer(k.status, k.body);
    c.Update();
    EXPECT_EQ(StateOf(), k.state) << k.status;
    EXPECT_EQ(c.SubmissionFor(kToday)->error, k.error) << k.status;
    // The restart half holds for refusals only, since a queued record would rightly go out again.
    if (k.state != State::Refused) continue;
    Prefs::Open(dir.path);
    // `c` refers to the client destroyed by this call, so only `again` may be used below.
    BoardClient& again = Ready();
    for (int i = 0; i < 4; ++i, now += 600) again.Update();
    EXPECT_EQ(Posts(), 0u) << k.status;
    EXPECT_EQ(again.SubmissionFor(kToday)->error, k.error) << "the reason survives a restart";
  }
}

TEST_F(BoardClientTest, ARequestRefusedForItsNameGoesAgainUnderANewName) {
  BoardClient& c = Ready();
  c.OfferRecord(kToday, "game:40");
  c.Update();
  fake->Answer(400, R"({"error":"That name is not allowed on the board; please pick another."})");
  c.Update();
  EXPECT_EQ(StateOf(), State::Refused);
  // One more frame without a new name shows that the refusal holds; it is the change of name that
  // puts the record back in the queue.
  c.Update();
  EXPECT_EQ(Posts(), 1u);
  ASSERT_TRUE(c.SetName("Another", nullptr));
  c.Update();
  ASSERT_EQ(Posts(), 2u);
  EXPECT_EQ(json::parse(fake->open.front().request.body)["name"], "Another");
}

TEST_F(BoardClientTest, OnlyABetterGameOfTheDayTakesThePlaceOfTheOneSent) {
  BoardClient& c = Ready();
  c.OfferRecord(kToday, "game:40");
  c.Update();
  fake->Answer(200, kSent);
  c.Update();
  c.Update();
  // Dropped unanswered so that the next Answer reaches the POST for 55 instead of this read. A
  // read still under way does not hold back a game.
  fake->open.clear();  // the board read after it
  c.OfferRecord(kToday, "game:30");
  c.Update();
  EXPECT_EQ(StateOf(), State::Sent) << "a worse game stays home";
  EXPECT_EQ(Posts(), 1u);
  c.OfferRecord(kToday, "game:55");
  c.Update();
  EXPECT_EQ(Posts(), 2u);
  // A still better one while that one is on its way: it goes after the answer.
  c.OfferRecord(kToday, "game:60");
  fake->Answer(200, R"({"score":55,"rank":1,"players":5,"beat":1,"best":55})");
  // One Update does both steps: it takes in the answer for 55 and sends the waiting 60, so the
  // state is Sending and not Sent.
  c.Update();
  EXPECT_EQ(StateOf(), State::Sending);
  ASSERT_EQ(Posts(), 3u);
  EXPECT_EQ(json::parse(fake->open.front().request.body)["record"], "game:60");
}

TEST_F(BoardClientTest, WithNoScoreToCompareEachNewGameGoesAndTheSameGameOnce) {
  // The last argument leaves the score function unset. The client can then tell games apart only
  // by their text, so the same record stays home while "game:30" goes although it is lower than
  // 40.
  BoardClient& c = Start("http://127.0.0.1:8080", false, false);
  c.SetName("Tester", nullptr);
  c.SetOptedIn(true);
  c.OfferRecord(kToday, "game:40");
  c.Update();
  fake->Answer(200, kSent);
  c.Update();
  c.Update();
  fake->open.clear();  // the board read after it
  c.OfferRecord(kToday, "game:40");
  c.Update();
  EXPECT_EQ(Posts(), 1u) << "the same game again";
  EXPECT_EQ(StateOf(), State::Sent);
  c.OfferRecord(kToday, "game:30");
  c.Update();
  EXPECT_EQ(Posts(), 2u) << "another game: the board keeps the best";
}

TEST_F(BoardClientTest, AnswersThatAreNotTheBoardsAreFailuresNotCrashes) {
  // Balanced brackets, so this is valid JSON that is merely nested 100000 deep; it must end as an
  // ordinary failure and not exhaust the stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The object bodies each spoil one field: a score as text, a rank below 1, a share above 1 or
  // null, and scores that are negative or too large for a 32-bit int.
  const std::vector<std::string> bodies = {
      "",
      "not json",
      "[]",
      deep,
      R"({"score":"40","rank":2,"players":5,"beat":0.5})",
      R"({"score":40,"rank":0,"players":5,"beat":0.5})",
      R"({"score":40,"rank":2,"players":5,"beat":1.5})",
      R"({"score":40,"rank":2,"players":5,"beat":null})",
      R"({"score":99999999999999,"rank":2,"players":5,"beat":0.5})",
      R"({"score":-1,"rank":2,"players":5,"beat":0.5})",
  };
  for (const std::string& body : bodies) {
    Prefs::DeleteKey(std::string(BoardClient::PREF_DAY_PREFIX) + kToday);
    BoardClient& c = Ready();
    c.OfferRecord(kToday, "game:40");
    c.Update();
    fake->Answer(200, body);
    c.Update();
    EXPECT_EQ(StateOf(), State::Queued) << body.substr(0, 60);
    // Matches Describe's exact output, so a change to its number format breaks this line. The
    // clock has not moved since the failure, hence the full 2.0, and a new client starts from the
    // shortest wait.
    EXPECT_NE(c.Describe().find("\"retryIn\":2.0"), std::string::npos) << "asked again after the first wait";
  }
  // Boards: only a whole, well-formed answer shows; another player's name is plain text.
  auto board = [](const std::string& top, const std::string& you = "null", const std::string& date = kToday) {
    return R"({"date":")" + date + R"(","players":3,"top":)" + top + R"(,"you":)" + you + "}";
  };
  std::string many = "[";
  // The 101 rows are well formed one by one, so it is their number that gets the board refused.
  for (int i = 1; i <= 101; ++i) many += std::string(i > 1 ? "," : "") + R"({"rank":)" + std::to_string(i) + R"(,"name":"x","score":1})";
  many += "]";
  const std::vector<std::string> bad = {
      board(many),
      board(R"([{"rank":1,"name":7,"score":10}])"),
      board(R"([{"rank":1,"name":"a","score":10}])", "", "2027-01-02"),
      board(R"([{"rank":1,"name":"a","score":10}])", R"({"rank":1,"score":10})"),
      board(R"([{"rank":1,"name":"a","score":10}])", R"("me")"),
      R"({"date":"2027-01-03","players":3,"top":{},"you":null})",
  };
  Prefs::DeleteKey(std::string(BoardClient::PREF_DAY_PREFIX) + kToday);
  BoardClient& c = Ready();
  for (const std::string& body : bad) {
    c.RequestBoard(kToday);
    // Outlasts the wait left by the previous bad answer. Without it Update would send nothing and
    // Answer would find no open request.
    now += 1000;
    c.Update();
    fake->Answer(200, body);
    c.Update();
    EXPECT_EQ(c.BoardFor(kToday), nullptr) << body.substr(0, 80);
  }
  c.RequestBoard(kToday);
  now += 1000;
  c.Update();
  fake->Answer(200, board(R"([{"rank":1,"name":"Ann\u202E\u0000 ylongerthansixteenchars","score":90},{"rank":2,"name":"Bo","score":40}])",
                          R"({"rank":2,"score":40,"beat":0.5})"));
  c.Update();
  const auto* b = c.BoardFor(kToday);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->top.size(), 2u);
  // The direction mark and the NUL are removed first and the rest is cut to 16 characters: "Ann "
  // is 4 and "ylongerthans" is 12.
  EXPECT_EQ(b->top[0].name, "Ann ylongerthans");
  EXPECT_EQ(b->players, 3);
  ASSERT_TRUE(b->you.has_value());
  // The answer's `you` carries no name, so the client fills in the player's own.
  EXPECT_EQ(std::make_tuple(b->you->rank, b->you->score, b->you->name), std::make_tuple(2, 40, std::string("Tester")));
  EXPECT_DOUBLE_EQ(b->youBeat, 0.5);
}

TEST_F(BoardClientTest, AStoreEntryThatCannotBeReadLosesOnlyItself) {
  // These keys are written before Start because the client reads its entries when it is made. The
  // bad ones fail in different ways: broken JSON, a month 13 and an unknown state.
  Prefs::SetString("board_day_2027-01-02", "{not json");
  Prefs::SetString("board_day_2027-13-40", R"({"record":"game:1","state":"queued"})");
  Prefs::SetString("board_day_2027-01-01", R"({"record":"game:5","state":"flying"})");
  Prefs::SetString("board_day_2027-01-03", R"({"record":"game:9","state":"queued","local":9})");
  Prefs::SetString("board_day_2026-11-01", R"({"record":"game:9","state":"sent"})");  // long past: let go
  Prefs::SetString(BoardClient::PREF_PLAYER, "not-a-key");
  Prefs::SetString(BoardClient::PREF_NAME, "Keep Me");
  Prefs::SetString("daily_best_2027-01-02", "untouched");
  BoardClient& c = Start();
  EXPECT_EQ(StateOf(), State::Queued);
  EXPECT_EQ(c.SubmissionFor("2027-01-02"), nullptr);
  EXPECT_EQ(c.SubmissionFor("2027-01-01"), nullptr);
  EXPECT_EQ(c.SubmissionFor("2026-11-01"), nullptr);
  // Unreadable and outdated entries are deleted from the store, not just skipped, while the
  // daily_best key, which lacks the board's prefix, is left as it was.
  EXPECT_FALSE(Prefs::HasKey("board_day_2027-01-02"));
  EXPECT_FALSE(Prefs::HasKey("board_day_2026-11-01"));
  EXPECT_FALSE(Prefs::HasKey(BoardClient::PREF_PLAYER));
  EXPECT_EQ(c.Name(), "Keep Me");
  EXPECT_EQ(Prefs::GetString("daily_best_2027-01-02"), "untouched");
  // A new key replaces the one that was not.
  c.SetOptedIn(true);
  c.Update();
  ASSERT_EQ(Posts(), 1u);
  EXPECT_EQ(json::parse(fake->open.front().request.body)["player"].get<std::string>().size(), 32u);
}

TEST_F(BoardClientTest, APageHasABoardOnlyWhenItsOriginAnswersHealth) {
  // A plain web server: one look, then the game plays as it always did.
  BoardClient& plain = Start("", true);
  plain.SetName("Tester", nullptr);
  plain.SetOptedIn(true);
  plain.OfferRecord(kToday, "game:40");
  plain.Update();
  ASSERT_EQ(fake->sent.size(), 1u);
  EXPECT_EQ(fake->sent[0].request.url, "/api/health");
  // A page's origin does not count as a board until the health check has succeeded, so the record
  // waits and the health request is the only one made.
  EXPECT_FALSE(plain.Enabled());
  fake->Answer(404, "<html>Not Found</html>");
  // A 404 is an answer and settles the matter for this run, however much time passes; a failed
  // connection, as in the second half, is asked about again.
  for (int i = 0; i < 5; ++i, now += 600) plain.Update();
  EXPECT_FALSE(plain.Enabled());
  EXPECT_EQ(fake->sent.size(), 1u);
  EXPECT_TRUE(plain.Settled());
  EXPECT_EQ(StateOf(), State::Queued);

  // The board's own origin, offline at first: asked again after the wait, then the record goes.
  BoardClient& c = Start("", true);
  c.Update();
  fake->Answer(0, "");
  c.Update();
  // A second frame at the same time shows that the failed check is not repeated before its wait of
  // 2 s is over.
  c.Update();
  EXPECT_EQ(fake->sent.size(), 1u);
  now += 2.5;
  c.Update();
  fake->Answer(200, R"({"ok":true,"db":"sqlite"})");
  // The successful check and the send fall in one Update. The record, name and consent are those
  // the first client left in the store.
  c.Update();
  EXPECT_TRUE(c.Enabled());
  ASSERT_EQ(Posts(), 1u);
  EXPECT_EQ(fake->open.front().request.url, "/api/daily/2027-01-03/games");
}

TEST_F(BoardClientTest, NothingGoesWhileTheDeviceIsOfflineAndAllGoesWhenItIsBack) {
  BoardClient& c = Ready();
  Engine::Device::SetNetworkReachable(false);
  c.OfferRecord(kToday, "game:40");
  for (int i = 0; i < 5; ++i, now += 600) c.Update();
  EXPECT_EQ(Posts(), 0u);
  EXPECT_TRUE(c.Settled());
  Engine::Device::SetNetworkReachable(true);
  now += 1;  // the network is looked at once a second while it is away
  c.Update();
  ASSERT_EQ(Posts(), 1u);
  // An hour's wait asked for, the network lost and found again: the wait ends with it.
  fake->Answer(429, "", {{"retry-after", "3600"}});
  c.Update();
  Engine::Device::SetNetworkReachable(false);
  // The client has to notice the loss, so the clock moves on far enough for this Update to look at
  // the network again.
  now += 5;
  c.Update();
  Engine::Device::SetNetworkReachable(true);
  c.Update();
  EXPECT_EQ(Posts(), 1u) << "still within the second";
  // A full second since the last look, so the return is noticed and the hour's wait is dropped:
  // the second POST goes about 6 s after the 429 instead of 3600 s.
  now += 1;
  c.Update();
  EXPECT_EQ(Posts(), 2u);
}

// The client the app owns, run by both scenes' frames and handed to the play controller.
class BoardInTheAppTest : public Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    BoardSettings s;
    s.server = "http://127.0.0.1:8080";
    client = std::make_unique<BoardClient>(
        [this] {
          auto t = std::make_unique<FakeTransport>();
          fake = t.get();
          return t;
        },
        std::move(s));
    Game::Common::GameManager::DestroyInstance();
    // Only a raw pointer is registered; the fixture keeps ownership and must outlive the scenes
    // that use it.
    Game::Common::GameSetup::Register(client.get());
  }
  void TearDown() override {
    // The order matters: the app goes down first, then the registration without a client replaces
    // the old one, and only then is the client destroyed.
    HeadlessApp::TearDown();
    Game::Common::GameSetup::Register();  // no scene keeps the client once it goes
    client.reset();
  }
  std::unique_ptr<BoardClient> client;
  FakeTransport* fake = nullptr;
};

TEST_F(BoardInTheAppTest, TheScenesFramesRunTheClientAndThePlayControllerHasIt) {
  Boot("HomeScene");
  Frames(2);
  ASSERT_NE(fake, nullptr);
  EXPECT_TRUE(fake->sent.empty()) << "nothing to send, nothing asked";
  client->SetName("Tester", nullptr);
  client->SetOptedIn(true);
  client->OfferRecord(kToday, "{\"format\":1}");
  Frames(1);
  ASSERT_EQ(fake->sent.size(), 1u) << "the home screen's frame sent it";
  EXPECT_EQ(fake->sent[0].request.method, "POST");
  // Only the app is shut down. The client and its transport live on in the fixture, so the POST
  // from the home screen is still open when the play scene starts.
  Engine::App::Instance().Shutdown();
  Boot("PlayScene", nullptr, 720, 1280,
       [] { Game::Common::GameManager::Instance()->SetGameMod(Game::Common::GameMod::Classic); });
  Frames(1);
  ASSERT_NE(Game::Play::PlayManager::Instance(), nullptr);
  EXPECT_EQ(Game::Play::PlayManager::Instance()->Board(), client.get());
  // The oldest open request is the POST sent under HomeScene, so its answer arrives in a different
  // scene from the one that sent it.
  fake->Answer(200, kSent);
  Frames(1);
  EXPECT_EQ(client->SubmissionFor(kToday)->state, State::Sent) << "the play scene's frame took the answer in";
}

TEST(BoardNameTest, TheLocalCheckOfAName) {
  struct Case {
    std::string raw;
    std::optional<std::string> name;  // none: refused
    std::string why = "";
  };
  const std::string rule = "A name is 1 to 16 letters, digits, spaces or the marks -_.'!?.";
  // Length is counted in characters, not bytes: 16 pass and 17 fail. Full-width letters become
  // plain ones. The reserved word is found regardless of case and with its hyphen removed, but
  // only as a whole word, so "ad-min" fails and "Badminton" passes. Some literals are split
  // because a hex escape would otherwise swallow following letters such as `c` and `d`.
  const std::vector<Case> cases = {
      {"  Zoë   T ", "Zoë T"},
      {"Ann-Marie O'Neil", "Ann-Marie O'Neil"},
      {"1234567890123456", "1234567890123456"},
      {"\xEF\xBD\x9A\xEF\xBD\x8F\xEF\xBD\x85", "zoe"},  // full-width letters
      {"Jose\xCC\x81", "Jose\xCC\x81"},                  // a combining accent after a letter
      {"名前", "名前"},
      {"", std::nullopt, rule},
      {"    ", std::nullopt, rule},
      {"12345678901234567", std::nullopt, rule},
      {"<script>", std::nullopt, rule},
      {"a;b", std::nullopt, rule},
      {"\xF0\x9F\x98\x80", std::nullopt, rule},  // an emoji
      {"\xCC\x81x", std::nullopt, rule},         // a combining mark with nothing before it
      {"ab\xE2\x80\xAE" "cd", std::nullopt, "The name holds a control or direction character."},
      {"ab\tcd", std::nullopt, "The name holds a control or direction character."},
      {"a\xE2\x80\x8B" "b", std::nullopt, "The name holds a control or direction character."},
      {"\xFF" "abc", std::nullopt, "The name is not valid UTF-8 text."},
      {"\xC0\xAF", std::nullopt, "The name is not valid UTF-8 text."},
      {"Admin", std::nullopt, "That name is not allowed on the board; please pick another."},
      {"the ADMIN", std::nullopt, "That name is not allowed on the board; please pick another."},
      {"ad-min", std::nullopt, "That name is not allowed on the board; please pick another."},
      {"Badminton", "Badminton"},
      {std::string(300, 'a'), std::nullopt, rule},
  };
  for (const Case& k : cases) {
    std::string name = "unchanged", why;
    const bool ok = BoardName::Normalise(k.raw, name, why);
    EXPECT_EQ(ok, k.name.has_value()) << k.raw;
    // An accepted name is compared in its normalised form, a refused one by its reason, so the
    // wording of each reason is part of what is tested.
    if (k.name) EXPECT_EQ(name, *k.name) << k.raw;
    else EXPECT_EQ(why, k.why) << k.raw;
  }
}

}  // namespace
