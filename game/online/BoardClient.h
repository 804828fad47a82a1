// The game's side of the online daily board: the player's key, name and consent, each day's
// record kept in the store until the board has it (sent once, retried with a growing wait, a
// refusal kept with the board's reason), and the last board read of each day. Requests never
// wait on the frame: answers come in through Update, once a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Engine {
class HttpTransport;
struct HttpResponse;
}  // namespace Tilora::Engine

namespace Tilora::Game::Online {

struct BoardEntry {
  int rank = 0;
  std::string name;
  int score = 0;
};

// The answer of GET /api/daily/D/board.
struct DayBoard {
  std::string date;  // "YYYY-MM-DD"
  int players = 0;
  std::vector<BoardEntry> top;  // up to 100
  std::optional<BoardEntry> you;  // this player's entry, if any
  double youBeat = 0;  // share of that day's other players with a lower score, 0..1
};

// One day's record on its way.
struct Submission {
  enum class State { Queued, Sending, Sent, Refused };
  std::string date;
  State state = State::Queued;
  // Once Sent, from the board's answer: this game's score, the rank of the player's best game
  // of the day, the day's players and the share of them the best game beat.
  int score = 0, rank = 0, players = 0;
  double beat = 0;
  int best = 0;  // the player's best score of the day on the board
  std::string error;  // once Refused: the board's sentence
};

struct BoardSettings {
  // Desktop: the board's address ("https://host" or "http://127.0.0.1:8080", a path allowed);
  // empty: the store's `board_server`, and with none there no board. In a page the requests go
  // to the page's own origin instead.
  std::string server;
  // The page's own origin: the board is there only when /api/health says so.
  bool pageOrigin = false;
  // Seconds on a steady clock (tests turn it by hand); empty: the system's steady clock.
  std::function<double()> clock;
  // A record's score on the rules core, or -1 when it does not replay; empty: scores unknown
  // (every new game of a day is then sent, and the board keeps the best).
  std::function<int(const std::string& record)> score;
};

class BoardClient {
 public:
  static constexpr const char* PREF_PLAYER = "board_player";
  static constexpr const char* PREF_NAME = "board_name";
  static constexpr const char* PREF_OPTED_IN = "board_opted_in";
  static constexpr const char* PREF_SERVER = "board_server";
  // One entry a day: "board_day_2027-01-03".
  static constexpr const char* PREF_DAY_PREFIX = "board_day_";
  static constexpr int TIMEOUT_MS = 4000;
  // The waits after failures in a row: 2 s, doubling, at most 5 minutes.
  static constexpr double FIRST_RETRY_SECONDS = 2.0;
  static constexpr double LONGEST_RETRY_SECONDS = 300.0;
  // Days kept in the store after their date (the board takes only today's and yesterday's).
  static constexpr int KEEP_DAYS = 14;

  using TransportMaker = std::function<std::unique_ptr<Engine::HttpTransport>()>;
  // The store is read, and the transport made, at the first use (after the app has opened the
  // store). With no server on the desktop there is no board: no transport, nothing ever asked.
  BoardClient(TransportMaker makeTransport, BoardSettings settings);
  ~BoardClient();
  BoardClient(const BoardClient&) = delete;
  BoardClient& operator=(const BoardClient&) = delete;

  // A server is set (desktop) / the page's origin has a board (web).
  bool Enabled() const;
  // The last request reached the server.
  bool Reachable() const { return reachable; }
  bool OptedIn() const;
  void SetOptedIn(bool on);
  const std::string& Name() const;
  // The local check, normalised (see BoardName); false with `why` for the player.
  bool SetName(const std::string& name, std::string* why);
  // A daily game has ended: its record (as the driver's `record` prints it) is kept in the store
  // and sent when opted in and the server is reachable. A day's record is sent once; a later
  // game of the day takes its place only when it scores more.
  void OfferRecord(const std::string& date, const std::string& record);
  // Reads a day's board (today's or yesterday's); the answer comes through BoardFor.
  void RequestBoard(const std::string& date);
  const Submission* SubmissionFor(const std::string& date) const;
  // The last answer, if any.
  const DayBoard* BoardFor(const std::string& date) const;
  // Each frame: answers in, queued records out (with backoff).
  void Update();
  // Grows whenever anything above changes.
  std::uint64_t Revision() const { return revision; }

  // "https://host:port/path" without its last /, or none for what is not an http(s) address
  // with a host (and no query, fragment, blank or control character).
  static std::optional<std::string> ServerAddress(const std::string& text);

  // A request is under way (the window keeps its frames going to take the answer in).
  bool Busy() const;
  // A retry is due within a few seconds, the network there when last looked at: the window
  // keeps its frames going for it too (not through a long wait, nor while offline).
  bool RetryingSoon() const;
  // Nothing under way and nothing that could go now: what scripts wait for.
  bool Settled() const;
  // The client as one JSON object for the driver's `board` (never the key itself).
  std::string Describe() const;

 private:
  enum class Ask { Health, Submit, Board };
  struct Request {
    Ask ask = Ask::Health;
    std::string date;
  };
  struct Day {
    Submission submission;
    std::string record;
    int localScore = -1;  // the record's score on the rules core (-1: it did not replay)
    int refusedStatus = 0;
    std::string sending;  // the record under way, while one is
  };

  // Reads the store once (const callers too: the client is never a const object).
  void Load() const;
  void LoadStore();
  void Changed() { ++revision; }
  double Now() const;
  bool InFlight(Ask ask) const;
  // Something would go now, were the network there and no wait on.
  bool Wanting() const;
  bool ReadyToSend() const;
  const std::string& PlayerKey(bool make);
  std::string Url(const std::string& path) const;
  void Send(Ask ask, const std::string& date, const std::string& method, const std::string& path, std::string body);
  void Take(const Request& request, const Engine::HttpResponse& response);
  void TakeSubmit(const std::string& date, const Engine::HttpResponse& response);
  void TakeBoard(const std::string& date, const Engine::HttpResponse& response);
  // A failure to reach the board, or an answer that asks to wait: the next request waits longer.
  void Failed(const Engine::HttpResponse& response);
  void Store(const std::string& date) const;
  void Prune();

  TransportMaker makeTransport;
  std::unique_ptr<Engine::HttpTransport> transport;
  BoardSettings settings;
  std::string base;  // the server's address without a trailing /, or "" for the page's origin
  std::string host;  // its host and port: one on the loopback needs no network
  bool loaded = false;
  std::string key, name;
  std::map<std::string, Day> days;
  std::map<std::string, DayBoard> boards;
  std::vector<std::string> boardsWanted;
  std::map<std::uint64_t, Request> asked;
  bool healthy = false;       // a page's origin answered its health
  bool noBoard = false;       // the page's origin answered, without a board: not asked again
  bool reachable = false;
  bool netWas = true;         // the device's network, when last looked at
  double netCheckAt = 0;      // the network is looked at again from then
  int failures = 0;
  double waitUntil = 0;       // no request before this time
  int posts = 0;              // games sent in this run
  std::uint64_t revision = 1;
};

}  // namespace Tilora::Game::Online
