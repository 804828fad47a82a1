// Root of a UI tree. A screen canvas follows the main camera and scales its children so that
// 100 canvas units are 1 world unit; its size is the whole view in canvas units (the layout's
// 1000 units high, more when the window is narrower than the layout). Where the screen's safe
// area is narrower than 562.5 x 1000 of those units (a tall phone, a notch), the units shrink
// until it holds that much: every screen laid out for a 720 x 1280 one fits whole.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace Tilora::Engine {

class Canvas : public Component {
 public:
  // Plain fields, watched: a change made by the frame's updates and routines is drawn.
  std::string sortingLayer = "UI";
  int sortingOrder = 0;
  bool screenSpace = true;

  void Load(const nlohmann::json& j) override;
  void Awake() override;
  void LateUpdate() override;
  // The least the safe area holds, in canvas units: a 720 x 1280 screen's layout.
  static constexpr float kLayoutWidth = 562.5f, kLayoutHeight = 1000.f;
  // Width and height of the canvas in canvas units.
  Vec2 size() const;
  // The safe area in canvas units, about the canvas's centre (the whole canvas without insets).
  Bounds safeRect() const;
  // Canvas units per unit of the plain layout (1000 a view's height): 1, or less where the safe
  // area would not hold the layout.
  static float Fit();
  static Canvas* Of(const Node* node);  // the nearest canvas at or above `node`
  // The place of `sortingLayer` back to front, looked up again only when the name changed.
  int sortingLayerIndex() const;
  void FollowCamera();

 private:
  struct Fields {
    std::string sortingLayer;
    int sortingOrder;
    bool screenSpace;
  };
  Fields m_seen{};
  mutable std::string m_indexedLayer;
  mutable int m_layerIndex = -1;
};

}  // namespace Tilora::Engine
