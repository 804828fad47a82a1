/*
 * Renders the instruments sample by sample. A voice works out how many frames it sounds for,
 * shapes its tone with an envelope and adds the result to the wave, which wraps or drops frames
 * past its end. Melodic voices last for the held length plus a release and keep their oscillators
 * and filters local, so notes do not affect each other. Drums have fixed lengths and draw noise
 * from the generator shared by the object, so their sound depends on the order of calls.
 */
#include "tools/synth/Voices.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/Oscillator.h"
#include "tools/synth/Svf.h"

namespace Tilora::Synth {
namespace {
constexpr double kSr = Wave::kSampleRate;
constexpr double kTwoPi = Oscillator::kTwoPi;

// Rounds the start once and then adds `i`, so a note's samples land on consecutive frames with no
// gaps or doubles. `start` must not be negative, as the result is unsigned.
std::size_t Frame(double start, std::size_t i) { return static_cast<std::size_t>(std::llround(start * kSr)) + i; }
std::size_t Count(double seconds) { return static_cast<std::size_t>(seconds * kSr); }
}  // namespace

// Equal temperament around MIDI 69 at 440 Hz; 12 steps double the frequency, so 81 gives 880 Hz.
double Voices::Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

float Voices::Adsr(double t, double len, double a, double d, double s, double r) {
  // A linear rise over `a`, then an exponential fall from 1 towards `s`, where `d` is the time
  // constant and not the full decay time.
  double env = t < a ? t / a : s + (1.0 - s) * std::exp(-(t - a) / d);
  if (t > len) {
    // The release scales the running envelope instead of starting from a fixed level, so a note
    // let go during its attack does not jump. Halfway through, k is 0.5 and the level is a
    // quarter.
    const double k = std::max(0.0, 1.0 - (t - len) / r);
    env *= k * k;
  }
  return static_cast<float>(env);
}

void Voices::EPiano(Wave& w, double start, double len, double midi, float vel, float pan) {
  const double f = Hz(midi);
  const double release = 0.3;
  const std::size_t n = Count(len + release);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    // Modulation depth, and with it brightness, falls after the strike and grows with velocity: at
    // vel 0.12 it starts near 1.6 * 0.648, about 1.04.
    const double index = (1.4 * std::exp(-t / 0.3) + 0.2) * (0.6 + 0.4 * vel);
    const double mod = std::sin(kTwoPi * f * t);
    double v = std::sin(kTwoPi * f * t + index * mod);
    // A short metallic tine at 14 times the pitch, left out where it would near half the sample
    // rate. The highest MIDI note to get it is 85, at about 1109 * 14 = 15,500 Hz.
    if (f * 14.0 < 16000.0) v += 0.12 * std::exp(-t / 0.015) * std::sin(kTwoPi * f * 14.0 * t);
    w.AddPanned(Frame(start, i), static_cast<float>(v) * vel * Adsr(t, len, 0.003, 1.3, 0.0, release), pan);
  }
}

void Voices::Bell(Wave& w, double start, double len, double midi, float vel, float pan) {
  // A music-box strike over a soft sustained flute-like body with a gentle vibrato.
  const double f = Hz(midi);
  const double release = 0.45;
  const std::size_t n = Count(len + release);
  // An accumulated phase is needed because the vibrato changes the frequency; a sine of frequency
  // times t would swing further off pitch the longer the note lasts.
  Oscillator body;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double index = 1.1 * std::exp(-t / 0.2) + 0.15;
    const double strike = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 2.0 * f * t)) *
                          Adsr(t, len, 0.002, 0.45, 0.0, release);
    // The vibrato fades in over 0.4 s to 0.3 % either way, five times a second.
    const double vib = 1.0 + 0.003 * std::min(1.0, t / 0.4) * std::sin(kTwoPi * 5.0 * t);
    const double sustain = body.Sine(f * vib) * Adsr(t, len, 0.04, 0.5, 0.45, release);
    w.AddPanned(Frame(start, i), static_cast<float>(0.6 * strike + 0.5 * sustain) * vel, pan);
  }
}

void Voices::Pad(Wave& w, double start, double len, double midi, float vel) {
  // Two detuned saws, one per side, softened by a slowly breathing low-pass.
  const double f = Hz(midi);
  const double release = 1.0;
  const std::size_t n = Count(len + release);
  // Different starting phases keep the two sides from beginning in step.
  Oscillator left(0.0), right(0.37);
  Svf lpL, lpR;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    // New filter settings need a tangent, so they are computed every 32 samples, about 0.7 ms,
    // which is ample for a sweep this slow. The cutoff moves between 550 and 1250 Hz.
    if (i % 32 == 0) {
      const float cutoff = static_cast<float>(900.0 + 350.0 * std::sin(kTwoPi * 0.2 * t));
      lpL.Set(cutoff, 0.6f);
      lpR.Set(cutoff * 1.05f, 0.6f);
    }
    // With a sustain of 1 the decay has no effect: the pad swells for 0.7 s and holds until its
    // release.
    const float env = Adsr(t, len, 0.7, 1.0, 1.0, release) * vel;
    const std::size_t at = Frame(start, i);
    const float l = lpL.Step(left.Saw(f * 0.996)).low * env;
    const float r = lpR.Step(right.Saw(f * 1.004)).low * env;
    if (w.Channels() == 2) {
      w.Add(0, at, l);
      w.Add(1, at, r);
    } else {
      // Averages the sides, so a mono wave gets no louder than a single side.
      w.Add(0, at, 0.5f * (l + r));
    }
  }
}

void Voices::Pluck(Wave& w, double start, double len, double midi, float vel, float pan) {
  const double f = Hz(midi);
  const double release = 0.06;
  const std::size_t n = Count(len + release);
  // Starting half a cycle apart keeps the saws' jumps from coinciding at the attack; the slight
  // detuning then makes them drift.
  Oscillator a(0.0), b(0.5);
  Svf lp;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    // The cutoff drops from 4400 Hz towards 600 Hz, which gives the bright pick and dull tail.
    if (i % 16 == 0) lp.Set(static_cast<float>(600.0 + 3800.0 * std::exp(-t / 0.06)), 0.9f);
    const float v = lp.Step(0.5f * (a.Saw(f * 0.997) + b.Saw(f * 1.003))).low;
    w.AddPanned(Frame(start, i), v * vel * Adsr(t, len, 0.002, 0.16, 0.0, release), pan);
  }
}

void Voices::Lead(Wave& w, double start, double len, double midi, float vel, float pan) {
  const double f = Hz(midi);
  const double release = 0.09;
  const std::size_t n = Count(len + release);
  Oscillator sq, saw(0.25);
  Svf lp;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    if (i % 16 == 0) lp.Set(static_cast<float>(1900.0 + 1800.0 * std::exp(-t / 0.09)), 0.8f);
    // Vibrato starts after 0.16 s and reaches its full 0.22 semitones at 0.36 s, so short notes
    // stay nearly straight.
    const double depth = 0.22 * std::clamp((t - 0.16) / 0.2, 0.0, 1.0);
    // The depth is in semitones, hence the power of two over 12; both oscillators take the same
    // bent pitch.
    const double fv = f * std::pow(2.0, depth * std::sin(kTwoPi * 5.5 * t) / 12.0);
    const float v = lp.Step(0.55f * sq.Square(fv) + 0.45f * saw.Saw(fv)).low;
    w.AddPanned(Frame(start, i), v * vel * Adsr(t, len, 0.006, 0.25, 0.75, release), pan);
  }
}

void Voices::SoftBass(Wave& w, double start, double len, double midi, float vel) {
  const double f = Hz(midi);
  const double release = 0.12;
  const std::size_t n = Count(len + release);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double p = kTwoPi * f * t;
    // Fixed second and third harmonics help a low note to be heard on small speakers.
    const double v = std::sin(p) + 0.28 * std::sin(2.0 * p) + 0.08 * std::sin(3.0 * p);
    w.AddPanned(Frame(start, i), static_cast<float>(v) * vel * Adsr(t, len, 0.01, 0.9, 0.6, release), 0.f);
  }
}

void Voices::SynthBass(Wave& w, double start, double len, double midi, float vel) {
  const double f = Hz(midi);
  const double release = 0.05;
  const std::size_t n = Count(len + release);
  Oscillator saw, sub;
  Svf lp;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    if (i % 16 == 0) lp.Set(static_cast<float>(260.0 + 1100.0 * std::exp(-t / 0.07)), 1.1f);
    // The sine bypasses the filter and runs at the note's own pitch, so the fundamental stays firm
    // while the cutoff falls from 1360 Hz towards 260 Hz.
    const float v = 0.6f * lp.Step(saw.Saw(f)).low + 0.7f * sub.Sine(f);
    w.AddPanned(Frame(start, i), v * vel * Adsr(t, len, 0.004, 0.25, 0.55, release), 0.f);
  }
}

void Voices::Kick(Wave& w, double start, float vel) {
  const std::size_t n = Count(0.45);
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    // Sums the phase because the pitch falls from 161 Hz towards 46 Hz during the hit.
    phase += (46.0 + 115.0 * std::exp(-t / 0.032)) / kSr;
    // The short rise avoids a click at the start, and the linear factor brings the exponential
    // tail to zero at 0.45 s.
    const double amp = std::min(1.0, t / 0.0015) * std::exp(-t / 0.26) * std::max(0.0, 1.0 - t / 0.45);
    const double click = 0.15 * std::exp(-t / 0.004) * rng_.Noise();
    w.AddPanned(Frame(start, i), static_cast<float>(std::sin(kTwoPi * phase) * amp + click * amp) * vel, 0.f);
  }
}

void Voices::Snare(Wave& w, double start, float vel, float pan) {
  const std::size_t n = Count(0.35);
  Svf bp(1900.f, 0.8f);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double fade = std::min(1.0, t / 0.001) * std::max(0.0, 1.0 - t / 0.35);
    // Filtered noise outlasts the 185 Hz drum tone, whose time constant is less than half as long.
    const double noise = bp.Step(rng_.Noise()).band * 1.6 * std::exp(-t / 0.11);
    const double tone = 0.5 * std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.05);
    w.AddPanned(Frame(start, i), static_cast<float>((noise + tone) * fade) * vel, pan);
  }
}

void Voices::Clap(Wave& w, double start, float vel, float pan) {
  const std::size_t n = Count(0.4);
  Svf bp(1300.f, 1.2f);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    double env = 0.0;
    // Three bursts 11 ms apart imitate several hands. Taking the maximum instead of the sum keeps
    // the envelope from exceeding 1 where they overlap.
    for (double burst : {0.0, 0.011, 0.022})
      if (t >= burst) env = std::max(env, std::exp(-(t - burst) / 0.006));
    // The longer tail sets in at 30 ms, at 0.7, once the last burst has mostly faded.
    if (t >= 0.03) env = std::max(env, 0.7 * std::exp(-(t - 0.03) / 0.12));
    env *= std::min(1.0, t / 0.0008) * std::max(0.0, 1.0 - t / 0.4);
    w.AddPanned(Frame(start, i), static_cast<float>(bp.Step(rng_.Noise()).band * 2.2 * env) * vel, pan);
  }
}

void Voices::Rim(Wave& w, double start, float vel, float pan) {
  const std::size_t n = Count(0.12);
  // The high q makes the noise ring near 2300 Hz, over the 820 Hz tone added below.
  Svf bp(2300.f, 3.f);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double fade = std::min(1.0, t / 0.0008) * std::max(0.0, 1.0 - t / 0.12);
    const double v = bp.Step(rng_.Noise()).band * 2.0 * std::exp(-t / 0.012) +
                     0.6 * std::sin(kTwoPi * 820.0 * t) * std::exp(-t / 0.022);
    w.AddPanned(Frame(start, i), static_cast<float>(v * fade) * vel, pan);
  }
}

void Voices::Hat(Wave& w, double start, float vel, float pan, bool open) {
  const double decay = open ? 0.2 : 0.032;
  const double length = open ? 0.6 : 0.15;
  // An open hat draws four times as much noise as a closed one, so switching a hit also changes
  // the noise of later drums.
  const std::size_t n = Count(length);
  Svf hp(7500.f, 0.7f);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double env = std::min(1.0, t / 0.0005) * std::exp(-t / decay) * std::max(0.0, 1.0 - t / length);
    w.AddPanned(Frame(start, i), static_cast<float>(hp.Step(rng_.Noise()).high * env) * vel, pan);
  }
}

void Voices::Shaker(Wave& w, double start, float vel, float pan) {
  const std::size_t n = Count(0.16);
  Svf bp(5500.f, 1.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    // A 12 ms swell, far slower than the attacks of the other drums, gives a soft swish in place
    // of a hit.
    const double env = (t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) / 0.035)) * std::max(0.0, 1.0 - t / 0.16);
    w.AddPanned(Frame(start, i), static_cast<float>(bp.Step(rng_.Noise()).band * 1.5 * env) * vel, pan);
  }
}

}  // namespace Tilora::Synth
