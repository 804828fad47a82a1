#include "engine/ui/EventSystem.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace Tilora::Engine {

namespace {
Button* g_pressed = nullptr;
int g_finger = -1;

// The button a graphic belongs to (itself or an ancestor below its canvas), or null.
Button* OwnerButton(const Graphic* g) {
  for (const Node* n = g->node(); n; n = n->parent()) {
    if (auto* b = n->GetComponent<Button>()) return b;
    if (n->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

// Top-most first: a graphic under the finger decides (its button, or nothing where it has
// none). A button's hit area reaches past its drawing to the least touch size; a finger there
// takes the nearest such button drawn above what it lands on, so a small control is easy to
// reach without taking the taps of what it was drawn beside.
Button* Hit(Vec2 screen, bool passClosing) {
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  Vec2 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
  std::vector<Renderable*> order;
  Renderer::CollectDrawOrder(order);
  Button* near = nullptr;
  float nearest = 0.f;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    auto* g = dynamic_cast<Graphic*>(*it);
    if (!g || !g->raycastTarget) continue;
    if (!g->bounds().Contains(world)) {
      Button* b = OwnerButton(g);
      if (!b || b->targetGraphic() != g || !b->interactable || !b->isActiveAndEnabled() || !g->node()->touchableInHierarchy()) continue;
      if (!b->hitBounds().Contains(world)) continue;
      const Vec2 c = g->bounds().center();
      const float d = (c.x - world.x) * (c.x - world.x) + (c.y - world.y) * (c.y - world.y);
      if (!near || d < nearest) near = b, nearest = d;
      continue;
    }
    if (!g->node()->touchableInHierarchy()) {
      if (passClosing) continue;
      return nullptr;  // a panel on its way out keeps the touch
    }
    if (Button* b = OwnerButton(g)) return (b->interactable && b->isActiveAndEnabled()) ? b : near;
    return near;  // a graphic without a button blocks what lies below
  }
  return near;
}
}  // namespace

Button* EventSystem::TouchTargetAt(Vec2 screen) { return Hit(screen, false); }

Button* EventSystem::ButtonAt(Vec2 screen) { return Hit(screen, true); }

void EventSystem::Process() {
  if (Input::touchCount() == 0) {
    if (g_pressed) g_pressed->SetPressed(false);
    g_pressed = nullptr;
    g_finger = -1;
    return;
  }
  Touch t = Input::GetTouch(0);
  switch (t.phase) {
    case TouchPhase::Began:
      if (g_pressed) g_pressed->SetPressed(false);
      g_pressed = TouchTargetAt(t.position);
      g_finger = t.fingerId;
      if (g_pressed) g_pressed->SetPressed(true);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // Sliding off lifts the look but keeps the button held, so sliding back presses it again.
      if (g_pressed && t.fingerId == g_finger) g_pressed->SetPressed(TouchTargetAt(t.position) == g_pressed);
      break;
    case TouchPhase::Ended: {
      Button* b = g_pressed;
      // Cleared before the handlers run, as they may destroy the button; it is not touched after
      // Invoke.
      g_pressed = nullptr;
      if (b && t.fingerId == g_finger) {
        b->SetPressed(false);
        if (TouchTargetAt(t.position) == b) b->Invoke();
      }
      g_finger = -1;
      break;
    }
    case TouchPhase::Canceled:
      if (g_pressed) g_pressed->SetPressed(false);
      g_pressed = nullptr;
      g_finger = -1;
      break;
  }
}

void EventSystem::Forget(const Button* b) {
  if (g_pressed == b) {
    g_pressed = nullptr;
    g_finger = -1;
  }
}

void EventSystem::Reset() {
  g_pressed = nullptr;
  g_finger = -1;
}

}  // namespace Tilora::Engine
