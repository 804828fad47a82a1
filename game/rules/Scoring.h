// The score of a drop and the difficulty level a score reaches.
#pragma once

#include "game/rules/RuleConfig.h"

namespace Tilora::Game::Rules {

// The line score of a drop that completes `lines` lines: 0 for none; more lines than the table
// knows (no piece set allows it) score as its last entry.
constexpr int LineScore(int lines) {
  if (lines <= 0) return 0;
  return SCORE_PER_LINE[static_cast<std::size_t>(lines < static_cast<int>(SCORE_PER_LINE.size()) ? lines : SCORE_PER_LINE.size()) - 1];
}
// A drop's points: its blocks plus the line score.
constexpr int MoveScore(int blocks, int lines) { return blocks + LineScore(lines); }

// The level of `totalScore`: the last index whose threshold and every one before it lie below
// the score; `current` when the score is not above the first. A score on a threshold stays at the
// lower level (250 is VERY_EASY).
constexpr GameLevel LevelFor(int totalScore, GameLevel current) {
  for (std::size_t i = 0; i < SCORE_LEVELS.size(); ++i) {
    if (totalScore <= SCORE_LEVELS[i]) break;
    current = static_cast<GameLevel>(i);
  }
  return current;
}

// The banner of a drop clearing `lines` (two or more) lines.
constexpr ComboType ComboFor(int lines) {
  const int t = lines - 2;
  return static_cast<ComboType>(t < 0 ? 0 : t > static_cast<int>(ComboType::EXCELLENT) ? static_cast<int>(ComboType::EXCELLENT) : t);
}

}  // namespace Tilora::Game::Rules
