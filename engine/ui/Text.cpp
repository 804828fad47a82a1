#include "engine/ui/Text.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Font.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tilora::Engine {

Text::~Text() { Release(); }

void Text::OnDisable() { Release(); }

void Text::LateUpdate() {
  // Drawn from glyphs of a size step while it was resizing: the frame after is drawn again, so
  // that a label come to rest shows at its own size.
  if (m_stepped && Time::frameCount() > m_lastFrame) m_stepped = false, Changed();
  const Look& a = m_seen;  // compared in place: this runs for every label on every frame
  if (a.fontSize == fontSize && a.alignment == alignment && a.outlineColor == outlineColor &&
      a.outlineWidth == outlineWidth && a.weight == weight && a.shadowColor == shadowColor &&
      a.shadowOffset == shadowOffset && a.font == font)
    return;
  m_seen = Look{fontSize, alignment, font, outlineColor, outlineWidth, weight, shadowColor, shadowOffset};
  Changed();
}

void Text::Release() {
  m_line = GlyphAtlas::Line{};
  m_laid = false;
  m_laidKey.clear();
  m_laidFor = nullptr;
  m_lastFrame = -2;
  m_stepped = false;
}

void Text::Load(const nlohmann::json& j) {
  Graphic::Load(j);
  raycastTarget = j.value("raycastTarget", false);
  if (j.contains("text")) m_text = j["text"].get<std::string>();
  if (j.contains("fontSize")) fontSize = j["fontSize"].get<float>();
  if (j.contains("align")) {
    auto a = j["align"].get<std::string>();
    alignment = a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Center;
  }
  if (j.contains("font")) font = j["font"].get<std::string>();
  if (j.contains("outlineColor")) outlineColor = ReadColor(j["outlineColor"], outlineColor);
  if (j.contains("outlineWidth")) outlineWidth = j["outlineWidth"].get<float>();
  if (j.contains("weight")) weight = j["weight"].get<float>();
  if (j.contains("shadowColor")) shadowColor = ReadColor(j["shadowColor"], shadowColor);
  if (j.contains("shadowOffset")) shadowOffset = {j["shadowOffset"][0].get<float>(), j["shadowOffset"][1].get<float>()};
}

void Text::Draw(RenderContext& ctx) {
  if (m_text.empty() || m_color.a <= 0.002f) return;
  Affine w = node()->LocalToWorld();
  float pxPerUnit = w.ScaleY() * ctx.pixelsPerUnit();  // screen pixels per local unit
  if (pxPerUnit <= 0.f) return;
  const float layoutPxPerUnit = LayoutScale(pxPerUnit);
  Raster r = RasterAt(layoutPxPerUnit);
  if (r.px < 4) return;
  // What the layout is made from (the colours are the tints it is drawn with).
  std::string key = m_text + '\x1f' + font + '\x1f' + std::to_string(r.px) + '\x1f' + std::to_string(r.weightPx) + '/' +
                    std::to_string(r.outlined ? r.outlinePx : 0);
  if (key != m_laidKey || m_laidFor != ctx.sdl() || m_laidGeneration != GlyphAtlas::generation()) {
    // Remembered even when it fails, so a look that cannot be drawn is tried (and told) once.
    m_laidKey = std::move(key);
    m_laidFor = ctx.sdl();
    std::string why;
    m_laid = LayOut(ctx.sdl(), r, m_line, why);
    m_laidGeneration = GlyphAtlas::generation();  // after the layout, which may have emptied the atlas
    if (!m_laid && !why.empty()) std::fprintf(stderr, "text \"%s\" at %d px is not drawn: %s\n", m_text.c_str(), r.px, why.c_str());
  }
  if (m_laid && m_line.w > 0) Place(ctx, w, layoutPxPerUnit, r);
}

float Text::LayoutScale(float pxPerUnit) {
  const long long frame = Time::frameCount();
  const bool resizing = m_lastFrame >= frame - 1 && pxPerUnit != m_lastPxPerUnit;
  m_lastFrame = frame;
  m_lastPxPerUnit = pxPerUnit;
  m_stepped = resizing && fontSize > 0.f;
  if (!m_stepped) return pxPerUnit;
  // Steps of an eighth of an octave of the font's pixel size, rounded up: scaled down by at most
  // 9 %, which the renderer's filtering keeps smooth.
  const float px = fontSize * pxPerUnit;
  const float step = std::ceil(std::log2(std::max(px, 1.f)) * 8.f) / 8.f;
  return std::ceil(std::exp2(step)) / fontSize;
}

std::vector<int> Text::Strokes(const Raster& r) {
  std::vector<int> strokes{0};
  if (r.weightPx > 0) strokes.push_back(r.weightPx);
  if (r.outlined) strokes.push_back(r.weightPx + r.outlinePx);
  return strokes;
}

bool Text::LayOut(SDL_Renderer* renderer, const Raster& r, GlyphAtlas::Line& line, std::string& why) const {
  return GlyphAtlas::Lay(renderer, font, r.px, Strokes(r), m_text, line, why);
}

float Text::TextWidth() const {
  if (m_text.empty()) return 0.f;
  // Measured at one pixel per unit: glyph widths scale with the size to within a pixel's hinting.
  Raster r = RasterAt(1.f);
  TTF_Font* f = Font::Get(font, std::max(r.px, 1));
  if (!f) return 0.f;
  TTF_SetFontOutline(f, r.weightPx);
  int width = 0;
  bool measured = TTF_SizeUTF8(f, m_text.c_str(), &width, nullptr) == 0;
  TTF_SetFontOutline(f, 0);
  if (!measured) return 0.f;
  if (outlineColor.a > 0.f) width += 2 * r.outlinePx;
  return static_cast<float>(width);
}

Text::Raster Text::RasterAt(float pxPerUnit) const {
  auto pixels = [&](float units) { return static_cast<int>(std::lround(units * pxPerUnit)); };
  Raster r;
  r.px = pixels(fontSize);
  r.outlinePx = pixels(outlineWidth);
  r.weightPx = pixels(weight);
  r.shadowX = pixels(shadowOffset.x);
  r.shadowY = pixels(-shadowOffset.y);
  r.shadow = shadowColor.a > 0.f && (r.shadowX != 0 || r.shadowY != 0);
  r.outlined = r.outlinePx > 0 && outlineColor.a > 0.f;
  return r;
}

void Text::Place(RenderContext& ctx, const Affine& world, float layoutPxPerUnit, const Raster& r) const {
  // The label's pixels: the line, and its shadow beside it where that reaches out of it.
  const int sx = r.shadow ? r.shadowX : 0, sy = r.shadow ? r.shadowY : 0;
  const int ox = sx < 0 ? -sx : 0, oy = sy < 0 ? -sy : 0;
  const float q = layoutPxPerUnit;
  const float tw = static_cast<float>(m_line.w + std::abs(sx)) / q, th = static_cast<float>(m_line.h + std::abs(sy)) / q;
  const Bounds b = rect();
  const float x0 = alignment == Align::Left ? b.min.x : alignment == Align::Right ? b.max.x - tw : b.center().x - tw * 0.5f;
  const float top = b.center().y + th * 0.5f;
  auto draw = [&](const std::vector<GlyphAtlas::Piece>& pieces, int dx, int dy, Color c) {
    for (const GlyphAtlas::Piece& p : pieces) {
      const float left = x0 + static_cast<float>(p.x + dx) / q, upper = top - static_cast<float>(p.y + dy) / q;
      const Bounds box{{left, upper - static_cast<float>(p.src.h) / q}, {left + static_cast<float>(p.src.w) / q, upper}};
      ctx.DrawRegion(p.texture, p.src, world, box, c);
    }
  };
  // Each stroke over the one before, as the glyphs of a solid label lie: the shadow (the widest
  // stroke's shape in black), the outline, the weight, the glyphs themselves.
  const std::size_t outer = Strokes(r).size() - 1;
  const float a = m_color.a;
  if (r.shadow) draw(m_line.strokes[outer], ox + sx, oy + sy, Color{0, 0, 0, Clamp01(shadowColor.a) * a});
  if (r.outlined) draw(m_line.strokes[outer], ox, oy, Color{outlineColor.r, outlineColor.g, outlineColor.b, a});
  const Color fill{m_color.r, m_color.g, m_color.b, a};
  if (r.weightPx > 0) draw(m_line.strokes[1], ox, oy, fill);
  draw(m_line.strokes[0], ox, oy, fill);
}

}  // namespace Tilora::Engine
