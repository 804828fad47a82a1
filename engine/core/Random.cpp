/*
 * Draws game seeds and visual numbers from separate sources, so neither disturbs the other.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <numbers>

namespace Tilora::Engine {

std::mt19937_64& Random::Visual() {
  static std::mt19937_64 gen(7);
  return gen;
}

void Random::Seed(std::uint64_t seed) {
  s_nextSeed = seed;
  Visual().seed(seed ^ 0x9E3779B97F4A7C15ull);
}

std::uint64_t Random::NextGameSeed() {
  // Tests whether a seed is set, not its value, so 0 counts: Seed(0) gives 0, 1, 2.
  if (s_nextSeed) return (*s_nextSeed)++;
  std::random_device entropy;
  const std::uint64_t high = entropy(), low = entropy();
  return high << 32 ^ low;
}

// Keeps the top 24 bits, which a float holds exactly, for a value from 0 up to but not including
// 1.
static float Unit(std::mt19937_64& g) { return static_cast<float>((g() >> 40) * (1.0 / 16777216.0)); }

float Random::VisualRange(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Unit(Visual());
}

Vec2 Random::VisualInsideUnitCircle() {
  // The square root spreads points evenly by area: a quarter of the draws (below 0.25) fall within
  // radius 0.5, a quarter of the disc.
  const float radius = std::sqrt(VisualRange(0.f, 1.f));
  const float angle = VisualRange(0.f, 2.f * std::numbers::pi_v<float>);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace Tilora::Engine
