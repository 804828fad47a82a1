// Where a game's seed comes from (`--seed`, or the system's entropy), and the stream of random
// numbers that only looks draw from (particles), apart from every game's own draws.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <optional>
#include <random>

namespace Tilora::Engine {

class Random {
 public:
  // `--seed`: the first game of the run has `seed`, each next one the seed after it; the looks'
  // stream starts from it too.
  static void Seed(std::uint64_t seed);
  // The seed of a new game: as Seed says, or without it a fresh one from the system's entropy
  // (in the page, the browser's).
  static std::uint64_t NextGameSeed();
  // No `--seed`: every game's seed from the system's entropy.
  static void Unseed() { s_nextSeed.reset(); }
  // A separate stream for visual effects, so particles never change the game's draws.
  static float VisualRange(float minInclusive, float maxInclusive);
  // A uniform point inside the unit circle, from the visual stream.
  static Vec2 VisualInsideUnitCircle();

 private:
  static std::mt19937_64& Visual();
  static inline std::optional<std::uint64_t> s_nextSeed;
};

}  // namespace Tilora::Engine
