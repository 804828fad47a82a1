#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Tilora::Engine {

void Graphic::Load(const nlohmann::json& j) {
  Renderable::Load(j);
  if (j.contains("raycastTarget")) raycastTarget = j["raycastTarget"].get<bool>();
}

void Graphic::SortKey(int& layer, int& order) const {
  if (Canvas* c = Canvas::Of(node())) {
    layer = SortingLayerIndex(c->sortingLayer);
    order = c->sortingOrder;
  } else {
    Renderable::SortKey(layer, order);
  }
}

Bounds Graphic::rect() const {
  if (auto* rt = node()->GetComponent<RectTransform>()) return rt->rect();
  return {{-50.f, -50.f}, {50.f, 50.f}};
}

Bounds Graphic::bounds() const {
  Affine w = node()->LocalToWorld();
  Bounds r = rect();
  Vec2 pts[4] = {r.min, {r.max.x, r.min.y}, {r.min.x, r.max.y}, r.max};
  Bounds b{w.Apply(pts[0]), w.Apply(pts[0])};
  for (auto& p : pts) {
    Vec2 q = w.Apply(p);
    b.min = {std::min(b.min.x, q.x), std::min(b.min.y, q.y)};
    b.max = {std::max(b.max.x, q.x), std::max(b.max.y, q.y)};
  }
  return b;
}

}  // namespace Tilora::Engine
