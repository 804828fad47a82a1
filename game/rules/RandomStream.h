// The only randomness the rules use: a stream of uniform integers handed in by the caller (the
// game's seeded generator in play, a seeded stream of its own in the simulator).
#pragma once

#include <cstdint>
#include <random>

namespace Tilora::Game::Rules {

class RandomStream {
 public:
  virtual ~RandomStream() = default;
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  virtual int Range(int minInclusive, int maxExclusive) = 0;
};

// A stream of its own from a seed, drawing as the game's generator does: the same seed gives the
// same draws as the game started with `--seed`.
class SeededStream final : public RandomStream {
 public:
  explicit SeededStream(std::uint64_t seed) : m_gen(seed) {}
  int Range(int minInclusive, int maxExclusive) override {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return minInclusive + static_cast<int>(m_gen() % span);
  }

 private:
  std::mt19937_64 m_gen;
};

}  // namespace Tilora::Game::Rules
