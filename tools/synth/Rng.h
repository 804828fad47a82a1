// Small deterministic noise source (xorshift32): the same seed gives the same sound on every build.
#pragma once

#include <cstdint>

namespace Tilora::Synth {

class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1).
  float Noise() { return static_cast<float>(Next() >> 8) / 8388608.f - 1.f; }
  // Uniform in [0, 1).
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.f; }

 private:
  uint32_t state_;
};

}  // namespace Tilora::Synth
