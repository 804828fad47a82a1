// Test helper: what the current frame draws of the UI and where a finger reaches its buttons,
// in screen pixels from the top-left, with the checks the screen-shape tests make of them.
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Testing {

// Where a thing lies on screen: pixels, origin top-left, y down.
struct PixelBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

struct DrawnPart {
  std::string path;  // the node's names from its root, "PopupSetting/card/btnClose"
  PixelBox box;
  const Engine::Node* node = nullptr;
};

class ScreenFit {
 public:
  // Every UI graphic drawn now (on, not faded out): an image's rectangle, a label's rectangle
  // with whatever of its text runs past it. Rectangles stretched over their parent (backdrops,
  // dims, containers) are left out: those are meant to reach the edges.
  static std::vector<DrawnPart> Graphics();
  // Every button a finger can press now (on, and not under a popup or an ad screen): its drawn
  // box, and its hit box (what the finger reaches).
  struct ButtonPart {
    DrawnPart drawn;
    PixelBox hit;
  };
  static std::vector<ButtonPart> Buttons();
  // The safe area of the screen now: the screen less its insets, pixels.
  static PixelBox SafeArea();

  // One line per graphic that is not `margin` pixels inside `area`.
  static std::vector<std::string> Outside(const PixelBox& area, float margin);
  // One line per two pressable buttons whose drawn boxes overlap by more than a pixel (a button
  // inside another one, such as a switch's icon, is one control).
  static std::vector<std::string> OverlappingButtons();
  // One line per pressable button whose hit box is less than `least` pixels on a side.
  static std::vector<std::string> SmallTargets(float least);
};

}  // namespace Tilora::Testing
