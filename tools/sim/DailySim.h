// tilora_sim daily: the days of the daily game played by one policy, and the stars each earns.
#pragma once

#include "game/rules/Piece.h"

#include <string>
#include <vector>

namespace Tilora::Sim {

// `args` follow the word "daily": [--policy random|first|greedy|strong] [--from YYYY-MM-DD]
// [--days N] [--jobs N] [--json] [--per-day] (--per-day: the JSON also lists each day's score, the
// strong player's and the targets). Returns the exit status.
int RunDaily(const std::vector<std::string>& args, const Game::Rules::PieceCatalogue& catalogue);

}  // namespace Tilora::Sim
