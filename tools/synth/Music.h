// The two music loops: a calm home-screen piece and a brighter, driving game-play piece. Both
// are whole bars rendered on a looping wave, so they repeat without a seam.
#pragma once

#include "tools/synth/Wave.h"

namespace Tilora::Synth {

class Music {
 public:
  static Wave HomeScreen();
  static Wave GamePlay();
};

}  // namespace Tilora::Synth
