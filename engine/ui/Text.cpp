#include "engine/ui/Text.h"

#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Font.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>

namespace Tilora::Engine {

namespace {
SDL_Color ToSdl(Color c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); };
  return {ch(c.r), ch(c.g), ch(c.b), 255};
}
}  // namespace

Text::~Text() { Release(); }

void Text::OnDisable() { Release(); }

void Text::LateUpdate() {
  Look now{fontSize, alignment, font, outlineColor, outlineWidth, weight, shadowColor, shadowOffset};
  if (now == m_seen) return;
  m_seen = std::move(now);
  Changed();
}

void Text::Release() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  m_texture = nullptr;
  m_cachedKey.clear();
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
  int px = static_cast<int>(std::lround(fontSize * pxPerUnit));
  if (px < 4) return;
  int outlinePx = static_cast<int>(std::lround(outlineWidth * pxPerUnit));
  int weightPx = static_cast<int>(std::lround(weight * pxPerUnit));
  int sx = static_cast<int>(std::lround(shadowOffset.x * pxPerUnit)), sy = static_cast<int>(std::lround(-shadowOffset.y * pxPerUnit));
  bool shadow = shadowColor.a > 0.f && (sx != 0 || sy != 0);
  // Everything the texture is made from, each field separated (so 25,50 is never 255,0).
  auto rgb = [](Color c) {
    SDL_Color s = ToSdl(c);
    return std::to_string(s.r) + ',' + std::to_string(s.g) + ',' + std::to_string(s.b);
  };
  std::string key = m_text + '\x1f' + std::to_string(px) + '\x1f' + std::to_string(outlinePx) + '/' + std::to_string(weightPx) + '\x1f' + std::to_string(sx) + ',' +
                    std::to_string(sy) + '\x1f' + rgb(m_color) + '\x1f' + (outlineColor.a > 0.f ? rgb(outlineColor) : "-") +
                    '\x1f' + std::to_string(static_cast<int>(Clamp01(shadowColor.a) * 255)) + (grayscale() ? "g" : "");
  if (!m_texture || key != m_cachedKey || m_textureOwner != ctx.sdl()) {
    Release();
    TTF_Font* f = Font::Get(font, px);
    if (!f) return;
    Color fillC = m_color;
    fillC.a = 1.f;
    // The weight is a stroke of the fill's own colour; the outline goes around both.
    TTF_SetFontOutline(f, weightPx);
    SDL_Surface* fill = TTF_RenderUTF8_Blended(f, m_text.c_str(), ToSdl(fillC));
    TTF_SetFontOutline(f, 0);
    if (!fill) return;
    SDL_Surface* outline = nullptr;
    if (outlinePx > 0 && outlineColor.a > 0.f) {
      TTF_SetFontOutline(f, weightPx + outlinePx);
      outline = TTF_RenderUTF8_Blended(f, m_text.c_str(), ToSdl(outlineColor));
      TTF_SetFontOutline(f, 0);
    }
    int pad = outline ? outlinePx : 0;
    int wAll = (outline ? outline->w : fill->w) + std::abs(sx);
    int hAll = (outline ? outline->h : fill->h) + std::abs(sy);
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, wAll, hAll, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_NONE);
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0));
    SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_BLEND);
    int ox = sx < 0 ? -sx : 0, oy = sy < 0 ? -sy : 0;
    SDL_Surface* body = outline ? outline : fill;
    if (shadow) {
      SDL_Surface* sh = SDL_ConvertSurfaceFormat(body, SDL_PIXELFORMAT_ARGB8888, 0);
      // The glyphs' shape darkened to black, at the shadow's alpha.
      SDL_SetSurfaceColorMod(sh, 0, 0, 0);
      SDL_SetSurfaceAlphaMod(sh, static_cast<Uint8>(Clamp01(shadowColor.a) * 255));
      SDL_SetSurfaceBlendMode(sh, SDL_BLENDMODE_BLEND);
      SDL_Rect d{ox + sx, oy + sy, sh->w, sh->h};
      SDL_BlitSurface(sh, nullptr, canvas, &d);
      SDL_FreeSurface(sh);
    }
    if (outline) {
      SDL_Rect d{ox, oy, outline->w, outline->h};
      SDL_BlitSurface(outline, nullptr, canvas, &d);
    }
    SDL_Rect d{ox + pad, oy + pad, fill->w, fill->h};
    SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(fill, nullptr, canvas, &d);
    SDL_FreeSurface(fill);
    if (outline) SDL_FreeSurface(outline);
    m_texture = SDL_CreateTextureFromSurface(ctx.sdl(), canvas);
    m_texW = canvas->w;
    m_texH = canvas->h;
    SDL_FreeSurface(canvas);
    if (!m_texture) return;
    SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_BLEND);
    m_cachedKey = key;
    m_textureOwner = ctx.sdl();
  }
  // Place the text's box in its rectangle: aligned horizontally, centred vertically.
  Bounds r = rect();
  float tw = m_texW / pxPerUnit, th = m_texH / pxPerUnit;
  float x0 = alignment == Align::Left ? r.min.x : alignment == Align::Right ? r.max.x - tw : r.center().x - tw * 0.5f;
  float y0 = r.center().y - th * 0.5f;
  Color tint{1, 1, 1, m_color.a};
  ctx.DrawTexture(m_texture, m_texW, m_texH, w, {{x0, y0}, {x0 + tw, y0 + th}}, tint);
}

}  // namespace Tilora::Engine
