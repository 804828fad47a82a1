// Stereo ping-pong delay; like the reverb it wraps around a looping wave.
#pragma once

#include "tools/synth/Wave.h"

namespace Tilora::Synth {

class Echo {
 public:
  Echo(double delaySeconds, float feedback) : delaySeconds_(delaySeconds), feedback_(feedback) {}

  // Returns the echoes of a stereo `dry` wave (the dry signal itself is not included).
  Wave Process(const Wave& dry) const;

 private:
  double delaySeconds_;
  float feedback_;
};

}  // namespace Tilora::Synth
