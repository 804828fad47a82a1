// tilora-server: serves the web site and the daily board's API on one origin.
#include "server/BoardService.h"
#include "server/ClientAddress.h"
#include "server/DailyVerifier.h"
#include "server/Store.h"
#include "sim/PieceFiles.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <signal.h>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Tilora::Server;

namespace {

std::string Usage() {
  return "usage: tilora-server [--bind ADDR] [--port N] [--site DIR] [--db sqlite:PATH|postgresql://…]\n"
         "                     [--threads N] [--connections N] [--limit-key N] [--limit-address N]\n"
         "                     [--trusted-proxy ADDR] [--resources DIR]\n"
         "  --bind ADDR         the address to listen on (default 127.0.0.1)\n"
         "  --port N            the port (default 8080; 0: any free port, printed on standard output)\n"
         "  --site DIR          the web site to serve (default: the web build's site, when it was built)\n"
         "  --db URL            the store: sqlite:PATH (default: board.sqlite in the game's data folder)\n"
         "                      or a PostgreSQL connection URL\n"
         "  --threads N         requests served at once (default 32; with PostgreSQL, its connections)\n"
         "  --connections N     client connections open at once (default 256, at least --threads): an\n"
         "                      open connection holds a thread of its own while it is kept alive\n"
         "  --limit-key N       games a player key may send a minute (default 6; 0: no limit)\n"
         "  --limit-address N   games an address may send a minute (default 120; 0: no limit); board\n"
         "                      reads: five times as many\n"
         "  --trusted-proxy ADDR  a load balancer or proxy in front (an address or ADDR/BITS; repeat the\n"
         "                      flag or give a comma list): a request from one of them is counted by the\n"
         "                      right-most address of X-Forwarded-For that is not one of them\n"
         "  --resources DIR     the game's Resources folder (default: the installed or source assets)\n";
}

// The game's own data folder (as SDL names it on Linux), the server's file in a folder of its own.
std::string DefaultStore() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "share";
  else base = ".";
  return "sqlite:" + (base / "Korvel" / "Tilora" / "server" / "board.sqlite").string();
}

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

// Installed: <prefix>/share/tilora/Resources beside <prefix>/bin; else the source tree's.
std::string DefaultResources() {
  std::error_code ec;
  const fs::path installed = ProgramFolder() / TILORA_DATA_FROM_BIN / "Resources";
  if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
  return TILORA_SOURCE_RESOURCES;
}

std::string DefaultSite() {
  std::error_code ec;
  const fs::path installed = ProgramFolder() / TILORA_DATA_FROM_BIN / "site";
  if (fs::is_regular_file(installed / "index.html", ec)) return installed.lexically_normal().string();
  if (fs::is_regular_file(fs::path(TILORA_BUILT_SITE) / "index.html", ec)) return TILORA_BUILT_SITE;
  return {};
}

bool ParseCount(const std::string& s, int low, int high, int& out) {
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(s);
  return out >= low && out <= high;
}

// The library listens with a queue of 5 connections not yet accepted (fixed when it was built):
// a burst of new clients past that loses its first packets and waits a second to try again.
// Listening again on the same socket only lengthens the queue.
void LengthenListenQueue(int port) {
  for (int fd = 3; fd < 1024; ++fd) {
    int accepting = 0;
    socklen_t length = sizeof accepting;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &length) != 0 || !accepting) continue;
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) continue;
    const int at = address.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
                   : address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                                   : -1;
    if (at == port) listen(fd, SOMAXCONN);
  }
}

// The request's X-Forwarded-For values, in the order they came.
std::vector<std::string> ForwardedFor(const httplib::Request& req) {
  std::vector<std::string> values;
  const std::size_t n = req.get_header_value_count("X-Forwarded-For");
  for (std::size_t i = 0; i < n; ++i) values.push_back(req.get_header_value("X-Forwarded-For", i));
  return values;
}

void Send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  if (reply.retryAfter > 0) res.set_header("Retry-After", std::to_string(reply.retryAfter));
  res.set_header("Cache-Control", "no-store");
  res.set_content(reply.body, "application/json; charset=utf-8");
}

}  // namespace

int main(int argc, char** argv) {
  std::string bind = "127.0.0.1", site, db = DefaultStore(), resources = DefaultResources();
  bool siteGiven = false;
  int port = 8080, threads = 32, connections = 256;
  Limits limits;
  ClientAddress clients;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << Usage();
      return 0;
    }
    if (i + 1 >= argc) {
      std::cerr << "tilora-server: " << flag << (flag.rfind("--", 0) == 0 ? " needs a value\n" : ": unknown argument\n") << Usage();
      return 2;
    }
    const std::string value = argv[++i];
    bool ok = true;
    if (flag == "--bind") bind = value;
    else if (flag == "--port") ok = ParseCount(value, 0, 65535, port);
    else if (flag == "--site") site = value, siteGiven = true;
    else if (flag == "--db") db = value;
    else if (flag == "--threads") ok = ParseCount(value, 1, 1024, threads);
    else if (flag == "--connections") ok = ParseCount(value, 1, 4096, connections);
    else if (flag == "--limit-key") ok = ParseCount(value, 0, 1000000, limits.submitsPerKeyPerMinute);
    else if (flag == "--limit-address") {
      ok = ParseCount(value, 0, 1000000, limits.submitsPerAddressPerMinute);
      limits.readsPerAddressPerMinute = limits.submitsPerAddressPerMinute * 5;
    } else if (flag == "--trusted-proxy") {
      if (!clients.Trust(value)) {
        std::cerr << "tilora-server: --trusted-proxy " << value << ": not an address or ADDR/BITS\n";
        return 2;
      }
    } else if (flag == "--resources") resources = value;
    else {
      std::cerr << "tilora-server: unknown flag " << flag << "\n" << Usage();
      return 2;
    }
    if (!ok) {
      std::cerr << "tilora-server: " << flag << " " << value << " is out of range\n";
      return 2;
    }
  }
  if (!siteGiven) site = DefaultSite();

  std::unique_ptr<Store> store;
  std::unique_ptr<DailyVerifier> verifier;
  try {
    verifier = std::make_unique<DailyVerifier>(Tilora::Sim::LoadPieceCatalogue(resources));
    store = OpenStore(db, threads);
  } catch (const std::exception& e) {
    std::cerr << "tilora-server: " << e.what() << "\n";
    return 1;
  }
  BoardService service(*store, *verifier, limits);

  httplib::Server http;
  // The library serves a connection on one thread for as long as it is kept alive, idle or not,
  // so it gets many more threads than the requests the store serves at once: a kept-alive client
  // (or a load balancer's pool of connections) must not shut the others out.
  const auto workers = static_cast<std::size_t>(std::max(connections, threads));
  http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  http.set_payload_max_length(BoardService::MAX_BODY);
  http.set_keep_alive_max_count(100000);
  http.set_keep_alive_timeout(5);
  http.set_tcp_nodelay(true);  // an answer goes out at once, not after the next segment's ACK
  http.set_read_timeout(5);
  http.set_write_timeout(5);

  // The header is read only when a proxy is trusted: otherwise it is whatever the client wrote.
  auto client = [&clients](const httplib::Request& req) {
    return clients.TrustsAny() ? clients.Of(req.remote_addr, ForwardedFor(req)) : req.remote_addr;
  };
  http.Post(R"(/api/daily/([^/]+)/games)", [&](const httplib::Request& req, httplib::Response& res) {
    Send(res, service.Submit(req.matches[1].str(), req.body, client(req)));
  });
  http.Get(R"(/api/daily/([^/]+)/board)", [&](const httplib::Request& req, httplib::Response& res) {
    std::string key;
    const bool hasKey = req.has_param("player");
    if (hasKey) key = req.get_param_value("player");
    Send(res, service.Board(req.matches[1].str(), hasKey ? &key : nullptr, client(req)));
  });
  http.Get("/api/health", [&](const httplib::Request&, httplib::Response& res) { Send(res, service.Health()); });
  // Whatever else asks for the API, or fails in the library (a body over the cap), answers JSON.
  http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    std::string sentence = "Something went wrong.";
    if (res.status == 404) sentence = "There is nothing at " + (req.path.rfind("/api/", 0) == 0 ? req.path : std::string("this address")) + ".";
    else if (res.status == 413) sentence = "The request is larger than a game's record can be.";
    else if (res.status == 400) sentence = "The request could not be read.";
    else if (res.status == 405) sentence = "That method is not served here.";
    res.set_content(BoardService::Error(sentence), "application/json; charset=utf-8");
  });
  if (!site.empty() && !http.set_mount_point("/", site)) {
    std::cerr << "tilora-server: the site " << site << " is not a folder\n";
    return 1;
  }

  int bound = port;
  if (port == 0) bound = http.bind_to_any_port(bind);
  else if (!http.bind_to_port(bind, port)) bound = -1;
  if (bound <= 0) {
    std::cerr << "tilora-server: cannot listen on " << bind << ":" << port << "\n";
    return 1;
  }
  LengthenListenQueue(bound);
  // SIGTERM and SIGINT end the server cleanly: a thread of its own waits for them, and every
  // other thread (the library's pool starts below) inherits them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::thread([&http, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    http.stop();
  }).detach();
  std::cout << "listening on http://" << bind << ":" << bound << "/" << std::endl;
  std::cerr << "tilora-server: store " << store->Kind() << (site.empty() ? ", no site" : ", site " + site) << "\n";
  return http.listen_after_bind() ? 0 : 1;
}
