// Touch input: the touches of this frame with phase and screen position (pixels, origin at
// the bottom-left). The mouse is touch 0 on desktop; the headless driver feeds touches too.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace Tilora::Engine {

enum class TouchPhase : int { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
};

class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);

  // Feeding, by the platform or the driver: events queue up and are applied at the next frame.
  // Positions are in render pixels with the origin at the bottom-left.
  static void FingerDown(int fingerId, Vec2 position);
  static void FingerMove(int fingerId, Vec2 position);
  static void FingerUp(int fingerId, Vec2 position);
  static void FingerCancel(int fingerId);
  // The touch id of a platform finger: the one it was given at its down, else the smallest id
  // from 1 that no held finger has (0 is the mouse). Released at the finger's up.
  static int TouchIdFor(long long platformFinger);
  static void ReleaseTouchId(long long platformFinger);
  // Called by the main loop at the start of each frame: ends last frame's ended touches and
  // gives each touch this frame's phase.
  static void BeginFrame();
  static void Reset();
};

}  // namespace Tilora::Engine
