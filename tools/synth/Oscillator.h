// Phase-accumulating oscillator with band-limited (polyBLEP) saw and square, so bright tones
// do not alias.
#pragma once

#include <cmath>

namespace Tilora::Synth {

class Oscillator {
 public:
  explicit Oscillator(double phase = 0.0) : phase_(phase) {}

  // Each call advances one sample at `freq` Hz and returns the waveform there.
  float Sine(double freq) { return static_cast<float>(std::sin(kTwoPi * Advance(freq))); }
  float Saw(double freq) {
    const double dt = freq / 44100.0;
    const double t = Advance(freq);
    return static_cast<float>(2.0 * t - 1.0 - Blep(t, dt));
  }
  float Square(double freq) {
    const double dt = freq / 44100.0;
    const double t = Advance(freq);
    double v = t < 0.5 ? 1.0 : -1.0;
    v += Blep(t, dt);
    v -= Blep(std::fmod(t + 0.5, 1.0), dt);
    return static_cast<float>(v);
  }

  static constexpr double kTwoPi = 6.283185307179586;

 private:
  // Returns the phase of this sample, then steps it.
  double Advance(double freq) {
    const double t = phase_;
    phase_ += freq / 44100.0;
    phase_ -= std::floor(phase_);
    return t;
  }
  static double Blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }

  double phase_;
};

}  // namespace Tilora::Synth
