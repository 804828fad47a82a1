/*
 * Keeps the daily boards in PostgreSQL through a fixed number of pool places, each holding a live
 * connection or null. Submit and Board borrow a place through a Lease, run one statement and give
 * the place back, connecting on the way if it was empty. The ranking work is done in SQL by the
 * functions and the view that the constructor installs. A separate thread with its own connection
 * keeps folding the logged changes of the counts into the summed tables. The mutex guards the two
 * connection lists and the stop flag, and is not held during database work.
 */
#include "server/PostgresStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace Tilora::Server {
namespace {

// Tables, the board's index and the function that keeps a game. Made under an advisory lock, so
// servers starting together do not race to create them.
constexpr const char* kSchema = R"(
SET client_min_messages = warning;
CREATE TABLE IF NOT EXISTS daily_entry (
  day integer NOT NULL, player bytea NOT NULL, name text NOT NULL, score integer NOT NULL,
  at bigint NOT NULL, record text NOT NULL, PRIMARY KEY (day, player));
CREATE INDEX IF NOT EXISTS daily_entry_board ON daily_entry (day, score DESC, at, player);
CREATE TABLE IF NOT EXISTS daily_score (
  day integer NOT NULL, score integer NOT NULL, players bigint NOT NULL, PRIMARY KEY (day, score));
-- A game adds its changes to the counts here (+1 for its score, -1 for the one it replaces)
-- rather than to daily_score's rows: an update of a count holds its row until the commit is on
-- disk, so every game of one score would wait for the one before it. A count is daily_score's
-- row plus its changes; tilora_fold_scores moves the changes into daily_score now and then.
-- Never truncated by a vacuum: that would lock out the games while it looks.
CREATE TABLE IF NOT EXISTS daily_score_change (day integer NOT NULL, score integer NOT NULL, players integer NOT NULL)
  WITH (vacuum_truncate = false);
CREATE INDEX IF NOT EXISTS daily_score_change_day ON daily_score_change (day);
-- A day's counts as one set of rows, to sum in one statement (one snapshot).
CREATE OR REPLACE VIEW daily_count AS
  SELECT day, score, players FROM daily_score UNION ALL SELECT day, score, players FROM daily_score_change;
-- daily_score summed over bands of 64 scores, so a standing adds up a few dozen bands and the
-- scores of one, not every score of the day. Made (from daily_score) while no fold can run.
SELECT pg_advisory_xact_lock(7419331);
DO $$
BEGIN
  IF to_regclass('daily_score_band') IS NULL THEN
    CREATE TABLE daily_score_band (
      day integer NOT NULL, band integer NOT NULL, players bigint NOT NULL, PRIMARY KEY (day, band));
    INSERT INTO daily_score_band SELECT day, score / 64, sum(players) FROM daily_score GROUP BY day, score / 64;
  END IF;
END
$$;
-- Where a score stands on a day: the players above it, below it, and all of them (a null score:
-- no one above or below). Whole bands above or below the score's own count as one row each, its
-- own band by its scores, and the changes not folded yet one by one. Written as one query that
-- PostgreSQL inlines into its caller, so it reads the caller's snapshot.
CREATE OR REPLACE FUNCTION tilora_standing(p_day integer, p_score integer)
  RETURNS TABLE (higher bigint, lower bigint, players bigint) LANGUAGE sql STABLE AS $$
  SELECT coalesce(sum(c.players) FILTER (WHERE c.score > p_score), 0)::bigint,
         coalesce(sum(c.players) FILTER (WHERE c.score < p_score), 0)::bigint,
         coalesce(sum(c.players), 0)::bigint
  FROM (SELECT b.band * 64 AS score, b.players FROM daily_score_band b
          WHERE b.day = p_day AND b.band <> coalesce(p_score / 64, -1)
        UNION ALL
        SELECT s.score, s.players FROM daily_score s
          WHERE s.day = p_day AND s.score >= coalesce(p_score / 64, -1) * 64 AND s.score < coalesce(p_score / 64, -1) * 64 + 64
        UNION ALL
        SELECT ch.score, ch.players FROM daily_score_change ch WHERE ch.day = p_day) c
$$;
-- Keeps a game when it beats the player's entry (or is the first), and answers where the
-- player's best stands. Only the player's own entry is locked, so games of one score do not
-- take turns.
CREATE OR REPLACE FUNCTION tilora_submit(p_day integer, p_player bytea, p_name text, p_score integer,
    p_at bigint, p_record text, OUT best integer, OUT higher bigint, OUT lower bigint, OUT players bigint)
LANGUAGE plpgsql AS $$
DECLARE
  old integer;
BEGIN
  LOOP
    SELECT e.score INTO old FROM daily_entry e WHERE e.day = p_day AND e.player = p_player FOR UPDATE;
    IF FOUND THEN
      IF p_score > old THEN
        UPDATE daily_entry SET name = p_name, score = p_score, at = p_at, record = p_record
          WHERE day = p_day AND player = p_player;
        INSERT INTO daily_score_change VALUES (p_day, old, -1), (p_day, p_score, 1);
        best := p_score;
      ELSE
        UPDATE daily_entry SET name = p_name WHERE day = p_day AND player = p_player AND name <> p_name;
        best := old;
      END IF;
      EXIT;
    END IF;
    INSERT INTO daily_entry VALUES (p_day, p_player, p_name, p_score, p_at, p_record) ON CONFLICT DO NOTHING;
    IF FOUND THEN
      INSERT INTO daily_score_change VALUES (p_day, p_score, 1);
      best := p_score;
      EXIT;
    END IF;
    -- Another request of the same player made the entry in between: read it again.
  END LOOP;
  SELECT s.higher, s.lower, s.players INTO higher, lower, players FROM tilora_standing(p_day, best) s;
END
$$;
-- Moves the changes into daily_score and its bands in one transaction, so a standing is the
-- same before and after. One caller at a time (the others return at once); answers the rows moved.
CREATE OR REPLACE FUNCTION tilora_fold_scores() RETURNS bigint
LANGUAGE plpgsql AS $$
DECLARE
  moved bigint := 0;
BEGIN
  IF pg_try_advisory_xact_lock(7419331) THEN
    WITH gone AS (DELETE FROM daily_score_change RETURNING day, score, players),
         summed AS (SELECT day, score, sum(players) AS players, count(*) AS n FROM gone GROUP BY day, score),
         kept AS (INSERT INTO daily_score AS s SELECT day, score, players FROM summed
                    ON CONFLICT (day, score) DO UPDATE SET players = s.players + excluded.players),
         banded AS (INSERT INTO daily_score_band AS b SELECT day, score / 64, sum(players) FROM summed GROUP BY day, score / 64
                      ON CONFLICT (day, band) DO UPDATE SET players = b.players + excluded.players)
    SELECT coalesce(sum(n), 0) INTO moved FROM summed;
  END IF;
  RETURN moved;
END
$$;
)";

// The casts give each parameter its type, so Prepare passes none. Submit reads the four columns by
// position, so their order is fixed here.
constexpr const char* kSubmit =
    "SELECT best, higher, lower, players FROM tilora_submit($1::integer, $2::bytea, $3::text, $4::integer, "
    "$5::bigint, $6::text)";
// The board in one statement, so its rows, its count and the player's rank are one snapshot: the
// first row (kind 0) the standing, then the top rows in order. The player's score is looked up
// once (OFFSET 0 keeps it a row of its own) and reaches tilora_standing as a column, so
// PostgreSQL inlines the function (it does not when an argument is a subquery). LIMIT is filled
// in: prepared with the board's own number of rows, the plan is made once per connection (with a
// parameter there, PostgreSQL would plan it again on every call).
constexpr const char* kBoard = R"(
SELECT 0 AS kind, 0::bigint AS ord, me.score, st.higher, st.lower, st.players, NULL::text AS name
  FROM (SELECT (SELECT score FROM daily_entry WHERE day = $1::integer AND player = $2::bytea) AS score OFFSET 0) me,
       LATERAL tilora_standing($1::integer, me.score) st
UNION ALL
SELECT 1, row_number() OVER (ORDER BY score DESC, at, player), score, NULL, NULL, NULL, name
  FROM (SELECT score, at, player, name FROM daily_entry WHERE day = $1::integer
        ORDER BY score DESC, at, player LIMIT @LIMIT@) t
)";

// The limit becomes part of the SQL text, so it must be a number or a parameter such as
// "$3::integer". The 7 is the length of "@LIMIT@".
std::string BoardQuery(const std::string& limit) {
  std::string q = kBoard;
  q.replace(q.find("@LIMIT@"), 7, limit);
  return q;
}

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Copies the message, since libpq's own text goes away with the connection; the line feed libpq
// puts at its end is cut off.
std::string Why(PGconn* c) {
  std::string m = PQerrorMessage(c);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

// A null result counts as a failure too: libpq returns one when it cannot send the command or runs
// out of memory. Throwing does not lose the connection, as the Lease decides in its destructor
// whether to keep it.
void Check(PGconn* c, const Result& r, ExecStatusType want, const char* what) {
  if (!r || PQresultStatus(r.get()) != want) throw std::runtime_error(std::string("PostgreSQL failed to ") + what + ": " + Why(c));
}

// Prepared statements belong to one connection, so this runs on every new connection of the pool
// before it serves a call.
void Prepare(PGconn* c) {
  Result a(PQprepare(c, "submit", kSubmit, 0, nullptr));
  Check(c, a, PGRES_COMMAND_OK, "prepare a query");
  Result b(PQprepare(c, "board", BoardQuery(std::to_string(BOARD_ROWS)).c_str(), 0, nullptr));
  Check(c, b, PGRES_COMMAND_OK, "prepare a query");
}

// Results are asked for as text. A NULL field reads as an empty string and so as 0, which is why
// Board tests for NULL before it trusts a score.
std::int64_t Int(const PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

}  // namespace

// A connection of the pool for one call. A broken one is closed and its place left empty, so
// the next call connects afresh (and prepares its queries again).
class PostgresStore::Lease {
 public:
  // If Take throws, no Lease exists and its destructor does not run; Take has then given the place
  // back itself.
  explicit Lease(PostgresStore& s) : store_(s), c_(s.Take()) {}
  ~Lease() {
    // A failed statement leaves the status at CONNECTION_OK, so that connection is kept; only a
    // lost one is closed.
    if (PQstatus(c_) != CONNECTION_OK) {
      {
        std::lock_guard lock(store_.mutex_);
        // Taken out of all_ before it is closed, so the store's destructor cannot close it a
        // second time.
        std::erase(store_.all_, c_);
      }
      PQfinish(c_);
      c_ = nullptr;
    }
    // Gives back null for a closed connection: the place itself must return, or the pool would
    // shrink and callers could wait forever.
    store_.Give(c_);
  }
  // A copy would give the same connection back twice.
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PGconn* get() const { return c_; }

 private:
  PostgresStore& store_;
  PGconn* c_;
};

// Opens one connection at once, so an unreachable server or a failing schema shows at start and
// not at the first game.
PostgresStore::PostgresStore(const std::string& url, int connections) : url_(url) {
  // With no place at all, every Take would wait forever.
  connections = std::max(1, connections);
  try {
    PGconn* first = Connect();
    all_.push_back(first);
    // A session lock, held across the whole script below. Its number differs from 7419331, which
    // the script and the fold use between themselves.
    Result lock(PQexec(first, "SELECT pg_advisory_lock(7419330)"));
    Check(first, lock, PGRES_TUPLES_OK, "take the schema lock");
    // PQexec runs the script as one transaction, so a failure leaves none of it behind and the
    // lock taken inside lasts to its end. The result is that of the last statement, or of the one
    // that failed.
    Result schema(PQexec(first, kSchema));
    // Released before the schema's result is checked, because that check may throw.
    Result unlock(PQexec(first, "SELECT pg_advisory_unlock(7419330)"));
    Check(first, schema, PGRES_COMMAND_OK, "make the board's tables");
    Prepare(first);
    idle_.push_back(first);
    // The rest connect when first needed.
    all_.reserve(static_cast<std::size_t>(connections));
    // Empty places go to the front and Take pops from the back, so the open connection is used
    // first: three places start as null, null, first.
    for (int i = 1; i < connections; ++i) idle_.insert(idle_.begin(), nullptr);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection is closed here.
    for (PGconn* c : all_) PQfinish(c);
    throw;
  }
  // Started last, when nothing after it can throw: destroying a std::thread that was not joined
  // ends the program.
  folder_ = std::thread([this] { FoldScores(); });
}

// No call may still hold a Lease, since all_ lists the connections in use as well as the idle
// ones. The thread is joined first because it still uses the mutex and the URL.
PostgresStore::~PostgresStore() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so the thread cannot test the flag, miss the notice and sleep on.
    stopping_ = true;
  }
  stop_.notify_all();
  folder_.join();
  for (PGconn* c : all_) PQfinish(c);
}

// Every 50 ms the changes to the counts move into daily_score (a few hundred rows at thousands of
// games a second), and every few seconds their table is vacuumed, so summing a day's counts stays
// a walk over its scores and a short list. A failure only waits for a later turn, on a new
// connection (tried at most once a second, giving up on one after 5 s unless the URL says
// otherwise): the counts are exact with or without the fold.
void PostgresStore::FoldScores() {
  using namespace std::chrono_literals;
  // This connection is outside the pool, so folding takes no place from the callers.
  PGconn* c = nullptr;
  auto lastVacuum = std::chrono::steady_clock::now(), nextConnect = lastVacuum;
  std::int64_t movedSinceVacuum = 0;
  std::unique_lock lock(mutex_);
  // Answers the flag itself: a timeout with the flag unset gives false and runs a turn, and a stop
  // ends the loop without waiting out the 50 ms.
  while (!stop_.wait_for(lock, 50ms, [&] { return stopping_; })) {
    // Taking and giving connections needs the same mutex, so it is let go while the database
    // works.
    lock.unlock();
    if (c && PQstatus(c) != CONNECTION_OK) {
      PQfinish(c);
      c = nullptr;
    }
    if (!c && std::chrono::steady_clock::now() >= nextConnect) {
      const char* keys[] = {"connect_timeout", "dbname", nullptr};
      const char* values[] = {"5", url_.c_str(), nullptr};
      // The final 1 makes libpq expand the URL given as dbname. Its settings come after
      // connect_timeout in the list, so a timeout in the URL wins over the 5 seconds.
      c = PQconnectdbParams(keys, values, 1);
      if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        c = nullptr;
        nextConnect = std::chrono::steady_clock::now() + 1s;
      }
    }
    if (c) {
      Result r(PQexec(c, "SELECT tilora_fold_scores()"));
      // On an error nothing is added: the fold was rolled back and its changes are still there for
      // the next turn.
      if (r && PQresultStatus(r.get()) == PGRES_TUPLES_OK && PQntuples(r.get()) == 1)
        movedSinceVacuum += std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
      const auto now = std::chrono::steady_clock::now();
      // Only deleted rows give a vacuum something to clear, so a quiet table is left alone.
      if (movedSinceVacuum > 0 && now - lastVacuum >= 2s) {
        // VACUUM cannot run inside a transaction, so it is sent as a command of its own and not
        // from the fold function.
        Result v(PQexec(c, "VACUUM (TRUNCATE false) daily_score_change"));
        lastVacuum = now;
        movedSinceVacuum = 0;
      }
    }
    lock.lock();
  }
  if (c) PQfinish(c);
}

PGconn* PostgresStore::Connect() {
  // libpq returns an object even for a failed attempt, which holds the message and must still be
  // closed.
  PGconn* c = PQconnectdb(url_.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    const std::string why = Why(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach PostgreSQL: " + why);
  }
  return c;
}

// Waits until a place is free, with no time limit. The caller owes one Give for each Take that
// returns; Lease sees to that.
PGconn* PostgresStore::Take() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return !idle_.empty(); });
  PGconn* c = idle_.back();
  idle_.pop_back();
  if (c) return c;
  // Connecting can take long, so other callers may take and give places meanwhile.
  lock.unlock();
  try {
    c = Connect();
    Prepare(c);
  } catch (...) {
    if (c) PQfinish(c);
    // The place goes back empty and wakes a waiter, who then tries to connect in turn.
    Give(nullptr);
    throw;
  }
  lock.lock();
  // Listed only once its queries are prepared. The constructor reserved room for every place, so
  // this does not allocate and cannot throw with the connection in hand.
  all_.push_back(c);
  return c;
}

void PostgresStore::Give(PGconn* c) {
  {
    std::lock_guard lock(mutex_);
    // Put at the back, where Take looks first, so a connection just used is the next one used.
    idle_.push_back(c);
  }
  freed_.notify_one();
}

Standing PostgresStore::Submit(const Submission& s) {
  Lease lease(*this);
  // Named variables, because the array below holds pointers into them until the query has run.
  const std::string day = std::to_string(s.day), score = std::to_string(s.score), at = std::to_string(s.at);
  const char* values[6] = {day.c_str(), s.playerHash.data(), s.name.c_str(), score.c_str(), at.c_str(), s.record.c_str()};
  // The hash is sent as raw bytes (format 1) because it may contain zeros, so its length counts;
  // for the text parameters libpq ignores the length and reads to the terminating zero.
  const int lengths[6] = {0, static_cast<int>(s.playerHash.size()), 0, 0, 0, 0};
  const int formats[6] = {0, 1, 0, 0, 0, 0};
  // One statement is one transaction: the entry and its changes to the counts are kept together or
  // not at all.
  Result r(PQexecPrepared(lease.get(), "submit", 6, values, lengths, formats, 0));
  Check(lease.get(), r, PGRES_TUPLES_OK, "keep a game");
  if (PQntuples(r.get()) != 1) throw std::runtime_error("PostgreSQL kept a game without answering its standing");
  // The score is the player's best after this game, which may be an older and higher one.
  return Standing{static_cast<int>(Int(r.get(), 0, 0)), Int(r.get(), 0, 1), Int(r.get(), 0, 2), Int(r.get(), 0, 3)};
}

BoardView PostgresStore::Board(int day, const std::string& playerHash, int limit) {
  Lease lease(*this);
  const std::string d = std::to_string(day), l = std::to_string(limit);
  const char* values[3] = {d.c_str(), playerHash.data(), l.c_str()};
  const int lengths[3] = {0, static_cast<int>(playerHash.size()), 0};
  const int formats[3] = {0, 1, 0};
  // The prepared query has its limit built in and takes two values. Another limit is planned for
  // this call, with the third value as its LIMIT.
  Result r(limit == BOARD_ROWS ? PQexecPrepared(lease.get(), "board", 2, values, lengths, formats, 0)
                               : PQexecParams(lease.get(), BoardQuery("$3::integer").c_str(), 3, nullptr, values, lengths, formats, 0));
  Check(lease.get(), r, PGRES_TUPLES_OK, "read a board");
  BoardView view;
  struct Row {
    std::int64_t ord;
    BoardRow row;
  };
  std::vector<Row> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i) {
    if (Int(r.get(), i, 0) == 0) {
      // The kind 0 row comes even for a day without games, so the number of players is known
      // without an entry of the player's own.
      view.players = Int(r.get(), i, 5);
      // A NULL score means the player has no entry that day, and `you` stays empty.
      if (!PQgetisnull(r.get(), i, 2))
        view.you = Standing{static_cast<int>(Int(r.get(), i, 2)), Int(r.get(), i, 3), Int(r.get(), i, 4), view.players};
    } else {
      rows.push_back(Row{Int(r.get(), i, 1), BoardRow{PQgetvalue(r.get(), i, 6), static_cast<int>(Int(r.get(), i, 2))}});
    }
  }
  // SQL promises no order for the rows of a UNION ALL, so they are put in order by the number the
  // query gave them.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ord < b.ord; });
  for (Row& row : rows) view.top.push_back(std::move(row.row));
  return view;
}

}  // namespace Tilora::Server
