// The bot's own model of the board rules: the fit test, where a drop's blocks land, the lines it
// completes and the cells its clearing empties (rockets included), the score of a drop and the
// difficulty level of a score. Built from the game's rules, not from its code, so that it can
// catch the game getting them wrong.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tilora::Bot {

enum : int { kEmpty = 0, kPreview = 1, kFilled = 2 };               // a cell's status
enum : int { kNoItem = 0, kRocket = 1, kTimeItem = 2, kBomb = 3 };  // a cell's item
enum : int { kClassicMode = 0, kTimeMode = 1, kBombMode = 2 };                // the modes

struct Cell {
  int status = kEmpty;
  int color = 0;
  int type = kNoItem;
  int count = 0;  // a time item's seconds (rounded up) or a bomb's moves
  bool operator==(const Cell&) const = default;
};

using Offsets = std::vector<std::pair<int, int>>;

struct Piece {
  int level = 0, id = 0, color = 0, angle = 0;
  Offsets blocks;  // offsets from the first block, the first being (0, 0)
  bool selectable = false;
  bool held = false;
  // Same piece (template, colour, orientation and shape); the look flags are not compared.
  bool SamePiece(const Piece& o) const;
  std::string Describe() const;
};

class Board {
 public:
  explicit Board(int size = 10);
  // The `grid` of a driver `state`.
  static Board FromState(const nlohmann::json& state);
  int size() const { return m_size; }
  bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < m_size && y < m_size; }
  Cell& at(int x, int y) { return m_cells[static_cast<std::size_t>(x * m_size + y)]; }
  const Cell& at(int x, int y) const { return m_cells[static_cast<std::size_t>(x * m_size + y)]; }
  bool Filled(int x, int y) const { return at(x, y).status == kFilled; }
  int FilledCount() const;
  // Filled cells with no item: where a new item may be placed.
  int FilledWithoutItem() const;
  std::string Describe() const;

 private:
  int m_size;
  std::vector<Cell> m_cells;
};

// The tray of a driver `state`, slot by slot (nullopt: an empty slot).
std::vector<std::optional<Piece>> TrayFromState(const nlohmann::json& state);

// What a drop does to the board before the end-of-move step (items paced, bombs counted down).
struct DropOutcome {
  int lines = 0;      // complete rows and columns made by the drop
  int score = 0;      // the drop's points: its blocks plus the line score
  int cleared = 0;    // cells its clearing empties, by lines and by the rockets they set off
  int rockets = 0;    // rockets set off
  Board board;        // the board once the clearing has ended
};

namespace Rules {
inline constexpr int kScorePerLine[] = {10, 100, 300, 500, 700, 900};
inline constexpr int kScoreLevels[] = {0, 250, 500, 750, 1000};
inline constexpr int kRocketEvery = 6, kTimeItemEvery = 4, kBombEvery = 5;
inline constexpr int kBombMoves = 9, kTimeItemSeconds = 20, kLives = 2;
inline constexpr float kGameTime = 180.f;

int LineScore(int lines);
int LevelFor(int score);
bool Fits(const Board& board, const Offsets& blocks, int ax, int ay);
bool FitsAnywhere(const Board& board, const Offsets& blocks);
// The drop of `piece` with its first block on (ax, ay); the piece must fit there.
DropOutcome Drop(const Board& board, const Piece& piece, int ax, int ay);
}  // namespace Rules

}  // namespace Tilora::Bot
