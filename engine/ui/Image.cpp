#include "engine/ui/Image.h"

#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"

namespace Tilora::Engine {

void Image::Load(const nlohmann::json& j) {
  Graphic::Load(j);
  if (j.contains("sprite") && !j["sprite"].is_null()) m_sprite = Sprite::Load(j["sprite"].get<std::string>());
  if (j.contains("fillAmount")) SetFillAmount(j["fillAmount"].get<float>());
  if (j.contains("preserveAspect")) preserveAspect = j["preserveAspect"].get<bool>();
}

void Image::Draw(RenderContext& ctx) {
  if (!m_sprite || m_fillAmount <= 0.f) return;
  Bounds r = rect();
  if (preserveAspect) {
    Vec2 s = m_sprite->pixelSize(), sz = r.size();
    float k = std::min(sz.x / s.x, sz.y / s.y);
    Vec2 c = r.center(), h{s.x * k * 0.5f, s.y * k * 0.5f};
    r = {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}};
  }
  Bounds uv{{0, 0}, {1, 1}};
  if (m_fillAmount < 1.f) {
    r.max.x = r.min.x + (r.max.x - r.min.x) * m_fillAmount;
    uv.max.x = m_fillAmount;
  }
  ctx.DrawSprite(*m_sprite, node()->LocalToWorld(), r, m_color, grayscale(), uv);
}

}  // namespace Tilora::Engine
