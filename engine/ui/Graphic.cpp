/*
 * Gives UI drawables their sort key, taken from their canvas, and their world bounds, taken from
 * the layout rectangle.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tilora::Engine {

void Graphic::Load(const nlohmann::json& j) {
  Renderable::Load(j);
  if (j.contains("raycastTarget")) raycastTarget = j["raycastTarget"].get<bool>();
}

void Graphic::SortKey(int& layer, int& order) const {
  // The canvas's values win over the graphic's own, so graphics of one canvas get equal keys here.
  if (Canvas* c = Canvas::Of(node())) {
    layer = c->sortingLayerIndex();
    order = c->sortingOrder;
  } else {
    Renderable::SortKey(layer, order);
  }
}

Bounds Graphic::rect() const {
  if (auto* rt = node()->GetComponent<RectTransform>()) return rt->rect();
  return {{-50.f, -50.f}, {50.f, 50.f}};
}

Bounds Graphic::bounds() const { return TransformBounds(node()->LocalToWorld(), rect()); }

}  // namespace Tilora::Engine
