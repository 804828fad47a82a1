#include "game/rules/Game.h"

#include "game/rules/Clock.h"
#include "game/rules/Scoring.h"

namespace Tilora::Game::Rules {

GameState NewGame(GameMod mode, const PieceCatalogue& catalogue, RandomStream& random) {
  GameState g;
  g.mode = mode;
  g.board = Board(RuleOf(mode).gridSize);
  for (std::size_t i = 0; i < TRAY_SLOTS; ++i) g.tray.push_back(DealPiece(g.level, catalogue, false, random));
  return g;
}

bool Selectable(const GameState& g, std::size_t slot) { return slot < g.tray.size() && g.board.Fits(g.tray[slot].blocks); }

bool AnyFits(const GameState& g) {
  for (std::size_t i = 0; i < g.tray.size(); ++i)
    if (Selectable(g, i)) return true;
  return false;
}

MoveResult Move(GameState& g, std::size_t slot, Block anchor, const PieceCatalogue& catalogue, RandomStream& random) {
  MoveResult out;
  if (g.end != EndReason::None || slot >= g.tray.size()) return out;
  const auto cover = g.board.CoverAt(anchor, g.tray[slot].blocks);
  if (!cover) return out;
  out.placed = true;
  Board& b = g.board;
  const int n = b.Size();
  for (const Block& c : *cover) b.Fill(c, g.tray[slot].color);
  const std::vector<Line> lines = b.LinesThrough(*cover);
  out.lines = static_cast<int>(lines.size());
  const int blocks = static_cast<int>(cover->size());

  // The tray closes up and deals into its last slot, by the level before this move's points.
  g.tray.erase(g.tray.begin() + static_cast<std::ptrdiff_t>(slot));
  if (!g.deck) {
    g.tray.push_back(DealPiece(g.level, catalogue, false, random));
  } else if (!g.deck->empty()) {
    g.tray.push_back(MakePiece(catalogue, g.deck->front()));
    g.deck->erase(g.deck->begin());
  }

  // The clearing: every filled cell of the lines, and of the directions of each rocket met.
  // Nothing fills while it runs, so the order does not change which cells end empty.
  std::vector<Block> reach;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const std::vector<Block> cells = LineCells(*it, n, n);
    reach.insert(reach.end(), cells.rbegin(), cells.rend());
  }
  while (!reach.empty()) {
    const Block c = reach.back();
    reach.pop_back();
    const Emptied e = b.Empty(c);
    if (!e.wasFilled) continue;
    ++out.cleared;
    if (e.type == BlockType::TIME) {
      out.timeBonusTicks += e.remainingTicks;
      g.clock = AddBonusTicks(g.clock, e.remainingTicks);
    }
    if (e.type != BlockType::ROCKET) continue;
    ++out.rockets;
    const auto paths = RocketPaths(c, n);
    for (auto p = paths.rbegin(); p != paths.rend(); ++p) reach.insert(reach.end(), p->rbegin(), p->rend());
  }

  out.score = MoveScore(blocks, out.lines);
  g.score += out.score;
  g.level = LevelFor(g.score, g.level);

  // The end of the move: items paced and placed, bombs counted down, the fit test.
  const ItemPlan plan = PaceItems(g.counters, RuleOf(g.mode), static_cast<int>(b.FilledEmpty().size()), random);
  if (plan.rocketAt) b.PlaceItem(*plan.rocketAt, BlockType::ROCKET);
  if (plan.countDownBombs) out.blast = b.CountDownBombs();
  if (plan.itemAt) b.PlaceItem(*plan.itemAt, plan.item);
  if (out.blast) g.end = EndReason::BombBlast;
  else if (g.deck && g.tray.empty()) g.end = EndReason::AllPlaced;
  else if (!AnyFits(g)) g.end = EndReason::NoMove;
  return out;
}

bool OfferContinue(GameState& g) {
  if (g.life < 1) return false;
  --g.life;
  return true;
}

void Revive(GameState& g, const PieceCatalogue& catalogue, RandomStream& random) {
  g.tray.clear();
  for (std::size_t i = 0; i < TRAY_SLOTS; ++i) g.tray.push_back(DealPiece(g.level, catalogue, true, random));
  g.clock = GAME_TICKS;
  g.end = EndReason::None;
}

void PassTime(GameState& g, int ticks) {
  if (!RuleOf(g.mode).countdown) return;
  for (int t = 0; t < ticks && g.end == EndReason::None; ++t) {
    ++g.ticks;
    if (g.clock <= 0) {
      g.end = EndReason::TimeUp;
      return;
    }
    --g.clock;
    g.board.CountDownTimeItems();
  }
}

}  // namespace Tilora::Game::Rules
