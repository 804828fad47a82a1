// What only the PostgreSQL store does: take over a board an older server made (counts kept on
// the score rows alone) and fold the games' changes into the counts without moving a rank.
#include "ServerFixture.h"

#include "server/DayWindow.h"
#include "server/PlayerKey.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

using nlohmann::json;
using namespace Tilora::ServerTest;
using Tilora::Server::FormatDay;

namespace {

// Runs SQL on the test's database; the rows of the last statement, each as its columns' text.
std::vector<std::vector<std::string>> Sql(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  PGresult* r = PQexec(c, sql.c_str());
  const ExecStatusType status = PQresultStatus(r);
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < PQntuples(r); ++i) {
    rows.emplace_back();
    for (int j = 0; j < PQnfields(r); ++j) rows.back().push_back(PQgetvalue(r, i, j));
  }
  const std::string why = PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(why);
  return rows;
}

std::string HexHash(int n) {
  const std::string hash = *Tilora::Server::HashPlayerKey(KeyOf(n));
  std::string hex = "'\\x";
  for (unsigned char b : hash) {
    static const char* digits = "0123456789abcdef";
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex + "'::bytea";
}

json BoardOf(const ServerProcess& s, int day, int player) {
  auto r = s.Client().Get(("/api/daily/" + FormatDay(day) + "/board?player=" + KeyOf(player)).c_str());
  if (!r || r->status != 200) return nullptr;
  return json::parse(r->body);
}

TEST(PostgresStore, OlderBoardIsTakenOverAndItsCountsStayExactAsTheyFold) {
  const std::string url = PostgresCluster::Get().NewDatabase();
  const int day = TodayUtc();
  const PlayedGame game = PlayDaily(day, 0);
  ASSERT_GE(game.score, 64);  // a band above the seeded scores' own
  // The board as an older server left it: four entries, their counts on the score rows but for
  // one change not folded in yet, and no bands of scores.
  std::string seed = R"(
    CREATE TABLE daily_entry (day integer NOT NULL, player bytea NOT NULL, name text NOT NULL, score integer NOT NULL,
      at bigint NOT NULL, record text NOT NULL, PRIMARY KEY (day, player));
    CREATE INDEX daily_entry_board ON daily_entry (day, score DESC, at, player);
    CREATE TABLE daily_score (day integer NOT NULL, score integer NOT NULL, players bigint NOT NULL, PRIMARY KEY (day, score));
    CREATE TABLE daily_score_change (day integer NOT NULL, score integer NOT NULL, players integer NOT NULL);
    INSERT INTO daily_score VALUES (DAY, 5, 2), (DAY, 1, 1);
    INSERT INTO daily_score_change VALUES (DAY, 3, 1);)";
  const std::pair<int, int> entries[] = {{1, 5}, {2, 5}, {3, 3}, {4, 1}};
  for (auto [n, score] : entries)
    seed += "INSERT INTO daily_entry VALUES (DAY, " + HexHash(n) + ", 'P" + std::to_string(n) + "', " + std::to_string(score) +
            ", " + std::to_string(n) + ", '{}');";
  for (std::size_t at; (at = seed.find("DAY")) != std::string::npos;) seed.replace(at, 3, std::to_string(day));
  Sql(url, seed);

  ServerProcess server({"--db", url, "--limit-key", "0", "--limit-address", "0"});
  EXPECT_EQ(BoardOf(server, day, 3)["you"], (json{{"rank", 3}, {"score", 3}, {"beat", 1.0 / 3}}));
  // P4 beats everyone; P9 joins with the same score.
  for (int n : {4, 9}) {
    const nlohmann::ordered_json body = {{"player", KeyOf(n)}, {"name", "P" + std::to_string(n)}, {"record", game.record}};
    auto r = server.Client().Post(("/api/daily/" + FormatDay(day) + "/games").c_str(), body.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
  }
  const json before = BoardOf(server, day, 3);
  EXPECT_EQ(before["players"], 5);
  EXPECT_EQ(before["you"], (json{{"rank", 5}, {"score", 3}, {"beat", 0.0}}));
  EXPECT_EQ(before["top"][1], (json{{"rank", 1}, {"name", "P9"}, {"score", game.score}}));
  EXPECT_EQ(BoardOf(server, day, 1)["you"], (json{{"rank", 3}, {"score", 5}, {"beat", 0.25}}));

  // The changes move into the counts within moments, and nothing a player sees moves with them.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Sql(url, "SELECT count(*) FROM daily_score_change")[0][0] != "0") {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the changes were never folded";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(BoardOf(server, day, 3), before);
  // The counts are the entries', score by score and band by band.
  auto rows = [&](const std::string& sql) {
    std::map<std::string, std::string> m;
    for (const auto& row : Sql(url, sql)) m[row[0]] = row[1];
    return m;
  };
  EXPECT_EQ(rows("SELECT score, players FROM daily_score WHERE players <> 0"),
            rows("SELECT score, count(*) FROM daily_entry GROUP BY score"));
  EXPECT_EQ(rows("SELECT band, players FROM daily_score_band WHERE players <> 0"),
            rows("SELECT score / 64, count(*) FROM daily_entry GROUP BY score / 64"));
}

}  // namespace
