/*
 * Converts between screen pixels and world units for an orthographic view, and holds the display
 * size the conversions read. The camera remembers the aspect it saw on waking; the scale is worked
 * out from that and the current size at each call, so a resize needs no update here.
 */
#include "engine/render/Camera.h"

#include "engine/core/Node.h"
#include "engine/core/Redraw.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Tilora::Engine {

namespace {
Camera*& Main() {
  static Camera* c = nullptr;
  return c;
}
}  // namespace

void Screen::SetDisplay(int w, int h, float density) {
  if (w <= 0 || h <= 0) return;
  // Written as a negation so that NaN is caught too; the new size still applies, with the old
  // density.
  if (!(density > 0.f) || !std::isfinite(density)) density = s_density;
  if (w != s_width || h != s_height || density != s_density) Redraw::Request();
  s_width = w;
  s_height = h;
  s_density = density;
}

Camera* Camera::main() { return Main(); }

void Camera::Awake() {
  Main() = this;
  m_layoutAspect = aspect();
}

void Camera::OnDestroy() {
  // The last camera to wake is the main one, so an older one going must not clear it.
  if (Main() == this) Main() = nullptr;
}

void Camera::Load(const nlohmann::json& j) {
  if (j.contains("orthographicSize")) orthographicSize = j["orthographicSize"].get<float>();
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

float Camera::viewHalfHeight() const {
  const float now = aspect();
  // Laid out at 720 x 1280 (0.5625) with size 5, then shown at 640 x 1280 (0.5): 5 * 0.5625 / 0.5
  // = 5.625, and the half width stays 2.8125.
  return now < m_layoutAspect && now > 0.f ? orthographicSize * m_layoutAspect / now : orthographicSize;
}

float Camera::PixelsPerUnit() const { return static_cast<float>(Screen::height()) / (2.f * viewHalfHeight()); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec3 c = node()->position();
  float ppu = PixelsPerUnit();
  return {c.x + (screen.x - Screen::width() * 0.5f) / ppu, c.y + (screen.y - Screen::height() * 0.5f) / ppu, screen.z + c.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 c = node()->position();
  float ppu = PixelsPerUnit();
  return {(world.x - c.x) * ppu + Screen::width() * 0.5f, (world.y - c.y) * ppu + Screen::height() * 0.5f, world.z - c.z};
}

}  // namespace Tilora::Engine
