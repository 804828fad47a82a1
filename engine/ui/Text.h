// A UI text label (SDL2_ttf, Comfortaa), drawn in its layout rectangle at the pixel size it has
// on screen, with an optional weight, outline and soft shadow, from the glyphs of GlyphAtlas.
#pragma once

#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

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
    bool outlined = false;  // an outline is drawn (its width and its colour show)
  };
  // The strokes the text is drawn in, widest last: the plain glyphs, then the weight's, then
  // the outline's (weight and outline together).
  static std::vector<int> Strokes(const Raster& r);
  // The text laid out in glyphs for `renderer` at `r`'s sizes, one list of pieces per stroke of
  // Strokes. False when they cannot be made, with the reason in `why` (empty: told already).
  virtual bool LayOut(SDL_Renderer* renderer, const Raster& r, GlyphAtlas::Line& line, std::string& why) const;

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
  // Screen pixels per unit to lay the text out at, for a label drawn at `pxPerUnit`: its own
  // while it keeps its size, a step of a few from frame to frame while it grows or shrinks (the
  // renderer scales those), so that a label that pops rasterises no glyphs in every frame.
  float LayoutScale(float pxPerUnit);
  // Draws the laid-out line in the layout rectangle (aligned horizontally, centred vertically),
  // `layoutPxPerUnit` pixels of it to a unit: the shadow, then each stroke from the widest in.
  void Place(RenderContext& ctx, const Affine& world, float layoutPxPerUnit, const Raster& r) const;
  void Release();

  Look m_seen{};
  std::string m_text;
  // The line as laid out last, and what it was laid out from.
  GlyphAtlas::Line m_line;
  bool m_laid = false;  // false after a failure for the key below
  std::string m_laidKey;
  const SDL_Renderer* m_laidFor = nullptr;
  unsigned long long m_laidGeneration = 0;
  // The scale it was drawn at last, and in which frame.
  float m_lastPxPerUnit = 0.f;
  long long m_lastFrame = -2;
  bool m_stepped = false;  // drawn last at a size step rather than its own size
};

}  // namespace Tilora::Engine
