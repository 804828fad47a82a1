/*
 * Draws one sprite and reports its world box from the same centred local rectangle, so drawing and
 * bounds agree on where the sprite lies.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tilora::Engine {

void SpriteRenderer::Load(const nlohmann::json& j) {
  Renderable::Load(j);
  // An absent or null key leaves the current sprite in place; a path that cannot be loaded throws
  // out of here.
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
  return TransformBounds(w, LocalRect(*m_sprite));
}

}  // namespace Tilora::Engine
