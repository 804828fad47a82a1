// Draws a frame: collects every active renderable in draw order and draws it with the main camera.
#pragma once

#include <vector>

struct SDL_Renderer;
struct SDL_Rect;

namespace Tilora::Engine {

class RenderContext;
class Renderable;

class Renderer {
 public:
  // Active, enabled renderables of the scene and the persistent nodes, back to front.
  static void CollectDrawOrder(std::vector<Renderable*>& out);
  // Clears with the camera's background and draws everything, then what is drawn on top (the
  // keyboard focus ring); false without a main camera. With `changed`, the renderer's output
  // still holds the frame it was last given here, and a software renderer draws again only where
  // this one differs: `changed` gets that rectangle (the whole output, or empty when nothing
  // changed).
  static bool DrawFrame(SDL_Renderer* renderer, int width, int height, SDL_Rect* changed = nullptr);
  // `draw` runs at the end of every frame drawn, over everything, for a part the renderer does not
  // know (the ui's focus ring); `drawing` says whether it draws anything now (a frame with it,
  // and the first without it, are drawn whole).
  static void DrawOnTop(void (*draw)(const RenderContext& ctx), bool (*drawing)());
  // The draw calls the last frame drawn took (the copies in a row from one texture with one
  // blend mode are one call, as SDL sends them to a GPU), the focus ring left out.
  static int DrawCalls();
  // Frees every texture kept between frames (sprites' and renderables' own): before a renderer
  // goes, which takes its textures with it.
  static void ReleaseTextures();
  // `release` runs with ReleaseTextures, for textures kept by a part the renderer does not know.
  static void OnReleaseTextures(void (*release)());
};

}  // namespace Tilora::Engine
