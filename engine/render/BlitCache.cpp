#include "engine/render/BlitCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

namespace Tilora::Engine {

namespace {

// Copies smaller than this many pixels are cheap enough as they are.
constexpr long long kWorthPixels = 20000;
// The pixels kept for one renderer, in screens of its output.
constexpr long long kKeptScreens = 4;

bool s_enabled = true;

// Left alive at exit: the kept textures go through ReleaseAll while their renderer still stands.
std::map<SDL_Renderer*, std::unique_ptr<BlitCache>>& Caches() {
  static auto* caches = new std::map<SDL_Renderer*, std::unique_ptr<BlitCache>>();
  return *caches;
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The pixels `op` may change, with a margin for the renderer's rounding, within the output.
SDL_Rect Reach(const BlitCache::Op& op, int width, int height) {
  double x0 = 0, y0 = 0, x1 = width, y1 = height;
  const SDL_FRect& d = op.dst;
  switch (op.kind) {
    case BlitCache::Op::Kind::Clear: break;
    case BlitCache::Op::Kind::Copy: x0 = d.x, y0 = d.y, x1 = d.x + d.w, y1 = d.y + d.h; break;
    case BlitCache::Op::Kind::CopyF:
      x0 = std::floor(d.x) - 1, y0 = std::floor(d.y) - 1;
      x1 = std::ceil(d.x + d.w) + 1, y1 = std::ceil(d.y + d.h) + 1;
      break;
    case BlitCache::Op::Kind::CopyEx: {
      const double cx = d.x + d.w * 0.5, cy = d.y + d.h * 0.5;
      const double r = std::sqrt(static_cast<double>(d.w) * d.w + static_cast<double>(d.h) * d.h) * 0.5 + 3.0;
      x0 = std::floor(cx - r), y0 = std::floor(cy - r), x1 = std::ceil(cx + r), y1 = std::ceil(cy + r);
      break;
    }
  }
  const int ix0 = static_cast<int>(std::clamp(x0, 0.0, static_cast<double>(width)));
  const int iy0 = static_cast<int>(std::clamp(y0, 0.0, static_cast<double>(height)));
  const int ix1 = static_cast<int>(std::clamp(x1, 0.0, static_cast<double>(width)));
  const int iy1 = static_cast<int>(std::clamp(y1, 0.0, static_cast<double>(height)));
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

}  // namespace

bool BlitCache::Op::operator==(const Op& o) const {
  if (kind != o.kind) return false;
  if (kind == Kind::Clear) return r == o.r && g == o.g && b == o.b;
  return texture != 0 && texture == o.texture && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w &&
         src.h == o.src.h && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h &&
         angle == o.angle && flip == o.flip && r == o.r && g == o.g && b == o.b && a == o.a && blend == o.blend;
}

BlitCache& BlitCache::For(SDL_Renderer* renderer) {
  std::unique_ptr<BlitCache>& c = Caches()[renderer];
  if (!c) c.reset(new BlitCache(renderer));
  return *c;
}

void BlitCache::ReleaseAll() {
  Caches().clear();
}

void BlitCache::Stamp(SDL_Texture* texture) {
  static std::uintptr_t serial = 0;
  if (texture) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(++serial));
}

void BlitCache::SetEnabled(bool enabled) {
  s_enabled = enabled;
  ReleaseAll();
}

void BlitCache::BeginFrame(int width, int height, Uint8 r, Uint8 g, Uint8 b) {
  SDL_SetRenderDrawColor(m_renderer, r, g, b, 255);
  SDL_RenderClear(m_renderer);
  // Read back and put in place pixel for pixel: a software renderer drawing at its own size.
  SDL_RendererInfo info{};
  float sx = 0.f, sy = 0.f;
  int ow = 0, oh = 0;
  SDL_Rect viewport{};
  SDL_RenderGetScale(m_renderer, &sx, &sy);
  SDL_RenderGetViewport(m_renderer, &viewport);
  const bool on = s_enabled && SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                  SDL_GetRendererOutputSize(m_renderer, &ow, &oh) == 0 && ow == width && oh == height && sx == 1.f &&
                  sy == 1.f && viewport.x == 0 && viewport.y == 0 && !SDL_RenderIsClipEnabled(m_renderer);
  if (!on || width != m_width || height != m_height) {
    m_entries.clear();
    m_seen.clear();
    m_keptPixels = 0;
  }
  m_on = on;
  m_width = width;
  m_height = height;
  ++m_frame;
  m_calls = 1;  // the clear
  m_callTexture = nullptr;
  m_callBlend = SDL_BLENDMODE_INVALID;
  m_ops.clear();
  Op clear;
  clear.kind = Op::Kind::Clear;
  clear.r = r, clear.g = g, clear.b = b;
  clear.reach = {0, 0, width, height};
  m_ops.push_back(clear);
}

bool BlitCache::Worth(const Op& op) const {
  if (op.texture == 0 || static_cast<long long>(op.reach.w) * op.reach.h < kWorthPixels) return false;
  const bool scaled = op.src.w != static_cast<int>(op.dst.w) || op.src.h != static_cast<int>(op.dst.h);
  return op.kind == Op::Kind::CopyEx || scaled || op.blend != SDL_BLENDMODE_NONE || op.r != 255 || op.g != 255 ||
         op.b != 255 || op.a != 255;
}

void BlitCache::Count(const SDL_Texture* texture, SDL_BlendMode blend) {
  if (texture == m_callTexture && blend == m_callBlend) return;
  ++m_calls;
  m_callTexture = texture;
  m_callBlend = blend;
}

void BlitCache::Make(const Op& op, SDL_Texture* texture) {
  Count(texture, op.blend);
  SDL_SetTextureColorMod(texture, op.r, op.g, op.b);
  SDL_SetTextureAlphaMod(texture, op.a);
  SDL_BlendMode own = op.blend;
  SDL_GetTextureBlendMode(texture, &own);
  if (own != op.blend) SDL_SetTextureBlendMode(texture, op.blend);
  switch (op.kind) {
    case Op::Kind::Copy: {
      const SDL_Rect d{static_cast<int>(op.dst.x), static_cast<int>(op.dst.y), static_cast<int>(op.dst.w),
                       static_cast<int>(op.dst.h)};
      SDL_RenderCopy(m_renderer, texture, &op.src, &d);
      break;
    }
    case Op::Kind::CopyF: SDL_RenderCopyF(m_renderer, texture, &op.src, &op.dst); break;
    case Op::Kind::CopyEx:
      SDL_RenderCopyExF(m_renderer, texture, &op.src, &op.dst, op.angle, nullptr, static_cast<SDL_RendererFlip>(op.flip));
      break;
    case Op::Kind::Clear: break;
  }
  if (own != op.blend) SDL_SetTextureBlendMode(texture, own);
}

void BlitCache::Copy(Op op, SDL_Texture* texture) {
  if (!m_on) {
    Make(op, texture);
    return;
  }
  op.texture = reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(texture));
  op.reach = Reach(op, m_width, m_height);
  if (!Worth(op)) {
    Make(op, texture);
    m_ops.push_back(op);
    return;
  }
  std::vector<Op> key{op};
  for (const Op& before : m_ops)
    if (Overlap(before.reach, op.reach)) key.push_back(before);
  m_ops.push_back(op);
  for (Entry& e : m_entries) {
    if (e.key == key) {
      SDL_RenderCopy(m_renderer, e.pixels.get(), nullptr, &op.reach);
      Count(e.pixels.get(), SDL_BLENDMODE_NONE);
      e.frame = m_frame;
      ++m_reused;
      return;
    }
  }
  Make(op, texture);
  // Made alike on the frame before (or earlier in this one): worth keeping.
  auto seen = std::find_if(m_seen.begin(), m_seen.end(), [&](const Entry& e) { return e.key == key; });
  if (seen == m_seen.end()) {
    m_seen.push_back({std::move(key), nullptr, m_frame});
    return;
  }
  m_seen.erase(seen);
  Capture(op, std::move(key));
}

bool BlitCache::Capture(const Op& op, std::vector<Op> key) {
  const SDL_Rect& r = op.reach;
  const long long pixels = static_cast<long long>(r.w) * r.h;
  if (m_keptPixels + pixels > kKeptScreens * m_width * m_height) return false;
  std::vector<Uint32> buffer(static_cast<std::size_t>(pixels));
  const int pitch = r.w * 4;
  if (SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_ARGB8888, buffer.data(), pitch) != 0) return false;
  TexturePtr t(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, r.w, r.h));
  if (!t || SDL_UpdateTexture(t.get(), nullptr, buffer.data(), pitch) != 0 ||
      SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE) != 0)
    return false;
  m_entries.push_back({std::move(key), std::move(t), m_frame});
  m_keptPixels += pixels;
  return true;
}

void BlitCache::EndFrame() {
  m_lastCalls = m_calls;
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->frame == m_frame) {
      ++it;
      continue;
    }
    const SDL_Rect& r = it->key.front().reach;
    m_keptPixels -= static_cast<long long>(r.w) * r.h;
    it = m_entries.erase(it);
  }
  std::erase_if(m_seen, [this](const Entry& e) { return e.frame != m_frame; });
}

}  // namespace Tilora::Engine
