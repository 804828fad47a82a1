// Base of UI drawables: drawn in its canvas's layer, in tree order, over its layout rectangle.
#pragma once

#include "engine/render/Renderable.h"

namespace Tilora::Engine {

class RectTransform;

class Graphic : public Renderable {
 public:
  bool raycastTarget = true;

  void Load(const nlohmann::json& j) override;
  void SortKey(int& layer, int& order) const override;
  Bounds bounds() const override;
  // The layout rectangle in local units (a 100 × 100 box when the node has none).
  Bounds rect() const;
};

}  // namespace Tilora::Engine
