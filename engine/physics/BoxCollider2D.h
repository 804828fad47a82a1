// A 2D box collider on its node's layer; the hit test finds the enabled ones containing a point.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {

class BoxCollider2D : public Component {
 public:
  Vec2 size{1.f, 1.f};
  Vec2 offset{0.f, 0.f};

  void Load(const nlohmann::json& j) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // World-space bounds (the transformed box's enclosing rectangle).
  Bounds bounds() const;
  bool OverlapPoint(Vec2 worldPoint) const;
};

}  // namespace Tilora::Engine
