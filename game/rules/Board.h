// The board as plain values: each cell's state, colour and item (with a time item's ticks or a
// bomb's moves), and the ordered lists the items are drawn from and counted down in. Also the
// board's questions that need no state of their own: where a piece lands, whether it fits
// anywhere, the lines a set of cells completes and a rocket's four directions.
#pragma once

#include "game/rules/RuleTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tilora::Game::Rules {

struct Cell {
  BlockState status = BlockState::UN_CHECK;
  BlockColor color = BlockColor::YELLOW;
  BlockType type = BlockType::NONE;
  std::int32_t remainingTicks = 0;  // a time item's ticks of 1/60 s
  std::int32_t cooldownBomb = 0;  // a bomb's moves
  bool operator==(const Cell&) const = default;
};

// The filled cells as bit rows, one bit a column (a board of up to 32 × 32).
using FilledRows = std::array<std::uint32_t, 32>;

// A complete row (`row` true, `index` its y) or column (`index` its x).
struct Line {
  bool row = true;
  int index = 0;
  bool operator==(const Line&) const = default;
};

// Whether `offsets` fit with the first block on some cell of a `width` × `height` board.
bool FitsIn(const FilledRows& filled, const std::vector<Block>& offsets, int width, int height);

// The cells `offsets` cover with the first block on `anchor`, in offset order; none when a block
// falls off the board or on a cell `filled(x, y)` says is taken.
template <class Filled>
std::optional<std::vector<Block>> Cover(Block anchor, const std::vector<Block>& offsets, int width, int height, Filled&& filled) {
  std::vector<Block> cells;
  cells.reserve(offsets.size());
  for (const Block& b : offsets) {
    const int x = anchor.x + b.x, y = anchor.y + b.y;
    if (x < 0 || y < 0 || x >= width || y >= height || filled(x, y)) return std::nullopt;
    cells.emplace_back(x, y);
  }
  return cells;
}

// The complete rows and columns through `cells` (a line is complete when `empty(x, y)` holds for
// none of its cells), in the order the cells first reach them, each cell's row before its column.
template <class Empty>
std::vector<Line> CompleteLines(const std::vector<Block>& cells, int width, int height, Empty&& empty) {
  std::vector<Line> lines;
  std::uint64_t rowsSeen = 0, columnsSeen = 0;
  auto rowFull = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (empty(x, y)) return false;
    return true;
  };
  auto columnFull = [&](int x) {
    for (int y = 0; y < height; ++y)
      if (empty(x, y)) return false;
    return true;
  };
  for (const Block& c : cells) {
    if (!(rowsSeen >> c.y & 1u)) {
      rowsSeen |= std::uint64_t{1} << c.y;
      if (rowFull(c.y)) lines.push_back({true, c.y});
    }
    if (!(columnsSeen >> c.x & 1u)) {
      columnsSeen |= std::uint64_t{1} << c.x;
      if (columnFull(c.x)) lines.push_back({false, c.x});
    }
  }
  return lines;
}

// A line's cells in clearing order: a row from left to right, a column from bottom to top.
std::vector<Block> LineCells(Line line, int width, int height);

// A rocket's four directions from its cell, each in clearing order (outward): down, up, left,
// right. The rocket's own cell is in none.
std::array<std::vector<Block>, 4> RocketPaths(Block rocket, int size);

// What emptying a cell took away with it.
struct Emptied {
  bool wasFilled = false;
  BlockType type = BlockType::NONE;
  std::int32_t remainingTicks = 0;  // a time item's ticks, bound for the clock
};

class Board {
 public:
  explicit Board(int size = 10);

  int Size() const { return m_size; }
  bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < m_size && y < m_size; }
  const Cell& At(int x, int y) const { return m_cells[Index(x, y)]; }
  const Cell& At(Block b) const { return At(b.x, b.y); }
  bool Filled(int x, int y) const { return At(x, y).status == BlockState::IS_CHECKED; }
  FilledRows Rows() const { return m_rows; }
  bool Fits(const std::vector<Block>& offsets) const { return FitsIn(m_rows, offsets, m_size, m_size); }
  std::optional<std::vector<Block>> CoverAt(Block anchor, const std::vector<Block>& offsets) const;
  std::vector<Line> LinesThrough(const std::vector<Block>& cells) const;

  // Filled cells without an item, in the order they joined: a new item takes one of them.
  const std::vector<Block>& FilledEmpty() const { return m_filledEmpty; }
  const std::vector<Block>& TimeCells() const { return m_timeCells; }
  const std::vector<Block>& BombCells() const { return m_bombCells; }

  // A block of `color` lands on an empty cell; it joins the item-less filled cells.
  void Fill(Block at, BlockColor color);
  // A filled cell as a saved game holds it (the item lists follow the item).
  void Restore(Block at, BlockColor color, BlockType type, std::int32_t remainingTicks, std::int32_t cooldownBomb);
  // Empties a filled cell (nothing happens to any other cell, even for a rocket: its directions
  // are the caller's) and says what it held.
  Emptied Empty(Block at);
  // Puts an item on entry `index` of FilledEmpty() and takes that cell off the list.
  Block PlaceItem(int index, BlockType type);
  // Every bomb one move nearer, from the last placed to the first; a bomb at zero blasts and
  // its cell empties. True when one blasted.
  bool CountDownBombs();
  // One tick of every time item, from the last placed to the first; one already at zero goes,
  // its cell staying filled and free for a new item.
  void CountDownTimeItems();

  bool operator==(const Board&) const = default;

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(x * m_size + y); }
  Cell& Mutable(Block b) { return m_cells[Index(b.x, b.y)]; }
  void SetFilledBit(Block b, bool on);

  int m_size;
  std::vector<Cell> m_cells;
  FilledRows m_rows{};
  std::vector<Block> m_filledEmpty;
  std::vector<Block> m_timeCells;
  std::vector<Block> m_bombCells;
};

}  // namespace Tilora::Game::Rules
