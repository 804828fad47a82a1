// A vector sprite: an SVG file whose size in SVG pixels divided by pixels-per-unit is its world
// size. Rasterised at the size it is drawn, cached by size. Smooth art (a glow, a gradient) may
// say `data-max-scale="N"` on its root: where the renderer scales on a GPU, it is rasterised at
// most at N times its SVG size and drawn larger by the GPU's filtering, which looks the same.
#pragma once

#include "engine/base/SdlOwners.h"
#include "engine/core/Math.h"

#include <map>
#include <tuple>
#include <vector>
#include <memory>
#include <string>

namespace Tilora::Engine {

class Sprite {
 public:
  using Ptr = std::shared_ptr<Sprite>;
  // Cached by path; throws std::runtime_error naming the path when missing or not a valid SVG.
  static Ptr Load(const std::string& resourcePath);
  // Every sprite directly inside a folder, in file-name order.
  static std::vector<Ptr> LoadFolder(const std::string& folderPath);
  // Loads the sprites of `resourcePaths` not yet cached, proving each drawable on several threads
  // at once (the proof is most of a load). Throws nothing: a path that does not load is left to
  // Load, which then fails where it is asked for, with its context.
  static void Prefetch(const std::vector<std::string>& resourcePaths);
  // A sprite from SVG text (tests and generated art).
  static Ptr FromSvg(const std::string& name, std::string svg, float pixelsPerUnit = 100.f);
  ~Sprite();

  const std::string& path() const { return m_path; }
  Vec2 pixelSize() const { return m_pixelSize; }
  float pixelsPerUnit() const { return m_ppu; }
  // Size in world units at scale 1.
  Vec2 size() const { return {m_pixelSize.x / m_ppu, m_pixelSize.y / m_ppu}; }

  // A texture of about w × h pixels for `renderer` (grey-scale when asked); nullptr when SDL
  // cannot make it (said once on stderr).
  SDL_Texture* TextureFor(SDL_Renderer* renderer, int w, int h, bool grayscale);
  static void ReleaseTextures();  // before the renderer goes (the BlitCache's pixels too)
  // A frame starts drawing: the textures it asks for live until it ends.
  static void BeginFrame();
  // Frees the textures, of the sprites the last frame drew, that none of the last `frames`
  // frames drew: the sizes an animation that has ended left (a card that popped in, a logo that
  // has breathed). Sprites not on screen keep theirs, for the next time they come. The bytes freed.
  static std::size_t ReleaseStale(unsigned frames);

 private:
  // What a sprite's file says of it before it is drawn: its size, units and scale cap.
  struct Head {
    std::string path, svg;
    Vec2 size;
    float ppu = 100.f, maxScale = 0.f;
  };
  // Throws naming the sprite when the SVG's head is unsound.
  static Head ReadHead(const std::string& name, std::string svg, float pixelsPerUnit = 100.f);
  explicit Sprite(Head head);
  std::string m_path;
  std::string m_svg;
  Vec2 m_pixelSize;
  float m_ppu;
  float m_maxScale;  // 0: none
  struct Key {
    SDL_Renderer* r;
    int w, h;
    bool gray;
    bool operator<(const Key& o) const {
      return std::tie(r, w, h, gray) < std::tie(o.r, o.w, o.h, o.gray);
    }
  };
  struct Cached {
    TexturePtr texture;
    unsigned long long lastUse;
    unsigned long long lastFrame = 0;  // s_frame when it was last drawn
  };
  TexturePtr MakeTexture(SDL_Renderer* renderer, const Key& key) const;
  std::map<Key, Cached> m_textures;
  static inline unsigned long long s_uses = 0;        // textures asked for, of every sprite
  static inline unsigned long long s_frameStart = 0;  // s_uses when the frame being drawn began
  static inline unsigned long long s_frame = 0;       // frames drawn
};

}  // namespace Tilora::Engine
