/*
 * Keeps a screen-space canvas centred on the main camera and converts between screen pixels,
 * canvas units and world units. Fit shrinks the unit when the safe area is too small for the
 * layout; FollowCamera multiplies the node's scale by it and size divides by it, so the two must
 * stay in step.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Node.h"
#include "engine/core/Redraw.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderable.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tilora::Engine {

void Canvas::Load(const nlohmann::json& j) {
  if (j.contains("sortingLayer")) sortingLayer = j["sortingLayer"].get<std::string>();
  if (j.contains("order")) sortingOrder = ReadInt(j["order"], "order");
  if (j.contains("screenSpace")) screenSpace = j["screenSpace"].get<bool>();
}

void Canvas::Awake() { FollowCamera(); }

// Follows the camera every frame, but asks for a redraw here only when a watched field differs
// from the copy in m_seen.
void Canvas::LateUpdate() {
  FollowCamera();
  if (sortingLayer == m_seen.sortingLayer && sortingOrder == m_seen.sortingOrder && screenSpace == m_seen.screenSpace) return;
  m_seen = {sortingLayer, sortingOrder, screenSpace};
  Redraw::Request();
}

void Canvas::FollowCamera() {
  if (!screenSpace) return;
  Camera* cam = Camera::main();
  // World units per canvas unit: an orthographicSize of 5 gives 10 / 1000 = 0.01, before Fit.
  float scale = (cam ? cam->orthographicSize * 2.f / 1000.f : 0.01f) * Fit();
  Vec3 p = cam ? cam->node()->position() : Vec3{};
  node()->SetPosition({p.x, p.y, 0.f});
  node()->SetRotation(0.f);
  Node* parent = node()->parent();
  Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
  // Dividing by the parent's scale cancels it, so units keep their world size under a scaled
  // parent; a zero scale is treated as 1.
  node()->SetLocalScale({scale / (ps.x == 0 ? 1 : ps.x), scale / (ps.y == 0 ? 1 : ps.y), 1.f});
}

Vec2 Canvas::size() const {
  if (!screenSpace) return {1000.f, 1000.f};
  float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  // The whole view: taller than the layout's 1000 units when the window is narrower than it.
  const Camera* cam = Camera::main();
  float zoom = cam && cam->orthographicSize > 0.f ? cam->viewHalfHeight() / cam->orthographicSize : 1.f;
  const float fit = Fit();
  // With a zoom of 1.2 and a fit of 0.8 the canvas is 1500 units high.
  return {1000.f * aspect * zoom / fit, 1000.f * zoom / fit};
}

float Canvas::Fit() {
  const Camera* cam = Camera::main();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  if (!cam || w <= 0.f || h <= 0.f) return 1.f;
  const Screen::Insets in = Screen::safeArea();
  const float sx = 1.f - (in.left + in.right) / w, sy = 1.f - (in.top + in.bottom) / h;
  // The layout's shape, as the camera keeps it: 1000 units high and as wide as that shape.
  const float width = 1000.f * cam->layoutAspect();
  // The tighter axis wins: insets taking a tenth of the height, with the full layout width free,
  // give 0.9. The lower bound keeps size from dividing by zero.
  return std::clamp(std::min(width * sx / kLayoutWidth, sy), 0.05f, 1.f);
}

Bounds Canvas::safeRect() const {
  const Vec2 s = size();
  if (!screenSpace || Screen::height() <= 0) return {{-s.x / 2, -s.y / 2}, {s.x / 2, s.y / 2}};
  // At 1000 units over 1280 pixels, a 64 pixel bottom inset lifts the lower edge from -500 to
  // -450.
  const float perPixel = s.y / static_cast<float>(Screen::height());
  const Screen::Insets in = Screen::safeArea();
  return {{-s.x / 2 + in.left * perPixel, -s.y / 2 + in.bottom * perPixel},
          {s.x / 2 - in.right * perPixel, s.y / 2 - in.top * perPixel}};
}

Canvas* Canvas::Of(const Node* node) {
  for (const Node* n = node; n; n = n->parent())
    if (auto* c = n->GetComponent<Canvas>()) return c;
  return nullptr;
}

}  // namespace Tilora::Engine

namespace Tilora::Engine {

int Canvas::sortingLayerIndex() const {
  // A negative index means no lookup has been kept yet, so the first call asks Renderable even if
  // the names match.
  if (m_layerIndex < 0 || sortingLayer != m_indexedLayer) {
    m_indexedLayer = sortingLayer;
    m_layerIndex = Renderable::SortingLayerIndex(sortingLayer);
  }
  return m_layerIndex;
}

}  // namespace Tilora::Engine
