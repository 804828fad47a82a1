/*
 * Supplies what the server tests stand on: a throwaway PostgreSQL cluster, tilora-server as a
 * child process, and legal daily games. The cluster is made at the first Get() and removed when
 * the test program exits; NewDatabase() gives the address of an empty database in it, to be passed
 * to a server as --db. A ServerProcess learns its port from the child's first line of output, and
 * Client() connects there. PlayDaily builds a game and its record move by move together, so its
 * score is the one a replay should reach.
 */
#include "ServerFixture.h"

#include "game/rules/Daily.h"
#include "game/rules/Policy.h"
#include "game/rules/Record.h"
#include "server/DayWindow.h"
#include "sim/PieceFiles.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <glob.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
namespace Rules = Tilora::Game::Rules;

namespace Tilora::ServerTest {
namespace {

// Runs a command (no shell), as `user` when given; its exit status.
int Run(const std::vector<std::string>& command, const std::string& user) {
  // runuser gives up root for the named user, and "--" keeps it from reading the command's own
  // options as its own.
  std::vector<std::string> full;
  if (!user.empty()) full = {"runuser", "-u", user, "--"};
  full.insert(full.end(), command.begin(), command.end());
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Only standard output is silenced; the command's errors still reach the test's log.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execvp(argv[0], argv.data());
    // Reached only if the exec failed. _exit skips the destructors of statics, which this forked
    // copy must not run in the parent's place.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// glob returns its matches sorted, and the last one is taken. The result is empty when there is no
// match.
std::string PostgresBin() {
  glob_t g{};
  std::string found;
  if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &g) == 0 && g.gl_pathc > 0)
    found = fs::path(g.gl_pathv[g.gl_pathc - 1]).parent_path().string();
  globfree(&g);
  return found;
}

}  // namespace

// Made at first use, so runs that need no PostgreSQL never start it. If the constructor throws,
// the next call tries again.
PostgresCluster& PostgresCluster::Get() {
  static PostgresCluster cluster;
  return cluster;
}

// When this throws, the destructor does not run, so the folder and log named in the message stay
// there to be read.
PostgresCluster::PostgresCluster() {
  bin_ = PostgresBin();
  if (bin_.empty()) throw std::runtime_error("PostgreSQL's server is not installed (tools/setup.sh installs postgresql)");
  char pattern[] = "/tmp/tilora-pg-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
  dir_ = pattern;
  if (geteuid() == 0) {
    // PostgreSQL refuses to run as root: the cluster belongs to the postgres user.
    const passwd* pg = getpwnam("postgres");
    if (!pg) throw std::runtime_error("no postgres user to run the test cluster as");
    runAs_ = "postgres";
    // mkdtemp makes a folder only its owner can enter, so without this the postgres user could not
    // create the cluster in it.
    if (chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) throw std::runtime_error("cannot hand the cluster's folder over");
  }
  const std::string data = dir_ + "/data";
  if (Run({bin_ + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "-E", "UTF8", "--no-sync"}, runAs_) != 0)
    throw std::runtime_error("initdb failed in " + dir_);
  // No TCP at all: the socket in the folder is the only way in.
  if (Run({bin_ + "/pg_ctl", "-D", data, "-w", "-l", dir_ + "/log", "-o",
           "-k " + dir_ + " -c listen_addresses= -c fsync=on -c max_connections=200", "start"},
          runAs_) != 0)
    throw std::runtime_error("the test cluster did not start; see " + dir_ + "/log");
}

PostgresCluster::~PostgresCluster() {
  // The immediate mode skips the orderly shutdown, since the data is deleted next anyway.
  Run({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "stop"}, runAs_);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string PostgresCluster::NewDatabase() {
  const std::string name = "board" + std::to_string(++databases_);
  // A host that is a folder makes libpq use the Unix socket there. CREATE DATABASE needs an
  // existing database to connect to, here "postgres".
  const std::string admin = "postgresql:///postgres?host=" + dir_ + "&user=postgres";
  PGconn* c = PQconnectdb(admin.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it.
    const std::string why = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach the test cluster: " + why);
  }
  PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("cannot make a test database");
  return "postgresql:///" + name + "?host=" + dir_ + "&user=postgres";
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  // Port 0 lets the system pick a free port, so several servers can run at once.
  args.insert(args.begin(), {TILORA_SERVER_BINARY, "--port", "0"});
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held this end open, the read below would never see the end of the pipe if the
  // child died silently.
  close(out[1]);
  // The first line: "listening on http://127.0.0.1:PORT/".
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const auto colon = line.rfind(':');
  if (line.rfind("listening on", 0) != 0 || colon == std::string::npos) {
    // A constructor that throws gets no destructor call, so the child has to be ended and reaped
    // here.
    Kill();
    throw std::runtime_error("tilora-server did not start: " + line);
  }
  port_ = std::atoi(line.c_str() + colon + 1);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) Stop();
}

httplib::Client ServerProcess::Client() const {
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(10);
  client.set_tcp_nodelay(true);
  return client;
}

void ServerProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  // Marks the child as gone, so that neither the destructor nor a later call signals a process id
  // the system may have given to another process.
  pid_ = -1;
}

// The exit status, or -1 if there was no child left or a signal ended it.
int ServerProcess::Stop() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const Rules::PieceCatalogue& Catalogue() {
  static const Rules::PieceCatalogue catalogue = Sim::LoadPieceCatalogue(TILORA_TEST_RESOURCES);
  return catalogue;
}

PlayedGame PlayDaily(int day, std::uint64_t policySeed) {
  const Rules::DailyDeal deal = Rules::MakeDailyDeal(day, Catalogue());
  Rules::GameState game = Rules::NewDailyGame(deal, Catalogue());
  Rules::PolicyStream policy(policySeed);
  Rules::GameRecord record = Rules::NewDailyRecord(day, Catalogue());
  PlayedGame played;
  while (game.end == Rules::EndReason::None) {
    // Seed 0 plays greedily; any other seed plays at random from that seed, so different seeds can
    // give different scores.
    const auto choice = policySeed == 0 ? Rules::ChooseGreedy(game) : Rules::ChooseRandom(game, policy);
    if (!choice) break;
    Rules::DailyMove(game, day, choice->slot, choice->anchor, Catalogue());
    record.entries.push_back(Rules::RecordEntry::MoveAt(choice->slot, choice->anchor));
    ++played.moves;
  }
  // Parsed as ordered JSON to keep the members in the order the writer gave them.
  played.record = nlohmann::ordered_json::parse(Rules::WriteRecord(record));
  played.score = game.score;
  return played;
}

std::string KeyOf(int n) {
  // 32 hexadecimal digits and the closing zero; 10 becomes 30 zeros and "0a".
  char key[33];
  std::snprintf(key, sizeof key, "%032x", n);
  return key;
}

int TodayUtc() {
  using namespace std::chrono;
  // Days are counted from 1 January 2026, which is day 0; 1 February 2026 is day 31.
  const int epoch = static_cast<int>(sys_days(year{2026} / January / 1).time_since_epoch().count());
  return static_cast<int>(floor<days>(system_clock::now()).time_since_epoch().count()) - epoch;
}

}  // namespace Tilora::ServerTest
