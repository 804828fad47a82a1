// The store at scale: PostgreSQL through libpq, a pool of connections, each with its queries
// prepared. A game is kept by one server-side function in one transaction, so any number of
// server processes can share the database. A thread of its own folds the games' changes to the
// score counts into the counts now and then (any process may; one at a time does).
#pragma once

#include "server/Store.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct pg_conn PGconn;

namespace Tilora::Server {

class PostgresStore : public Store {
 public:
  PostgresStore(const std::string& url, int connections);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  std::string Kind() const override { return "postgresql"; }
  Standing Submit(const Submission& s) override;
  BoardView Board(int day, const std::string& playerHash, int limit) override;

 private:
  class Lease;
  PGconn* Connect();
  PGconn* Take();
  void Give(PGconn* c);
  void FoldScores();

  std::string url_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> idle_;
  std::vector<PGconn*> all_;
  bool stopping_ = false;
  std::condition_variable stop_;
  std::thread folder_;
};

}  // namespace Tilora::Server
