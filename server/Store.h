// Where the daily boards live: one entry per player and day (the best game counts) and, beside it,
// how many players reached each score that day, so a rank is a sum over scores, not a count over
// players. SQLite and PostgreSQL implement it; every call is one transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Server {

// A game to keep: the player's key only as its hash, the score the server's replay gave.
struct Submission {
  int day = 0;  // the day's number
  std::string playerHash;  // 32 bytes
  std::string name;
  int score = 0;
  std::int64_t at = 0;  // when it arrived, microseconds since 1970 (orders equal scores)
  std::string record;   // the game's record as sent, kept as the proof of its score
};

// Where one score stands on a day's board.
struct Standing {
  int score = 0;
  std::int64_t higher = 0;   // players with a better score
  std::int64_t lower = 0;    // players with a worse one
  std::int64_t players = 0;  // everyone on the board that day
};

struct BoardRow {
  std::string name;
  int score = 0;
};

struct BoardView {
  std::int64_t players = 0;
  std::vector<BoardRow> top;     // best first; equal scores in the order they were reached
  std::optional<Standing> you;   // the asking player's entry, when there is one
};

// The rows a board shows, the number the stores prepare their reading for.
inline constexpr int BOARD_ROWS = 100;

class Store {
 public:
  virtual ~Store() = default;
  // "sqlite" or "postgresql".
  virtual std::string Kind() const = 0;
  // Keeps the game when it beats the player's entry of the day (or is the first), in one
  // transaction; the name is updated either way. Returns the player's standing with their best game.
  virtual Standing Submit(const Submission& s) = 0;
  // The day's board: its first `limit` rows and, with a player hash, that player's standing.
  virtual BoardView Board(int day, const std::string& playerHash, int limit) = 0;
};

// Throws std::runtime_error with a sentence when the store cannot be opened or its tables made.
// `url`: "sqlite:PATH" or "postgresql://…" (also "postgres://…"). `connections`: how many
// requests PostgreSQL serves at once (SQLite writes one at a time anyway).
std::unique_ptr<Store> OpenStore(const std::string& url, int connections);

}  // namespace Tilora::Server
