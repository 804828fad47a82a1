// The server's parts on their own: names, the open days, the player key's hash, the rate limits,
// the client's address behind a proxy, the board's answer as written.
#include "ServerFixture.h"
#include "server/BoardService.h"
#include "server/ClientAddress.h"
#include "server/DayWindow.h"
#include "server/PlayerKey.h"
#include "server/PlayerName.h"
#include "server/RateLimiter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

using namespace Tilora::Server;

// The one list serves every row, so its blank line must not act as a blocked word, or ordinary
// names would be refused. A row with a shown name must be accepted and come out exactly so; a null
// one must be refused with a reason.
TEST(PlayerName, NormalisesOrRefuses) {
  const PlayerName names("# test list\nbadword\n\nrude\n");
  struct Case {
    const char* raw;
    const char* shown;  // nullptr: refused
  };
  // Outer spaces go and inner runs shrink to one. Several literals are split before "B" or "Ann"
  // because a hex escape takes every hex digit that follows: joined, the B would be read as part
  // of \xAE. Sixteen letters pass and seventeen do not, which pins the length limit from both
  // sides.
  const Case cases[] = {
      {"Ann", "Ann"},
      {"  Zoë   van  Dijk ", "Zoë van Dijk"},
      {"e\xCC\x81l\xC3\xA8ve", "\xC3\xA9l\xC3\xA8ve"},          // a combining accent composed: "élève"
      {"\xEF\xBC\xA1nn", "Ann"},                               // a full-width letter folded
      {"Jo-Ann_O'Neil!?", "Jo-Ann_O'Neil!?"},
      {"\xE5\xA4\xAA\xE9\x83\x8E 2", "\xE5\xA4\xAA\xE9\x83\x8E 2"},  // 太郎 2
      {"abcdefghijklmnop", "abcdefghijklmnop"},                // 16
      {"abcdefghijklmnopq", nullptr},                          // 17
      {"", nullptr},
      {"   ", nullptr},
      {"Ann\tB", nullptr},
      {"Ann\nB", nullptr},
      {"Ann\xE2\x80\xAE" "B", nullptr},  // right-to-left override
      {"Ann\xE2\x81\xA6" "B", nullptr},  // left-to-right isolate
      {"Ann\xE2\x80\x8B" "B", nullptr},  // zero-width space
      {"\xCC\x81" "Ann", nullptr},       // a mark with no letter before it
      {"Ann<script>", nullptr},
      {"Ann\xC3", nullptr},              // cut UTF-8
      {"\xC0\xAF", nullptr},             // overlong
      {"my BadWord", nullptr},
      {"R u d e", nullptr},              // the word run together
      {"Rudeness", "Rudeness"},          // a longer word is not the word
  };
  for (const Case& c : cases) {
    std::string name, error;
    const bool ok = names.Normalise(c.raw, name, error);
    // The name is compared only after success, so nothing is expected of its content when a name
    // is refused.
    EXPECT_EQ(ok, c.shown != nullptr) << c.raw << " -> " << name << " / " << error;
    if (ok) EXPECT_EQ(name, c.shown);
    else EXPECT_FALSE(error.empty());
  }
  // The built-in list is read as a list.
  std::string name, error;
  EXPECT_FALSE(PlayerName(BuiltInBlockedWords()).Normalise("Admin", name, error));
}

// The first open day is the date at UTC−12 less one, and the last is the date at UTC+14. At 00:00
// UTC on the 3rd it is noon of the 2nd at UTC−12, so the window starts on the 1st. It holds three
// days until 10:00, four from 10:00 to 12:00, then three again.
TEST(DayWindow, TodayOfEveryZoneAndTheDayBefore) {
  using namespace std::chrono;
  // Builds a moment of January 2027 in UTC, since sys_days counts from the system clock's epoch
  // without any local time zone.
  const auto at = [](int d, int h, int m) { return sys_days(year{2027} / January / d) + hours(h) + minutes(m); };
  struct Case {
    system_clock::time_point now;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {at(3, 0, 0), "2027-01-01", "2027-01-03"},    // UTC−12 is at noon of the 2nd
      {at(3, 9, 59), "2027-01-01", "2027-01-03"},
      {at(3, 10, 0), "2027-01-01", "2027-01-04"},   // UTC+14 reaches the 4th
      {at(3, 12, 0), "2027-01-02", "2027-01-04"},   // UTC−12 reaches the 3rd
      {at(3, 23, 59), "2027-01-02", "2027-01-04"},
  };
  for (const Case& c : cases) {
    const OpenDays open = OpenDaysAt(c.now);
    EXPECT_EQ(FormatDay(open.first), c.first);
    EXPECT_EQ(FormatDay(open.last), c.last);
  }
  // Days are counted from 2026-01-01 as 0. So 2027-01-03 is 365 + 2 = 367, and 2028-02-29 is 365 +
  // 365 + 31 + 28 = 789, the leap day being a real date that year.
  EXPECT_EQ(ParseDay("2026-01-01"), 0);
  EXPECT_EQ(ParseDay("2027-01-03"), 367);
  EXPECT_EQ(ParseDay("2028-02-29"), 789);
  // Refused in turn: a 29 February outside a leap year, month zero, missing padding, a sign in a
  // digit's place, a trailing space and missing dashes. The form must match exactly, even where
  // the date could be guessed.
  for (const char* bad : {"2027-02-29", "2027-00-10", "2027-1-3", "+027-01-03", "2027-01-03 ", "20270103"})
    EXPECT_FALSE(ParseDay(bad).has_value()) << bad;
  // Going to a day number and back must give the same text, here on a year's last day and past the
  // leap year 2028.
  EXPECT_EQ(FormatDay(*ParseDay("2031-12-31")), "2031-12-31");
}

// A key is exactly 32 hexadecimal digits and its hash is 32 raw bytes. The letters' case must be
// levelled before hashing, otherwise one player could have two identities.
TEST(PlayerKey, HashesOnlyWellFormedKeys) {
  const auto a = HashPlayerKey("0123456789abcdef0123456789ABCDEF");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a, HashPlayerKey("0123456789ABCDEF0123456789abcdef"));  // one key, either case
  EXPECT_NE(a, HashPlayerKey("0123456789abcdef0123456789abcdee"));
  // The digits the key starts with must not show up in what the hash returns.
  EXPECT_EQ(a->find("0123456789"), std::string::npos);
  // The empty key, 31 digits, 33 digits, and 32 characters with one that is not hexadecimal.
  for (const char* bad : {"", "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdeg"})
    EXPECT_FALSE(HashPlayerKey(bad).has_value()) << bad;
}

// Time is handed in, so the refill is tested without sleeping. After three calls at t0 the
// allowance is empty and the fourth is refused. At 1100 ms about 1.1 calls have come back: one
// passes and 0.1 is left, so at 1200 ms there are only 0.2 and the call is refused. The refused
// call at t0 must cost nothing, or the one at 1100 ms would fail.
TEST(RateLimiter, BurstThenRefill) {
  RateLimiter limit(60, 3);  // one a second, three at once
  const auto t0 = RateLimiter::Clock::now();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(limit.Take("a", t0), 0);
  EXPECT_EQ(limit.Take("a", t0), 1);
  EXPECT_EQ(limit.Take("b", t0), 0);  // callers count apart
  EXPECT_EQ(limit.Take("a", t0 + std::chrono::milliseconds(1100)), 0);
  EXPECT_EQ(limit.Take("a", t0 + std::chrono::milliseconds(1200)), 1);
  // A rate of 0 turns limiting off: a hundred calls at one instant pass although the burst is 1.
  RateLimiter none(0, 1);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(none.Take("a", t0), 0);
}

TEST(ClientAddress, TakesTheForwardedAddressOnlyFromTrustedProxies) {
  ClientAddress clients;
  ASSERT_TRUE(clients.Trust("10.0.0.1"));
  ASSERT_TRUE(clients.Trust(" 10.1.0.0/16 , 2001:db8::/32"));
  struct Case {
    const char* what;
    const char* peer;
    std::vector<std::string> forwardedFor;
    const char* client;
  };
  const Case cases[] = {
      {"a peer that is no proxy: the header is the client's own say", "198.51.100.7", {"203.0.113.9"}, "198.51.100.7"},
      {"the proxy's client", "10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
      {"what the client wrote left of it counts for nothing", "10.0.0.1", {"1.2.3.4, 203.0.113.9"}, "203.0.113.9"},
      {"through two trusted proxies", "10.0.0.1", {"1.2.3.4, 203.0.113.9, 10.1.4.4"}, "203.0.113.9"},
      {"headers in the order they came", "10.0.0.1", {"1.2.3.4", "203.0.113.9,10.1.0.2"}, "203.0.113.9"},
      {"a proxy in a trusted range", "10.1.200.3", {"203.0.113.9"}, "203.0.113.9"},
      {"just outside the range", "10.2.0.1", {"203.0.113.9"}, "10.2.0.1"},
      {"no header: the proxy itself", "10.0.0.1", {}, "10.0.0.1"},
      {"every hop trusted: the farthest", "10.0.0.1", {"10.1.0.9, 10.1.0.8"}, "10.1.0.9"},
      {"not an address: the hop that passed it on", "10.0.0.1", {"1.2.3.4, junk, 10.1.0.8"}, "10.1.0.8"},
      {"an empty header", "10.0.0.1", {""}, "10.0.0.1"},
      {"a port written after the address", "10.0.0.1", {"203.0.113.9:5120"}, "203.0.113.9"},
      {"IPv6 with a port", "10.0.0.1", {"[2001:db9::5]:443"}, "2001:db9::5"},
      {"an IPv6 client through an IPv6 proxy", "2001:db8:1::1", {"2001:DB9:0:0::5"}, "2001:db9::5"},
      {"an IPv4 peer seen on an IPv6 socket", "::ffff:10.0.0.1", {"203.0.113.9"}, "203.0.113.9"},
      {"a forwarded IPv4-mapped address", "10.0.0.1", {"::ffff:203.0.113.9"}, "203.0.113.9"},
  };
  for (const Case& c : cases) EXPECT_EQ(clients.Of(c.peer, c.forwardedFor), c.client) << c.what;

  // Without a trusted proxy the header is never taken.
  EXPECT_EQ(ClientAddress().Of("10.0.0.1", {"203.0.113.9"}), "10.0.0.1");
  // Bad values are refused whole.
  for (const char* bad : {"", "proxy.example", "10.0.0.1:80", "[::1]", "10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0.1,,10.0.0.2", "10.0.0.300"}) {
    ClientAddress a;
    EXPECT_FALSE(a.Trust(bad)) << bad;
    EXPECT_FALSE(a.TrustsAny()) << bad;
  }
}

namespace {
// A store that answers one board, whatever is asked.
class OneBoard : public Store {
 public:
  explicit OneBoard(BoardView view) : view_(std::move(view)) {}
  std::string Kind() const override { return "test"; }
  Standing Submit(const Submission&) override { return {}; }
  BoardView Board(int, const std::string&, int) override { return view_; }

 private:
  BoardView view_;
};
}  // namespace

// The body is compared as text, so member order and escapes count as well as values. The json type
// sorts an object's members by name, hence the service must write them alphabetically and without
// spaces.
TEST(BoardService, WritesTheBoardAsTheJsonLibraryWould) {
  using nlohmann::json;
  const DailyVerifier verifier(Tilora::ServerTest::Catalogue());
  // The names cover what a JSON writer must treat apart: quotes, backslashes, control characters
  // with a short escape and those without one, and UTF-8 of two, three and four bytes.
  const std::vector<BoardRow> rows = {{"Ann", 900},           {"Zo\xC3\xAB \xE5\xA4\xAA", 900}, {"say \"hi\"", 800},
                                      {"back\\slash", 800}, {"bell\x07tab\t\n\r\b\f\x0b\x1f", 700},          {"\xF0\x9F\x8E\xB2", 10}};
  for (const std::optional<Standing>& you : {std::optional<Standing>{}, std::optional<Standing>{Standing{800, 2, 3, 6}}}) {
    OneBoard store(BoardView{6, rows, you});
    BoardService service(store, verifier, Limits{0, 0, 0});
    const Reply r = service.Board("2027-01-03", nullptr, "127.0.0.1");
    ASSERT_EQ(r.status, 200);
    json top = json::array();
    // The rows carry no rank, so the service derives it: equal scores share one and the next score
    // skips ahead, giving 1, 1, 3, 3, 5, 6.
    for (auto [name, score, rank] : {std::tuple{"Ann", 900, 1}, {"Zo\xC3\xAB \xE5\xA4\xAA", 900, 1}, {"say \"hi\"", 800, 3},
                                     {"back\\slash", 800, 3}, {"bell\x07tab\t\n\r\b\f\x0b\x1f", 700, 5}, {"\xF0\x9F\x8E\xB2", 10, 6}})
      top.push_back({{"name", name}, {"rank", rank}, {"score", score}});
    // Without a standing, "you" is still written, as null. The share beaten is 3 / 5 = 0.6: of the
    // five other players two are ahead on 900, and the tie on 800 counts with the two below.
    const json mine = you ? json{{"rank", 3}, {"score", 800}, {"beat", 0.6}} : json(nullptr);
    EXPECT_EQ(r.body, (json{{"date", "2027-01-03"}, {"players", 6}, {"top", top}, {"you", mine}}).dump());
  }
  // Bytes that are not UTF-8 (from a store written by hand) still make JSON, the rest kept.
  const char* broken[] = {"a\x80z", "a\xC3z", "a\xC0\xAFz", "a\xED\xA0\x80z", "a\xF4\x90\x80\x80z", "a\xE2\x82z", "a\xFFz"};
  // In turn: a stray continuation byte, a lead byte without its continuation, an overlong form, a
  // surrogate half, a code point above U+10FFFF, a three-byte form cut short, and a byte UTF-8
  // never uses.
  for (const char* name : broken) {
    OneBoard store(BoardView{1, {{name, 5}}, std::nullopt});
    BoardService service(store, verifier, Limits{0, 0, 0});
    // With exceptions off a failed parse gives a discarded value. The parser itself rejects
    // invalid UTF-8, so a bad byte passed through unchanged would show up here.
    const json board = json::parse(service.Board("2027-01-03", nullptr, "::1").body, nullptr, false);
    ASSERT_FALSE(board.is_discarded()) << name;
    const std::string shown = board["top"][0]["name"];
    EXPECT_EQ(shown.front(), 'a') << name;
    EXPECT_EQ(shown.back(), 'z') << name;
    // The bad bytes must turn into U+FFFD without swallowing the "z" after them; how many
    // replacements appear is left open.
    EXPECT_NE(shown.find("\xEF\xBF\xBD"), std::string::npos) << name;
  }
}
