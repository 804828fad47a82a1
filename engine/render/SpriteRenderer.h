// Draws a sprite centred on its node, tinted, on a sorting layer.
#pragma once

#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

namespace Tilora::Engine {

class SpriteRenderer : public Renderable {
 public:
  Sprite::Ptr sprite() const { return m_sprite; }
  void SetSprite(Sprite::Ptr s) {
    if (s != m_sprite) Changed(), m_sprite = std::move(s);
  }
  // Fields: "sprite" (resource path), plus the common renderable fields.
  void Load(const nlohmann::json& j) override;
  void Draw(RenderContext& ctx) override;
  // World bounds of the sprite; a zero box at the node when there is no sprite.
  Bounds bounds() const override;

 private:
  Sprite::Ptr m_sprite;
};

}  // namespace Tilora::Engine
