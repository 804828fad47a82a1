/*
 * Runs a button's click handlers and gives the pressed look by changing the node's scale and the
 * graphic's colour. SetPressed saves the resting look on the way in and puts it back on the way
 * out; its early return keeps a repeated press from saving the shrunken look as the resting one.
 * Going away also drops the button from the event system and the focus navigator, which hold raw
 * pointers to it.
 */
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

namespace Tilora::Engine {

void Button::Load(const nlohmann::json& j) {
  if (j.contains("interactable")) interactable = j["interactable"].get<bool>();
}

void Button::Invoke() {
  // Copy: a handler may rebind this button.
  auto listeners = m_listeners;
  for (auto& l : listeners) l();
}

Graphic* Button::targetGraphic() const { return node()->GetComponent<Graphic>(); }

void Button::OnDisable() {
  SetPressed(false);
  EventSystem::Forget(this);
  FocusNavigator::Forget(this);
}

void Button::OnDestroy() {
  EventSystem::Forget(this);
  FocusNavigator::Forget(this);
}

void Button::SetPressed(bool pressed) {
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  constexpr float kScale = 0.92f, kDarken = 0.82f;
  Graphic* g = targetGraphic();
  if (pressed) {
    m_restScale = node()->localScale();
    node()->SetLocalScale({m_restScale.x * kScale, m_restScale.y * kScale, m_restScale.z});
    // Read back from the node, so the release compares with the value it really holds.
    m_pressedScale = node()->localScale();
    if (g) {
      m_restColor = g->color();
      g->SetColor({m_restColor.r * kDarken, m_restColor.g * kDarken, m_restColor.b * kDarken, m_restColor.a});
      m_pressedColor = g->color();
    }
    return;
  }
  if (node()->localScale() == m_pressedScale) node()->SetLocalScale(m_restScale);
  if (g) {
    Color c = g->color();
    if (c.r == m_pressedColor.r && c.g == m_pressedColor.g && c.b == m_pressedColor.b)
      g->SetColor({m_restColor.r, m_restColor.g, m_restColor.b, c.a});  // an alpha fade meanwhile stays
  }
}

}  // namespace Tilora::Engine
