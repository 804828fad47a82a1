// State-variable filter (trapezoidal, stable under fast cutoff sweeps) giving low, band and
// high outputs from one step.
#pragma once

#include <algorithm>
#include <cmath>

namespace Tilora::Synth {

class Svf {
 public:
  struct Out {
    float low, band, high;
  };

  Svf(float cutoffHz = 1000.f, float q = 0.707f) { Set(cutoffHz, q); }

  void Set(float cutoffHz, float q) {
    const float fc = std::clamp(cutoffHz, 10.f, 20000.f);
    g_ = std::tan(3.14159265f * fc / 44100.f);
    k_ = 1.f / std::max(q, 0.05f);
    a1_ = 1.f / (1.f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }

  Out Step(float in) {
    const float v3 = in - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.f * v1 - ic1_;
    ic2_ = 2.f * v2 - ic2_;
    return {v2, v1, in - k_ * v1 - v2};
  }

 private:
  float g_ = 0.f, k_ = 1.f, a1_ = 0.f, a2_ = 0.f, a3_ = 0.f;
  float ic1_ = 0.f, ic2_ = 0.f;
};

}  // namespace Tilora::Synth
