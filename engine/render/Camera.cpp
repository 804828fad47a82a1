/*
 * Converts between screen pixels and world units for the camera that woke last, using the surface
 * size Screen holds in static fields. The setters there request a redraw only when a stored value
 * changes. The conversions read the size on each call, so a resize needs no call on the camera;
 * only the layout aspect stays as Awake took it.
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
  // Written as a negated test so that NaN fails it too; the new size is still taken, with the old
  // density.
  if (!(density > 0.f) || !std::isfinite(density)) density = s_density;
  if (w != s_width || h != s_height || density != s_density) Redraw::Request();
  s_width = w;
  s_height = h;
  s_density = density;
}

void Screen::SetSafeArea(Insets px) {
  auto side = [](float v) { return std::isfinite(v) && v > 0.f ? v : 0.f; };
  Insets in{side(px.top), side(px.right), side(px.bottom), side(px.left)};
  // Insets that would leave less than half the screen are not a real device's: scaled down to that.
  const float w = static_cast<float>(s_width), h = static_cast<float>(s_height);
  // On a width of 720, sides of 300 and 300 exceed 360, so k is 0.6 and each becomes 180.
  if (in.left + in.right > w * 0.5f) {
    const float k = w * 0.5f / (in.left + in.right);
    in.left *= k, in.right *= k;
  }
  if (in.top + in.bottom > h * 0.5f) {
    const float k = h * 0.5f / (in.top + in.bottom);
    in.top *= k, in.bottom *= k;
  }
  if (!(in == s_safe)) Redraw::Request();
  s_safe = in;
}

Camera* Camera::main() { return Main(); }

void Camera::Awake() {
  Main() = this;
  m_layoutAspect = aspect();
}

void Camera::OnDestroy() {
  // A camera that woke later may hold the slot already, and must keep it.
  if (Main() == this) Main() = nullptr;
}

void Camera::Load(const nlohmann::json& j) {
  if (j.contains("orthographicSize")) orthographicSize = j["orthographicSize"].get<float>();
}

float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

float Camera::viewHalfHeight() const {
  const float now = aspect();
  // Laid out at 0.5625 and now at 0.5, a size of 5 becomes 5.625, and the half-width stays 2.8125.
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
