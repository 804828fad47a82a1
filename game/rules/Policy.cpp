/*
 * Finds the drops a tray piece can make and picks one of them. Each piece becomes a set of bit
 * rows, and ForEachFit slides it over the board, handing fitting places to a callback. The first
 * and random choosers take their drop straight from that walk; RateDrops also plays each drop on a
 * copy of the rows to score it, and ChooseGreedy compares those scores. The game itself stays
 * unchanged.
 */
#include "game/rules/Policy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <vector>

namespace Tilora::Game::Rules {

namespace {

// A piece's blocks as bit rows from its lower-left corner.
struct PieceMask {
  int width = 0, height = 0, minX = 0, minY = 0;
  std::array<std::uint32_t, 32> rows{};
};

// Bit x of a row is column x counted from the piece's leftmost block. Blocks (0,0), (-1,0), (0,1)
// give minX -1, width 2 and rows 0b11, 0b10. A piece must span at most 32 cells each way, the
// limit of both the array and a row's bits.
PieceMask MaskOf(const std::vector<Block>& blocks) {
  PieceMask m;
  if (blocks.empty()) return m;
  int maxX = blocks[0].x, maxY = blocks[0].y;
  m.minX = blocks[0].x, m.minY = blocks[0].y;
  for (const Block& b : blocks) {
    m.minX = std::min(m.minX, b.x), maxX = std::max(maxX, b.x);
    m.minY = std::min(m.minY, b.y), maxY = std::max(maxY, b.y);
  }
  m.width = maxX - m.minX + 1, m.height = maxY - m.minY + 1;
  for (const Block& b : blocks) m.rows[static_cast<std::size_t>(b.y - m.minY)] |= 1u << (b.x - m.minX);
  return m;
}

// Calls `each(slot, ax, ay, cornerX, cornerY, mask)` for every drop that fits, slot by slot, the
// first block's column then row from the lowest.
template <class Each>
void ForEachFit(const GameState& g, Each&& each) {
  const int n = g.board.Size();
  const FilledRows f = g.board.Rows();
  for (std::size_t slot = 0; slot < g.tray.size(); ++slot) {
    const auto& blocks = g.tray[slot].blocks;
    if (blocks.empty()) continue;
    const PieceMask m = MaskOf(blocks);
    if (m.width > n || m.height > n) continue;
    // The first block's place ax, ay puts the corner at ax + minX, ay + minY.
    for (int cx = 0; cx + m.width <= n; ++cx)
      for (int cy = 0; cy + m.height <= n; ++cy) {
        bool fits = true;
        for (int i = 0; i < m.height && fits; ++i) fits = (f[static_cast<std::size_t>(cy + i)] & (m.rows[static_cast<std::size_t>(i)] << cx)) == 0;
        // Choices name the first block's cell, not the corner: with minX -1, corner column 0 means
        // anchor column 1.
        if (fits) each(slot, cx - m.minX, cy - m.minY, cx, cy, m);
      }
  }
}

}  // namespace

std::vector<RatedDrop> RateDrops(const GameState& g) {
  const int n = g.board.Size();
  // Shifting a 32-bit value by 32 is undefined, hence the separate case; n = 10 gives 0x3ff.
  const std::uint32_t full = n >= 32 ? ~0u : (1u << n) - 1u;
  const FilledRows f = g.board.Rows();
  std::vector<std::pair<Block, int>> bombs;
  // The floor of 1 keeps the division by left cubed below from dividing by zero.
  for (const Block& b : g.board.BombCells()) bombs.emplace_back(b, std::max(g.board.At(b).cooldownBomb, 1));

  std::vector<RatedDrop> out;
  ForEachFit(g, [&](std::size_t slot, int ax, int ay, int cx, int cy, const PieceMask& m) {
    FilledRows p{};
    for (int i = 0; i < m.height; ++i) p[static_cast<std::size_t>(cy + i)] = m.rows[static_cast<std::size_t>(i)] << cx;
    // Lines: full rows among the piece's, full columns among its columns.
    std::uint32_t columns = full, pieceColumns = 0, fullRows = 0;
    FilledRows after;
    for (int y = 0; y < n; ++y) {
      const auto yy = static_cast<std::size_t>(y);
      after[yy] = f[yy] | p[yy];
      columns &= after[yy];
      pieceColumns |= p[yy];
      if (p[yy] && after[yy] == full) fullRows |= 1u << y;
    }
    // Lines count only where the piece takes part, as with the rows above.
    columns &= pieceColumns;
    RatedDrop d;
    d.choice = Choice{slot, Block(ax, ay)};
    d.lines = std::popcount(fullRows) + std::popcount(columns);
    // Contact of the piece's blocks with blocks and walls before the drop.
    for (int y = cy; y < cy + m.height; ++y) {
      const auto yy = static_cast<std::size_t>(y);
      const std::uint32_t r = p[yy];
      // Shifting the old row lays each left neighbour over its cell, and bit 0 stands for the left
      // wall. The piece's own blocks are not in f, so they add no contact with each other.
      d.contact += std::popcount(r & ((f[yy] << 1) | 1u));
      d.contact += std::popcount(r & ((f[yy] >> 1) | (1u << (n - 1))));
      d.contact += std::popcount(r & (y == 0 ? full : f[yy - 1]));
      d.contact += std::popcount(r & (y == n - 1 ? full : f[yy + 1]));
    }
    // The board once the lines are gone, and its empty cells shut in on four sides.
    for (int y = 0; y < n; ++y) {
      const auto yy = static_cast<std::size_t>(y);
      after[yy] = (fullRows >> y & 1u) ? 0u : after[yy] & ~columns;
    }
    d.holes = ShutInCells(after, n);
    // A bomb in a completed line adds nothing. Others weigh 1000 at one move left, 125 at two, 37
    // at three, and 0 from eleven on.
    for (const auto& [b, left] : bombs)
      if (!(fullRows >> b.y & 1u) && !(columns >> b.x & 1u)) d.danger += 1000 / (left * left * left);
    out.push_back(d);
  });
  return out;
}

int ShutInCells(const FilledRows& rows, int n) {
  const std::uint32_t full = n >= 32 ? ~0u : (1u << n) - 1u;
  int holes = 0;
  for (int y = 0; y < n; ++y) {
    const auto yy = static_cast<std::size_t>(y);
    const std::uint32_t h = rows[yy];
    // With n = 3 and row 0b101 between two full rows, the middle cell passes all the masks and
    // counts as one hole.
    const std::uint32_t shut = ~h & full & ((h << 1) | 1u) & ((h >> 1) | (1u << (n - 1))) & (y == 0 ? full : rows[yy - 1]) &
                               (y == n - 1 ? full : rows[yy + 1]);
    holes += std::popcount(shut);
  }
  return holes;
}

std::optional<Choice> ChooseGreedy(const GameState& g) {
  std::optional<Choice> best;
  std::tuple<int, int, int, int> bestKey{};
  for (const RatedDrop& d : RateDrops(g)) {
    // Danger and holes are negated so that a larger tuple is better throughout. The strict
    // comparison keeps the earliest drop on a tie.
    const std::tuple<int, int, int, int> key{-d.danger, d.lines, d.contact, -d.holes};
    if (!best || key > bestKey) {
      best = d.choice;
      bestKey = key;
    }
  }
  return best;
}

std::optional<Choice> ChooseFirst(const GameState& g) {
  std::optional<Choice> first;
  ForEachFit(g, [&](std::size_t slot, int ax, int ay, int, int, const PieceMask&) {
    if (!first) first = Choice{slot, Block(ax, ay)};
  });
  return first;
}

std::optional<Choice> ChooseRandom(const GameState& g, PolicyStream& stream) {
  std::vector<Choice> fits;
  ForEachFit(g, [&](std::size_t slot, int ax, int ay, int, int, const PieceMask&) { fits.push_back({slot, Block(ax, ay)}); });
  // Returning here leaves the stream where it was; a pick takes one draw.
  if (fits.empty()) return std::nullopt;
  return fits[static_cast<std::size_t>(stream.Next() % fits.size())];
}

}  // namespace Tilora::Game::Rules
