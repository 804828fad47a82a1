// How a player on the rules core picks a move (the simulator, the daily targets): greedily (the
// bot's choice: the bomb nearest to blasting defused first, then most lines, most contact with
// blocks and walls, fewest shut-in holes) or uniformly at random among the drops that fit.
#pragma once

#include "game/rules/Game.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tilora::Game::Rules {

struct Choice {
  std::size_t slot = 0;
  Block anchor;
};

enum class PolicyKind { Greedy, Random };

// A drop that fits, as the greedy player weighs it: the lines it completes, its blocks' contact
// with blocks and walls, the empty cells it leaves shut in on four sides once its lines are gone,
// and how near to blasting the bombs it leaves are.
struct RatedDrop {
  Choice choice;
  int lines = 0;
  int contact = 0;
  int holes = 0;
  int danger = 0;
};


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
std::optional<Choice> ChooseGreedy(const GameState& game);
std::optional<Choice> ChooseRandom(const GameState& game, PolicyStream& stream);
// The first drop that fits: slot by slot, the piece's lowest column then row.
std::optional<Choice> ChooseFirst(const GameState& game);
// Every drop that fits, in the order ChooseFirst looks at them, weighed.
std::vector<RatedDrop> RateDrops(const GameState& game);
// Empty cells of `rows` (a board of size `n`) with a block or a wall on all four sides.
int ShutInCells(const FilledRows& rows, int n);

}  // namespace Tilora::Game::Rules
