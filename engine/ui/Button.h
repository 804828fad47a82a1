// A UI button: click handlers, an interactable flag and a pressed look (a little smaller and
// darker while a finger holds it).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <functional>
#include <vector>

namespace Tilora::Engine {

class Graphic;

class Button : public Component {
 public:
  bool interactable = true;
  // Where the keyboard's ring starts on its screen (the first choice); otherwise the ring starts
  // on the button nearest the screen's middle.
  bool focusFirst = false;

  void AddListener(std::function<void()> action) { m_listeners.push_back(std::move(action)); }
  void RemoveAllListeners() { m_listeners.clear(); }
  std::size_t listenerCount() const { return m_listeners.size(); }
  // Calls every handler, in the order they were added.
  void Invoke();
  // The graphic a finger must hit: the Graphic on this node.
  Graphic* targetGraphic() const;
  // The least a finger's target is on each side: 70 layout units (44 points or more on a phone
  // whose screen is 640 points high) and never under 44 of the platform's points.
  static constexpr float kMinTouchUnits = 70.f, kMinTouchPoints = 44.f;
  // Where a finger reaches the button, world units: its graphic's box, grown about its centre to
  // the least touch size (the drawn size stays). Empty without a graphic.
  Bounds hitBounds() const;

  void Load(const nlohmann::json& j) override;
  void OnDisable() override;
  void OnDestroy() override;
  void SetPressed(bool pressed);
  bool pressed() const { return m_pressed; }

 private:
  std::vector<std::function<void()>> m_listeners;
  bool m_pressed = false;
  // The look before the press and the one the press gave, so a release puts back exactly what
  // was there, and leaves alone what something else (an animation) set meanwhile.
  Vec3 m_restScale, m_pressedScale;
  Color m_restColor, m_pressedColor;
};

}  // namespace Tilora::Engine
