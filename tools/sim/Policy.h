// How the simulator picks a move: greedily (the bot's choice: the bomb nearest to blasting defused
// first, then most lines, most contact with blocks and walls, fewest shut-in holes) or uniformly
// at random among the drops that fit.
#pragma once

#include "game/rules/Game.h"

#include <cstdint>
#include <optional>

namespace Tilora::Sim {

struct Choice {
  std::size_t slot = 0;
  Game::Rules::Block anchor;
};

enum class PolicyKind { Greedy, Random };

// A stream of the policy's own, apart from the game's draws.
class PolicyStream {
 public:
  explicit PolicyStream(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t m_state;
};

// None when no tray piece fits anywhere. Greedy looks at the lines a drop completes, not at the
// rocket chains they would set off.
std::optional<Choice> ChooseGreedy(const Game::Rules::GameState& game);
std::optional<Choice> ChooseRandom(const Game::Rules::GameState& game, PolicyStream& stream);

}  // namespace Tilora::Sim
