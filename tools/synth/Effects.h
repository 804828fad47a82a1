// The game's sound effects, each a short mono clip made for its event.
#pragma once

#include "tools/synth/Wave.h"

namespace Tilora::Synth {

class Effects {
 public:
  static Wave ButtonClick();
  static Wave PuzzleLift();
  static Wave PuzzleDropSuccess();
  static Wave PuzzleDropFail();
  static Wave BlockDelete();
  static Wave Lose();
  static Wave GameOver();
  static Wave NewRecord();
  static Wave Clock();  // exactly one second: tick, tock; played looped
  static Wave Explosion();
  static Wave Rocket();
};

}  // namespace Tilora::Synth
