/*
 * Draws a sprite over its layout rectangle in one of two ways. With a border, Draw hands the full
 * layout rectangle to DrawSliced, and neither aspect fitting nor a partial fill applies. Otherwise
 * drawnRect fits the sprite first and the fill then cuts the result. LateUpdate reports edits to
 * the plain fields, while the setters report their own.
 */
#include "engine/ui/Image.h"

#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Tilora::Engine {

void Image::Load(const nlohmann::json& j) {
  Graphic::Load(j);
  if (j.contains("sprite") && !j["sprite"].is_null()) m_sprite = Sprite::Load(j["sprite"].get<std::string>());
  if (j.contains("fillAmount")) SetFillAmount(j["fillAmount"].get<float>());
  if (j.contains("preserveAspect")) preserveAspect = j["preserveAspect"].get<bool>();
  if (j.contains("cover")) cover = j["cover"].get<bool>();
  if (j.contains("border")) border = {j["border"][0].get<float>(), j["border"][1].get<float>()};
}

void Image::LateUpdate() {
  Fields now{preserveAspect, cover, border};
  if (now == m_seen) return;
  m_seen = now;
  Changed();
}

void Image::Draw(RenderContext& ctx) {
  if (!m_sprite || m_fillAmount <= 0.f) return;
  Bounds r = rect();
  if (border.x > 0.f || border.y > 0.f) {
    DrawSliced(ctx, r);
    return;
  }
  r = drawnRect();
  Bounds uv{{0, 0}, {1, 1}};
  if (m_fillAmount < 1.f) {
    // Rectangle and texture range are cut by the same fraction, so the sprite is cropped from the
    // right, not squeezed.
    r.max.x = r.min.x + (r.max.x - r.min.x) * m_fillAmount;
    uv.max.x = m_fillAmount;
  }
  ctx.DrawSprite(*m_sprite, node()->LocalToWorld(), r, m_color, grayscale(), uv);
}

Bounds Image::drawnRect() const {
  Bounds r = rect();
  if (!m_sprite || (!preserveAspect && !cover)) return r;
  const Vec2 s = m_sprite->pixelSize(), sz = r.size();
  if (s.x <= 0.f || s.y <= 0.f) return r;
  // A 200 × 100 sprite in a 100 × 100 rectangle: covering takes k = 1 and draws 200 × 100, fitting
  // takes 0.5 and draws 100 × 50. Cover wins when both flags are set.
  const float k = cover ? std::max(sz.x / s.x, sz.y / s.y) : std::min(sz.x / s.x, sz.y / s.y);
  const Vec2 c = r.center(), h{s.x * k * 0.5f, s.y * k * 0.5f};
  return {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}};
}

void Image::DrawSliced(RenderContext& ctx, Bounds r) {
  const Vec2 px = m_sprite->pixelSize();
  const float width = r.max.x - r.min.x, height = r.max.y - r.min.y;
  if (width <= 0.f || height <= 0.f || px.x <= 0.f || px.y <= 0.f) return;
  // The ends keep the sprite's aspect at this height; a rectangle narrower than both ends
  // squeezes them alike.
  const float k = height / px.y;
  // Both border values are widths: x the left end, y the right. With ends of 20 on a sprite 40
  // high, a height of 80 gives k = 2 and ends of 40; a width of 60 then squeezes each to 30.
  float left = border.x * k, right = border.y * k;
  if (left + right > width) {
    const float f = width / (left + right);
    left *= f;
    right *= f;
  }
  const float u0 = border.x / px.x, u1 = 1.f - border.y / px.x;
  const Affine xform = node()->LocalToWorld();
  // The middle, which the art keeps alike across, reaches two screen pixels under each end,
  // so that the renderer's rounding of each piece leaves no seam.
  const float pixel = 1.f / std::max(std::fabs(xform.ScaleX()) * ctx.pixelsPerUnit(), 1e-6f);
  const float middle = (r.max.x - right) - (r.min.x + left);
  if (middle > 0.f && u1 > u0) {
    // Capped at a quarter of the narrower end, and drawn before the ends so that they cover the
    // overlap.
    const float grow = std::min(2.f * pixel, 0.25f * std::min(left, right));
    ctx.DrawSprite(*m_sprite, xform, {{r.min.x + left - grow, r.min.y}, {r.max.x - right + grow, r.max.y}}, m_color,
                   grayscale(), {{u0, 0.f}, {u1, 1.f}});
  }
  if (left > 0.f && u0 > 0.f)
    ctx.DrawSprite(*m_sprite, xform, {{r.min.x, r.min.y}, {r.min.x + left, r.max.y}}, m_color, grayscale(),
                   {{0.f, 0.f}, {u0, 1.f}});
  if (right > 0.f && u1 < 1.f)
    ctx.DrawSprite(*m_sprite, xform, {{r.max.x - right, r.min.y}, {r.max.x, r.max.y}}, m_color, grayscale(),
                   {{u1, 0.f}, {1.f, 1.f}});
}

}  // namespace Tilora::Engine
