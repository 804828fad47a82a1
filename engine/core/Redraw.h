// Whether the frame on screen may be out of date: whatever changes what is drawn (a node's
// placement, activity or order, a sprite, colour, text, fill or material, running particles, a
// scene load, the render resolution) asks for a redraw; the main loop draws a frame only then.
#pragma once

namespace Tilora::Engine {

class Redraw {
 public:
  static void Request() { s_requested = true; }
  static bool requested() { return s_requested; }
  // The frame was drawn: nothing is out of date until the next request.
  static void Taken() { s_requested = false; }

 private:
  static inline bool s_requested = true;
};

}  // namespace Tilora::Engine
