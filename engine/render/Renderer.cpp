/*
 * Builds each frame by gathering the active renderables, sorting them by layer and order, and
 * letting them draw through a RenderContext into the BlitCache of the SDL renderer. The cache
 * makes the copies when its frame ends, and the on-top callback then draws directly. The draw
 * list, hooks and call count are static, shared by every renderer.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/render/BlitCache.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

#include <SDL.h>

#include <algorithm>

namespace Tilora::Engine {

namespace {
struct Item {
  int layer, order;
  Renderable* r;
};
}  // namespace

void Renderer::CollectDrawOrder(std::vector<Renderable*>& out) {
  // The active components that draw, found again only when the tree changes.
  static std::vector<Renderable*> drawing;
  static unsigned long long version = ~0ull;
  // The dynamic_cast pass runs only when the structure version moves; sort keys are still read on
  // each call, since they can change without it.
  if (version != SceneManager::StructureVersion()) {
    const std::vector<Component*>& active = SceneManager::ActiveComponents();
    version = SceneManager::StructureVersion();
    drawing.clear();
    for (Component* c : active)
      if (auto* r = dynamic_cast<Renderable*>(c)) drawing.push_back(r);
  }
  static std::vector<Item> items;
  items.clear();
  for (Renderable* r : drawing) {
    if (r->node()->destroyPending()) continue;
    Item it{0, 0, r};
    r->SortKey(it.layer, it.order);
    items.push_back(it);
  }
  // Layer outranks order: layer 1, order 50 comes before layer 2, order -3. Ties keep the order of
  // the component list, so overlapping items do not swap between frames.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.layer != b.layer ? a.layer < b.layer : a.order < b.order; });
  out.clear();
  for (auto& it : items) out.push_back(it.r);
}

namespace {
std::vector<void (*)()>& ReleaseHooks() {
  // Allocated on first use and never destroyed, so registering works during static initialisation
  // too.
  static auto* hooks = new std::vector<void (*)()>();
  return *hooks;
}
}  // namespace

void Renderer::OnReleaseTextures(void (*release)()) { ReleaseHooks().push_back(release); }

namespace {
void (*s_drawOnTop)(const RenderContext&) = nullptr;
bool (*s_drawingOnTop)() = nullptr;
}  // namespace

void Renderer::DrawOnTop(void (*draw)(const RenderContext& ctx), bool (*drawing)()) {
  s_drawOnTop = draw;
  s_drawingOnTop = drawing;
}

void Renderer::ReleaseTextures() {
  Sprite::ReleaseTextures();
  for (auto release : ReleaseHooks()) release();
  for (Component* c : SceneManager::ActiveComponents())
    if (auto* r = dynamic_cast<Renderable*>(c)) r->ReleaseTextures();
}

namespace {
int s_drawCalls = 0;
}  // namespace

int Renderer::DrawCalls() { return s_drawCalls; }

bool Renderer::DrawFrame(SDL_Renderer* renderer, int width, int height, SDL_Rect* changed) {
  // What is drawn on top goes past the cache: a frame with it, or the first without, is drawn whole.
  static SDL_Renderer* onTopDrawnInto = nullptr;
  const bool onTop = s_drawOnTop && s_drawingOnTop && s_drawingOnTop();
  // Must be read before the next line updates the state: for one renderer, on-top drawing that is
  // on, off, off gives whole, whole, partial.
  const bool whole = onTop || onTopDrawnInto == renderer;
  onTopDrawnInto = onTop ? renderer : (onTopDrawnInto == renderer ? nullptr : onTopDrawnInto);
  if (changed) *changed = {0, 0, width, height};
  Camera* cam = Camera::main();
  if (!cam || !cam->isActiveAndEnabled()) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // This clear bypasses the cache, so the frame it remembers no longer matches the output.
    BlitCache::For(renderer).Forget();
    return false;
  }
  auto ch = [](float v) { return static_cast<Uint8>(Clamp01(v) * 255.f); };
  // Marks where this frame's texture uses begin, so that Sprite does not evict one whose copy is
  // still waiting for EndFrame.
  Sprite::BeginFrame();
  BlitCache& cache = BlitCache::For(renderer);
  cache.BeginFrame(width, height, ch(cam->backgroundColor.r), ch(cam->backgroundColor.g), ch(cam->backgroundColor.b));
  RenderContext ctx(renderer, *cam, width, height);
  static std::vector<Renderable*> order;
  CollectDrawOrder(order);
  for (Renderable* r : order) {
    const float alpha = r->node()->groupAlpha();
    if (alpha <= 0.002f) continue;  // a group faded out draws nothing
    ctx.SetGroupAlpha(alpha);
    r->Draw(ctx);
  }
  ctx.SetGroupAlpha(1.f);
  // For a whole frame `changed` keeps the full rectangle set at the top. The on-top callback has
  // to follow this call, or the cached copies would cover it.
  cache.EndFrame(whole ? nullptr : changed);
  s_drawCalls = cache.drawCalls();
  if (s_drawOnTop) s_drawOnTop(ctx);
  return true;
}

}  // namespace Tilora::Engine
