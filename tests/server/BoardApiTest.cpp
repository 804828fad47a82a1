// The board's API end to end: tilora-server as its own process on 127.0.0.1, the same cases
// against SQLite and against a PostgreSQL cluster the test starts.
#include "ServerFixture.h"

#include "server/DayWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;
using ojson = nlohmann::ordered_json;  // a record keeps its members' order
using namespace Tilora::ServerTest;
using Tilora::Server::FormatDay;

namespace {

// One HTTP reply reduced to what the tests compare. A status of 0 means no reply came at all,
// which no expected status equals.
struct Answer {
  int status = 0;
  json body;
  std::string retryAfter;
};

// Turns a failed request into status 0 instead of dereferencing an empty result. Parsing runs
// without exceptions, so a body that is not JSON becomes a discarded value, for which is_object()
// is false, and the test can report it.
Answer Ask(httplib::Result r) {
  Answer a;
  if (!r) return a;
  a.status = r->status;
  a.body = json::parse(r->body, nullptr, false);
  a.retryAfter = r->get_header_value("Retry-After");
  return a;
}

// The parameter names the store, "sqlite" or "postgresql", and is also the text the health route
// must report. Each test gets an empty store of its own, so counts and ranks start from nothing.
class Board : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      db_ = PostgresCluster::Get().NewDatabase();
    } else {
      // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
      // not a string literal.
      char pattern[] = "/tmp/tilora-board-XXXXXX";
      ASSERT_NE(mkdtemp(pattern), nullptr);
      dir_ = pattern;
      db_ = "sqlite:" + dir_ + "/board.sqlite";
    }
  }
  void TearDown() override {
    // The servers go first: they work on the SQLite file in this folder. The error code keeps a
    // failed removal from throwing out of TearDown.
    servers_.clear();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // A server on this test's store; the rate limits off unless given.
  ServerProcess& Start(std::vector<std::string> args = {}) {
    std::vector<std::string> all = {"--db", db_, "--limit-key", "0", "--limit-address", "0"};
    // The caller's arguments come after the defaults, so a test that passes "--limit-key 6" relies
    // on the later value replacing the 0 before it.
    all.insert(all.end(), args.begin(), args.end());
    // Held by pointer so that the returned reference stays good when a second Start() makes the
    // vector grow.
    servers_.push_back(std::make_unique<ServerProcess>(all));
    return *servers_.back();
  }
  // The usual way in: a day number and a JSON body, both written out as text for the raw form
  // below.
  static Answer Submit(const ServerProcess& s, int day, const ojson& body) {
    return Submit(s, FormatDay(day), body.dump());
  }
  // Takes the date and body as plain text, so that tests can send dates that do not exist and
  // bodies that are not JSON.
  static Answer Submit(const ServerProcess& s, const std::string& date, const std::string& body) {
    return Ask(s.Client().Post(("/api/daily/" + date + "/games").c_str(), body, "application/json"));
  }
  // As sent through a proxy that wrote `forwardedFor`.
  static Answer SubmitVia(const ServerProcess& s, int day, const ojson& body, const std::string& forwardedFor) {
    return Ask(s.Client().Post(("/api/daily/" + FormatDay(day) + "/games").c_str(), {{"X-Forwarded-For", forwardedFor}},
                               body.dump(), "application/json"));
  }
  // Built as ordered JSON, because the plain json type would sort the record's members by name.
  static ojson Game(const std::string& key, const std::string& name, const ojson& record) {
    return {{"player", key}, {"name", name}, {"record", record}};
  }
  // Without a key the query is left off, and the answer's "you" is then expected to be null.
  static Answer BoardOf(const ServerProcess& s, int day, const std::string& key = "") {
    std::string path = "/api/daily/" + FormatDay(day) + "/board";
    if (!key.empty()) path += "?player=" + key;
    return Ask(s.Client().Get(path.c_str()));
  }

  std::string db_;
  std::string dir_;
  std::vector<std::unique_ptr<ServerProcess>> servers_;
};

// Games of one day with different scores (a random player's seeds), best first.
std::vector<PlayedGame> DistinctGames(int day, std::size_t n) {
  // Seeds start at 1 because PlayDaily takes 0 as the greedy player. The search ends at seed 499,
  // so fewer than n games may come back; callers check the size before they index.
  std::vector<PlayedGame> games;
  std::set<int> scores;
  for (std::uint64_t seed = 1; games.size() < n && seed < 500; ++seed) {
    PlayedGame g = PlayDaily(day, seed);
    // insert reports false for a score already seen, which drops that game. The scores left are
    // all different, so the sort below has just one possible order.
    if (scores.insert(g.score).second) games.push_back(std::move(g));
  }
  std::sort(games.begin(), games.end(), [](const PlayedGame& a, const PlayedGame& b) { return a.score > b.score; });
  return games;
}

TEST_P(Board, ServesTheSiteAndTheApiOnOneOrigin) {
  // With SQLite the site lies inside the test's own folder. With PostgreSQL dir_ is empty, so it
  // goes to the system's temporary folder, with the process id keeping concurrent runs apart.
  const fs::path site = fs::path(dir_.empty() ? fs::temp_directory_path() : fs::path(dir_)) / ("site-" + std::to_string(getpid()));
  fs::create_directories(site);
  { std::ofstream(site / "index.html") << "<!doctype html><title>Tilora</title>"; }
  const ServerProcess& s = Start({"--site", site.string()});
  const Answer a = Ask(s.Client().Get("/api/health"));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, (json{{"ok", true}, {"db", GetParam()}}));
  const auto page = s.Client().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<title>Tilora</title>"), std::string::npos);
  // An unknown path under /api must answer with a JSON error, even though a site is being served
  // from the same origin.
  const Answer missing = Ask(s.Client().Get("/api/daily/2027-01-03/nothing"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.body["error"].is_string());
  std::error_code ec;
  // TearDown removes only dir_, so in the PostgreSQL case this is what clears the site away.
  fs::remove_all(site, ec);
}

TEST_P(Board, KeptAliveClientsDoNotShutOthersOut) {
  // More clients keep their connections open than the store serves requests at once: each is
  // still answered at once, not after another's connection times out.
  const ServerProcess& s = Start({"--threads", "2"});
  // Six open connections against two threads. The two-second timeouts turn a client that is left
  // waiting into a failed request.
  std::vector<std::unique_ptr<httplib::Client>> clients;
  for (int i = 0; i < 6; ++i) {
    clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", s.Port()));
    clients.back()->set_keep_alive(true);
    clients.back()->set_read_timeout(2);
    clients.back()->set_connection_timeout(2);
  }
  // The first round opens the connections, and the second asks again on the same ones while the
  // other five are still open.
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < clients.size(); ++i) {
      const auto r = clients[i]->Get("/api/health");
      ASSERT_TRUE(r) << "client " << i << " got no answer in round " << round;
      EXPECT_EQ(r->status, 200);
    }
}

TEST_P(Board, LegalGameIsKeptWithTheReplayedScore) {
  const ServerProcess& s = Start();
  const int day = TodayUtc();
  PlayedGame game = PlayDaily(day, 0);
  // A score of 0 would make the checks below weak, since an unset score could pass for it.
  ASSERT_GT(game.score, 0);
  // A score the client claims counts for nothing.
  ojson body = Game(KeyOf(1), "  Zoë   Ann ", game.record);
  // Here the claim sits beside the record and is ignored. A score inside the record is a different
  // case: it makes the record unreadable and is refused with 400.
  body["score"] = 999999;
  const Answer a = Submit(s, day, body);
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.body["score"], game.score);
  EXPECT_EQ(a.body["rank"], 1);
  EXPECT_EQ(a.body["players"], 1);
  // The only player has nobody to be compared with, and the share is then 0 and not a division by
  // zero.
  EXPECT_EQ(a.body["beat"], 0.0);

  const Answer b = BoardOf(s, day, KeyOf(1));
  ASSERT_EQ(b.status, 200);
  EXPECT_EQ(b.body["date"], FormatDay(day));
  EXPECT_EQ(b.body["players"], 1);
  // The name comes back trimmed, with each inner run of spaces made one: "  Zoë   Ann " is shown
  // as "Zoë Ann".
  EXPECT_EQ(b.body["top"], (json::array({{{"rank", 1}, {"name", "Zoë Ann"}, {"score", game.score}}})));
  EXPECT_EQ(b.body["you"]["rank"], 1);
  EXPECT_EQ(b.body["you"]["beat"], 0.0);
  EXPECT_EQ(b.body["you"]["score"], game.score);
  // The record may come as its text too.
  const Answer asText = Submit(s, day, Game(KeyOf(3), "Bo", game.record.dump()));
  EXPECT_EQ(asText.status, 200) << asText.body;
  EXPECT_EQ(asText.body["score"], game.score);
  // The same game under another key is a second entry, since entries belong to players and not to
  // records.
  EXPECT_EQ(asText.body["players"], 2);
  // Another player's view: the same board, no entry of theirs.
  EXPECT_TRUE(BoardOf(s, day, KeyOf(2)).body["you"].is_null());
  EXPECT_TRUE(BoardOf(s, day).body["you"].is_null());
}

// Each case changes one thing in a legal game and expects a status and a telling piece of the
// message. 400 is for a record that cannot be read, 409 for one made under another format, rules
// or set of pieces, and 422 for one that reads well but is not a finished legal game of this day.
TEST_P(Board, TamperedRecordIsRefusedNamingTheMove) {
  const ServerProcess& s = Start();
  const int day = TodayUtc();
  const PlayedGame game = PlayDaily(day, 0);
  // The cases alter moves 3 and 5, which must exist and come before the game's last move.
  ASSERT_GE(game.moves, 6);
  const int last = game.moves;
  // Move k (from 1) of the record's entries, two base-36 digits of slot * 256 + column * 16 + row.
  auto setMove = [](ojson& r, int k, int slot, int column, int row) {
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Two base-36 digits hold values up to 1295. Slot 0, column 15, row 15 gives 255, which is 7 *
    // 36 + 3 and is written "73"; slot 4 at column 0, row 0 gives 1024, which is 28 * 36 + 16 and
    // is written "sg".
    const int v = slot * 256 + column * 16 + row;
    std::string entries = r["entries"];
    // Move k starts at character 2 * (k - 1), so move 5 takes characters 8 and 9.
    entries[static_cast<std::size_t>(2 * (k - 1))] = digits[v / 36];
    entries[static_cast<std::size_t>(2 * (k - 1) + 1)] = digits[v % 36];
    r["entries"] = entries;
  };
  // The tampering is a function, run on a fresh copy of the record, and `says` is a piece of text
  // the error must contain.
  struct Case {
    const char* what;
    std::function<void(ojson&)> tamper;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"a piece moved off the board", [&](ojson& r) { setMove(r, 5, 0, 15, 15); }, 422, "(move 5)"},
      {"a piece from a slot past the tray", [&](ojson& r) { setMove(r, 3, 4, 0, 0); }, 422, "(move 3)"},
      {"a move after the end", [](ojson& r) { r["entries"] = r["entries"].get<std::string>() + "00"; }, 422,
       "(move " + std::to_string(last + 1) + ")"},
      {"the game cut short", [](ojson& r) { std::string e = r["entries"]; r["entries"] = e.substr(0, e.size() - 2); }, 422, "not over"},
      {"another day's game", [day](ojson& r) { r["date"] = FormatDay(day - 1); }, 422, FormatDay(day - 1)},
      {"another mode's game", [](ojson& r) { r = ojson::parse(R"({"format":1,"rules":1,"mode":"classic","seed":"5","catalogue":")" +
                                                               r["catalogue"].get<std::string>() + R"(","entries":"00"})"); },
       422, "daily"},
      {"other pieces", [](ojson& r) { r["catalogue"] = "0123456789abcdef"; }, 409, "pieces"},
      {"other rules", [](ojson& r) { r["rules"] = 99; }, 409, "rules version 99"},
      {"a newer format", [](ojson& r) { r["format"] = 2; }, 409, "format 2"},
      {"a score claimed in the record", [](ojson& r) { r["score"] = 999999; }, 400, "cannot be read"},
      {"entries that are not moves", [](ojson& r) { r["entries"] = "!!"; }, 400, "cannot be read"},
      {"no record at all", [](ojson& r) { r = ojson{{"moves", 3}}; }, 400, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copied for each case, so one case's damage does not carry over into the next.
    ojson record = game.record;
    c.tamper(record);
    const Answer a = Submit(s, day, Game(KeyOf(1), "Mallory", record));
    EXPECT_EQ(a.status, c.status) << a.body;
    ASSERT_TRUE(a.body.contains("error"));
    EXPECT_NE(a.body["error"].get<std::string>().find(c.says), std::string::npos) << a.body;
  }
  // All the cases used one key, and not one of them may have left an entry behind.
  EXPECT_EQ(BoardOf(s, day).body["players"], 0);
}

TEST_P(Board, WorseSecondGameKeepsTheBest) {
  const ServerProcess& s = Start();
  const int day = TodayUtc();
  // Best first, so the three games are a better, a middle and a worse one for the same player.
  const std::vector<PlayedGame> games = DistinctGames(day, 3);
  ASSERT_EQ(games.size(), 3u);
  const PlayedGame &best = games[0], &middle = games[1], &worst = games[2];

  // The middle game goes in first, which leaves room to try both a worse and a better one against
  // it.
  ASSERT_EQ(Submit(s, day, Game(KeyOf(7), "Ann", middle.record)).status, 200);
  const Answer worse = Submit(s, day, Game(KeyOf(7), "Ann", worst.record));
  ASSERT_EQ(worse.status, 200);
  EXPECT_EQ(worse.body["score"], worst.score);  // this game's score
  EXPECT_EQ(worse.body["best"], middle.score);  // the entry that stands
  EXPECT_EQ(worse.body["players"], 1);
  EXPECT_EQ(BoardOf(s, day).body["top"][0]["score"], middle.score);

  // The better game comes under a changed name, so the check below shows that the entry's name and
  // score are both replaced while the player count stays at 1.
  const Answer better = Submit(s, day, Game(KeyOf(7), "Ann B", best.record));
  ASSERT_EQ(better.status, 200);
  EXPECT_EQ(better.body["best"], best.score);
  const Answer b = BoardOf(s, day, KeyOf(7));
  EXPECT_EQ(b.body["players"], 1);
  EXPECT_EQ(b.body["top"], (json::array({{{"rank", 1}, {"name", "Ann B"}, {"score", best.score}}})));
}

// Six threads each send all three games for each of twelve players, 216 submissions in all, so
// updates to one player's entry overlap.
TEST_P(Board, GamesSentAtOnceKeepEachPlayersBest) {
  // Many games at once, several of each player's in flight together: each player's best stands,
  // and the counts behind the ranks agree with the entries.
  const ServerProcess& s = Start();
  const int day = TodayUtc();
  const std::vector<PlayedGame> g = DistinctGames(day, 3);
  ASSERT_EQ(g.size(), 3u);
  constexpr int kPlayers = 12;
  std::atomic<int> failures{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 6; ++t)
    senders.emplace_back([&, t] {
      // Each thread has its own client and so its own connection; the requests really run side by
      // side.
      httplib::Client client = s.Client();
      for (int n = 0; n < kPlayers; ++n)
        for (int i = 0; i < 3; ++i) {
          // The starting game shifts with thread and player. For player 0, thread 0 sends games 0,
          // 1, 2 while thread 1 sends 1, 2, 0, so the best arrives sometimes before and sometimes
          // after the others.
          const PlayedGame& game = g[static_cast<std::size_t>((i + t + n) % 3)];
          auto r = client.Post(("/api/daily/" + FormatDay(day) + "/games").c_str(),
                               Game(KeyOf(100 + n), "P" + std::to_string(n), game.record).dump(), "application/json");
          // Failures are only counted here and checked after the join, because an ASSERT in a
          // thread would leave just that thread's function.
          if (!r || r->status != 200) ++failures;
        }
    });
  // The threads use g, s and failures by reference, so they must end before those are read or go
  // out of scope.
  for (auto& t : senders) t.join();
  EXPECT_EQ(failures, 0);
  const Answer b = BoardOf(s, day, KeyOf(100));
  EXPECT_EQ(b.body["players"], kPlayers);
  // A lost update could show as a missing row, a doubled one or a lesser score; the size and the
  // loop below cover all three.
  ASSERT_EQ(b.body["top"].size(), static_cast<std::size_t>(kPlayers));
  for (const auto& row : b.body["top"]) {
    EXPECT_EQ(row["score"], g[0].score);
    EXPECT_EQ(row["rank"], 1);
  }
  // All twelve share the best score. A tie is not a win, so the share beaten is 0.0 although the
  // rank is 1.
  EXPECT_EQ(b.body["you"], (json{{"rank", 1}, {"score", g[0].score}, {"beat", 0.0}}));
}

TEST_P(Board, OrderRanksAndShares) {
  const ServerProcess& s = Start();
  const int day = TodayUtc();
  const std::vector<PlayedGame> g = DistinctGames(day, 3);
  ASSERT_EQ(g.size(), 3u);
  // Five players: two share the middle score; the lowest arrives first, the best last.
  const std::vector<std::pair<int, const PlayedGame*>> entries = {{1, &g[2]}, {2, &g[1]}, {3, &g[1]}, {4, &g[2]}, {5, &g[0]}};
  // Sent one after another, so the order of arrival is fixed and the order within a tie can be
  // checked.
  for (auto [n, game] : entries) ASSERT_EQ(Submit(s, day, Game(KeyOf(n), "P" + std::to_string(n), game->record)).status, 200);

  const Answer b = BoardOf(s, day, KeyOf(3));
  ASSERT_EQ(b.status, 200);
  EXPECT_EQ(b.body["players"], 5);
  // Equal scores share a rank and keep the order they were reached in.
  const json top = json::array({{{"rank", 1}, {"name", "P5"}, {"score", g[0].score}},
                                {{"rank", 2}, {"name", "P2"}, {"score", g[1].score}},
                                {{"rank", 2}, {"name", "P3"}, {"score", g[1].score}},
                                {{"rank", 4}, {"name", "P1"}, {"score", g[2].score}},
                                {{"rank", 4}, {"name", "P4"}, {"score", g[2].score}}});
  EXPECT_EQ(b.body["top"], top);
  // P3 is above the two lowest of the four others.
  EXPECT_EQ(b.body["you"], (json{{"rank", 2}, {"score", g[1].score}, {"beat", 0.5}}));
  // The share is the number of players strictly below, divided by the other players. P5 is above
  // all four, 4 / 4; P1 is level with P4 and above nobody, 0 / 4.
  EXPECT_EQ(BoardOf(s, day, KeyOf(5)).body["you"]["beat"], 1.0);
  EXPECT_EQ(BoardOf(s, day, KeyOf(1)).body["you"]["beat"], 0.0);
  // Another day's board is its own.
  EXPECT_EQ(BoardOf(s, day - 1).body["players"], 0);
}

TEST_P(Board, OnlyTheOpenDaysTakeGames) {
  const ServerProcess& s = Start();
  // The window comes from the server's own function, so the test follows its rule and does not
  // repeat it. Both `first` and `last` are open days.
  const auto open = Tilora::Server::OpenDaysAt(std::chrono::system_clock::now());
  // One day before the window, one day after it, and one long past.
  for (int day : {open.first - 1, open.last + 1, open.first - 300}) {
    SCOPED_TRACE(FormatDay(day));
    // The game is a legal one of the very day it is sent to, so only the closed day can be the
    // reason for the 409.
    const Answer a = Submit(s, day, Game(KeyOf(1), "Ann", PlayDaily(day, 0).record));
    EXPECT_EQ(a.status, 409) << a.body;
    EXPECT_TRUE(a.body["error"].is_string());
  }
  // Both edges must be taken, which would catch a bound that is off by one.
  for (int day : {open.first, open.last}) {
    SCOPED_TRACE(FormatDay(day));
    EXPECT_EQ(Submit(s, day, Game(KeyOf(1), "Ann", PlayDaily(day, 0).record)).status, 200);
  }
  // A day that does not exist, a month of one digit, a word, and a good date with a letter after
  // it. These count as unknown paths, 404, and not as closed days, 409.
  for (const char* date : {"2027-02-30", "2027-1-03", "today", "2027-01-03x"})
    EXPECT_EQ(Submit(s, date, Game(KeyOf(1), "Ann", PlayDaily(open.last, 0).record).dump()).status, 404) << date;
  // The read route has to be as strict about dates as the submitting one.
  EXPECT_EQ(Ask(s.Client().Get("/api/daily/2027-13-01/board")).status, 404);
}

// Each body has one fault and is otherwise as good as the case allows, so the status shows which
// check refused it. The last submission proves that the server outlived them all.
TEST_P(Board, HostileInputsGetClearErrorsAndChangeNothing) {
  const ServerProcess& s = Start();
  const int day = TodayUtc();
  const PlayedGame game = PlayDaily(day, 0);
  ojson longRecord = game.record;
  // At two characters a move, 200,000 characters are 100,000 moves, far over the body cap, hence
  // 413.
  longRecord["entries"] = std::string(200000, '0');
  ojson lateMoves = game.record;  // many moves after the end, small enough to be read
  // 2,000 characters are 1,000 moves. The body stays under the cap and its entries are well
  // formed, so the replay has to refuse it, with 422.
  lateMoves["entries"] = lateMoves["entries"].get<std::string>() + std::string(2000, '0');
  auto with = [&](const std::string& key, const std::string& name, const ojson& record) {
    return Game(key, name, record).dump();
  };
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  // The oversized body is only padded with spaces before sound JSON, so its length alone is at
  // fault. The nesting cases try three ways in: the whole body, the record as a value, and the
  // record as text that is parsed again.
  const std::vector<Case> cases = {
      {"a body over the cap", std::string(20000, ' ') + with(KeyOf(1), "Ann", game.record), 413},
      {"a record of 100,000 moves", with(KeyOf(1), "Ann", longRecord), 413},
      {"a thousand moves after the end", with(KeyOf(1), "Ann", lateMoves), 422},
      {"malformed JSON", R"({"player": "00", "name": )", 400},
      {"deep nesting", std::string(8000, '[') + std::string(8000, ']'), 400},
      {"nesting inside the record", with(KeyOf(1), "Ann", ojson::parse(std::string(20, '[') + std::string(20, ']'))), 400},
      {"a record as text nesting deep", with(KeyOf(1), "Ann", ojson(std::string(5000, '[') + std::string(5000, ']'))), 400},
      {"not an object", "[1,2,3]", 400},
      {"no player", ojson{{"name", "Ann"}, {"record", game.record}}.dump(), 400},
      {"a short key", with(KeyOf(1).substr(1), "Ann", game.record), 400},
      {"a key that is not hexadecimal", with(std::string(32, 'g'), "Ann", game.record), 400},
      {"an empty name", with(KeyOf(1), "   ", game.record), 400},
      {"a name of 17 letters", with(KeyOf(1), std::string(17, 'a'), game.record), 400},
      {"a control character", with(KeyOf(1), "Ann\x07", game.record), 400},
      {"a direction override", with(KeyOf(1), "Ann\u202Emoc", game.record), 400},
      {"a refused word", with(KeyOf(1), "Big Shit", game.record), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Answer a = Submit(s, FormatDay(day), c.body);
    // A refusal has to be quick as well, so that a costly input cannot hold a server thread for
    // long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(a.status, c.status) << a.body;
    // This fails both for a body that did not parse and for no answer at all, whose body is null.
    ASSERT_TRUE(a.body.is_object()) << "no JSON answer";
    EXPECT_TRUE(a.body["error"].is_string());
  }
  // Invalid UTF-8 in the name: refused, not stored with replacement characters.
  const std::string badUtf8 = R"({"player":")" + KeyOf(1) + R"(","name":"Ann)" + std::string("\xC3\x28") + R"(","record":)" + game.record.dump() + "}";
  // The body is joined by hand because the JSON library's dump() throws on invalid UTF-8 by
  // default. Byte C3 opens a two-byte sequence, and 28, an opening bracket, cannot continue it.
  EXPECT_EQ(Submit(s, FormatDay(day), badUtf8).status, 400);
  EXPECT_EQ(BoardOf(s, day).body["players"], 0);
  // The server still serves.
  EXPECT_EQ(Submit(s, day, Game(KeyOf(1), "Ann", game.record)).status, 200);
}

TEST_P(Board, FloodsFromOneKeyOrOneAddressAreHeldBack) {
  const int day = TodayUtc();
  // One game serves for all submissions here, since the limits count requests and not different
  // games.
  const PlayedGame game = PlayDaily(day, 0);
  {
    // Six a minute per key: a burst of three, then wait.
    const ServerProcess& s = Start({"--limit-key", "6"});
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Submit(s, day, Game(KeyOf(1), "Ann", game.record)).status, 200);
    const Answer held = Submit(s, day, Game(KeyOf(1), "Ann", game.record));
    EXPECT_EQ(held.status, 429);
    EXPECT_TRUE(held.body["error"].is_string());
    // A missing header is read as "0", so the check fails cleanly instead of stoi throwing on
    // empty text.
    EXPECT_GE(std::stoi(held.retryAfter.empty() ? "0" : held.retryAfter), 1);
    // Another key from the same address still gets through, so the count belongs to the key.
    EXPECT_EQ(Submit(s, day, Game(KeyOf(2), "Bo", game.record)).status, 200);
  }
  {
    const ServerProcess& s = Start({"--limit-address", "8"});
    // Each submission has a new key, which leaves the shared address as the only thing they have
    // in common. At this setting two pass and the third is held.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Submit(s, day, Game(KeyOf(10 + i), "Ann", game.record)).status, 200);
    const Answer held = Submit(s, day, Game(KeyOf(20), "Ann", game.record));
    EXPECT_EQ(held.status, 429);
    EXPECT_FALSE(held.retryAfter.empty());
    // With no proxy trusted, a client naming another address in the header is still itself.
    EXPECT_EQ(SubmitVia(s, day, Game(KeyOf(21), "Ann", game.record), "203.0.113.50").status, 429);
  }
  {
    // Behind a trusted proxy (the test, on 127.0.0.1), each forwarded client has its own count,
    // and what a client writes before its proxy's entry changes nothing.
    const ServerProcess& s = Start({"--limit-address", "8", "--trusted-proxy", "10.9.9.9,127.0.0.1"});
    for (int i = 0; i < 2; ++i)
      ASSERT_EQ(SubmitVia(s, day, Game(KeyOf(30 + i), "Ann", game.record), std::to_string(i) + ".0.0.1, 203.0.113.1").status, 200);
    // A third made-up first entry does not buy a fresh count. The next line changes the last
    // entry, and that does.
    EXPECT_EQ(SubmitVia(s, day, Game(KeyOf(32), "Ann", game.record), "9.9.9.9, 203.0.113.1").status, 429);
    EXPECT_EQ(SubmitVia(s, day, Game(KeyOf(33), "Bo", game.record), "203.0.113.2").status, 200);
    // The proxy's own requests, with no header, are counted as the proxy's.
    EXPECT_EQ(Submit(s, day, Game(KeyOf(34), "Cy", game.record)).status, 200);
  }
}

// An answer of 200 is a promise that the game is stored. Eight threads submit while the server is
// killed, and a new server on the same store must show each game that was acknowledged.
TEST_P(Board, ServerKilledMidWriteLosesNoKeptGame) {
  const int day = TodayUtc();
  const PlayedGame game = PlayDaily(day, 0);
  ServerProcess& s = Start();
  // Guards `kept`, which the senders append to while the main thread watches its size.
  std::mutex mutex;
  std::vector<std::string> kept;
  std::atomic<bool> stop{false};
  // Each submission takes a new key, so each acknowledged game is an entry of its own and can be
  // looked up alone.
  std::atomic<int> next{1};
  std::vector<std::thread> senders;
  for (int t = 0; t < 8; ++t)
    senders.emplace_back([&] {
      httplib::Client client = s.Client();
      while (!stop) {
        const std::string key = KeyOf(next++);
        auto r = client.Post(("/api/daily/" + FormatDay(day) + "/games").c_str(), Game(key, "Flood", game.record).dump(),
                             "application/json");
        if (!r) return;  // the server is gone
        if (r->status == 200) {
          // The key is noted only after the 200, so a game that was stored but whose answer was
          // lost is not in the list.
          std::lock_guard lock(mutex);
          kept.push_back(key);
        }
      }
    });
  // Waits for 40 acknowledged games, so that the kill falls in the middle of steady writing. The
  // lock is taken after the sleep and dropped at the end of each turn, which lets the senders go
  // on.
  while (true) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard lock(mutex);
    if (kept.size() >= 40) break;
  }
  // SIGKILL leaves the server no chance to finish or flush anything, unlike the SIGTERM of an
  // ordinary stop.
  s.Kill();
  stop = true;
  // After the join nobody else touches `kept`, so the code below reads it without the lock.
  for (auto& t : senders) t.join();

  const ServerProcess& again = Start();
  const Answer b = BoardOf(again, day);
  ASSERT_EQ(b.status, 200);
  // At least, and not exactly: games committed just before the kill may have had no answer.
  EXPECT_GE(b.body["players"].get<std::size_t>(), kept.size());
  for (const std::string& key : kept) {
    const Answer mine = BoardOf(again, day, key);
    ASSERT_FALSE(mine.body["you"].is_null()) << "the acknowledged game of " << key << " is gone";
    EXPECT_EQ(mine.body["you"]["score"], game.score);
  }
}

// Neither server may rely on what it alone has seen: each has to count the entries the other one
// wrote.
TEST_P(Board, TwoServersOnOneStoreServeTheSameBoard) {
  const ServerProcess& a = Start();
  const ServerProcess& b = Start();
  const int day = TodayUtc();
  const std::vector<PlayedGame> g = DistinctGames(day, 2);
  // The lesser game goes to one server and the better to the other. The second answer, rank 1 of 2
  // players, is right only if that server sees the first one's entry.
  ASSERT_EQ(Submit(a, day, Game(KeyOf(1), "Ann", g[1].record)).status, 200);
  const Answer second = Submit(b, day, Game(KeyOf(2), "Bo", g[0].record));
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(second.body["rank"], 1);
  EXPECT_EQ(second.body["players"], 2);
  EXPECT_EQ(BoardOf(a, day).body, BoardOf(b, day).body);
  // Ann's rank fell to 2 through a game that this server never received.
  EXPECT_EQ(BoardOf(a, day, KeyOf(1)).body["you"]["rank"], 2);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, Board, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, Board, ::testing::Values("postgresql"));

}  // namespace
