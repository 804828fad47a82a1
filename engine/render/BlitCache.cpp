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
// A frame that changes more than this share of the output is drawn whole (and may keep copies).
constexpr long long kPartialPercent = 50;
// A kept copy that frames drawn in part have not put back for this many frames goes (the mode
// buttons while only the logo breathes above them); made again, it is kept again.
constexpr unsigned long long kUnusedFrames = 120;

bool s_enabled = true;

// Left alive at exit: the kept textures go through ReleaseAll while their renderer still stands.
std::map<SDL_Renderer*, std::unique_ptr<BlitCache>>& Caches() {
  static auto* caches = new std::map<SDL_Renderer*, std::unique_ptr<BlitCache>>();
  return *caches;
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

long long Area(const SDL_Rect& r) { return Empty(r) ? 0 : static_cast<long long>(r.w) * r.h; }

// Edges are half open: a rectangle ending at x = 100 does not overlap one starting there.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return Empty(inner) || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
                          inner.y + inner.h <= outer.y + outer.h);
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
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
      // SDL turns the copy about its centre, so half the diagonal covers every angle: 300 x 400
      // gives 250, plus 3 for rounding.
      const double cx = d.x + d.w * 0.5, cy = d.y + d.h * 0.5;
      const double r = std::sqrt(static_cast<double>(d.w) * d.w + static_cast<double>(d.h) * d.h) * 0.5 + 3.0;
      x0 = std::floor(cx - r), y0 = std::floor(cy - r), x1 = std::ceil(cx + r), y1 = std::ceil(cy + r);
      break;
    }
  }
  // Clamped while still double, since converting a value outside int's range is undefined. An op
  // wholly off screen ends up with an empty reach.
  const int ix0 = static_cast<int>(std::clamp(x0, 0.0, static_cast<double>(width)));
  const int iy0 = static_cast<int>(std::clamp(y0, 0.0, static_cast<double>(height)));
  const int ix1 = static_cast<int>(std::clamp(x1, 0.0, static_cast<double>(width)));
  const int iy1 = static_cast<int>(std::clamp(y1, 0.0, static_cast<double>(height)));
  return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

// Whether the software renderer makes `op` cut to a clip rectangle the same, pixel for pixel,
// as it makes it whole: a copy at the texture's own size, or a scaled one that reaches past the
// output (scaled whole into a buffer of its own, then copied). Scaled within the output, the
// renderer scales only the part inside the clip, and may round the rest of it otherwise.
bool Cuttable(const BlitCache::Op& op, int width, int height) {
  using Kind = BlitCache::Op::Kind;
  if (op.kind == Kind::Clear || op.kind == Kind::Copy) return true;
  if (op.kind == Kind::CopyEx) return false;
  const int x = static_cast<int>(op.dst.x), y = static_cast<int>(op.dst.y);
  const int w = static_cast<int>(op.dst.w), h = static_cast<int>(op.dst.h);
  return (w == op.src.w && h == op.src.h) || x < 0 || y < 0 || x + w > width || y + h > height;
}

}  // namespace

// An op without a texture identity is not equal even to itself, so a key that holds one never
// matches and the copy above it is drawn anew. `reach` is left out because it follows from the
// other fields and the output size, and BeginFrame empties the cache when that size changes.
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

// Destroys the caches themselves, so a reference obtained from For must not be used after this.
void BlitCache::ReleaseAll() {
  Caches().clear();
}

void BlitCache::Stamp(SDL_Texture* texture) {
  static std::uintptr_t serial = 0;
  // Counted up before use, so the first identity is 1 and 0 stays free for textures without one.
  // The number sits in SDL's user data pointer, which is never dereferenced.
  if (texture) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(++serial));
}

void BlitCache::SetEnabled(bool enabled) {
  s_enabled = enabled;
  ReleaseAll();
}

void BlitCache::BeginFrame(int width, int height, Uint8 r, Uint8 g, Uint8 b) {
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
    m_haveLast = false;
  }
  m_on = on;
  m_width = width;
  m_height = height;
  ++m_frame;
  m_calls = 1;  // the clear
  m_callTexture = nullptr;
  m_callBlend = SDL_BLENDMODE_INVALID;
  m_plan.clear();
  if (!m_on) {
    SDL_SetRenderDrawColor(m_renderer, r, g, b, 255);
    SDL_RenderClear(m_renderer);
    return;
  }
  Planned clear;
  clear.op.kind = Op::Kind::Clear;
  clear.op.r = r, clear.op.g = g, clear.op.b = b;
  clear.op.reach = {0, 0, width, height};
  m_plan.push_back(std::move(clear));
}

bool BlitCache::Worth(const Op& op) const {
  // 200 x 100 is 20000 pixels and just qualifies. An opaque, unscaled, untinted copy does not:
  // putting it back would cost the same plain copy.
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
  if (op.kind == Op::Kind::CopyF) {
    // The software renderer places a copy at whole pixels, cut towards zero: copies that differ
    // only below a pixel are the same copy.
    op.dst = {std::trunc(op.dst.x), std::trunc(op.dst.y), std::trunc(op.dst.w), std::trunc(op.dst.h)};
  }
  op.reach = Reach(op, m_width, m_height);
  Planned p;
  p.op = op;
  p.texture = texture;
  m_plan.push_back(std::move(p));
}

void BlitCache::Plan() {
  for (std::size_t i = 1; i < m_plan.size(); ++i) {
    Planned& p = m_plan[i];
    if (!Worth(p.op)) continue;
    std::vector<Op> key{p.op};
    for (std::size_t j = 0; j < i; ++j)
      if (Overlap(m_plan[j].op.reach, p.op.reach)) key.push_back(m_plan[j].op);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
      if (m_entries[e].key == key) {
        p.entry = static_cast<int>(e);
        m_entries[e].frame = m_frame;
        break;
      }
    }
    if (p.entry < 0) p.key = std::move(key);
  }
}

void BlitCache::Demote() {
  for (std::size_t i = m_plan.size(); i-- > 1;) {
    Planned& p = m_plan[i];
    if (p.entry < 0) continue;
    const SDL_Rect& band = m_entries[static_cast<std::size_t>(p.entry)].covered;  // what it lacks
    if (Empty(band)) continue;
    bool back = false;
    for (std::size_t j = i + 1; j < m_plan.size() && !back; ++j) {
      if (m_plan[j].capture && Overlap(m_plan[j].op.reach, band)) break;
      back = m_plan[j].entry >= 0 && Contains(m_plan[j].op.reach, band);
    }
    if (back) continue;
    // Made as it first was, and kept again whole (or cut another way) once made alike.
    m_entries[static_cast<std::size_t>(p.entry)].frame = 0;
    p.entry = -1;
  }
}

bool BlitCache::Changed(SDL_Rect& out) const {
  const std::size_t n = m_plan.size(), m = m_lastOps.size();
  std::size_t head = 0;
  while (head < n && head < m && m_plan[head].op == m_lastOps[head]) ++head;
  if (head == n && n == m) return false;
  std::size_t tail = 0;
  while (tail < n - head && tail < m - head && m_plan[n - 1 - tail].op == m_lastOps[m - 1 - tail]) ++tail;
  SDL_Rect d{};
  for (std::size_t i = head; i < n - tail; ++i) d = Union(d, m_plan[i].op.reach);
  for (std::size_t i = head; i < m - tail; ++i) d = Union(d, m_lastOps[i].reach);
  for (bool grown = true; grown && !Empty(d);) {
    grown = false;
    for (const Planned& p : m_plan) {
      if (p.entry >= 0 || Cuttable(p.op, m_width, m_height) || !Overlap(p.op.reach, d) || Contains(d, p.op.reach)) continue;
      d = Union(d, p.op.reach);
      grown = true;
    }
  }
  out = d;
  return true;
}

void BlitCache::Run(const SDL_Rect* clip) {
  const Op& clear = m_plan.front().op;
  SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, 255);
  if (clip) {
    // A clear takes no clip: the same colour filled over the clip's pixels only.
    SDL_RenderSetClipRect(m_renderer, clip);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(m_renderer, clip);
  } else {
    SDL_RenderClear(m_renderer);
  }
  for (std::size_t i = 1; i < m_plan.size(); ++i) {
    Planned& p = m_plan[i];
    if (clip && !Overlap(p.op.reach, *clip)) continue;
    const bool whole = !clip || Contains(*clip, p.op.reach);  // its pixels are all on the output now
    if (p.entry < 0) {
      Make(p.op, p.texture);
      if (p.capture && Capture(p.op, std::move(p.key))) Crop(i, m_entries.size() - 1);
      continue;
    }
    const auto e = static_cast<std::size_t>(p.entry);
    m_entries[e].drawn = m_frame;
    for (const Strip& s : m_entries[e].pixels) {
      SDL_RenderCopy(m_renderer, s.pixels.get(), nullptr, &s.at);
      Count(s.pixels.get(), SDL_BLENDMODE_NONE);
    }
    ++m_reused;
    if (whole && Empty(m_entries[e].covered)) Crop(i, e);
  }
  if (clip) SDL_RenderSetClipRect(m_renderer, nullptr);
}

void BlitCache::Crop(std::size_t i, std::size_t entry) {
  Entry& e = m_entries[entry];
  const SDL_Rect r = m_plan[i].op.reach;
  // The largest part of it that one later copy kept (or being kept) covers; each frame checks
  // that it still comes back over it (Demote).
  SDL_Rect band{};
  for (std::size_t j = i + 1; j < m_plan.size(); ++j) {
    const Planned& later = m_plan[j];
    if (later.entry < 0 && !later.capture) continue;
    SDL_Rect b{};
    if (SDL_IntersectRect(&r, &later.op.reach, &b) && Area(b) > Area(band)) band = b;
  }
  if (Area(band) * 4 < Area(r)) return;
  // What is left around it: the rows above and below, and beside it the rows it spans.
  const SDL_Rect rest[4] = {{r.x, r.y, r.w, band.y - r.y},
                            {r.x, band.y + band.h, r.w, r.y + r.h - band.y - band.h},
                            {r.x, band.y, band.x - r.x, band.h},
                            {band.x + band.w, band.y, r.x + r.w - band.x - band.w, band.h}};
  std::vector<Strip> strips;
  for (const SDL_Rect& s : rest) {
    if (Empty(s)) continue;
    TexturePtr t = ReadBack(s);  // the copy was just made or put back here, whole
    if (!t) return;
    strips.push_back({s, std::move(t)});
  }
  for (const Strip& kept : strips) m_keptPixels += Area(kept.at);
  m_keptPixels -= Area(r);
  e.pixels = std::move(strips);
  e.covered = band;
}

TexturePtr BlitCache::ReadBack(const SDL_Rect& r) {
  std::vector<Uint32> buffer(static_cast<std::size_t>(Area(r)));
  const int pitch = r.w * 4;
  if (SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_ARGB8888, buffer.data(), pitch) != 0) return nullptr;
  TexturePtr t(SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, r.w, r.h));
  if (!t || SDL_UpdateTexture(t.get(), nullptr, buffer.data(), pitch) != 0 ||
      SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE) != 0)
    return nullptr;
  return t;
}

bool BlitCache::Capture(const Op& op, std::vector<Op> key) {
  const SDL_Rect& r = op.reach;
  const long long pixels = Area(r);
  if (m_keptPixels + pixels > kKeptScreens * m_width * m_height) return false;
  TexturePtr t = ReadBack(r);
  if (!t) return false;
  Entry e;
  e.key = std::move(key);
  e.pixels.push_back({r, std::move(t)});
  e.frame = e.drawn = m_frame;
  m_entries.push_back(std::move(e));
  m_keptPixels += pixels;
  return true;
}

void BlitCache::EndFrame(SDL_Rect* changed) {
  const SDL_Rect whole{0, 0, m_width, m_height};
  if (!m_on) {
    m_lastCalls = m_calls;
    if (changed) *changed = whole;
    return;
  }
  Plan();
  Demote();
  SDL_Rect clip{};
  bool cut = false;
  if (changed && m_haveLast) {
    if (!Changed(clip)) {
      // Nothing differs from what the output holds: nothing to draw.
      *changed = {};
      m_plan.clear();
      return;
    }
    cut = Area(clip) * 100 <= kPartialPercent * Area(whole);
    // A copy ready to be kept that the cut would draw in part (the backdrop under a breathing
    // logo): drawn whole once, it is kept, and later cuts put it back instead of making it.
    for (const Planned& p : m_plan) {
      if (!cut) break;
      if (p.key.empty() || !Overlap(p.op.reach, clip) || Contains(clip, p.op.reach) ||
          m_keptPixels + Area(p.op.reach) > kKeptScreens * Area(whole))
        continue;
      cut = std::none_of(m_seen.begin(), m_seen.end(), [&](const Entry& e) { return e.key == p.key; });
    }
  }
  // Made alike on the frame before (or earlier in this one): worth keeping, where it is drawn
  // whole (a cut frame draws the pixels under a copy right only inside the cut).
  for (Planned& p : m_plan) {
    if (p.entry >= 0 || p.key.empty()) continue;
    auto seen = std::find_if(m_seen.begin(), m_seen.end(), [&](const Entry& e) { return e.key == p.key; });
    if (seen == m_seen.end()) {
      Entry e;
      e.key = p.key;
      e.frame = m_frame;
      m_seen.push_back(std::move(e));
    } else if (cut && !Contains(clip, p.op.reach)) {
      seen->frame = m_frame;
    } else {
      m_seen.erase(seen);
      p.capture = true;
    }
  }
  Demote();
  Run(cut ? &clip : nullptr);
  if (changed) *changed = cut ? clip : whole;
  if (!cut) m_lastCalls = m_calls;
  m_lastOps.clear();
  for (const Planned& p : m_plan) m_lastOps.push_back(p.op);
  m_haveLast = true;
  m_plan.clear();
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->frame == m_frame && it->drawn + kUnusedFrames >= m_frame) {
      ++it;
      continue;
    }
    for (const Strip& s : it->pixels) m_keptPixels -= Area(s.at);
    it = m_entries.erase(it);
  }
  std::erase_if(m_seen, [this](const Entry& e) { return e.frame != m_frame; });
}

}  // namespace Tilora::Engine
