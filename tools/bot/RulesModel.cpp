/*
 * Rebuilds the board and tray from the driver's JSON state and works out independently what a drop
 * should do to them. Callers test a position with the fit functions first, then the drop works on
 * a copy of the board, so one board can be tried with many moves. Cell access is unchecked
 * throughout, which is why coordinates are tested against the grid before they are used.
 */
#include "RulesModel.h"

#include <algorithm>
#include <deque>
#include <sstream>

namespace Tilora::Bot {

// Blocks compare in list order: the same cells listed in another order make a different piece.
bool Piece::SamePiece(const Piece& o) const {
  return level == o.level && id == o.id && color == o.color && angle == o.angle && blocks == o.blocks;
}

std::string Piece::Describe() const {
  std::ostringstream s;
  s << "piece " << level << "/" << id << " colour " << color << " angle " << angle << " [";
  for (auto [x, y] : blocks) s << "(" << x << "," << y << ")";
  s << "]" << (selectable ? "" : " greyed");
  return s.str();
}

Board::Board(int size) : m_size(size), m_cells(static_cast<std::size_t>(size * size)) {}

// Each entry reads x, y, status, colour, item, count. Cells the state does not list stay empty,
// and entries outside the grid are dropped.
Board Board::FromState(const nlohmann::json& state) {
  const auto& grid = state.at("grid");
  Board b(grid.at("size").get<int>());
  for (const auto& c : grid.at("cells")) {
    int x = c.at(0), y = c.at(1);
    if (!b.InGrid(x, y)) continue;
    b.at(x, y) = Cell{c.at(2).get<int>(), c.at(3).get<int>(), c.at(4).get<int>(), c.at(5).get<int>()};
  }
  return b;
}

int Board::FilledCount() const {
  return static_cast<int>(std::count_if(m_cells.begin(), m_cells.end(), [](const Cell& c) { return c.status == kFilled; }));
}

int Board::FilledWithoutItem() const {
  return static_cast<int>(std::count_if(m_cells.begin(), m_cells.end(),
                                        [](const Cell& c) { return c.status == kFilled && c.type == kNoItem; }));
}

std::string Board::Describe() const {
  // Top row first, as the board looks: '.' empty, a colour digit, R/T/B for items.
  std::string out;
  for (int y = m_size - 1; y >= 0; --y) {
    for (int x = 0; x < m_size; ++x) {
      const Cell& c = at(x, y);
      char ch = '.';
      // An item's letter hides the cell's colour, so two boards that differ only there look the
      // same.
      if (c.status == kFilled) ch = c.type == kRocket ? 'R' : c.type == kTimeItem ? 'T' : c.type == kBomb ? 'B' : static_cast<char>('0' + c.color);
      else if (c.status == kPreview) ch = '?';
      out += ch;
    }
    out += '\n';
  }
  return out;
}

std::vector<std::optional<Piece>> TrayFromState(const nlohmann::json& state) {
  std::vector<std::optional<Piece>> tray;
  for (const auto& p : state.at("tray")) {
    if (p.is_null()) {
      // Keeps the slot's place, so an index into the result is the tray slot.
      tray.emplace_back();
      continue;
    }
    Piece piece{p.at("level"), p.at("id"), p.at("color"), p.at("angle"), {}, p.at("selectable"), p.at("held")};
    for (const auto& b : p.at("blocks")) piece.blocks.emplace_back(b.at(0).get<int>(), b.at(1).get<int>());
    tray.push_back(piece);
  }
  return tray;
}

namespace Rules {

int LineScore(int lines) {
  if (lines <= 0) return 0;
  // Two lines give 100; six or more give 900, the table's last entry.
  return kScorePerLine[std::min(lines, 6) - 1];
}

int LevelFor(int score) {
  int level = 0;
  for (int i = 0; i < 5; ++i) {
    // A threshold must be passed, not just reached: 250 is still level 0, 251 is level 1.
    if (score <= kScoreLevels[i]) break;
    level = i;
  }
  return level;
}

// The grid test must come first, as `Filled` would index outside the cells. A preview cell does
// not block a piece.
bool Fits(const Board& board, const Offsets& blocks, int ax, int ay) {
  for (auto [dx, dy] : blocks) {
    int x = ax + dx, y = ay + dy;
    if (!board.InGrid(x, y) || board.Filled(x, y)) return false;
  }
  return true;
}

// Trying anchors inside the grid is enough, because the first block sits on the anchor itself.
bool FitsAnywhere(const Board& board, const Offsets& blocks) {
  for (int x = 0; x < board.size(); ++x)
    for (int y = 0; y < board.size(); ++y)
      if (Fits(board, blocks, x, y)) return true;
  return false;
}

DropOutcome Drop(const Board& board, const Piece& piece, int ax, int ay) {
  DropOutcome out;
  out.board = board;
  Board& b = out.board;
  const int n = b.size();
  // All blocks go down before any line is tested, since a line may need several of them.
  for (auto [dx, dy] : piece.blocks) b.at(ax + dx, ay + dy) = Cell{kFilled, piece.color, kNoItem, 0};

  // Complete rows and columns through the new blocks.
  std::vector<bool> rowFull(static_cast<std::size_t>(n)), colFull(static_cast<std::size_t>(n));
  for (auto [dx, dy] : piece.blocks) {
    int x = ax + dx, y = ay + dy;
    bool row = true, col = true;
    for (int i = 0; i < n; ++i) {
      row = row && b.Filled(i, y);
      col = col && b.Filled(x, i);
    }
    // Several blocks in one row set the same flag, so the row counts once.
    rowFull[static_cast<std::size_t>(y)] = row;
    colFull[static_cast<std::size_t>(x)] = col;
  }
  std::vector<std::pair<int, int>> toClear;
  for (int i = 0; i < n; ++i) {
    if (rowFull[static_cast<std::size_t>(i)]) {
      ++out.lines;
      for (int x = 0; x < n; ++x) toClear.emplace_back(x, i);
    }
    if (colFull[static_cast<std::size_t>(i)]) {
      ++out.lines;
      for (int y = 0; y < n; ++y) toClear.emplace_back(i, y);
    }
  }
  // Four blocks completing two lines score 4 + 100 = 104. Cells emptied by rockets add nothing.
  out.score = static_cast<int>(piece.blocks.size()) + LineScore(out.lines);

  // Clearing: every filled cell of the lines empties; a rocket among them empties its whole row
  // and column in turn, and so on. Nothing fills while a clearing runs, so the order of the
  // staggered routines does not change which cells end empty.
  std::deque<std::pair<int, int>> queue(toClear.begin(), toClear.end());
  while (!queue.empty()) {
    auto [x, y] = queue.front();
    queue.pop_front();
    Cell& c = b.at(x, y);
    // Cells can be queued more than once, as where a full row and column cross. Skipping those
    // already emptied counts each once and ends chains of rockets that reach each other.
    if (c.status != kFilled) continue;
    // Read before the reset below, which wipes the item.
    const bool rocket = c.type == kRocket;
    c = Cell{};
    ++out.cleared;
    if (!rocket) continue;
    ++out.rockets;
    for (int i = 0; i < n; ++i) {
      queue.emplace_back(x, i);
      queue.emplace_back(i, y);
    }
  }
  return out;
}

}  // namespace Rules
}  // namespace Tilora::Bot
