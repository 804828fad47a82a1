// Keyboard focus over the buttons a finger could reach now (the ones drawn on top at their own
// centre): the arrow keys (and WASD) move a ring to the nearest button that way, Tab and
// Shift+Tab step through them in reading order, Return or Space presses the one under the ring.
// The ring shows once a key has been used (the first key only shows it) and hides at the next
// touch. A screen that wants the keys for itself claims them, frame by frame.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace Tilora::Engine {

class Button;
class RenderContext;

class FocusNavigator {
 public:
  // Once per frame, after the touches and keys of the frame are known and before Update.
  static void Process();
  // Claims the next frame's keys: then the navigator neither moves, presses nor draws, and
  // reports no focus. A screen claims them every frame it wants them.
  static void ClaimKeys();
  // The button under the ring, or nullptr when the ring is not shown.
  static Button* Focused();
  // The buttons the ring may visit: active, interactable and on top at their centre.
  static std::vector<Button*> Reachable();
  // A button going away is no longer focused (the ring moves on at the next frame).
  static void Forget(const Button* b);
  static void Reset();
  // The ring, drawn over everything.
  static void Draw(const RenderContext& ctx);
  // Whether Draw would draw a ring now.
  static bool RingShown();

 private:
  static void HandleKeys();
};

}  // namespace Tilora::Engine
