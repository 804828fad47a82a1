// Named layers and the point hit test over 2D colliders.
#pragma once

#include "engine/core/Math.h"

#include <string>

namespace Tilora::Engine {

class BoxCollider2D;

class LayerMask {
 public:
  // Index of a named layer (registered on first use, so every name has one); -1 for "".
  static int NameToLayer(const std::string& name);
  static int GetMask(const std::string& name);
};

class Physics2D {
 public:
  // The enabled collider on a layer of `layerMask` containing `point`, most recently enabled
  // first; nullptr when there is none. Disabled colliders are never found.
  static BoxCollider2D* OverlapPoint(Vec2 point, int layerMask = -1);
  static void Register(BoxCollider2D* c);
  static void Unregister(BoxCollider2D* c);
};

}  // namespace Tilora::Engine
