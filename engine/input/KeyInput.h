// Key presses of this frame: the keyboard by SDL key name ("Left", "Return", "1", "F11"), and
// game controllers folded into the same names (D-pad and left stick = arrows, A = Return,
// B = Escape, Start = Pause, shoulders = Shift+Tab / Tab). Controllers are opened as they are
// plugged in. The platform and the driver feed presses; they apply at the next frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

union SDL_Event;

namespace Tilora::Engine {

class KeyInput {
 public:
  // Modifier bits of a press.
  static constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

  struct Press {
    std::string key;  // SDL key name, as SDL spells it ("Return", "P", "Left")
    int mods = 0;
  };

  // True when `key` (any letter case) was pressed this frame with exactly the modifiers `mods`.
  static bool GetKeyDown(std::string_view key, int mods = 0);
  static const std::vector<Press>& Presses();
  // True when press `p` is `key` (any letter case) with exactly the modifiers `mods`. A phone's
  // Back ("AC Back": Android's key, the browser's history Back) is Escape too.
  static bool Is(const Press& p, std::string_view key, int mods = 0);

  // Feeding. KeyDown takes any SDL key name and spells it as SDL does; false for an unknown one.
  static bool KeyDown(std::string_view name, int mods = 0);
  // A controller button by SDL's name ("a", "dpup", "start"); false for an unknown one. Buttons
  // with no meaning here (x, y, guide…) are accepted and do nothing.
  static bool PadButton(std::string_view button);
  // The left stick: a push past half way presses the arrow once; it must come back near the
  // middle before it presses again.
  static void PadAxis(bool vertical, float value);
  // Keyboard and controller events of the window (device added/removed, keys, buttons, stick).
  // True when the event was one of them.
  static bool HandleEvent(const SDL_Event& e);
  // Called by the main loop at the start of each frame.
  static void BeginFrame();
  // Closes the controllers and forgets every press.
  static void Reset();
};

}  // namespace Tilora::Engine
