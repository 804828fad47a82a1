// What a renderable draws with: the SDL renderer and the main camera's world-to-pixel mapping.
#pragma once

#include "engine/core/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace Tilora::Engine {

class BlitCache;
class Camera;
class Sprite;

class RenderContext {
 public:
  RenderContext(SDL_Renderer* r, const Camera& cam, int width, int height);
  SDL_Renderer* sdl() const { return m_renderer; }

  // Draws `sprite` stretched over the local rectangle `rect` placed in the world by `xform`.
  // `uv` picks the part of the sprite drawn (0..1 on both axes, origin bottom-left), for fills.
  void DrawSprite(Sprite& sprite, const Affine& xform, Bounds rect, Color tint, bool grayscale,
                  Bounds uv = {{0, 0}, {1, 1}});
  // Draws a texture of texW × texH pixels over the rectangle, unscaled by the cache's buckets.
  void DrawTexture(SDL_Texture* tex, int texW, int texH, const Affine& xform, Bounds rect, Color tint);
  // Draws the part `src` (pixels, origin top-left) of a texture over the rectangle.
  void DrawRegion(SDL_Texture* tex, const SDL_Rect& src, const Affine& xform, Bounds rect, Color tint);
  // The opacity of the group being drawn (its nodes' alpha): every tint's alpha is multiplied by it.
  void SetGroupAlpha(float a) { m_groupAlpha = a; }
  float groupAlpha() const { return m_groupAlpha; }
  // World point to render pixel (origin top-left).
  Vec2 WorldToPixel(Vec2 world) const;
  float pixelsPerUnit() const { return m_ppu; }

 private:
  void Blit(SDL_Texture* tex, int texW, int texH, const Affine& xform, Bounds rect, Color tint, Bounds uv);
  void Blit(SDL_Texture* tex, const SDL_Rect& src, const Affine& xform, Bounds rect, Color tint);
  SDL_Renderer* m_renderer;
  Vec2 m_camPos;
  float m_ppu;
  int m_width, m_height;
  float m_groupAlpha = 1.f;
  float m_outX = 1.f, m_outY = 1.f;  // output pixels per render pixel (a window's own scale)
  BlitCache* m_cache;
};

}  // namespace Tilora::Engine
