#include "engine/render/Sprite.h"

#include "engine/assets/Resources.h"
#include "engine/base/StdCompat.h"
#include "engine/render/BlitCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace Tilora::Engine {

namespace {
// Both live for the whole process (never destroyed at exit, when SDL is already gone).
std::map<std::string, Sprite::Ptr>& Cache() {
  static auto* c = new std::map<std::string, Sprite::Ptr>();
  static unsigned long long generation = 0;
  if (generation != Resources::Generation()) {  // other asset roots: load again
    c->clear();
    generation = Resources::Generation();
  }
  return *c;
}

// The largest raster of a sprite on either side: enough for a sprite across the largest screen,
// and a bound on the memory a texture can take (16 MB).
constexpr int kMaxRasterSide = 2048;
// Side of the raster made at load to prove the whole file can be drawn.
constexpr float kProbeSide = 32.f;
std::vector<Sprite*>& Live() {
  static auto* v = new std::vector<Sprite*>();
  return *v;
}

// The leading numbers of attribute `name` of the root <svg> element: "120" and "120px" give
// {120}, "0 0 120 120" gives four. Empty when absent.
std::vector<float> RootNumbers(const std::string& root, const std::string& name) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (auto at = root.find(name); at != std::string::npos; at = root.find(name, at + 1)) {
    if (at == 0 || !blank(root[at - 1])) continue;
    std::size_t i = at + name.size();
    while (i < root.size() && blank(root[i])) ++i;
    if (i >= root.size() || root[i] != '=') continue;
    ++i;
    while (i < root.size() && blank(root[i])) ++i;
    if (i >= root.size() || (root[i] != '"' && root[i] != '\'')) continue;
    const auto close = root.find(root[i], i + 1);
    if (close == std::string::npos) return {};
    std::vector<float> out;
    const char* p = root.data() + i + 1;
    const char* end = root.data() + close;
    for (;;) {
      while (p < end && (blank(*p) || *p == ',')) ++p;
      float v = 0.f;
      auto [next, ec] = FloatFromChars(p, end, v);
      if (ec != std::errc() || !std::isfinite(v)) break;
      out.push_back(v);
      p = next;
    }
    return out;
  }
  return {};
}

Vec2 ParseSize(const std::string& name, const std::string& svg, float& ppu, float& maxScale) {
  auto start = svg.find("<svg");
  if (start == std::string::npos) throw std::runtime_error("sprite \"" + name + "\" is not an SVG");
  auto end = svg.find('>', start);
  std::string root = svg.substr(start, end == std::string::npos ? std::string::npos : end - start);
  auto first = [&](const char* attr) {
    auto v = RootNumbers(root, attr);
    return v.empty() ? 0.f : v[0];
  };
  float w = first("width"), h = first("height");
  if (w <= 0 || h <= 0) {
    if (auto vb = RootNumbers(root, "viewBox"); vb.size() == 4) w = vb[2], h = vb[3];
  }
  if (w <= 0 || h <= 0) throw std::runtime_error("sprite \"" + name + "\" has no width and height");
  if (float p = first("data-ppu"); p > 0) ppu = p;
  if (float m = first("data-max-scale"); m > 0) maxScale = m;
  return {w, h};
}

int Bucket(int v) {
  // Small sprites are rasterised at their exact size, so they blit without scaling; large ones
  // in steps, so a scaling animation makes few textures.
  if (v < 1) v = 1;
  int step = v <= 160 ? 1 : v < 512 ? 8 : 16;
  v = (v + step - 1) / step * step;
  return v > kMaxRasterSide ? kMaxRasterSide : v;
}

// The SVG drawn at w × h; null when it cannot be, with the sentence that says so in `why`.
SurfacePtr Rasterise(const std::string& name, const std::string& svg, int w, int h, std::string& why) {
  RWopsPtr rw(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())));
  SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw.get(), w, h) : nullptr);
  if (!s) why = "sprite \"" + name + "\" cannot be drawn: " + IMG_GetError();
  return s;
}

// Whether `renderer` scales textures on a GPU (with its filtering, at no cost per pixel); the
// software renderer scales on the CPU, so smooth art is drawn there at its own size as well.
bool GpuScales(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) &&
         std::string(info.name) != "software";
}

// The rasteriser's RGBA as ARGB8888, the layout textures and the software renderer's blits take
// best: red and blue swapped in place, and the same pixels seen in that layout (a converted copy
// of a raster as large as the screen would double what it takes). A copy for any other layout.
SurfacePtr AsArgb(SDL_Surface* raw) {
  if (raw->format->format != SDL_PIXELFORMAT_ABGR8888 || SDL_MUSTLOCK(raw))
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
  for (int y = 0; y < raw->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(raw->pixels) + y * raw->pitch);
    for (int x = 0; x < raw->w; ++x) {
      const Uint32 p = row[x];
      row[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(raw->pixels, raw->w, raw->h, 32, raw->pitch,
                                                       SDL_PIXELFORMAT_ARGB8888));
}

bool Opaque(SDL_Surface* s) {
  SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

void Desaturate(SDL_Surface* s) {
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      Uint8 r, g, b, a;
      SDL_GetRGBA(row[x], s->format, &r, &g, &b, &a);
      auto l = static_cast<Uint8>(0.299f * r + 0.587f * g + 0.114f * b);
      row[x] = SDL_MapRGBA(s->format, l, l, l, a);
    }
  }
  SDL_UnlockSurface(s);
}
}  // namespace

Sprite::Sprite(Head head)
    : m_path(std::move(head.path)), m_svg(std::move(head.svg)), m_pixelSize(head.size), m_ppu(head.ppu),
      m_maxScale(head.maxScale) {
  Live().push_back(this);
}

Sprite::~Sprite() {
  auto& v = Live();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

namespace {
// A file whose head is sound can still fail to draw: a small raster of it finds out at load, not
// at its first draw. Only SDL and the file's text: safe on any thread.
bool Drawable(const std::string& name, const std::string& svg, Vec2 size, std::string& why) {
  float k = kProbeSide / std::max(size.x, size.y);
  return Rasterise(name, svg, std::max(1, static_cast<int>(size.x * k)), std::max(1, static_cast<int>(size.y * k)), why) != nullptr;
}

std::string ReadSvg(const std::string& resourcePath) {
  auto file = Resources::Require(resourcePath, ".svg");
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs work(i) for every i below n on up to `threads` threads, the calling one among them; on a
// platform without threads, all on the calling one.
template <typename Work>
void ForEachOnThreads(std::size_t n, unsigned threads, Work work) {
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < n;) work(i);
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;
    }
  }
  run();
  for (auto& h : helpers) h.join();
}
}  // namespace

Sprite::Head Sprite::ReadHead(const std::string& name, std::string svg, float pixelsPerUnit) {
  Head head{name, std::move(svg), {}, pixelsPerUnit, 0.f};
  head.size = ParseSize(name, head.svg, head.ppu, head.maxScale);
  return head;
}

Sprite::Ptr Sprite::FromSvg(const std::string& name, std::string svg, float pixelsPerUnit) {
  Head head = ReadHead(name, std::move(svg), pixelsPerUnit);
  std::string why;
  if (!Drawable(name, head.svg, head.size, why)) throw std::runtime_error(why);
  return Ptr(new Sprite(std::move(head)));
}

Sprite::Ptr Sprite::Load(const std::string& resourcePath) {
  auto& cache = Cache();
  if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
  auto sprite = FromSvg(resourcePath, ReadSvg(resourcePath));
  cache.emplace(resourcePath, sprite);
  return sprite;
}

void Sprite::Prefetch(const std::vector<std::string>& resourcePaths) {
  auto& cache = Cache();
  std::vector<Head> heads;
  for (const std::string& path : resourcePaths) {
    if (cache.count(path) || std::any_of(heads.begin(), heads.end(), [&](const Head& h) { return h.path == path; })) continue;
    try {
      heads.push_back(ReadHead(path, ReadSvg(path)));
    } catch (const std::exception&) {
      continue;  // Load tells
    }
  }
  // A thread costs less than a small file's proof (some 50 µs against 100-300 µs).
  constexpr std::size_t kJobsPerThread = 2;
  const unsigned threads = static_cast<unsigned>(std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), heads.size() / kJobsPerThread), 1, 4));
  std::vector<char> drawable(heads.size(), 0);
  ForEachOnThreads(heads.size(), threads, [&](std::size_t i) {
    std::string why;
    drawable[i] = Drawable(heads[i].path, heads[i].svg, heads[i].size, why);
  });
  for (std::size_t i = 0; i < heads.size(); ++i) {
    if (!drawable[i]) continue;
    Ptr sprite(new Sprite(std::move(heads[i])));
    cache.emplace(sprite->path(), std::move(sprite));
  }
}

std::vector<Sprite::Ptr> Sprite::LoadFolder(const std::string& folderPath) {
  std::vector<Ptr> out;
  for (const auto& p : Resources::ListFolder(folderPath, ".svg")) out.push_back(Load(p));
  return out;
}

SDL_Texture* Sprite::TextureFor(SDL_Renderer* renderer, int w, int h, bool grayscale) {
  // The rasteriser keeps the SVG's own shape: ask for that shape, large enough on both axes,
  // and let the blit stretch it.
  float k = std::max(w / m_pixelSize.x, h / m_pixelSize.y);
  if (!(k > 0.f)) k = 0.f;  // nothing to draw (or not a number)
  k = std::min(k, kMaxRasterSide / std::max(m_pixelSize.x, m_pixelSize.y));
  if (m_maxScale > 0.f && GpuScales(renderer)) k = std::min(k, m_maxScale);
  w = static_cast<int>(std::lround(m_pixelSize.x * k));
  h = static_cast<int>(std::lround(m_pixelSize.y * k));
  Key key{renderer, Bucket(w), Bucket(h), grayscale};
  if (auto it = m_textures.find(key); it != m_textures.end()) {
    it->second.lastUse = ++s_uses;
    it->second.lastFrame = s_frame;
    return it->second.texture.get();
  }
  TexturePtr t = MakeTexture(renderer, key);
  // A sprite drawn at many sizes keeps only its recently used textures, and every one the frame
  // being drawn uses (its copies are made when it ends).
  if (m_textures.size() >= 12) {
    auto oldest = std::min_element(m_textures.begin(), m_textures.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    if (oldest->second.lastUse <= s_frameStart) m_textures.erase(oldest);
  }
  // A size that cannot be drawn is kept too (as null), so it is tried and told once.
  return (m_textures[key] = {std::move(t), ++s_uses, s_frame}).texture.get();
}

TexturePtr Sprite::MakeTexture(SDL_Renderer* renderer, const Key& key) const {
  std::string why;
  SurfacePtr raw = Rasterise(m_path, m_svg, key.w, key.h, why);
  SurfacePtr s = raw ? AsArgb(raw.get()) : nullptr;  // may share raw's pixels: freed before it
  TexturePtr t;
  if (s) {
    if (key.gray) Desaturate(s.get());
    t.reset(SDL_CreateTextureFromSurface(renderer, s.get()));
    BlitCache::Stamp(t.get());
    // Opaque art (the backdrop) is copied, not blended: much cheaper in software.
    if (t) SDL_SetTextureBlendMode(t.get(), Opaque(s.get()) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  if (!t) {
    if (why.empty()) why = "sprite \"" + m_path + "\" at " + std::to_string(key.w) + "x" + std::to_string(key.h) + ": " + SDL_GetError();
    std::fprintf(stderr, "%s\n", why.c_str());
  }
  return t;
}

void Sprite::BeginFrame() {
  s_frameStart = s_uses;
  ++s_frame;
}

std::size_t Sprite::ReleaseStale(unsigned frames) {
  std::size_t freed = 0;
  for (Sprite* s : Live()) {
    const bool onScreen = std::any_of(s->m_textures.begin(), s->m_textures.end(),
                                      [](const auto& t) { return t.second.lastFrame == s_frame; });
    if (!onScreen) continue;
    for (auto it = s->m_textures.begin(); it != s->m_textures.end();) {
      if (it->second.lastFrame + frames >= s_frame) {
        ++it;
        continue;
      }
      freed += static_cast<std::size_t>(it->first.w) * static_cast<std::size_t>(it->first.h) * 4;
      it = s->m_textures.erase(it);
    }
  }
  return freed;
}

void Sprite::ReleaseTextures() {
  BlitCache::ReleaseAll();  // the screen pixels kept from copies of them go too
  for (Sprite* s : Live()) s->m_textures.clear();
}

}  // namespace Tilora::Engine
