/*
 * Draws the app's current frame once, on construction, and copies it into a packed, row-by-row
 * vector of RGB values, so later frames don't change what a test measures. The pixel queries read
 * only that copy. Box instead asks the driver about the live node, so its answer matches the
 * pixels only while the scene stands as it was drawn.
 */
#include "support/DrawnFrame.h"

#include "engine/platform/App.h"
#include "engine/platform/Driver.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Tilora::Testing {

DrawnFrame::DrawnFrame() {
  std::string error;
  auto& app = Engine::App::Instance();
  if (!app.RenderFrameOffscreen(error)) {
    ADD_FAILURE() << "the frame was not drawn: " << error;
    return;
  }
  const SDL_Surface* s = app.offscreen();
  m_width = s->w;
  m_height = s->h;
  m_pixels.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
  for (int y = 0; y < s->h; ++y) {
    // The pitch is a row's length in bytes and can exceed the width times four, so rows are
    // stepped through a byte pointer. The cast needs a surface of 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) + static_cast<std::size_t>(x)] = {r, g, b};
    }
  }
}

Rgb8 DrawnFrame::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

std::size_t DrawnFrame::Count(Rgb8 c) const { return static_cast<std::size_t>(std::count(m_pixels.begin(), m_pixels.end(), c)); }

Engine::Bounds DrawnFrame::Box(const std::string& name) {
  std::ostringstream out;
  EXPECT_TRUE(Engine::Driver::Execute("find " + name, out)) << out.str();
  const auto j = nlohmann::json::parse(out.str(), nullptr, false);
  if (j.is_discarded() || !j.value("found", false)) {
    ADD_FAILURE() << "no node named " << name;
    return {};
  }
  // The driver reports a centre and a size: x 100 with w 40 becomes 80 to 120.
  const float x = j["x"].get<float>(), y = j["y"].get<float>(), w = j["w"].get<float>(), h = j["h"].get<float>();
  return {{x - w * 0.5f, y - h * 0.5f}, {x + w * 0.5f, y + h * 0.5f}};
}

DrawnFrame::Runs DrawnFrame::AcrossTheMiddle(Rgb8 rgb, int x0, int y0, int x1, int y1, int tolerance) const {
  if (x1 < 0) x1 = m_width;
  if (y1 < 0) y1 = m_height;
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, m_width), y1 = std::min(y1, m_height);
  auto near = [&](int x, int y) {
    const Rgb8 c = At(x, y);
    return std::abs(c.r - rgb.r) <= tolerance && std::abs(c.g - rgb.g) <= tolerance && std::abs(c.b - rgb.b) <= tolerance;
  };
  // A bottom of -1 means no pixel matched, and the empty result is returned.
  int top = y1, bottom = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (near(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  Runs runs;
  if (bottom < 0) return runs;
  // Matches from row 10 to row 20 put the scan on row 15, even if that row itself holds none.
  const int y = (top + bottom) / 2;
  // Runs one step past the last column so that a run touching the right edge is closed and counted
  // too.
  for (int x = x0, run = 0; x <= x1; ++x) {
    if (x < x1 && near(x, y)) {
      ++run;
      continue;
    }
    if (run > 0 && ++runs.count == 1) runs.firstWidth = run;
    run = 0;
  }
  return runs;
}

float DrawnFrame::Luminance(Rgb8 c) {
  auto lin = [](std::uint8_t v) {
    const float s = static_cast<float>(v) / 255.f;
    // Undoes the sRGB curve, which is a straight line near black and a power above it: a channel
    // of 128 gives about 0.22, not 0.5.
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float DrawnFrame::Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

}  // namespace Tilora::Testing
