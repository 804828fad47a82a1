#include "game/stats/GameTally.h"

#include "game/stats/StatsStore.h"

#include <algorithm>

namespace Tilora::Game::Stats {

GameTally::GameTally(const Common::ModeRules& rules) : mode(rules), stats(StatsStore::Load(rules)) {
  // Taken as this mode's saved game's until Begin says otherwise: restoring a game may already
  // end it.
  if (stats.open) game = *stats.open;
}

void GameTally::Begin(bool restored) {
  // Only this mode's own saved game carries the open figures: without it they belong to a game
  // that cannot be played on.
  if (restored || recorded || !stats.open) return;
  const OpenGame left = *stats.open;
  stats.open.reset();
  game = {};
  if (left.counted || left.figures.score > 0) stats.Add(left.figures);
  StatsStore::Save(mode, stats);
}

void GameTally::onLinesCleared(int lines) {
  if (recorded || lines <= 0) return;
  game.figures.lines += lines;
  game.figures.longestCombo = std::max<std::int64_t>(game.figures.longestCombo, lines);
}

void GameTally::Tick(float seconds) {
  if (!recorded && seconds > 0.f) game.figures.seconds += seconds;
}

void GameTally::Keep(int score) {
  if (recorded) return;
  game.figures.score = std::max(score, 0);
  Write();
}

void GameTally::Leave(int score) {
  if (recorded) return;
  game.figures.score = std::max(score, 0);
  if (score > 0) game.counted = true;
  Write();
}

void GameTally::Record(int score) {
  if (!recorded) Count(score);
}

void GameTally::Abandon(int score) {
  if (recorded) return;
  if (score > 0 || game.counted) {
    Count(score);
    return;
  }
  // A game given up before its first move is no game: nothing of it is kept.
  recorded = true;
  if (stats.open) {
    stats.open.reset();
    StatsStore::Save(mode, stats);
  }
}

void GameTally::Count(int score) {
  game.figures.score = std::max(score, 0);
  recorded = true;
  stats.open.reset();
  stats.Add(game.figures);
  StatsStore::Save(mode, stats);
}

void GameTally::Write() {
  stats.open = game;
  StatsStore::Save(mode, stats);
}

}  // namespace Tilora::Game::Stats
