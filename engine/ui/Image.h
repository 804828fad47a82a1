// A UI image: a sprite stretched over its layout rectangle, optionally filled from the left.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Tilora::Engine {

class Image : public Graphic {
 public:
  Sprite::Ptr sprite() const { return m_sprite; }
  void SetSprite(Sprite::Ptr s) { m_sprite = std::move(s); }
  float fillAmount() const { return m_fillAmount; }
  void SetFillAmount(float f) { m_fillAmount = Clamp01(f); }
  bool preserveAspect = false;
  // Fields: "sprite", "fillAmount", "preserveAspect", plus the common ones. A default material
  // is the one a switch puts back: `defaultMaterial()`.
  void Load(const nlohmann::json& j) override;
  void Draw(RenderContext& ctx) override;
  Material::Ptr defaultMaterial() const { return Material::Load("Default"); }

 private:
  Sprite::Ptr m_sprite;
  float m_fillAmount = 1.f;
};

}  // namespace Tilora::Engine
