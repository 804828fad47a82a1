// A layout rectangle in canvas units (100 canvas units = 1 world unit): size, pivot and an
// anchor point in the parent's rectangle, applied when the node is first switched on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {

class RectTransform : public Component {
 public:
  // Plain fields, watched: a change made by the frame's updates and routines is drawn.
  Vec2 size{100.f, 100.f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchor{0.5f, 0.5f};  // in the parent's rectangle, (0,0) bottom-left, (1,1) top-right
  bool stretch = false;     // take the parent's size (full-screen backdrops)

  // Fields: "size" [w,h], "pivot" [x,y], "anchor" [x,y] or a name ("top", "bottom", "topLeft", …),
  // "stretch" true.
  void Load(const nlohmann::json& j) override;
  void Awake() override;
  // The rectangle in the node's local units (pivot at the origin).
  Bounds rect() const;
  // World-space bounds of the rectangle.
  Bounds worldBounds() const;
  // Size of the parent's rectangle: the parent's RectTransform, or the canvas's size.
  static Vec2 ParentSize(const Node* node);
  void ApplyLayout();
  void LateUpdate() override;

 private:
  struct Fields {
    Vec2 size, pivot, anchor;
    bool stretch;
    bool operator==(const Fields&) const = default;
  };
  Fields m_seen{};
  bool m_laidOut = false;
};

}  // namespace Tilora::Engine
