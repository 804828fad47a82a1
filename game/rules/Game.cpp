/*
 * Runs a game as plain functions over a GameState that the caller owns. Move places a piece,
 * refills the tray, clears lines and rockets from a queue ordered by step, scores, and hands over
 * to EndOfMove for items, bombs and the end test. The seeded forms choose a stream from the game's
 * seed and counters and then call the same functions. Once `end` is set, Move and PassTime do
 * nothing more until Revive clears it.
 */
#include "game/rules/Game.h"

#include "game/rules/Clock.h"
#include "game/rules/Scoring.h"

#include <algorithm>
#include <functional>

namespace Tilora::Game::Rules {

GameState NewGame(GameMod mode, const PieceCatalogue& catalogue, RandomStream& random) {
  GameState g;
  g.mode = mode;
  g.board = Board(RuleOf(mode).gridSize);
  for (std::size_t i = 0; i < TRAY_SLOTS; ++i) g.tray.push_back(DealPiece(g.level, catalogue, false, random));
  return g;
}

// The index goes through 32 unsigned bits so that a negative one cannot spread its sign into the
// part's byte.
SeededStream GameStream(std::uint64_t seed, DrawPart part, std::int32_t index) {
  // splitmix64's finaliser over the seed, the part and the number: streams apart for every part
  // and number of one seed, and for every seed.
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(part) << 56) ^
                    static_cast<std::uint64_t>(static_cast<std::uint32_t>(index));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return SeededStream(z ^ (z >> 31));
}

GameState NewSeededGame(GameMod mode, std::uint64_t seed, const PieceCatalogue& catalogue) {
  SeededStream deal = GameStream(seed, DrawPart::Deal, 0);
  GameState g = NewGame(mode, catalogue, deal);
  // NewGame returns a fresh state with seed 0, so the seed must be stored after it; SeededMove and
  // SeededRevive read it from there.
  g.seed = seed;
  return g;
}

MoveResult SeededMove(GameState& g, std::size_t slot, Block anchor, const PieceCatalogue& catalogue) {
  // The number is taken before Move raises the counter. A refused move leaves `moves` alone, so
  // the next try draws from the same stream.
  SeededStream stream = GameStream(g.seed, DrawPart::Move, g.moves + 1);
  return Move(g, slot, anchor, catalogue, stream);
}

void SeededRevive(GameState& g, const PieceCatalogue& catalogue) {
  // Numbered like the moves, before Revive raises `revives`.
  SeededStream stream = GameStream(g.seed, DrawPart::Revive, g.revives + 1);
  Revive(g, catalogue, stream);
}

bool Selectable(const GameState& g, std::size_t slot) { return slot < g.tray.size() && g.board.Fits(g.tray[slot].blocks); }

// False for an empty tray too, which is why EndOfMove looks for AllPlaced first.
bool AnyFits(const GameState& g) {
  for (std::size_t i = 0; i < g.tray.size(); ++i)
    if (Selectable(g, i)) return true;
  return false;
}

namespace {

// A cell the clearing reaches, at `step`; `order` keeps cells reached at the same step in the
// order they were queued.
struct Reach {
  std::int32_t step;
  std::int32_t order;
  Block at;
  // With std::greater the heap gives the lowest step first. `order` differs for every queued cell,
  // so there are no ties and the sequence does not depend on the library's heap.
  bool operator>(const Reach& o) const { return step != o.step ? step > o.step : order > o.order; }
};

MoveEvent Event(MoveEventKind kind, Block at = {}, BlockType item = BlockType::NONE, std::int32_t count = 0) {
  MoveEvent e;
  e.kind = kind;
  e.at = at;
  e.item = item;
  e.count = count;
  return e;
}

}  // namespace

// A finished game, a bad slot or a piece that does not fit returns `placed` false before anything
// is changed.
MoveResult Move(GameState& g, std::size_t slot, Block anchor, const PieceCatalogue& catalogue, RandomStream& random) {
  MoveResult out;
  if (g.end != EndReason::None || slot >= g.tray.size()) return out;
  const auto cover = g.board.CoverAt(anchor, g.tray[slot].blocks);
  if (!cover) return out;
  out.placed = true;
  ++g.moves;
  out.events.reserve(48);
  Board& b = g.board;
  const int n = b.Size();
  for (const Block& c : *cover) {
    b.Fill(c, g.tray[slot].color);
    out.events.push_back(Event(MoveEventKind::Placed, c));
  }
  // All full lines are found before any cell is emptied, so a row and a column that cross both
  // count.
  const std::vector<Line> lines = b.LinesThrough(*cover);
  out.lines = static_cast<int>(lines.size());
  const int blocks = static_cast<int>(cover->size());

  // The tray closes up and deals into its last slot, by the level before this move's points.
  g.tray.erase(g.tray.begin() + static_cast<std::ptrdiff_t>(slot));
  // Without a deck a new piece is drawn at once. With one, the next piece is taken from its front,
  // and an empty deck leaves the tray one piece shorter.
  if (!g.deck) {
    g.tray.push_back(DealPiece(g.level, catalogue, false, random));
    out.events.push_back(Event(MoveEventKind::Dealt));
  } else if (!g.deck->empty()) {
    g.tray.push_back(MakePiece(catalogue, g.deck->front()));
    g.deck->erase(g.deck->begin());
    out.events.push_back(Event(MoveEventKind::Dealt));
  }

  // The clearing, in the order it reaches the cells: every line from its first cell, a cell a
  // step; a rocket reached sets off its four directions from that step, a cell every two steps.
  // Nothing fills while it runs, so the order does not change which cells end empty.
  thread_local std::vector<Reach> queue;
  // The buffer outlives the call to reuse its storage, so it must start empty.
  queue.clear();
  std::int32_t order = 0;
  auto push = [&](std::int32_t step, Block at) {
    queue.push_back({step, order++, at});
    std::push_heap(queue.begin(), queue.end(), std::greater<>{});
  };
  for (const Line& line : lines) {
    MoveEvent e = Event(MoveEventKind::Line);
    e.line = line;
    out.events.push_back(e);
    const std::vector<Block> cells = LineCells(line, n, n);
    // Ten cells at a step each are reached at steps 0 to 9, and the line's length is 10, one step
    // past its last cell.
    for (std::size_t k = 0; k < cells.size(); ++k) push(static_cast<std::int32_t>(k) * LINE_CELL_STEPS, cells[k]);
    out.clearSteps = std::max(out.clearSteps, static_cast<int>(cells.size()) * LINE_CELL_STEPS);
  }
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), std::greater<>{});
    const Reach r = queue.back();
    queue.pop_back();
    const Emptied e = b.Empty(r.at);
    // A cell can be queued more than once, by crossing lines or rockets. Only the first visit
    // counts, so an item pays once, a rocket fires once and the chain comes to an end.
    if (!e.wasFilled) continue;
    ++out.cleared;
    MoveEvent emptied = Event(MoveEventKind::Emptied, r.at, e.type);
    emptied.step = r.step;
    emptied.ticks = e.remainingTicks;
    out.events.push_back(emptied);
    if (e.type == BlockType::TIME) {
      // The total keeps the full bonus, while the clock gains only what fits below the cap.
      out.timeBonusTicks += e.remainingTicks;
      g.clock = AddBonusTicks(g.clock, e.remainingTicks);
    }
    if (e.type != BlockType::ROCKET) continue;
    ++out.rockets;
    for (const auto& path : RocketPaths(r.at, n)) {
      // A rocket reached at step 4 sends each direction out at steps 4, 6, 8 and so on; a path of
      // three cells ends at step 10.
      for (std::size_t j = 0; j < path.size(); ++j) push(r.step + static_cast<std::int32_t>(j) * ROCKET_CELL_STEPS, path[j]);
      out.clearSteps = std::max(out.clearSteps, r.step + static_cast<int>(path.size()) * ROCKET_CELL_STEPS);
    }
  }

  // Points come from the blocks placed and the lines completed; cells emptied by rockets add none.
  out.score = MoveScore(blocks, out.lines);
  g.score += out.score;
  const GameLevel level = g.level;
  g.level = LevelFor(g.score, g.level);
  if (g.level != level) out.events.push_back(Event(MoveEventKind::Level, {}, BlockType::NONE, static_cast<std::int32_t>(g.level)));
  EndOfMove(g, random, out);
  return out;
}

// The order matters: the rocket is placed first, then the bombs count down, then the other item
// appears, so a bomb placed here keeps its full count until the next move.
void EndOfMove(GameState& g, RandomStream& random, MoveResult& out) {
  Board& b = g.board;
  const ItemPlan plan = PaceItems(g.counters, RuleOf(g.mode), static_cast<int>(b.FilledEmpty().size()), random);
  if (plan.rocketAt) out.events.push_back(Event(MoveEventKind::ItemPlaced, b.PlaceItem(*plan.rocketAt, BlockType::ROCKET), BlockType::ROCKET));
  if (plan.countDownBombs) {
    // Counted from the last placed to the first, as the board does.
    const std::vector<Block> bombs(b.BombCells().rbegin(), b.BombCells().rend());
    out.blast = b.CountDownBombs();
    for (const Block& at : bombs) {
      const Cell& c = b.At(at);
      out.events.push_back(c.type == BlockType::BOMB ? Event(MoveEventKind::BombCountedDown, at, BlockType::BOMB, c.cooldownBomb)
                                                    : Event(MoveEventKind::Blast, at, BlockType::BOMB));
    }
  }
  if (plan.itemAt) out.events.push_back(Event(MoveEventKind::ItemPlaced, b.PlaceItem(*plan.itemAt, plan.item), plan.item));
  // A blast outranks the other endings, even when the last piece was just placed.
  if (out.blast) g.end = EndReason::BombBlast;
  else if (g.deck && g.tray.empty()) g.end = EndReason::AllPlaced;
  else if (!AnyFits(g)) g.end = EndReason::NoMove;
  if (g.end != EndReason::None) out.events.push_back(Event(MoveEventKind::End, {}, BlockType::NONE, static_cast<std::int32_t>(g.end)));
}

// The life is spent when the offer is made, not in Revive. Without a life, as in the daily game,
// nothing changes.
bool OfferContinue(GameState& g) {
  if (g.life < 1) return false;
  --g.life;
  return true;
}

// Deals at the level already reached and spends no life itself; clearing `end` is what lets moves
// and time go on.
void Revive(GameState& g, const PieceCatalogue& catalogue, RandomStream& random) {
  g.tray.clear();
  for (std::size_t i = 0; i < TRAY_SLOTS; ++i) g.tray.push_back(DealPiece(g.level, catalogue, true, random));
  g.clock = GAME_TICKS;
  g.end = EndReason::None;
  ++g.revives;
}

void PassTime(GameState& g, int ticks) {
  if (!RuleOf(g.mode).countdown) return;
  for (int t = 0; t < ticks && g.end == EndReason::None; ++t) {
    ++g.ticks;
    // Tested before the clock is lowered: a clock of 2 lasts two ticks and the third ends the
    // game, leaving `ticks` 3 higher. Time items do not run down on that last tick.
    if (g.clock <= 0) {
      g.end = EndReason::TimeUp;
      return;
    }
    --g.clock;
    g.board.CountDownTimeItems();
  }
}

}  // namespace Tilora::Game::Rules
