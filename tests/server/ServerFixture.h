// What the board's tests stand on: a real PostgreSQL cluster of their own (initdb and pg_ctl in a
// temporary folder, reached on a Unix socket there), tilora-server run as a child process on a
// free port of 127.0.0.1, and daily games played on the rules core with their records.
#pragma once

#include "game/rules/Piece.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Tilora::ServerTest {

// One cluster for the whole test program, started on first use and stopped at exit.
class PostgresCluster {
 public:
  static PostgresCluster& Get();
  // A fresh, empty database's connection URL.
  std::string NewDatabase();
  ~PostgresCluster();

 private:
  PostgresCluster();
  std::string dir_;
  std::string bin_;
  std::string runAs_;  // as root the cluster runs as the postgres user
  int databases_ = 0;
};

class ServerProcess {
 public:
  // Starts the server with `--port 0` and `args`; waits for it to listen.
  explicit ServerProcess(std::vector<std::string> args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int Port() const { return port_; }
  httplib::Client Client() const;
  void Kill();  // SIGKILL, at once
  int Stop();   // SIGTERM; the exit status

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A finished daily game: its record as the game sends it (the core's text, its members in order)
// and the score the core gave it in play.
struct PlayedGame {
  nlohmann::ordered_json record;
  int score = 0;
  int moves = 0;
};

const Game::Rules::PieceCatalogue& Catalogue();
// `policySeed` 0: the greedy player; else a random player from that seed.
PlayedGame PlayDaily(int day, std::uint64_t policySeed);
// A key of 32 hexadecimal digits made from `n`.
std::string KeyOf(int n);
int TodayUtc();

}  // namespace Tilora::ServerTest
