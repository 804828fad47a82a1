// Turns the first touch into button presses and clicks: the topmost UI graphic under the
// finger decides; graphics without a button above them block what lies below. A panel on its
// way out (not touchable) takes the touches that land on it and does nothing with them, so a
// tap on a closing popup never reaches the screen under it; the keys pass it by.
#pragma once

#include "engine/core/Math.h"

namespace Tilora::Engine {

class Button;

class EventSystem {
 public:
  // Once per frame, after the touches of the frame are known and before Update.
  static void Process();
  // The button a finger at `screen` (pixels, origin bottom-left) would reach, or nullptr (also
  // where a panel on its way out lies on top).
  static Button* TouchTargetAt(Vec2 screen);
  // The same, passing by panels on their way out: the button that will be there, which the
  // keys' focus can reach now.
  static Button* ButtonAt(Vec2 screen);
  // A button going away (switched off or destroyed) is no longer held.
  static void Forget(const Button* b);
  static void Reset();
};

}  // namespace Tilora::Engine
