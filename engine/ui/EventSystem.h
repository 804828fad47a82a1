// Turns the first touch into button presses and clicks: the topmost UI graphic under the
// finger decides; graphics without a button above them block what lies below.
#pragma once

#include "engine/core/Math.h"

namespace Tilora::Engine {

class Button;

class EventSystem {
 public:
  // Once per frame, after the touches of the frame are known and before Update.
  static void Process();
  // The button a finger at `screen` (pixels, origin bottom-left) would reach, or nullptr.
  static Button* ButtonAt(Vec2 screen);
  // A button going away (switched off or destroyed) is no longer held.
  static void Forget(const Button* b);
  static void Reset();
};

}  // namespace Tilora::Engine
