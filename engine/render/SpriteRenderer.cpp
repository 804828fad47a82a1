#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"

#include <algorithm>

namespace Tilora::Engine {

void SpriteRenderer::Load(const nlohmann::json& j) {
  Renderable::Load(j);
  if (j.contains("sprite") && !j["sprite"].is_null()) m_sprite = Sprite::Load(j["sprite"].get<std::string>());
}

static Bounds LocalRect(const Sprite& s) {
  Vec2 h = s.size() * 0.5f;
  return {{-h.x, -h.y}, {h.x, h.y}};
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  if (!m_sprite) return;
  ctx.DrawSprite(*m_sprite, node()->LocalToWorld(), LocalRect(*m_sprite), m_color, grayscale());
}

Bounds SpriteRenderer::bounds() const {
  Affine w = node()->LocalToWorld();
  if (!m_sprite) {
    Vec2 p = w.Apply({0, 0});
    return {p, p};
  }
  Bounds r = LocalRect(*m_sprite);
  Vec2 pts[4] = {r.min, {r.max.x, r.min.y}, {r.min.x, r.max.y}, r.max};
  Bounds b{w.Apply(pts[0]), w.Apply(pts[0])};
  for (auto& p : pts) {
    Vec2 q = w.Apply(p);
    b.min = {std::min(b.min.x, q.x), std::min(b.min.y, q.y)};
    b.max = {std::max(b.max.x, q.x), std::max(b.max.y, q.y)};
  }
  return b;
}

}  // namespace Tilora::Engine
