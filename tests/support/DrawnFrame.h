// Test helper: the current frame drawn offscreen and read back, with the colour measures the
// look tests use (relative luminance and contrast ratio, as for accessible colours).
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tilora::Testing {

struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};

class DrawnFrame {
 public:
  // Draws the frame now (a failed draw fails the test and leaves an empty frame).
  DrawnFrame();
  int width() const { return m_width; }
  int height() const { return m_height; }
  // The pixel at (x, y) in screen pixels from the top-left; black outside the frame.
  Rgb8 At(int x, int y) const;
  // How many pixels have exactly this colour.
  std::size_t Count(Rgb8 c) const;
  const std::vector<Rgb8>& pixels() const { return m_pixels; }
  // The runs of pixels within `tolerance` (on every channel) of `c` along the middle row of such
  // pixels inside the box [x0, x1) × [y0, y1) (the whole frame by default): how many, and the
  // first one's width. Across a glyph such as "0" drawn solid there are two, one per stroke.
  struct Runs {
    int count = 0;
    int firstWidth = 0;
  };
  Runs AcrossTheMiddle(Rgb8 c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1, int tolerance = 56) const;
  // The box of the node named `name` (the driver's `find`), in screen pixels from the top-left.
  static Engine::Bounds Box(const std::string& name);

  // Relative luminance, 0 (black) to 1 (white).
  static float Luminance(Rgb8 c);
  // (lighter + 0.05) / (darker + 0.05): 1 for the same luminance, 21 for black on white.
  static float Contrast(float luminanceA, float luminanceB);

 private:
  int m_width = 0, m_height = 0;
  std::vector<Rgb8> m_pixels;
};

}  // namespace Tilora::Testing
