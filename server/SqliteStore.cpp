/*
 * Keeps the daily boards in one SQLite file through a single connection and statements prepared
 * once at start. Submit and Board each hold the mutex for the whole call and run one transaction,
 * which is rolled back when a step throws. The entries and the per-score player counts change
 * together in that transaction, so StandingOf can work out a rank from the counts alone.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace Tilora::Server {
namespace {

// Runs at each start, so everything is IF NOT EXISTS. The index has the same order as the board
// query, which can then read its first rows without sorting the day.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS daily_entry (
  day INTEGER NOT NULL, player BLOB NOT NULL, name TEXT NOT NULL, score INTEGER NOT NULL,
  at INTEGER NOT NULL, record TEXT NOT NULL, PRIMARY KEY (day, player));
CREATE INDEX IF NOT EXISTS daily_entry_board ON daily_entry (day, score DESC, at, player);
CREATE TABLE IF NOT EXISTS daily_score (
  day INTEGER NOT NULL, score INTEGER NOT NULL, players INTEGER NOT NULL, PRIMARY KEY (day, score));
)";

// Indexed by the Statement enum, so both must keep the same order. Adjacent literals without a
// comma between them form one query.
constexpr const char* kStatements[] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT score FROM daily_entry WHERE day = ?1 AND player = ?2",
    "INSERT INTO daily_entry (day, player, name, score, at, record) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
    "UPDATE daily_entry SET name = ?3, score = ?4, at = ?5, record = ?6 WHERE day = ?1 AND player = ?2",
    "UPDATE daily_entry SET name = ?3 WHERE day = ?1 AND player = ?2 AND name <> ?3",
    "UPDATE daily_score SET players = players - 1 WHERE day = ?1 AND score = ?2",
    "INSERT INTO daily_score (day, score, players) VALUES (?1, ?2, 1) "
    "ON CONFLICT (day, score) DO UPDATE SET players = players + 1",
    "SELECT coalesce(sum(CASE WHEN score > ?2 THEN players END), 0), "
    "coalesce(sum(CASE WHEN score < ?2 THEN players END), 0), coalesce(sum(players), 0) "
    "FROM daily_score WHERE day = ?1",
    "SELECT name, score FROM daily_entry WHERE day = ?1 ORDER BY score DESC, at, player LIMIT ?2",
};

// Resets a statement when it goes out of scope, however the call ends.
struct Using {
  sqlite3_stmt* s;
  explicit Using(sqlite3_stmt* st) : s(st) {}
  ~Using() {
    // A statement left on a row stays active and keeps its read open. Clearing the bindings drops
    // pointers into the caller's strings, which were bound without a copy.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

SqliteStore::SqliteStore(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // An error here is ignored: if the folder is really missing, opening the file fails next and
  // reports it.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // NOMUTEX turns off SQLite's own locking of the connection, so mutex_ must guard each use of it.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; its message must be copied
    // before the close frees it.
    const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open the SQLite store " + path + ": " + why);
  }
  try {
    // Another process holding the lock is waited for up to 5 seconds before a call fails.
    sqlite3_busy_timeout(db_, 5000);
    // Write-ahead log: a commit is one append, readers never wait for the writer, and a process
    // killed at any point leaves every committed game in the file.
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = FULL");
    // The tables must exist before the statements that name them can be prepared.
    Exec(kSchema);
    for (int i = 0; i < COUNT; ++i)
      if (sqlite3_prepare_v3(db_, kStatements[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("the SQLite store refused a query: ") + sqlite3_errmsg(db_));
  } catch (...) {
    // The destructor does not run when a constructor throws. Statements not yet prepared are null,
    // which finalize accepts, and all must go before the connection closes.
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
    throw;
  }
}

SqliteStore::~SqliteStore() {
  for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

void SqliteStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error("the SQLite store failed: " + why);
  }
}

sqlite3_stmt* SqliteStore::Prepared(Statement which) { return statements_[which]; }

namespace {
void Step(sqlite3* db, sqlite3_stmt* s, int want) {
  const int rc = sqlite3_step(s);
  // A caller that wants DONE also accepts a row; one that wants a row accepts nothing else.
  if (rc != want && !(want == SQLITE_DONE && rc == SQLITE_ROW))
    throw std::runtime_error(std::string("the SQLite store failed: ") + sqlite3_errmsg(db));
}
void BindEntry(sqlite3_stmt* st, const Submission& s, bool all) {
  sqlite3_bind_int(st, 1, s.day);
  sqlite3_bind_blob(st, 2, s.playerHash.data(), static_cast<int>(s.playerHash.size()), SQLITE_STATIC);
  sqlite3_bind_text(st, 3, s.name.data(), static_cast<int>(s.name.size()), SQLITE_STATIC);
  // RENAME has only the first three parameters.
  if (!all) return;
  sqlite3_bind_int(st, 4, s.score);
  sqlite3_bind_int64(st, 5, s.at);
  sqlite3_bind_text(st, 6, s.record.data(), static_cast<int>(s.record.size()), SQLITE_STATIC);
}
void RunScore(sqlite3* db, sqlite3_stmt* st, int day, int score) {
  Using u(st);
  sqlite3_bind_int(st, 1, day);
  sqlite3_bind_int(st, 2, score);
  Step(db, st, SQLITE_DONE);
}
}  // namespace

// Sums the day's counts around the score. With 2 players at 50, 1 at 40 and 3 at 30, a score of 40
// gives higher 2, lower 3, players 6. An empty day still yields one row, of zeros.
Standing SqliteStore::StandingOf(int day, int score) {
  sqlite3_stmt* st = Prepared(STANDING);
  Using u(st);
  sqlite3_bind_int(st, 1, day);
  sqlite3_bind_int(st, 2, score);
  Step(db_, st, SQLITE_ROW);
  return Standing{score, sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)};
}

Standing SqliteStore::Submit(const Submission& s) {
  std::lock_guard lock(mutex_);
  {
    // BEGIN IMMEDIATE takes the write lock before the old score is read, so no other process can
    // change it in between.
    Using u(Prepared(BEGIN));
    Step(db_, Prepared(BEGIN), SQLITE_DONE);
  }
  try {
    std::optional<int> old;
    {
      sqlite3_stmt* st = Prepared(FIND);
      Using u(st);
      sqlite3_bind_int(st, 1, s.day);
      sqlite3_bind_blob(st, 2, s.playerHash.data(), static_cast<int>(s.playerHash.size()), SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) old = sqlite3_column_int(st, 0);
    }
    int best = s.score;
    // An equal score does not replace the entry, so the earlier time and its place among ties
    // stay.
    if (!old || s.score > *old) {
      sqlite3_stmt* st = Prepared(old ? IMPROVE : INSERT);
      {
        Using u(st);
        BindEntry(st, s, true);
        Step(db_, st, SQLITE_DONE);
      }
      // Going from 40 to 55 takes one player off 40 and adds one to 55, so each player is counted
      // once a day.
      if (old) RunScore(db_, Prepared(LEAVE_SCORE), s.day, *old);
      RunScore(db_, Prepared(ENTER_SCORE), s.day, s.score);
    } else {
      best = *old;
      sqlite3_stmt* st = Prepared(RENAME);
      Using u(st);
      BindEntry(st, s, false);
      Step(db_, st, SQLITE_DONE);
    }
    // Read before the commit, so it includes this game and no other writer's.
    Standing standing = StandingOf(s.day, best);
    Using u(Prepared(COMMIT));
    Step(db_, Prepared(COMMIT), SQLITE_DONE);
    return standing;
  } catch (...) {
    Using u(Prepared(ROLLBACK));
    // The result is ignored so that the first error is the one the caller sees.
    sqlite3_step(Prepared(ROLLBACK));
    throw;
  }
}

BoardView SqliteStore::Board(int day, const std::string& playerHash, int limit) {
  std::lock_guard lock(mutex_);
  BoardView view;
  // One read transaction, so the rows, the count and the player's rank agree with each other.
  Exec("BEGIN");
  try {
    {
      sqlite3_stmt* st = Prepared(TOP);
      Using u(st);
      sqlite3_bind_int(st, 1, day);
      sqlite3_bind_int(st, 2, limit);
      int rc;
      // The column's text is valid only until the next step, so each row copies it into its own
      // string.
      while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        view.top.push_back(BoardRow{reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1)});
      if (rc != SQLITE_DONE) throw std::runtime_error(std::string("the SQLite store failed: ") + sqlite3_errmsg(db_));
    }
    std::optional<int> mine;
    if (!playerHash.empty()) {
      sqlite3_stmt* st = Prepared(FIND);
      Using u(st);
      sqlite3_bind_int(st, 1, day);
      sqlite3_bind_blob(st, 2, playerHash.data(), static_cast<int>(playerHash.size()), SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) mine = sqlite3_column_int(st, 0);
    }
    // Without an entry, 0 merely fills the parameter: only the day's total is used.
    const Standing standing = StandingOf(day, mine.value_or(0));
    view.players = standing.players;
    if (mine) view.you = standing;
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  return view;
}

}  // namespace Tilora::Server
