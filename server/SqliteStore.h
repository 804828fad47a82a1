// The embedded store: one SQLite file in write-ahead-log mode, every commit synced, one
// connection that takes one call at a time.
#pragma once

#include "server/Store.h"

#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Tilora::Server {

class SqliteStore : public Store {
 public:
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::string Kind() const override { return "sqlite"; }
  Standing Submit(const Submission& s) override;
  BoardView Board(int day, const std::string& playerHash, int limit) override;

 private:
  enum Statement { BEGIN, COMMIT, ROLLBACK, FIND, INSERT, IMPROVE, RENAME, LEAVE_SCORE, ENTER_SCORE, STANDING, TOP, COUNT };
  sqlite3_stmt* Prepared(Statement which);
  void Exec(const char* sql);
  Standing StandingOf(int day, int score);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[COUNT] = {};
};

}  // namespace Tilora::Server
