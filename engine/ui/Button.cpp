/*
 * Runs a button's click handlers, gives it a pressed look and works out the area a finger can hit.
 * EventSystem and FocusNavigator drive it through SetPressed and Invoke and keep plain pointers to
 * it, so both must be told to forget it when it is disabled or destroyed.
 */
#include "engine/ui/Button.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Tilora::Engine {

void Button::Load(const nlohmann::json& j) {
  if (j.contains("interactable")) interactable = j["interactable"].get<bool>();
  if (j.contains("focusFirst")) focusFirst = j["focusFirst"].get<bool>();
}

void Button::Invoke() {
  // Copy: a handler may rebind this button.
  auto listeners = m_listeners;
  for (auto& l : listeners) l();
}

Graphic* Button::targetGraphic() const { return node()->GetComponent<Graphic>(); }

// The larger of the two floors applies to each axis separately. With a canvas scale of 0.01, 70
// units are 0.7 world units, so a 2 x 0.4 graphic is hit over 2 x 0.7.
Bounds Button::hitBounds() const {
  const Graphic* g = targetGraphic();
  if (!g) return {};
  Bounds b = g->bounds();
  float least = 0.f;
  if (const Canvas* canvas = Canvas::Of(node()); canvas && canvas->screenSpace)
    least = kMinTouchUnits * std::abs(canvas->node()->lossyScale().y);
  if (const Camera* cam = Camera::main(); cam && cam->PixelsPerUnit() > 0.f)
    least = std::max(least, kMinTouchPoints * Screen::density() / cam->PixelsPerUnit());
  const Vec2 c = b.center(), s = b.size();
  const float hw = std::max(s.x, least) * 0.5f, hh = std::max(s.y, least) * 0.5f;
  return {{c.x - hw, c.y - hh}, {c.x + hw, c.y + hh}};
}

void Button::OnDisable() {
  // Restores the look first: once forgotten, the button gets no release from either holder and
  // would come back small and dark.
  SetPressed(false);
  EventSystem::Forget(this);
  FocusNavigator::Forget(this);
}

void Button::OnDestroy() {
  EventSystem::Forget(this);
  FocusNavigator::Forget(this);
}

void Button::SetPressed(bool pressed) {
  // A repeated press must stop here, or the shrunken scale and darkened colour would be saved as
  // the resting look.
  if (pressed == m_pressed) return;
  m_pressed = pressed;
  constexpr float kScale = 0.92f, kDarken = 0.82f;
  Graphic* g = targetGraphic();
  if (pressed) {
    m_restScale = node()->localScale();
    node()->SetLocalScale({m_restScale.x * kScale, m_restScale.y * kScale, m_restScale.z});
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
