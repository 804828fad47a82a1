// Stereo room reverb (parallel damped combs into allpasses). On a looping wave it runs over the
// loop twice and keeps the second pass, so the tail of the end rings into the start.
#pragma once

#include "tools/synth/Wave.h"

namespace Tilora::Synth {

class Reverb {
 public:
  Reverb(float roomSize, float damping) : roomSize_(roomSize), damping_(damping) {}

  // Returns the wet signal of a stereo `dry` wave (same length and looping flag).
  Wave Process(const Wave& dry) const;

 private:
  float roomSize_;
  float damping_;
};

}  // namespace Tilora::Synth
