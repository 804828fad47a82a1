// A UI text label (SDL2_ttf, Comfortaa), drawn in its layout rectangle at the pixel size it has
// on screen, with an optional weight, outline and soft shadow.
#pragma once

#include "engine/ui/Graphic.h"

#include <string>

struct SDL_Texture;

namespace Tilora::Engine {

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };

  ~Text() override;
  const std::string& text() const { return m_text; }
  void SetText(std::string t) {
    if (t != m_text) Changed(), m_text = std::move(t);
  }
  // The look's plain fields are watched: a change made by the frame's updates and routines is drawn.
  float fontSize = 48.f;  // canvas units (or world units × 100 outside a canvas)
  Align alignment = Align::Center;
  std::string font = "Comfortaa";
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0.f;  // canvas units
  float weight = 0.f;        // canvas units of extra stroke in the text's own colour (chunkier glyphs)
  Color shadowColor{0, 0, 0, 0.35f};
  Vec2 shadowOffset{0.f, -3.f};  // canvas units; a zero offset draws no shadow

  // Fields: "text", "fontSize", "align" ("left"|"center"|"right"), "font", "outlineColor",
  // "outlineWidth", "weight", "shadowColor", "shadowOffset", plus the common ones.
  void Load(const nlohmann::json& j) override;
  void Draw(RenderContext& ctx) override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Look {
    float fontSize;
    Align alignment;
    std::string font;
    Color outlineColor;
    float outlineWidth;
    float weight;
    Color shadowColor;
    Vec2 shadowOffset;
    bool operator==(const Look&) const = default;
  };
  Look m_seen{};
  void Release();
  std::string m_text;
  SDL_Texture* m_texture = nullptr;
  std::string m_cachedKey;
  int m_texW = 0, m_texH = 0;
  float m_texScale = 1.f;
  void* m_textureOwner = nullptr;
};

}  // namespace Tilora::Engine
