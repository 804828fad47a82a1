#include "engine/render/RenderContext.h"

#include "engine/core/Node.h"
#include "engine/render/BlitCache.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Tilora::Engine {

RenderContext::RenderContext(SDL_Renderer* r, const Camera& cam, int width, int height)
    : m_renderer(r), m_camPos(cam.node()->position().xy()), m_ppu(static_cast<float>(height) / (2.f * cam.viewHalfHeight())),
      m_width(width), m_height(height), m_cache(&BlitCache::For(r)) {
  SDL_RenderGetScale(r, &m_outX, &m_outY);
  if (!(m_outX > 0.f) || !(m_outY > 0.f)) m_outX = m_outY = 1.f;
}

Vec2 RenderContext::WorldToPixel(Vec2 w) const {
  return {(w.x - m_camPos.x) * m_ppu + m_width * 0.5f, m_height * 0.5f - (w.y - m_camPos.y) * m_ppu};
}

void RenderContext::DrawSprite(Sprite& sprite, const Affine& xform, Bounds rect, Color tint, bool grayscale, Bounds uv) {
  tint.a *= m_groupAlpha;
  if (tint.a <= 0.002f) return;
  Vec2 size = rect.size();
  // The texture covers the whole sprite at the drawn size; uv crops it.
  float pw = std::fabs(size.x * xform.ScaleX() * m_ppu) / std::max(uv.size().x, 1e-3f);
  float ph = std::fabs(size.y * xform.ScaleY() * m_ppu) / std::max(uv.size().y, 1e-3f);
  if (pw < 0.5f || ph < 0.5f) return;
  // Rasterised at the output's own pixel size, so that a sprite at rest (the backdrop above all)
  // is copied as it is, never scaled again, frame after frame.
  SDL_Texture* tex = sprite.TextureFor(m_renderer, static_cast<int>(std::ceil(pw * m_outX)),
                                       static_cast<int>(std::ceil(ph * m_outY)), grayscale);
  if (!tex) return;
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  Blit(tex, tw, th, xform, rect, tint, uv);
}

void RenderContext::DrawTexture(SDL_Texture* tex, int texW, int texH, const Affine& xform, Bounds rect, Color tint) {
  tint.a *= m_groupAlpha;
  if (!tex || tint.a <= 0.002f) return;
  Blit(tex, texW, texH, xform, rect, tint, {{0, 0}, {1, 1}});
}

void RenderContext::DrawRegion(SDL_Texture* tex, const SDL_Rect& src, const Affine& xform, Bounds rect, Color tint) {
  tint.a *= m_groupAlpha;
  if (!tex || tint.a <= 0.002f || src.w <= 0 || src.h <= 0) return;
  Blit(tex, src, xform, rect, tint);
}

void RenderContext::Blit(SDL_Texture* tex, int texW, int texH, const Affine& xform, Bounds rect, Color tint, Bounds uv) {
  const SDL_Rect src{static_cast<int>(uv.min.x * texW), static_cast<int>((1.f - uv.max.y) * texH),
                     std::max(1, static_cast<int>(std::lround(uv.size().x * texW))),
                     std::max(1, static_cast<int>(std::lround(uv.size().y * texH)))};
  Blit(tex, src, xform, rect, tint);
}

void RenderContext::Blit(SDL_Texture* tex, const SDL_Rect& src, const Affine& xform, Bounds rect, Color tint) {
  Vec2 c = WorldToPixel(xform.Apply(rect.center()));
  float w = std::fabs(rect.size().x * xform.ScaleX() * m_ppu);
  float h = std::fabs(rect.size().y * xform.ScaleY() * m_ppu);
  // Skip what lies wholly off screen.
  float reach = std::max(w, h);
  if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > m_width || c.y - reach > m_height) return;
  auto ch = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.f)); };
  BlitCache::Op op;
  op.r = ch(tint.r), op.g = ch(tint.g), op.b = ch(tint.b), op.a = ch(tint.a);
  // Opaque art is copied without blending, unless it is drawn see-through.
  op.blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &op.blend);
  if (op.blend == SDL_BLENDMODE_NONE && tint.a < 0.998f) op.blend = SDL_BLENDMODE_BLEND;
  op.src = src;
  SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
  int flip = SDL_FLIP_NONE;
  if (xform.a * xform.d - xform.b * xform.c < 0) flip |= SDL_FLIP_HORIZONTAL;
  double angle = -xform.RotationDegrees();
  op.kind = BlitCache::Op::Kind::CopyF;
  op.dst = dst;
  if (std::fabs(angle) < 0.01 && flip == SDL_FLIP_NONE) {
    // Within half a pixel of the texture's own size: an unscaled, pixel-aligned copy, which
    // the software renderer does without its slow scaling path.
    if (std::fabs(w * m_outX - src.w) < 0.75f && std::fabs(h * m_outY - src.h) < 0.75f) {
      if (m_outX == 1.f && m_outY == 1.f) {
        op.kind = BlitCache::Op::Kind::Copy;
        op.dst = {static_cast<float>(std::lround(c.x - src.w * 0.5f)), static_cast<float>(std::lround(c.y - src.h * 0.5f)),
                  static_cast<float>(src.w), static_cast<float>(src.h)};
      } else {
        // The same in output pixels, given in render units: a quarter-pixel margin keeps the
        // renderer's rounding on the texture's own size.
        float ox = std::round(c.x * m_outX - src.w * 0.5f), oy = std::round(c.y * m_outY - src.h * 0.5f);
        op.dst = {(ox + 0.25f) / m_outX, (oy + 0.25f) / m_outY, (src.w + 0.25f) / m_outX, (src.h + 0.25f) / m_outY};
      }
    }
  } else {
    op.kind = BlitCache::Op::Kind::CopyEx;
    op.angle = angle;
    op.flip = flip;
  }
  m_cache->Copy(op, tex);
}

}  // namespace Tilora::Engine
