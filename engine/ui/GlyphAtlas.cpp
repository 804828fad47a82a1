#include "engine/ui/GlyphAtlas.h"

#include "engine/base/SdlOwners.h"
#include "engine/render/BlitCache.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace Tilora::Engine {

namespace {

// Pages are small where a software renderer keeps them in the process's memory, large where a
// GPU does (so that a label's glyphs, and the labels drawn one after another, come from one
// texture and go in one draw call); a glyph larger than a page gets a page of its own size.
constexpr int kSoftwarePageSide = 256, kGpuPageSide = 1024;
// When the glyphs kept reach this many pixels, all are dropped and made again as they are drawn.
constexpr long long kMaxPixels = 6LL * kGpuPageSide * kGpuPageSide;
constexpr int kPad = 1;  // transparent pixels around each glyph, so that scaling takes in nothing else

struct GlyphKey {
  std::string font;
  int px, stroke;
  Uint32 ch;
  bool operator<(const GlyphKey& o) const { return std::tie(px, stroke, ch, font) < std::tie(o.px, o.stroke, o.ch, o.font); }
};
// Where a glyph's raster lies, relative to its pen position on the baseline.
struct Entry {
  SDL_Texture* texture = nullptr;  // null: the glyph draws nothing (a space)
  SDL_Rect src{};
  int dx = 0, dy = 0;
};
// A glyph's metrics without a stroke, as SDL_ttf keeps them.
struct Metrics {
  int left = 0, width = 0, top = 0, rows = 0, advance = 0;
};
struct MetricsKey {
  std::string font;
  int px;
  Uint32 ch;
  bool operator<(const MetricsKey& o) const { return std::tie(px, ch, font) < std::tie(o.px, o.ch, o.font); }
};

struct Page {
  TexturePtr texture;
  int w = 0, h = 0, x = 0, y = 0, shelf = 0;  // packed in shelves, left to right, top to bottom
};
struct Atlas {
  int pageSide = kSoftwarePageSide;
  std::vector<Page> pages;
  std::map<GlyphKey, Entry> glyphs;
  long long pixels = 0;
};

unsigned long long s_rasterised = 0;
unsigned long long s_generation = 1;
bool s_retrying = false;  // laying a line out again in an emptied atlas

// Never destroyed at exit (the renderer may be gone): ReleaseAll frees them while it stands.
std::map<SDL_Renderer*, Atlas>& Atlases() {
  static auto* atlases = new std::map<SDL_Renderer*, Atlas>();
  static bool hooked = false;
  if (!hooked) Renderer::OnReleaseTextures(&GlyphAtlas::ReleaseAll), hooked = true;
  return *atlases;
}
std::map<MetricsKey, Metrics>& KnownMetrics() {
  static auto* known = new std::map<MetricsKey, Metrics>();
  return *known;
}

// The next code point of `s` from `i` (a broken sequence reads as U+FFFD, one byte at a time).
Uint32 NextCodePoint(const std::string& s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  const int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  if (n == 0) return ++i, c;
  if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) return ++i, 0xFFFD;
  Uint32 cp = c & (0x3Fu >> n);
  for (int k = 1; k <= n; ++k) {
    const unsigned char next = b(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) return ++i, 0xFFFD;
    cp = cp << 6 | (next & 0x3Fu);
  }
  i += static_cast<std::size_t>(n) + 1;
  return cp;
}

bool MetricsOf(TTF_Font* f, const std::string& font, int px, Uint32 ch, Metrics& m) {
  auto& known = KnownMetrics();
  MetricsKey key{font, px, ch};
  if (auto it = known.find(key); it != known.end()) {
    m = it->second;
    return true;
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  m = {minx, maxx - minx, maxy, maxy - miny, advance};
  if (known.size() > 4096) known.clear();
  known.emplace(std::move(key), m);
  return true;
}

// A place for a w × h raster (its padding included) in the atlas; false when the atlas is full
// or no page can be made (`why` says which).
bool Place(SDL_Renderer* renderer, Atlas& atlas, int w, int h, Page*& page, SDL_Point& at, std::string& why) {
  const int side = atlas.pageSide;
  if (w <= side && h <= side) {
    for (Page& p : atlas.pages) {
      if (p.w != side || p.h != side) continue;
      if (p.x + w > p.w) p.x = 0, p.y += p.shelf, p.shelf = 0;  // the next shelf
      if (p.y + h > p.h) continue;
      at = {p.x, p.y};
      p.x += w;
      p.shelf = std::max(p.shelf, h);
      page = &p;
      return true;
    }
  }
  Page p;
  p.w = std::max(w, side), p.h = std::max(h, side);
  if (atlas.pixels + static_cast<long long>(p.w) * p.h > kMaxPixels) return false;
  p.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p.w, p.h));
  if (!p.texture) {
    why = std::string("texture: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureBlendMode(p.texture.get(), SDL_BLENDMODE_BLEND);
  BlitCache::Stamp(p.texture.get());  // what is written in a page is never written over
  at = {0, 0};
  p.x = w, p.shelf = h;
  atlas.pixels += static_cast<long long>(p.w) * p.h;
  atlas.pages.push_back(std::move(p));
  page = &atlas.pages.back();
  return true;
}

// Rasterises `ch` at the font's current stroke into the atlas. False with `why` on a failure;
// `full` when the atlas has no room left.
bool Rasterise(SDL_Renderer* renderer, Atlas& atlas, TTF_Font* f, int ascent, const Metrics& m, int stroke, Uint32 ch,
               Entry& e, bool& full, std::string& why) {
  ++s_rasterised;
  SurfacePtr s(TTF_RenderGlyph32_Blended(f, ch, SDL_Color{255, 255, 255, 255}));
  if (!s) {
    // A character the font lays out as nothing (a zero-width space): no ink, and no failure.
    char utf8[5] = {};
    const int n = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    for (int k = n - 1; k > 0; --k) utf8[k] = static_cast<char>(0x80 | ((ch >> (6 * (n - 1 - k))) & 0x3F));
    utf8[0] = static_cast<char>(n == 1 ? ch : ((0xF00u >> n) & 0xFF) | (ch >> (6 * (n - 1))));
    int width = -1;
    if (TTF_SizeUTF8(f, utf8, &width, nullptr) == 0 && width == 0) {
      e = {};
      return true;
    }
    why = std::string("glyphs: ") + TTF_GetError();
    return false;
  }
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) s.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!s) {
    why = std::string("glyphs: ") + SDL_GetError();
    return false;
  }
  // Where SDL_ttf put the pen in this one-glyph line: past anything left of it, and the stroke.
  // (`ascent` is the font's without a stroke: SDL_ttf's own grows with the stroke.)
  const int penX = std::max(0, -m.left) + stroke, baseline = std::max(0, m.top - ascent) + stroke + ascent;
  // The raster's inked pixels.
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  SDL_LockSurface(s.get());
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  if (x1 < 0) {
    SDL_UnlockSurface(s.get());
    e = {};
    return true;
  }
  const int w = x1 - x0 + 1 + 2 * kPad, h = y1 - y0 + 1 + 2 * kPad;
  std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
  for (int y = y0; y <= y1; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    std::copy(row + x0, row + x1 + 1, pixels.begin() + static_cast<std::ptrdiff_t>((y - y0 + kPad) * w + kPad));
  }
  SDL_UnlockSurface(s.get());
  Page* page = nullptr;
  SDL_Point at{};
  if (!Place(renderer, atlas, w, h, page, at, why)) {
    full = why.empty();
    return false;
  }
  const SDL_Rect padded{at.x, at.y, w, h};
  if (SDL_UpdateTexture(page->texture.get(), &padded, pixels.data(), w * 4) != 0) {
    why = std::string("texture: ") + SDL_GetError();
    return false;
  }
  e.texture = page->texture.get();
  e.src = {at.x + kPad, at.y + kPad, x1 - x0 + 1, y1 - y0 + 1};
  e.dx = x0 - penX;
  e.dy = y0 - baseline;
  return true;
}

}  // namespace

unsigned long long GlyphAtlas::rasterised() { return s_rasterised; }
unsigned long long GlyphAtlas::generation() { return s_generation; }

void GlyphAtlas::ReleaseAll() {
  Atlases().clear();
  ++s_generation;
}

bool GlyphAtlas::Lay(SDL_Renderer* renderer, const std::string& font, int px, const std::vector<int>& strokes,
                     const std::string& utf8, Line& out, std::string& why) {
  out = Line{};
  why.clear();
  if (strokes.empty() || strokes.size() > out.strokes.size()) {
    why = "a line takes one to three strokes";
    return false;
  }
  TTF_Font* f = Font::Get(font, px);
  if (!f) return false;  // the font tells why, once
  // The pen positions and the line's box, as SDL_ttf lays a line out: each glyph at the pen plus
  // its left bearing. Where the pen stands at each glyph is SDL_ttf's own (its shaping, kerning
  // and rounding): the width it gives the line up to that glyph with two spaces after it, less
  // the glyph's advance and the spaces', is the pen at the glyph.
  struct Placed {
    Uint32 ch;
    Metrics m;
    int pen;
  };
  std::vector<Placed> glyphs;
  const int ascent = TTF_FontAscent(f);
  Metrics space;
  if (!MetricsOf(f, font, px, ' ', space)) {
    why = std::string("glyphs: ") + TTF_GetError();
    return false;
  }
  int pen = 0, minx = 0, maxx = 0, miny = 0, maxy = TTF_FontHeight(f);
  std::string measured;
  for (std::size_t i = 0; i < utf8.size();) {
    const Uint32 ch = NextCodePoint(utf8, i);
    if (ch == 0xFEFF || ch == 0xFFFE) continue;
    Metrics m;
    if (!MetricsOf(f, font, px, ch, m)) {
      why = std::string("glyphs: ") + TTF_GetError();
      return false;
    }
    measured.assign(utf8, 0, i);
    measured += "  ";
    int width = 0;
    if (!glyphs.empty() && TTF_SizeUTF8(f, measured.c_str(), &width, nullptr) == 0 && width > 0)
      pen = width + minx - m.advance - 2 * space.advance;
    else if (!glyphs.empty())
      pen += TTF_GetFontKerningSizeGlyphs32(f, glyphs.back().ch, ch);
    minx = std::min(minx, pen + m.left);
    maxx = std::max(maxx, pen + m.left + m.width);
    miny = std::min(miny, ascent - m.top);
    maxy = std::max(maxy, ascent - m.top + m.rows);
    glyphs.push_back({ch, m, pen});
    pen += m.advance;
  }
  maxx = std::max(maxx, pen);
  if (maxx - minx == 0) return true;  // nothing to draw
  const int widest = strokes.back();
  out.w = maxx - minx + 2 * widest;
  out.h = maxy - miny + 2 * widest;
  const int originX = -minx + widest, baseline = -miny + widest + ascent;

  auto& atlases = Atlases();
  Atlas* atlas = &atlases[renderer];
  if (atlas->pages.empty()) {
    SDL_RendererInfo info{};
    const bool gpu = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) &&
                     std::string(info.name) != "software";
    atlas->pageSide = gpu ? kGpuPageSide : kSoftwarePageSide;
  }
  for (std::size_t k = 0; k < strokes.size(); ++k) {
    bool stroked = false;
    for (const Placed& g : glyphs) {
      if (g.m.width <= 0 || g.m.rows <= 0) continue;  // no ink (a space): nothing to draw in any stroke
      GlyphKey key{font, px, strokes[k], g.ch};
      auto it = atlas->glyphs.find(key);
      if (it == atlas->glyphs.end()) {
        if (!stroked) TTF_SetFontOutline(f, strokes[k]), stroked = true;
        Entry e;
        bool full = false;
        bool made = Rasterise(renderer, *atlas, f, ascent, g.m, strokes[k], g.ch, e, full, why);
        if (!made && full && !s_retrying) {
          // Out of room: start again with this line's glyphs only (the others come back as drawn).
          TTF_SetFontOutline(f, 0);
          ReleaseAll();
          s_retrying = true;
          const bool laid = Lay(renderer, font, px, strokes, utf8, out, why);
          s_retrying = false;
          return laid;
        }
        if (!made) {
          if (full) why = "no room for its glyphs";
          TTF_SetFontOutline(f, 0);
          out = Line{};
          return false;
        }
        it = atlas->glyphs.emplace(std::move(key), e).first;
      }
      const Entry& e = it->second;
      if (e.texture) out.strokes[k].push_back({e.texture, e.src, originX + g.pen + e.dx, baseline + e.dy});
    }
    if (stroked) TTF_SetFontOutline(f, 0);
  }
  return true;
}

}  // namespace Tilora::Engine
