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

// Lays `src` over `dst` with its top-left at (x, y), both ARGB8888 with straight alpha: the
// colour of an edge over nothing stays its own (a blit would darken it toward the empty black).
// `solid` draws src's shape in that colour instead; `alpha` scales its coverage.
void Over(SDL_Surface* dst, SDL_Surface* src, int x, int y, const SDL_Color* solid, float alpha) {
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(dst->w, x + src->w), y1 = std::min(dst->h, y + src->h);
  const auto scale = static_cast<Uint32>(std::lround(Clamp01(alpha) * 255.f));
  if (x0 >= x1 || y0 >= y1 || scale == 0) return;
  SDL_LockSurface(src);
  SDL_LockSurface(dst);
  for (int py = y0; py < y1; ++py) {
    const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + (py - y) * src->pitch) + (x0 - x);
    auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + py * dst->pitch) + x0;
    for (int px = x0; px < x1; ++px, ++s, ++d) {
      const Uint32 sa = ((*s >> 24) * scale + 127) / 255;
      if (sa == 0) continue;
      Uint32 sr = (*s >> 16) & 255, sg = (*s >> 8) & 255, sb = *s & 255;
      if (solid) sr = solid->r, sg = solid->g, sb = solid->b;
      const Uint32 da = *d >> 24;
      if (sa == 255 || da == 0) {
        *d = sa << 24 | sr << 16 | sg << 8 | sb;
        continue;
      }
      // Weights of the two colours, in 255ths squared: the source's sa × 255, what shows of the
      // destination da × (255 − sa).
      const Uint32 ws = sa * 255, wd = da * (255 - sa), w = ws + wd;
      auto mix = [&](Uint32 a, Uint32 b) { return (a * ws + b * wd + w / 2) / w; };
      *d = ((w + 127) / 255) << 24 | mix(sr, (*d >> 16) & 255) << 16 | mix(sg, (*d >> 8) & 255) << 8 | mix(sb, *d & 255);
    }
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(src);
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
  // SDL_ttf's outline draws only a band around each glyph's contour, so a weight or an outline
  // is a stroke laid under the plain glyphs: outline (weight + outline wide), then the weight's
  // stroke in the fill colour, then the glyphs themselves. A stroke of n pixels grows the
  // glyphs' surface by n on every side, so each layer sits n pixels further in.
  Color fillC = m_color;
  fillC.a = 1.f;
  const bool outlined = r.outlinePx > 0 && outlineColor.a > 0.f;
  auto glyphs = [&](int stroke, Color c, const char* what) {
    TTF_SetFontOutline(f, stroke);
    SurfacePtr s(TTF_RenderUTF8_Blended(f, m_text.c_str(), ToSdl(c)));
    TTF_SetFontOutline(f, 0);
    if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!s) why = std::string(what) + ": " + TTF_GetError();
    return s;
  };
  SurfacePtr plain = glyphs(0, fillC, "glyphs");
  if (!plain) {
    // Only zero-width characters: nothing to draw, and no failure.
    int width = 0;
    if (TTF_SizeUTF8(f, m_text.c_str(), &width, nullptr) == 0 && width == 0) why.clear();
    return nullptr;
  }
  SurfacePtr weighted, outline;
  if (r.weightPx > 0 && !(weighted = glyphs(r.weightPx, fillC, "weight"))) return nullptr;
  if (outlined && !(outline = glyphs(r.weightPx + r.outlinePx, outlineColor, "outline"))) return nullptr;
  const SDL_Surface* outer = outline ? outline.get() : weighted ? weighted.get() : plain.get();
  auto surface = [&why](int w, int h) {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) why = std::string("surface: ") + SDL_GetError();
    else if (Failed(SDL_FillRect(out.get(), nullptr, 0), "clear", why)) out.reset();
    return out;
  };
  SurfacePtr body = surface(outer->w, outer->h);
  if (!body) return nullptr;
  const int pad = outline ? r.outlinePx : 0;
  if (outline) Over(body.get(), outline.get(), 0, 0, nullptr, 1.f);
  if (weighted) Over(body.get(), weighted.get(), pad, pad, nullptr, 1.f);
  const int in = pad + (weighted ? r.weightPx : 0);
  Over(body.get(), plain.get(), in, in, nullptr, 1.f);
  if (!r.shadow) return body;
  // The body's shape in black at the shadow's alpha, under it.
  const int sx = r.shadowX, sy = r.shadowY;
  SurfacePtr canvas = surface(body->w + std::abs(sx), body->h + std::abs(sy));
  if (!canvas) return nullptr;
  const int ox = sx < 0 ? -sx : 0, oy = sy < 0 ? -sy : 0;
  const SDL_Color black{0, 0, 0, 255};
  Over(canvas.get(), body.get(), ox + sx, oy + sy, &black, Clamp01(shadowColor.a));
  Over(canvas.get(), body.get(), ox, oy, nullptr, 1.f);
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
