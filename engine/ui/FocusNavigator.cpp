#include "engine/ui/FocusNavigator.h"

#include "engine/core/Node.h"
#include "engine/core/Redraw.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/KeyInput.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tilora::Engine {

namespace {
struct State {
  Button* focused = nullptr;
  bool keyMode = false;  // a key was used since the last touch
  bool blocked = false;  // this frame: the keys were claimed last frame
  bool claimed = false;
  Button* flash = nullptr;  // pressed by a key: shown pressed for a few frames
  int flashFrames = 0;
};
State& S() {
  static State s;
  return s;
}

constexpr int kFlashFrames = 6;

// Screen box of a button in pixels, origin bottom-left.
bool ScreenBox(const Button* b, Bounds& out) {
  Camera* cam = Camera::main();
  Graphic* g = b->targetGraphic();
  if (!cam || !g) return false;
  Bounds w = g->bounds();
  Vec3 lo = cam->WorldToScreenPoint({w.min.x, w.min.y, 0}), hi = cam->WorldToScreenPoint({w.max.x, w.max.y, 0});
  out = {{std::min(lo.x, hi.x), std::min(lo.y, hi.y)}, {std::max(lo.x, hi.x), std::max(lo.y, hi.y)}};
  return true;
}

Vec2 CentreOf(const Button* b) {
  Bounds box;
  return ScreenBox(b, box) ? box.center() : Vec2{};
}

bool IsReachable(const Button* b, const std::vector<Button*>& all) {
  return b && std::find(all.begin(), all.end(), b) != all.end();
}

// Where the ring starts: the screen's first choice where it names one, else the button nearest
// the middle of the screen (a popup's or panel's main button).
Button* Default(const std::vector<Button*>& all) {
  for (Button* b : all)
    if (b->focusFirst) return b;
  Vec2 mid{Screen::width() * 0.5f, Screen::height() * 0.5f};
  Button* best = nullptr;
  float bestD = 0;
  for (Button* b : all) {
    float d = (CentreOf(b) - mid).Length();
    if (!best || d < bestD) best = b, bestD = d;
  }
  return best;
}

// The nearest button in direction `dir` (screen, y up): distance along the way plus a heavier
// price for straying sideways; nothing when no button lies that way.
Button* Toward(Button* from, Vec2 dir, const std::vector<Button*>& all) {
  Vec2 c = CentreOf(from);
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : all) {
    if (b == from) continue;
    Vec2 d = CentreOf(b) - c;
    float along = d.x * dir.x + d.y * dir.y;
    if (along < 4.f) continue;
    float side = std::fabs(d.x * dir.y - d.y * dir.x);
    if (side > along * 3.f) continue;  // well off to the side: not "that way"
    float score = along + side * 2.5f;
    if (!best || score < bestScore) best = b, bestScore = score;
  }
  return best;
}

// Reading order: rows from the top (centres within 40 px share a row), left to right.
std::vector<Button*> ReadingOrder(std::vector<Button*> all) {
  std::stable_sort(all.begin(), all.end(), [](Button* a, Button* b) {
    Vec2 p = CentreOf(a), q = CentreOf(b);
    if (std::fabs(p.y - q.y) > 40.f) return p.y > q.y;
    return p.x < q.x;
  });
  return all;
}

void Press(Button* b) {
  auto& s = S();
  if (s.flash && s.flash != b) s.flash->SetPressed(false);
  s.flash = b;
  s.flashFrames = kFlashFrames;
  b->SetPressed(true);
  b->Invoke();  // may hide or destroy the button: Forget then clears the flash
}
}  // namespace

std::vector<Button*> FocusNavigator::Reachable() {
  std::vector<Button*> out;
  for (Component* c : SceneManager::ActiveComponents()) {
    auto* b = dynamic_cast<Button*>(c);
    if (!b || !b->interactable || !b->isActiveAndEnabled() || b->node()->destroyPending()) continue;
    Bounds box;
    if (!ScreenBox(b, box)) continue;
    Vec2 p = box.center();
    if (p.x < 0 || p.y < 0 || p.x > Screen::width() || p.y > Screen::height()) continue;
    if (EventSystem::ButtonAt(p) == b) out.push_back(b);
  }
  return out;
}

void FocusNavigator::Process() {
  auto& s = S();
  // A frame that moves, shows or hides the ring is drawn again.
  const Button* on = s.focused;
  const bool shown = s.keyMode && !s.blocked;
  HandleKeys();
  if (on != s.focused || shown != (s.keyMode && !s.blocked)) Redraw::Request();
}

void FocusNavigator::HandleKeys() {
  auto& s = S();
  if (s.flash && --s.flashFrames <= 0) {
    s.flash->SetPressed(false);
    s.flash = nullptr;
    Redraw::Request();
  }
  if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) s.keyMode = false;
  // Window keys (F11, Alt+Return), other shortcuts and a phone's Back are not a turn to keyboard play.
  std::vector<KeyInput::Press> presses;
  for (const auto& p : KeyInput::Presses())
    if (!(p.mods & (KeyInput::kAlt | KeyInput::kCtrl)) && !KeyInput::Is(p, "F11") && !KeyInput::Is(p, "AC Back"))
      presses.push_back(p);
  s.blocked = s.claimed;
  s.claimed = false;
  if (s.blocked) {
    if (!presses.empty()) s.keyMode = true;
    return;
  }
  if (!s.keyMode && presses.empty()) return;
  std::vector<Button*> all = Reachable();
  if (!IsReachable(s.focused, all)) s.focused = Default(all);
  bool shown = s.keyMode && s.focused;
  if (!presses.empty()) s.keyMode = true;
  if (!shown || !s.focused) return;  // the first key only shows the ring

  for (const auto& p : presses) {
    const int m = p.mods;
    auto is = [&](const char* k, int mods = 0) { return KeyInput::Is(p, k, mods); };
    Vec2 dir{0, 0};
    if (is("Left") || is("A")) dir = {-1, 0};
    else if (is("Right") || is("D")) dir = {1, 0};
    else if (is("Up") || is("W")) dir = {0, 1};
    else if (is("Down") || is("S")) dir = {0, -1};
    if (dir.x != 0 || dir.y != 0) {
      if (Button* next = Toward(s.focused, dir, all)) s.focused = next;
    } else if (is("Tab") || is("Tab", KeyInput::kShift)) {
      auto order = ReadingOrder(all);
      auto it = std::find(order.begin(), order.end(), s.focused);
      std::ptrdiff_t i = it - order.begin(), n = static_cast<std::ptrdiff_t>(order.size());
      i = (i + (m == KeyInput::kShift ? n - 1 : 1)) % n;
      s.focused = order[static_cast<std::size_t>(i)];
    } else if (is("Return") || is("Space")) {
      Press(s.focused);
      return;  // what the press opened or closed is looked at next frame
    }
  }
}

void FocusNavigator::ClaimKeys() { S().claimed = true; }

Button* FocusNavigator::Focused() {
  auto& s = S();
  if (s.blocked || !s.keyMode || !s.focused) return nullptr;
  return IsReachable(s.focused, Reachable()) ? s.focused : nullptr;
}

void FocusNavigator::Forget(const Button* b) {
  auto& s = S();
  if (s.focused == b) s.focused = nullptr;
  if (s.flash == b) s.flash = nullptr;
}

void FocusNavigator::Reset() { S() = State{}; }

bool FocusNavigator::RingShown() {
  auto& s = S();
  Bounds box;
  return !s.blocked && s.keyMode && s.focused && s.focused->isActiveAndEnabled() && ScreenBox(s.focused, box);
}

void FocusNavigator::Draw(const RenderContext& ctx) {
  auto& s = S();
  if (s.blocked || !s.keyMode || !s.focused || !s.focused->isActiveAndEnabled()) return;
  Bounds box;
  if (!ScreenBox(s.focused, box)) return;
  // A rounded ring (a circle around round buttons, a pill around long ones) a little outside
  // the button: gold, over a dark halo so it reads on light and dark art alike.
  const float H = static_cast<float>(Screen::height());
  // Sizes in pixels of a screen at 128 pixels a world unit (720 x 1280), scaled with the art.
  const float px = ctx.pixelsPerUnit() / 128.f;
  const float gap = 7.f * px, thick = 5.f * px, halo = 3.f * px;
  struct Ring {
    float grow, width;
    SDL_Color c;
  };
  const Ring rings[] = {{gap - halo, thick + 2 * halo, {20, 14, 60, 170}}, {gap, thick, {255, 200, 61, 255}}};
  const float cx = box.center().x, cy = H - box.center().y;
  const float hw = box.size().x * 0.5f, hh = box.size().y * 0.5f;
  constexpr int kArc = 10;  // segments per corner
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  for (const Ring& r : rings) {
    float outerR = std::min(hw, hh) + r.grow + r.width, innerR = outerR - r.width;
    float ex = hw + r.grow + r.width - outerR, ey = hh + r.grow + r.width - outerR;  // straight half-lengths
    int base = static_cast<int>(v.size());
    int n = 0;
    for (int corner = 0; corner < 4; ++corner) {
      // Quarter `corner` of the turn, about the centre of its own rounded corner.
      float sx = (corner == 0 || corner == 3) ? 1.f : -1.f, sy = corner < 2 ? 1.f : -1.f;
      for (int k = 0; k <= kArc; ++k) {
        float a = (static_cast<float>(corner) + static_cast<float>(k) / kArc) * std::numbers::pi_v<float> * 0.5f;
        float ca = std::cos(a), sa = std::sin(a);
        float ox = cx + sx * ex, oy = cy + sy * ey;
        v.push_back({{ox + ca * outerR, oy + sa * outerR}, r.c, {0, 0}});
        v.push_back({{ox + ca * innerR, oy + sa * innerR}, r.c, {0, 0}});
        ++n;
      }
    }
    for (int i = 0; i < n; ++i) {
      int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
      idx.insert(idx.end(), {a, a + 1, b, b, a + 1, b + 1});
    }
  }
  SDL_SetRenderDrawBlendMode(ctx.sdl(), SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(ctx.sdl(), nullptr, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

}  // namespace Tilora::Engine
