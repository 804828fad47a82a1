#include "engine/core/Random.h"

#include <cmath>
#include <numbers>

namespace Tilora::Engine {

std::mt19937_64& Random::Game() {
  static std::mt19937_64 gen(20261223);
  return gen;
}
std::mt19937_64& Random::Visual() {
  static std::mt19937_64 gen(7);
  return gen;
}

void Random::Seed(std::uint64_t seed) {
  Game().seed(seed);
  Visual().seed(seed ^ 0x9E3779B97F4A7C15ull);
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Modulo of a 64-bit draw: the bias is negligible for game-sized ranges and the result
  // does not depend on the standard library's distribution algorithms.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return minInclusive + static_cast<int>(Game()() % span);
}

static float Unit(std::mt19937_64& g) { return static_cast<float>((g() >> 40) * (1.0 / 16777216.0)); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Unit(Game());
}

float Random::VisualRange(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Unit(Visual());
}

Vec2 Random::VisualInsideUnitCircle() {
  const float radius = std::sqrt(VisualRange(0.f, 1.f));
  const float angle = VisualRange(0.f, 2.f * std::numbers::pi_v<float>);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace Tilora::Engine
