/*
 * Holds the board's cells and answers where pieces fit, which lines are complete and which cells a
 * rocket reaches. The same state is kept in three forms: the cells, one bit row per y for fast
 * fitting tests, and ordered lists of filled cells split by item. A change to a cell has to reach
 * each form it affects, or the fitting test and the item draws drift away from the cells. Rocket
 * cells are in none of the lists.
 */
#include "game/rules/Board.h"

#include "game/rules/Items.h"

#include <algorithm>
#include <stdexcept>

namespace Tilora::Game::Rules {

namespace {
// Erases in place instead of swapping with the last entry, because the order of the lists decides
// which cell an index names. A block that is not listed is ignored.
void RemoveFirst(std::vector<Block>& list, Block b) {
  auto it = std::find(list.begin(), list.end(), b);
  if (it != list.end()) list.erase(it);
}
}  // namespace

// Offsets are measured from the piece's own lowest x and y, so they may be negative and the first
// block need not be a corner. An empty piece fits any board that has a cell.
bool FitsIn(const FilledRows& filled, const std::vector<Block>& offsets, int w, int h) {
  if (offsets.empty()) return w > 0 && h > 0;
  int minX = offsets[0].x, maxX = minX, minY = offsets[0].y, maxY = minY;
  for (const auto& b : offsets) {
    minX = std::min(minX, b.x);
    maxX = std::max(maxX, b.x);
    minY = std::min(minY, b.y);
    maxY = std::max(maxY, b.y);
  }
  const int pw = maxX - minX + 1, ph = maxY - minY + 1;
  // Past this test `columns` is at least 1, which keeps the shift below valid.
  if (pw > w || ph > h) return false;
  // For each row of anchors at once: a block dx, dy from the piece's corner rules out the anchor
  // columns ax whose cell ax + dx on row ay + dy is filled, which is that row shifted right by dx.
  // Only places that keep the whole piece on the board are tried.
  const int columns = w - pw + 1;
  // One bit for each allowed anchor column: a piece 3 wide on a board of 10 has 8 of them, mask
  // 0xFF. Shifting a 32-bit value by 32 is undefined, hence the separate case.
  const std::uint32_t anchors = columns >= 32 ? ~0u : (1u << columns) - 1u;
  for (int ay = 0; ay + ph <= h; ++ay) {
    std::uint32_t blocked = 0;
    // With column 3 filled, a block at dx 2 sets bit 1, since an anchor on column 1 would put that
    // block on column 3.
    for (const auto& b : offsets) blocked |= filled[static_cast<std::size_t>(ay + b.y - minY)] >> (b.x - minX);
    // A clear bit is a free place. The mask drops columns where the piece would hang over the
    // right edge, which look free because the shift brings in zeros.
    if (~blocked & anchors) return true;
  }
  return false;
}

std::vector<Block> LineCells(Line line, int width, int height) {
  std::vector<Block> cells;
  if (line.row)
    for (int x = 0; x < width; ++x) cells.emplace_back(x, line.index);
  else
    for (int y = 0; y < height; ++y) cells.emplace_back(line.index, y);
  return cells;
}

// From (2, 0) on a board of 4 the down path is empty, up is (2,1), (2,2), (2,3), left is (1,0),
// (0,0) and right is (3,0).
std::array<std::vector<Block>, 4> RocketPaths(Block r, int n) {
  std::array<std::vector<Block>, 4> paths;
  for (int j = r.y - 1; j >= 0; --j) paths[0].emplace_back(r.x, j);
  for (int j = r.y + 1; j < n; ++j) paths[1].emplace_back(r.x, j);
  for (int i = r.x - 1; i >= 0; --i) paths[2].emplace_back(i, r.y);
  for (int i = r.x + 1; i < n; ++i) paths[3].emplace_back(i, r.y);
  return paths;
}

Board::Board(int size) : m_size(size), m_cells(static_cast<std::size_t>(size * size)) {
  // The limit comes from FilledRows: 32 rows of 32 bits.
  if (size < 1 || size > 32) throw std::invalid_argument("a board has 1 to 32 cells a side");
}

std::optional<std::vector<Block>> Board::CoverAt(Block anchor, const std::vector<Block>& offsets) const {
  return Cover(anchor, offsets, m_size, m_size, [this](int x, int y) { return Filled(x, y); });
}

// Judges the board as it stands, so a piece must be filled in before its cells are passed; one
// still empty would leave its lines incomplete. The cells must lie on the board, as they are not
// checked.
std::vector<Line> Board::LinesThrough(const std::vector<Block>& cells) const {
  return CompleteLines(cells, m_size, m_size, [this](int x, int y) { return At(x, y).status == BlockState::UN_CHECK; });
}

void Board::SetFilledBit(Block b, bool on) {
  if (on) m_rows[static_cast<std::size_t>(b.y)] |= 1u << b.x;
  else m_rows[static_cast<std::size_t>(b.y)] &= ~(1u << b.x);
}

// The cell must be empty. Filling a taken one would list it twice, or leave its old item's entry
// behind.
void Board::Fill(Block at, BlockColor color) {
  Cell& c = Mutable(at);
  c = Cell{BlockState::IS_CHECKED, color, BlockType::NONE, 0, 0};
  SetFilledBit(at, true);
  m_filledEmpty.push_back(at);
}

// Each call appends to a list, so the order of the calls becomes the order in which items are
// drawn and counted down. Counts that do not belong to `type` are dropped and stay 0.
void Board::Restore(Block at, BlockColor color, BlockType type, std::int32_t remainingTicks, std::int32_t cooldownBomb) {
  Cell& c = Mutable(at);
  c = Cell{BlockState::IS_CHECKED, color, type, 0, 0};
  SetFilledBit(at, true);
  switch (type) {
    case BlockType::ROCKET: break;
    case BlockType::TIME:
      c.remainingTicks = remainingTicks;
      m_timeCells.push_back(at);
      break;
    case BlockType::BOMB:
      c.cooldownBomb = cooldownBomb;
      m_bombCells.push_back(at);
      break;
    default: m_filledEmpty.push_back(at); break;
  }
}

Emptied Board::Empty(Block at) {
  Cell& c = Mutable(at);
  // A cell shared by a cleared row and column may be emptied twice; the second call reports
  // nothing, so its item is handed out once.
  if (c.status != BlockState::IS_CHECKED) return {};
  Emptied out{true, c.type, c.remainingTicks};
  c.status = BlockState::UN_CHECK;
  SetFilledBit(at, false);
  switch (c.type) {
    case BlockType::NONE: RemoveFirst(m_filledEmpty, at); break;
    case BlockType::TIME: RemoveFirst(m_timeCells, at); break;
    case BlockType::BOMB: RemoveFirst(m_bombCells, at); break;
    default: break;
  }
  // The colour stays until the cell is filled again.
  c.type = BlockType::NONE;
  c.remainingTicks = 0;
  c.cooldownBomb = 0;
  return out;
}

Block Board::PlaceItem(int index, BlockType type) {
  // A bad index, negative ones included, throws here before anything has changed. The block is
  // copied because the erase below invalidates the entry.
  const Block at = m_filledEmpty.at(static_cast<std::size_t>(index));
  m_filledEmpty.erase(m_filledEmpty.begin() + index);
  Cell& c = Mutable(at);
  c.type = type;
  if (type == BlockType::TIME) {
    c.remainingTicks = TIME_ITEM_TICKS;
    m_timeCells.push_back(at);
  } else if (type == BlockType::BOMB) {
    c.cooldownBomb = MAX_COOLDOWN_BOMB_IN_BOX;
    m_bombCells.push_back(at);
  }
  return at;
}

bool Board::CountDownBombs() {
  bool blast = false;
  // Runs backwards so that an erase shifts only entries already counted. If the middle one of
  // three bombs blasts, the third moves into its place and the first is still to come. A blast
  // does not end the loop, so the remaining bombs tick too.
  for (std::size_t i = m_bombCells.size(); i-- > 0;) {
    if (i >= m_bombCells.size()) continue;
    const Block at = m_bombCells[i];
    Cell& c = Mutable(at);
    const BombTick tick = CountDownBomb(c.cooldownBomb);
    c.cooldownBomb = tick.cooldown;
    if (!tick.blast) continue;
    blast = true;
    // The colour is kept, as in Empty. No item-less entry needs removing, since a bomb's cell is
    // listed only among the bombs.
    c = Cell{BlockState::UN_CHECK, c.color, BlockType::NONE, 0, 0};
    SetFilledBit(at, false);
    m_bombCells.erase(m_bombCells.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return blast;
}

// An expired item leaves its cell filled, so the bit row stays as it is and the cell joins the end
// of the item-less list. Two items that expire in the same tick join in reverse order, the later
// placed first.
void Board::CountDownTimeItems() {
  for (std::size_t i = m_timeCells.size(); i-- > 0;) {
    if (i >= m_timeCells.size()) continue;
    const Block at = m_timeCells[i];
    Cell& c = Mutable(at);
    if (CountDownTimeItem(c.remainingTicks)) continue;
    c.type = BlockType::NONE;
    c.remainingTicks = 0;
    m_timeCells.erase(m_timeCells.begin() + static_cast<std::ptrdiff_t>(i));
    m_filledEmpty.push_back(at);
  }
}

}  // namespace Tilora::Game::Rules
