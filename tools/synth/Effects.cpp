#include "tools/synth/Effects.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/Oscillator.h"
#include "tools/synth/Reverb.h"
#include "tools/synth/Rng.h"
#include "tools/synth/Svf.h"
#include "tools/synth/Voices.h"

namespace Tilora::Synth {
namespace {
constexpr double kSr = Wave::kSampleRate;
constexpr double kTwoPi = Oscillator::kTwoPi;

Wave Mono(double seconds) { return Wave(1, static_cast<std::size_t>(seconds * kSr), false); }

// Common finishing of a one-shot: no DC, the given peak, short fades so it starts and ends at rest.
Wave Finish(Wave w, float peakDb, float fadeIn = 0.002f, float fadeOut = 0.02f) {
  w.RemoveDc();
  w.Normalise(peakDb);
  w.FadeEnds(fadeIn, fadeOut);
  return w;
}

// Adds a small room to a mono effect.
void AddRoom(Wave& w, float amount) {
  Wave wet = Reverb(0.5f, 0.5f).Process(w);
  w.Mix(wet, amount);
}

// A bright chime note for jingles: FM bell plus a soft square an octave below for body.
void Chime(Wave& w, double start, double len, double midi, float vel) {
  const double f = Voices::Hz(midi);
  const auto n = static_cast<std::size_t>((len + 0.5) * kSr);
  const auto at = static_cast<std::size_t>(start * kSr);
  Oscillator sq;
  Svf lp(2500.f, 0.7f);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = i / kSr;
    const double bell = std::sin(kTwoPi * f * t + (1.5 * std::exp(-t / 0.12) + 0.2) * std::sin(kTwoPi * 3.0 * f * t));
    const float body = lp.Step(sq.Square(f * 0.5)).low;
    const double v = bell * Voices::Adsr(t, len, 0.002, 0.35, 0.25, 0.5) +
                     0.35 * body * Voices::Adsr(t, len, 0.01, 0.3, 0.6, 0.3);
    w.Add(0, at + i, static_cast<float>(v) * vel);
  }
}

// A short glassy ping (sine with a touch of FM) that dies out completely within `len`.
void Ping(Wave& w, double start, double midi, double len, double decay, double fm, float amp) {
  const double f = Voices::Hz(midi);
  const auto at = static_cast<std::size_t>(start * kSr);
  for (std::size_t i = 0; i < static_cast<std::size_t>(len * kSr); ++i) {
    const double t = i / kSr;
    const double taper = 1.0 - t / len;
    const double env = std::min(1.0, t / 0.002) * std::exp(-t / decay) * taper * taper;
    const double v = std::sin(kTwoPi * f * t + fm * std::exp(-t / 0.05) * std::sin(kTwoPi * 2 * f * t));
    w.Add(0, at + i, static_cast<float>(v * env) * amp);
  }
}

}  // namespace

Wave Effects::ButtonClick() {
  // A crisp, soft "tock": a short pitched knock over a tiny noise tick.
  Wave w = Mono(0.08);
  Rng rng(11);
  Svf bp(4200.f, 2.f);
  double phase = 0.0;
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    phase += (950.0 + 500.0 * std::exp(-t / 0.006)) / kSr;
    const double knock = std::sin(kTwoPi * phase) * std::exp(-t / 0.014);
    const double tick = bp.Step(rng.Noise()).band * std::exp(-t / 0.002);
    w.At(0, i) = static_cast<float>(knock + 0.8 * tick);
  }
  return Finish(w, -5.f, 0.0005f, 0.01f);
}

Wave Effects::PuzzleLift() {
  // A soft upward "pop" as a piece is picked up.
  Wave w = Mono(0.14);
  double phase = 0.0;
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    phase += (320.0 * std::pow(2.6, std::min(t / 0.07, 1.0))) / kSr;
    const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.045);
    w.At(0, i) = static_cast<float>((std::sin(kTwoPi * phase) + 0.2 * std::sin(2 * kTwoPi * phase)) * env);
  }
  return Finish(w, -5.f, 0.001f, 0.02f);
}

Wave Effects::PuzzleDropSuccess() {
  // The piece settles: a low thud, a woody knock and a small click on top.
  Wave w = Mono(0.28);
  Rng rng(23);
  Svf bp(2600.f, 1.5f);
  double thud = 0.0;
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    thud += (70.0 + 120.0 * std::exp(-t / 0.025)) / kSr;
    const double low = std::sin(kTwoPi * thud) * std::exp(-t / 0.07);
    const double wood = std::sin(kTwoPi * 680.0 * t) * std::exp(-t / 0.025) * 0.45 +
                        std::sin(kTwoPi * 1210.0 * t) * std::exp(-t / 0.015) * 0.2;
    const double click = bp.Step(rng.Noise()).band * std::exp(-t / 0.006) * 1.2;
    w.At(0, i) = static_cast<float>((low + wood + click) * std::min(1.0, t / 0.0008));
  }
  return Finish(w, -3.f, 0.0005f, 0.03f);
}

Wave Effects::PuzzleDropFail() {
  // A dull, buzzy "bonk" that sags in pitch: the piece does not fit.
  Wave w = Mono(0.38);
  Oscillator a, b(0.3);
  Svf lp(1100.f, 1.f);
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    const double f = 150.0 - 45.0 * std::min(1.0, t / 0.3);
    const float buzz = lp.Step(0.5f * (a.Square(f) + b.Square(f * 1.03))).low;
    const double body = std::sin(kTwoPi * 0.5 * f * t) * std::exp(-t / 0.08);
    const double env = std::min(1.0, t / 0.004) * Voices::Adsr(t, 0.22, 0.001, 0.2, 0.6, 0.14);
    w.At(0, i) = static_cast<float>((buzz + 0.6 * body) * env);
  }
  return Finish(w, -4.f);
}

Wave Effects::BlockDelete() {
  // Lines break: a bright crunch of glassy noise grains with an upward sparkle of chimes.
  Wave w = Mono(0.75);
  Rng rng(37);
  Svf bp(3000.f, 1.2f), hp(5000.f, 0.7f);
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    if (i % 16 == 0) bp.Set(static_cast<float>(1800.0 + 4200.0 * std::exp(-t / 0.08)), 1.2f);
    double grains = 0.0;
    for (double g : {0.0, 0.022, 0.047, 0.075})
      if (t >= g) grains += std::exp(-(t - g) / 0.012);
    const float n = rng.Noise();
    const double crunch = bp.Step(n).band * grains * 1.4 + hp.Step(n).high * std::exp(-t / 0.05) * 0.4;
    w.At(0, i) = static_cast<float>(crunch * std::min(1.0, t / 0.0005));
  }
  const int sparkle[5] = {88, 92, 95, 100, 104};  // E6 G#6 B6 E7 G#7
  for (int k = 0; k < 5; ++k) Ping(w, 0.02 + 0.035 * k, sparkle[k], 0.45, 0.1, 0.8, 0.22f);
  AddRoom(w, 0.5f);
  return Finish(w, -3.f, 0.0005f, 0.05f);
}

Wave Effects::Lose() {
  // A short, sad "wah wah wahh" falling by semitones, the last note wobbling down.
  Wave w = Mono(1.5);
  const double notes[3][3] = {{0.0, 0.24, 67}, {0.3, 0.24, 66}, {0.6, 0.55, 65}};
  for (const auto& note : notes) {
    Oscillator sq, saw(0.2);
    Svf lp;
    const double f0 = Voices::Hz(note[2]);
    const double len = note[1];
    const bool last = note[0] > 0.5;
    const auto at = static_cast<std::size_t>(note[0] * kSr);
    for (std::size_t i = 0; i < static_cast<std::size_t>((len + 0.2) * kSr); ++i) {
      const double t = i / kSr;
      if (i % 16 == 0) lp.Set(static_cast<float>(500.0 + 1300.0 * std::sin(std::min(t / len, 1.0) * 3.14159)), 1.4f);
      double f = f0;
      if (last) f *= std::pow(2.0, (-0.35 * std::min(t / len, 1.0) + 0.12 * std::sin(kTwoPi * 6.0 * t)) / 12.0);
      const float v = lp.Step(0.6f * sq.Square(f) + 0.4f * saw.Saw(f)).low;
      w.Add(0, at + i, v * Voices::Adsr(t, len, 0.015, 0.3, 0.7, 0.15));
    }
  }
  AddRoom(w, 0.4f);
  return Finish(w, -5.f, 0.002f, 0.1f);
}

Wave Effects::GameOver() {
  // A falling minor jingle that settles on a low, soft chord.
  Wave w = Mono(2.6);
  const double line[5][3] = {{0.0, 0.16, 79}, {0.18, 0.16, 75}, {0.36, 0.16, 72}, {0.54, 0.16, 67}, {0.72, 0.9, 60}};
  for (const auto& n : line) Chime(w, n[0], n[1], n[2], 0.5f);
  for (int midi : {48, 55, 63}) Chime(w, 0.72, 0.9, midi, 0.22f);  // C minor underneath
  AddRoom(w, 0.6f);
  return Finish(w, -3.f, 0.002f, 0.2f);
}

Wave Effects::NewRecord() {
  // A bright rising fanfare that lands on a sparkling major chord.
  Wave w = Mono(2.4);
  const double line[5][3] = {{0.0, 0.1, 72}, {0.11, 0.1, 76}, {0.22, 0.1, 79}, {0.33, 0.1, 84}, {0.46, 0.9, 88}};
  for (const auto& n : line) Chime(w, n[0], n[1], n[2], 0.5f);
  for (int midi : {72, 76, 79}) Chime(w, 0.46, 0.9, midi, 0.2f);
  const int twinkle[6] = {96, 100, 103, 108, 103, 108};
  for (int k = 0; k < 6; ++k) Ping(w, 0.55 + 0.09 * k, twinkle[k], 0.4, 0.08, 0.0, 0.12f);
  AddRoom(w, 0.6f);
  return Finish(w, -3.f, 0.002f, 0.2f);
}

Wave Effects::Clock() {
  // One second of tick (high) then tock (lower), both dying out well before the loop point.
  Wave w = Mono(1.0);
  Rng rng(53);
  for (const auto& [start, freq] : {std::pair{0.005, 3100.0}, std::pair{0.505, 2150.0}}) {
    Svf bp(static_cast<float>(freq), 6.f);
    const auto at = static_cast<std::size_t>(start * kSr);
    for (std::size_t i = 0; i < static_cast<std::size_t>(0.09 * kSr); ++i) {
      const double t = i / kSr;
      const double excite = t < 0.0015 ? rng.Noise() : 0.0;
      const double ring = bp.Step(static_cast<float>(excite)).band * 6.0;
      const double tone = std::sin(kTwoPi * freq * 0.5 * t) * std::exp(-t / 0.008) * 0.5;
      const double env = std::min(1.0, t / 0.0004) * std::max(0.0, 1.0 - t / 0.09);
      w.Add(0, at + i, static_cast<float>((ring + tone) * env));
    }
  }
  return Finish(w, -4.f, 0.001f, 0.001f);
}

Wave Effects::Explosion() {
  // A deep boom: a cracking burst, rumbling low-passed noise that darkens, and a falling sub.
  Wave w = Mono(1.8);
  Rng rng(71);
  Svf lp, crackBp(2500.f, 0.6f);
  double sub = 0.0;
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    if (i % 16 == 0) lp.Set(static_cast<float>(140.0 + 2600.0 * std::exp(-t / 0.12)), 0.9f);
    const float n = rng.Noise();
    const double rumble = lp.Step(n).low * 2.2 * std::exp(-t / 0.45);
    const double crack = crackBp.Step(n).band * std::exp(-t / 0.025) * 1.5;
    sub += (34.0 + 60.0 * std::exp(-t / 0.08)) / kSr;
    const double low = std::sin(kTwoPi * sub) * std::exp(-t / 0.35);
    const double mix = (rumble + crack + 0.9 * low) * std::min(1.0, t / 0.002);
    w.At(0, i) = static_cast<float>(std::tanh(1.6 * mix));
  }
  AddRoom(w, 0.3f);
  return Finish(w, -1.f, 0.001f, 0.25f);
}

Wave Effects::Rocket() {
  // A whoosh: noise through a band-pass sweeping up, with a faint rising engine whistle.
  Wave w = Mono(1.05);
  Rng rng(89);
  Svf bp, bp2;
  double phase = 0.0;
  for (std::size_t i = 0; i < w.Frames(); ++i) {
    const double t = i / kSr;
    const double sweep = std::min(t / 0.85, 1.0);
    if (i % 16 == 0) {
      bp.Set(static_cast<float>(350.0 * std::pow(12.0, sweep)), 1.8f);
      bp2.Set(static_cast<float>(700.0 * std::pow(8.0, sweep)), 3.f);
    }
    const float n = rng.Noise();
    const double air = bp.Step(n).band * 1.8 + bp2.Step(n).band * 0.8;
    phase += (220.0 * std::pow(5.0, sweep)) / kSr;
    const double whistle = std::sin(kTwoPi * phase) * 0.08;
    const double env = std::pow(std::sin(3.14159265 * std::min(t / 1.0, 1.0)), 1.5) * (t < 0.35 ? 0.6 + 0.4 * t / 0.35 : 1.0);
    w.At(0, i) = static_cast<float>((air + whistle) * env);
  }
  return Finish(w, -3.f, 0.005f, 0.05f);
}

}  // namespace Tilora::Synth
