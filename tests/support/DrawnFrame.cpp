#include "support/DrawnFrame.h"

#include "engine/driver/Driver.h"
#include "engine/platform/App.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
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
  const float x = j["x"].get<float>(), y = j["y"].get<float>(), w = j["w"].get<float>(), h = j["h"].get<float>();
  return {{x - w * 0.5f, y - h * 0.5f}, {x + w * 0.5f, y + h * 0.5f}};
}

float DrawnFrame::Luminance(Rgb8 c) {
  auto lin = [](std::uint8_t v) {
    const float s = static_cast<float>(v) / 255.f;
    return s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

float DrawnFrame::Contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

}  // namespace Tilora::Testing
