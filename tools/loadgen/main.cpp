// tilora_board_load: sends verified daily games (or board reads) to a tilora-server from many
// keep-alive connections for a while, and prints what it saw as one JSON line: requests a second
// and the latency percentiles. Flat out by default; with --rate, at that many requests a second
// on a fixed schedule, each latency counted from when its request was due (a slow answer delays
// the ones behind it, and they count that wait).
#include "game/rules/Daily.h"
#include "game/rules/Policy.h"
#include "game/rules/Record.h"
#include "server/DayWindow.h"
#include "sim/PieceFiles.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace Rules = Tilora::Game::Rules;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

const char* kUsage =
    "usage: tilora_board_load --port N [--host ADDR] [--mode submit|board] [--seconds S] [--connections C]\n"
    "                         [--day YYYY-MM-DD] [--keys N] [--key-offset N] [--rate R]\n"
    "  submit: finished games of the day (64 played by random players), each from a new key\n"
    "  board:  the day's board with the rank of a key drawn from the first --keys keys\n";

// The key the board's tests and the bench's seeding use for player n.
std::string KeyOf(long long n) {
  // The key is n in lower-case hex, padded with zeros to 32 digits, so 255 gives thirty zeros and
  // then ff. Those digits and the terminating zero fit in the 40 bytes.
  char key[40];
  std::snprintf(key, sizeof key, "%032llx", n);
  return key;
}

// Plays n games on the day's deal in this process and returns their records as text. The seeds run
// from 1 to n, and each seeds only the choice of moves, since all the games share one deal.
std::vector<std::string> PlayGames(int day, int n) {
  const Rules::PieceCatalogue catalogue = Tilora::Sim::LoadPieceCatalogue(TILORA_SIM_RESOURCES);
  const Rules::DailyDeal deal = Rules::MakeDailyDeal(day, catalogue);
  std::vector<std::string> records;
  for (int seed = 1; seed <= n; ++seed) {
    Rules::GameState game = Rules::NewDailyGame(deal, catalogue);
    Rules::PolicyStream policy(static_cast<std::uint64_t>(seed));
    Rules::GameRecord record = Rules::NewDailyRecord(day, catalogue);
    // A game stops at its own end, or earlier when the policy finds no drop to make.
    while (game.end == Rules::EndReason::None) {
      const auto c = Rules::ChooseRandom(game, policy);
      if (!c) break;
      // The same slot and anchor go to the game and to the record, in the order played, because a
      // replay of the record has to repeat these moves one by one.
      Rules::DailyMove(game, day, c->slot, c->anchor, catalogue);
      record.entries.push_back(Rules::RecordEntry::MoveAt(c->slot, c->anchor));
    }
    records.push_back(Rules::WriteRecord(record));
  }
  return records;
}

}  // namespace

// Exits with 2 on bad arguments, 0 when at least one request was answered with 200, and 1
// otherwise.
int main(int argc, char** argv) {
  std::string host = "127.0.0.1", mode = "submit", date;
  int port = 0, connections = 32;
  double seconds = 10, rate = 0;
  long long keys = 1000000, keyOffset = 1;
  // Arguments are read as pairs of flag and value. A lone argument never enters the loop, so the
  // port stays 0 and the check below prints the usage.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string f = argv[i], v = argv[i + 1];
    if (f == "--port") port = std::stoi(v);
    else if (f == "--host") host = v;
    else if (f == "--mode") mode = v;
    else if (f == "--seconds") seconds = std::stod(v);
    else if (f == "--connections") connections = std::stoi(v);
    else if (f == "--day") date = v;
    else if (f == "--keys") keys = std::stoll(v);
    else if (f == "--key-offset") keyOffset = std::stoll(v);
    else if (f == "--rate") rate = std::stod(v);
    else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (port <= 0 || (mode != "submit" && mode != "board")) {
    std::cerr << kUsage;
    return 2;
  }
  int day;
  if (date.empty()) {
    using namespace std::chrono;
    // Days are counted in UTC from 1 January 2026, which is day 0, so 2 January 2026 is day 1.
    day = static_cast<int>(floor<days>(system_clock::now()).time_since_epoch().count() -
                           sys_days(year{2026} / January / 1).time_since_epoch().count());
    date = Tilora::Server::FormatDay(day);
  } else if (auto d = Tilora::Server::ParseDay(date)) {
    day = *d;
  } else {
    std::cerr << "tilora_board_load: no day " << date << "\n";
    return 2;
  }
  // The games are played before the clock starts, so their cost is not in the figures. Board mode
  // leaves the list empty; only the submit branch of send indexes it.
  const std::vector<std::string> records = mode == "submit" ? PlayGames(day, 64) : std::vector<std::string>{};
  const std::string submitPath = "/api/daily/" + date + "/games", boardPath = "/api/daily/" + date + "/board?player=";

  // Shared by all connections, so no two submissions of a run take the same number. For new keys
  // in a second run, start --key-offset beyond the last number the first run used.
  std::atomic<long long> next{keyOffset};
  std::mutex mutex;
  std::vector<double> latencies;
  std::map<int, long long> statuses;
  const Clock::time_point start = Clock::now(), end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<std::thread> threads;
  for (int t = 0; t < connections; ++t)
    threads.emplace_back([&, t] {
      httplib::Client client(host, port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(10);
      // Each connection draws its own sequence, the same on every run: connection 0 is seeded with
      // 1, connection 1 with 7920.
      std::mt19937_64 random(static_cast<std::uint64_t>(t) * 7919 + 1);
      std::vector<double> mine;
      std::map<int, long long> seen;
      // Each connection's share of the rate, its requests spread over the interval.
      const auto every = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(rate > 0 ? connections / rate : 0));
      // With --rate 100 and 32 connections, each one sends every 320 ms and starts 10 ms after the
      // one before it. Without a rate the interval is zero and due is not used for timing.
      Clock::time_point due = start + every * t / connections;
      while (Clock::now() < end) {
        if (rate > 0) {
          std::this_thread::sleep_until(due);
          if (due >= end) break;
        }
        // If a request was due at 1000 ms, the answer before it came at 1200 ms and its own took 5
        // ms, it counts as 205 ms.
        const auto t0 = rate > 0 ? due : Clock::now();
        // The next due time follows from the last due time, not from now, so a late connection
        // sends without sleeping until it has caught up.
        due += every;
        auto send = [&]() -> httplib::Result {
          if (mode == "submit") {
            const long long n = next++;
            // The record is put in unquoted, as a JSON value of its own. The records are reused in
            // turn: with 64 of them, player 65 sends the one at index 1.
            const std::string body = R"({"player":")" + KeyOf(n) + R"(","name":"Load )" + std::to_string(n % 100000) +
                                     R"(","record":)" + records[static_cast<std::size_t>(n) % records.size()] + "}";
            return client.Post(submitPath.c_str(), body, "application/json");
          }
          // The draw runs from 1 to --keys, the same numbers a submit run uses from the default
          // offset of 1.
          return client.Get((boardPath + KeyOf(1 + static_cast<long long>(random() % static_cast<std::uint64_t>(keys)))).c_str());
        };
        const httplib::Result r = send();
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // A request that got no response at all counts as status 0, and its latency is kept as
        // well.
        ++seen[r ? r->status : 0];
      }
      // Results are merged once per connection, after its last request, so no request has to wait
      // for this lock between sends.
      std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      for (auto [s, n] : seen) statuses[s] += n;
    });
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(latencies.begin(), latencies.end());
  // Takes the value at the rank rounded down: of 200 sorted latencies, p99 is index 197, from 0.99
  // * 199 = 197.01.
  auto pct = [&](double p) { return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * static_cast<double>(latencies.size() - 1))]; };
  json errors = json::object();
  long long ok = 0;
  for (auto [s, n] : statuses) {
    if (s == 200) ok = n;
    else errors[std::to_string(s)] = n;
  }
  // The percentiles cover failed requests too, while per_second counts only the 200s, over the
  // real time until the last connection finished.
  std::cout << json{{"mode", mode},       {"rate", rate},                 {"requests", latencies.size()}, {"ok", ok},
                    {"errors", errors},   {"seconds", elapsed},           {"per_second", static_cast<double>(ok) / elapsed},
                    {"p50_ms", pct(0.5)}, {"p99_ms", pct(0.99)},          {"max_ms", latencies.empty() ? 0.0 : latencies.back()}}
                   .dump()
            << "\n";
  return ok > 0 ? 0 : 1;
}
