// The store at scale: PostgreSQL through libpq, a pool of connections, each with its queries
// prepared. A game is kept by one server-side function in one transaction, so any number of
// server processes can share the database.
#pragma once

#include "server/Store.h"

#include <condition_variable>
#include <mutex>
#include <string>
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

  std::string url_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> idle_;
  std::vector<PGconn*> all_;
};

}  // namespace Tilora::Server
