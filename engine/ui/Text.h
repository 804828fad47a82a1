// A UI text label (SDL2_ttf, Comfortaa), drawn in its layout rectangle at the pixel size it has
// on screen, with an optional weight, outline and soft shadow.
#pragma once

#include "engine/platform/SdlOwners.h"
#include "engine/ui/Graphic.h"

#include <string>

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
  void ReleaseTextures() override { Release(); }
  // How wide the text is in its own units (canvas units) at its font size, weight and outline
  // included; 0 for no text or a font that cannot be opened.
  float TextWidth() const;

 protected:
  // The text's sizes in screen pixels at the scale it is drawn.
  struct Raster {
    int px = 0;         // the font's pixel size
    int outlinePx = 0;  // drawn when its colour shows
    int weightPx = 0;
    int shadowX = 0, shadowY = 0;  // y down
    bool shadow = false;
  };
  // The text's pixels: the glyphs with their weight, outline and shadow on one surface. Null
  // when there is nothing to draw, or when SDL cannot make them, with SDL's reason in `why`.
  virtual SurfacePtr Rasterise(const Raster& r, std::string& why) const;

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
  Raster RasterAt(float pxPerUnit) const;
  // Everything the texture is made from.
  std::string CacheKey(const Raster& r) const;
  // The texture for `key` made for `renderer`; false (said once on stderr for a failure) when
  // there is none to draw.
  bool MakeTexture(SDL_Renderer* renderer, const Raster& r, std::string key);
  // Draws the texture in the layout rectangle: aligned horizontally, centred vertically.
  void Place(RenderContext& ctx, const Affine& world, float pxPerUnit) const;
  void Release();

  Look m_seen{};
  std::string m_text;
  TexturePtr m_texture;  // null after a failure for the key and renderer below
  std::string m_cachedKey;
  const SDL_Renderer* m_textureOwner = nullptr;
  int m_texW = 0, m_texH = 0;
};

}  // namespace Tilora::Engine
