// A UI image: a sprite stretched over its layout rectangle, optionally filled from the left, or
// cut in three so that its left and right ends keep their shape when the width changes.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Tilora::Engine {

class Image : public Graphic {
 public:
  Sprite::Ptr sprite() const { return m_sprite; }
  void SetSprite(Sprite::Ptr s) {
    if (s != m_sprite) Changed(), m_sprite = std::move(s);
  }
  float fillAmount() const { return m_fillAmount; }
  void SetFillAmount(float f) {
    if (Clamp01(f) != m_fillAmount) Changed(), m_fillAmount = Clamp01(f);
  }
  bool preserveAspect = false;  // plain fields, like `border`, watched: changes are drawn
  // At the sprite's own aspect, as large as it takes to cover the whole rectangle (a backdrop of
  // any shape of screen; what reaches past the rectangle is drawn there too).
  bool cover = false;
  // Widths, in sprite pixels, of the left and right ends that keep their aspect (scaled with the
  // rectangle's height) while the middle stretches; 0, 0 stretches the whole sprite.
  Vec2 border{0.f, 0.f};
  // Fields: "sprite", "fillAmount", "preserveAspect", "cover", "border" [left, right], plus the common ones. A default material
  // is the one a switch puts back: `defaultMaterial()`.
  void Load(const nlohmann::json& j) override;
  void Draw(RenderContext& ctx) override;
  void LateUpdate() override;
  Material::Ptr defaultMaterial() const { return Material::Load("Default"); }
  // The rectangle the sprite is drawn over, local units (before a fill cuts it): the layout
  // rectangle, or the sprite's aspect fitted inside it (`preserveAspect`) or over it (`cover`).
  Bounds drawnRect() const;

 private:
  void DrawSliced(RenderContext& ctx, Bounds r);
  Sprite::Ptr m_sprite;
  float m_fillAmount = 1.f;
  struct Fields {
    bool preserveAspect;
    bool cover;
    Vec2 border;
    bool operator==(const Fields&) const = default;
  };
  Fields m_seen{};
};

}  // namespace Tilora::Engine
