#include "engine/ui/Text.h"

#include "engine/core/Node.h"
#include "engine/render/BlitCache.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Font.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Tilora::Engine {

namespace {
SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}

// Whether an SDL call that returns 0 on success failed; then SDL's reason, after `what`, in `why`.
bool Failed(int status, const char* what, std::string& why) {
  if (status == 0) return false;
  why = std::string(what) + ": " + SDL_GetError();
  return true;
}
}  // namespace

Text::~Text() { Release(); }

void Text::OnDisable() { Release(); }

void Text::LateUpdate() {
  const Look& a = m_seen;  // compared in place: this runs for every label on every frame
  if (a.fontSize == fontSize && a.alignment == alignment && a.outlineColor == outlineColor &&
      a.outlineWidth == outlineWidth && a.weight == weight && a.shadowColor == shadowColor &&
      a.shadowOffset == shadowOffset && a.font == font)
    return;
  m_seen = Look{fontSize, alignment, font, outlineColor, outlineWidth, weight, shadowColor, shadowOffset};
  Changed();
}

void Text::Release() {
  m_texture.reset();
  m_cachedKey.clear();
  m_textureOwner = nullptr;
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
  Raster r = RasterAt(pxPerUnit);
  if (r.px < 4) return;
  std::string key = CacheKey(r);
  if (key != m_cachedKey || m_textureOwner != ctx.sdl()) {
    if (!MakeTexture(ctx.sdl(), r, std::move(key))) return;
  } else if (!m_texture) {
    return;  // this look failed on this renderer already
  }
  Place(ctx, w, pxPerUnit);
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
  return r;
}

std::string Text::CacheKey(const Raster& r) const {
  // Each field separated (so 25,50 is never 255,0).
  auto rgb = [](Color c) {
    SDL_Color s = ToSdl(c);
    return std::to_string(s.r) + ',' + std::to_string(s.g) + ',' + std::to_string(s.b);
  };
  return m_text + '\x1f' + std::to_string(r.px) + '\x1f' + std::to_string(r.outlinePx) + '/' + std::to_string(r.weightPx) + '\x1f' +
         std::to_string(r.shadowX) + ',' + std::to_string(r.shadowY) + '\x1f' + rgb(m_color) + '\x1f' +
         (outlineColor.a > 0.f ? rgb(outlineColor) : "-") + '\x1f' + std::to_string(static_cast<int>(Clamp01(shadowColor.a) * 255)) +
         (grayscale() ? "g" : "");
}

bool Text::MakeTexture(SDL_Renderer* renderer, const Raster& r, std::string key) {
  Release();
  // Remembered even when it fails, so a look that cannot be drawn is tried (and told) once.
  m_cachedKey = std::move(key);
  m_textureOwner = renderer;
  std::string why;
  SurfacePtr pixels = Rasterise(r, why);
  if (pixels) {
    m_texture.reset(SDL_CreateTextureFromSurface(renderer, pixels.get()));
    BlitCache::Stamp(m_texture.get());
    if (!m_texture) why = std::string("texture: ") + SDL_GetError();
  }
  if (!m_texture) {
    if (!why.empty()) std::fprintf(stderr, "text \"%s\" at %d px is not drawn: %s\n", m_text.c_str(), r.px, why.c_str());
    return false;
  }
  SDL_SetTextureBlendMode(m_texture.get(), SDL_BLENDMODE_BLEND);
  m_texW = pixels->w;
  m_texH = pixels->h;
  return true;
}

SurfacePtr Text::Rasterise(const Raster& r, std::string& why) const {
  TTF_Font* f = Font::Get(font, r.px);
  if (!f) return nullptr;  // the font tells why, once
  Color fillC = m_color;
  fillC.a = 1.f;
  // The weight is a stroke of the fill's own colour; the outline goes around both.
  TTF_SetFontOutline(f, r.weightPx);
  SurfacePtr fill(TTF_RenderUTF8_Blended(f, m_text.c_str(), ToSdl(fillC)));
  TTF_SetFontOutline(f, 0);
  if (!fill) {
    std::string error = TTF_GetError();
    // Only zero-width characters: nothing to draw, and no failure.
    int width = 0;
    if (TTF_SizeUTF8(f, m_text.c_str(), &width, nullptr) != 0 || width > 0) why = "glyphs: " + error;
    return nullptr;
  }
  SurfacePtr outline;
  if (r.outlinePx > 0 && outlineColor.a > 0.f) {
    TTF_SetFontOutline(f, r.weightPx + r.outlinePx);
    outline.reset(TTF_RenderUTF8_Blended(f, m_text.c_str(), ToSdl(outlineColor)));
    TTF_SetFontOutline(f, 0);
    if (!outline) {
      why = std::string("outline: ") + TTF_GetError();
      return nullptr;
    }
  }
  SDL_Surface* body = outline ? outline.get() : fill.get();
  int pad = outline ? r.outlinePx : 0;
  int sx = r.shadowX, sy = r.shadowY;
  SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, body->w + std::abs(sx), body->h + std::abs(sy), 32, SDL_PIXELFORMAT_ARGB8888));
  if (!canvas) {
    why = std::string("surface: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetSurfaceBlendMode(canvas.get(), SDL_BLENDMODE_NONE);
  if (Failed(SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0)), "clear", why)) return nullptr;
  SDL_SetSurfaceBlendMode(canvas.get(), SDL_BLENDMODE_BLEND);
  int ox = sx < 0 ? -sx : 0, oy = sy < 0 ? -sy : 0;
  if (r.shadow) {
    SurfacePtr sh(SDL_ConvertSurfaceFormat(body, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!sh) {
      why = std::string("shadow: ") + SDL_GetError();
      return nullptr;
    }
    // The glyphs' shape darkened to black, at the shadow's alpha.
    SDL_SetSurfaceColorMod(sh.get(), 0, 0, 0);
    SDL_SetSurfaceAlphaMod(sh.get(), static_cast<Uint8>(Clamp01(shadowColor.a) * 255));
    SDL_SetSurfaceBlendMode(sh.get(), SDL_BLENDMODE_BLEND);
    SDL_Rect d{ox + sx, oy + sy, sh->w, sh->h};
    if (Failed(SDL_BlitSurface(sh.get(), nullptr, canvas.get(), &d), "shadow", why)) return nullptr;
  }
  if (outline) {
    SDL_Rect d{ox, oy, outline->w, outline->h};
    if (Failed(SDL_BlitSurface(outline.get(), nullptr, canvas.get(), &d), "outline", why)) return nullptr;
  }
  SDL_Rect d{ox + pad, oy + pad, fill->w, fill->h};
  SDL_SetSurfaceBlendMode(fill.get(), SDL_BLENDMODE_BLEND);
  if (Failed(SDL_BlitSurface(fill.get(), nullptr, canvas.get(), &d), "glyphs", why)) return nullptr;
  return canvas;
}

void Text::Place(RenderContext& ctx, const Affine& world, float pxPerUnit) const {
  Bounds r = rect();
  float tw = m_texW / pxPerUnit, th = m_texH / pxPerUnit;
  float x0 = alignment == Align::Left ? r.min.x : alignment == Align::Right ? r.max.x - tw : r.center().x - tw * 0.5f;
  float y0 = r.center().y - th * 0.5f;
  Color tint{1, 1, 1, m_color.a};
  ctx.DrawTexture(m_texture.get(), m_texW, m_texH, world, {{x0, y0}, {x0 + tw, y0 + th}}, tint);
}

}  // namespace Tilora::Engine
