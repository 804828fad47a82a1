// The synthesiser's instruments. Each call renders one note or hit into a wave at a start time
// (seconds) with a velocity (0..1) and a pan (-1..1); notes may ring past their length.
#pragma once

#include "tools/synth/Rng.h"
#include "tools/synth/Wave.h"

namespace Tilora::Synth {

class Voices {
 public:
  explicit Voices(uint32_t seed) : rng_(seed) {}

  static double Hz(double midi);

  // Melodic voices take a MIDI note number and a held length in seconds.
  void EPiano(Wave& w, double start, double len, double midi, float vel, float pan);
  void Bell(Wave& w, double start, double len, double midi, float vel, float pan);
  void Pad(Wave& w, double start, double len, double midi, float vel);
  void Pluck(Wave& w, double start, double len, double midi, float vel, float pan);
  void Lead(Wave& w, double start, double len, double midi, float vel, float pan);
  void SoftBass(Wave& w, double start, double len, double midi, float vel);
  void SynthBass(Wave& w, double start, double len, double midi, float vel);

  // Drums.
  void Kick(Wave& w, double start, float vel);
  void Snare(Wave& w, double start, float vel, float pan);
  void Clap(Wave& w, double start, float vel, float pan);
  void Rim(Wave& w, double start, float vel, float pan);
  void Hat(Wave& w, double start, float vel, float pan, bool open);
  void Shaker(Wave& w, double start, float vel, float pan);

  // Attack/decay/sustain envelope with a release after `len`; reaches exactly 0 at len + r.
  static float Adsr(double t, double len, double a, double d, double s, double r);

 private:
  Rng rng_;
};

}  // namespace Tilora::Synth
