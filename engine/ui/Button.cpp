#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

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
}

void Button::OnDestroy() { EventSystem::Forget(this); }

void Button::SetPressed(bool pressed) {
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  constexpr float kScale = 0.92f;
  Vec3 s = node()->localScale();
  float k = pressed ? kScale : 1.f / kScale;
  node()->SetLocalScale({s.x * k, s.y * k, s.z});
  if (Graphic* g = targetGraphic()) {
    Color c = g->color();
    float d = pressed ? 0.82f : 1.f / 0.82f;
    g->SetColor({c.r * d, c.g * d, c.b * d, c.a});
  }
}

}  // namespace Tilora::Engine
