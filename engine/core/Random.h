// The one seedable generator of the game (`--seed`): uniform integers in half-open ranges.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <random>

namespace Tilora::Engine {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Uniform float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // A separate stream for visual effects, so particles never change the game's draws.
  static float VisualRange(float minInclusive, float maxInclusive);
  // A uniform point inside the unit circle, from the visual stream.
  static Vec2 VisualInsideUnitCircle();

 private:
  static std::mt19937_64& Game();
  static std::mt19937_64& Visual();
};

}  // namespace Tilora::Engine
