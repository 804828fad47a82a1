// Keeps its node's sprite covering the main camera's whole view, whatever the window's size and
// shape (a full-window backdrop): scaled up evenly from the sprite's own size, a little beyond
// the edges so that a camera shake never shows past them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {

class CoverView : public Component {
 public:
  void Awake() override { Fit(); }
  void LateUpdate() override { Fit(); }
  // The view's size in world units, as the camera shows it now (zero without a camera).
  static Vec2 ViewSize();

 private:
  void Fit();
  Vec2 m_fitted{};
};

}  // namespace Tilora::Engine
