/*
 * Measures what is on screen and reports, as readable lines, what leaves an area, which buttons
 * overlap and which are too small to hit. Graphics and Buttons walk the renderer's draw order and
 * turn bounds into pixel boxes from the top-left; the checks work on those boxes. An empty list
 * means nothing was found. Everything is read live, so a main camera and a loaded scene are
 * needed.
 */
#include "support/ScreenFit.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdio>

namespace Tilora::Testing {

using namespace Tilora::Engine;

namespace {
// The topmost node's name is left out, unless it is the node asked for: root, Canvas, Popup, btn
// gives "Canvas/Popup/btn".
std::string PathOf(const Node* n) {
  std::string path = n->name();
  for (const Node* p = n->parent(); p && p->parent(); p = p->parent()) path = p->name() + "/" + path;
  return path;
}

PixelBox ToPixels(const Bounds& world) {
  const Camera* cam = Camera::main();
  const Vec3 a = cam->WorldToScreenPoint({world.min.x, world.min.y, 0}), b = cam->WorldToScreenPoint({world.max.x, world.max.y, 0});
  const float h = static_cast<float>(Screen::height());
  // Screen points count y from the bottom, so it is flipped and top and bottom trade places: on a
  // height of 1280, 1000 to 1200 becomes 80 to 280.
  return {std::min(a.x, b.x), h - std::max(a.y, b.y), std::max(a.x, b.x), h - std::min(a.y, b.y)};
}

// A label's rectangle, widened by the text it draws past it (a label draws its whole line).
Bounds LabelBounds(const Text& t) {
  Bounds r = t.rect();
  const float tw = t.TextWidth();
  // A centred text 300 wide in a label from 0 to 200 starts at 100 - 150 = -50, so the box grows
  // to -50 to 250. A left-aligned one would reach from 0 to 300.
  if (tw > r.size().x) {
    const float x0 = t.alignment == Text::Align::Left    ? r.min.x
                     : t.alignment == Text::Align::Right ? r.max.x - tw
                                                         : r.center().x - tw * 0.5f;
    r.min.x = std::min(r.min.x, x0);
    r.max.x = std::max(r.max.x, x0 + tw);
  }
  return TransformBounds(t.node()->LocalToWorld(), r);
}

bool Drawn(const Graphic& g) {
  if (g.node()->groupAlpha() <= 0.002f || g.drawnAlpha() <= 0.002f) return false;
  // Stretched graphics are skipped, so they are never reported as outside an area.
  if (auto* rt = g.node()->GetComponent<RectTransform>(); rt && rt->stretch) return false;
  return Canvas::Of(g.node()) != nullptr;
}

// On, and what a finger at its centre presses (not covered by a popup or an ad screen).
bool Pressable(const Button& b) {
  if (!b.interactable || !b.isActiveAndEnabled() || !b.targetGraphic() || !b.node()->touchableInHierarchy() ||
      b.node()->groupAlpha() <= 0.002f)
    return false;
  const Vec2 c = b.targetGraphic()->bounds().center();
  const Vec3 screen = Camera::main()->WorldToScreenPoint({c.x, c.y, 0.f});
  // The event system's own hit test decides, so a button whose centre lies under something else
  // that takes touches is left out.
  return EventSystem::TouchTargetAt(screen.xy()) == &b;
}

std::string Describe(const std::string& path, const PixelBox& b) {
  // Only the numbers go through the fixed buffer; the path is joined afterwards, so a long one is
  // not cut.
  char buf[160];
  std::snprintf(buf, sizeof buf, " [%.0f,%.0f - %.0f,%.0f] (%.0f x %.0f)", b.x0, b.y0, b.x1, b.y1, b.width(), b.height());
  return path + buf;
}
}  // namespace

std::vector<DrawnPart> ScreenFit::Graphics() {
  std::vector<Renderable*> order;
  Renderer::CollectDrawOrder(order);
  std::vector<DrawnPart> out;
  for (Renderable* r : order) {
    auto* g = dynamic_cast<Graphic*>(r);
    if (!g || !Drawn(*g)) continue;
    const auto* text = dynamic_cast<const Text*>(g);
    if (text && text->text().empty()) continue;
    out.push_back({PathOf(g->node()), ToPixels(text ? LabelBounds(*text) : g->bounds()), g->node()});
  }
  return out;
}

std::vector<ScreenFit::ButtonPart> ScreenFit::Buttons() {
  std::vector<Renderable*> order;
  Renderer::CollectDrawOrder(order);
  std::vector<ButtonPart> out;
  for (Renderable* r : order) {
    auto* g = dynamic_cast<Graphic*>(r);
    if (!g) continue;
    auto* b = g->node()->GetComponent<Button>();
    // A button counts once, at its target graphic, and only if that graphic sits on the button's
    // own node. Its other graphics are passed over.
    if (!b || b->targetGraphic() != g || !Pressable(*b)) continue;
    // Keeps two boxes: the drawn one is used for overlaps, the touch area for the size check.
    out.push_back({{PathOf(g->node()), ToPixels(g->bounds()), g->node()}, ToPixels(b->hitBounds())});
  }
  return out;
}

PixelBox ScreenFit::SafeArea() {
  const Screen::Insets in = Screen::safeArea();
  return {in.left, in.top, static_cast<float>(Screen::width()) - in.right, static_cast<float>(Screen::height()) - in.bottom};
}

std::vector<std::string> ScreenFit::Outside(const PixelBox& area, float margin) {
  std::vector<std::string> out;
  for (const DrawnPart& p : Graphics()) {
    const PixelBox& b = p.box;
    // The margin shrinks the area on every side: with 8 on a width of 720 a box must lie within 8
    // to 712.
    if (b.x0 < area.x0 + margin || b.y0 < area.y0 + margin || b.x1 > area.x1 - margin || b.y1 > area.y1 - margin)
      out.push_back(Describe(p.path, b));
  }
  return out;
}

std::vector<std::string> ScreenFit::OverlappingButtons() {
  const std::vector<ButtonPart> buttons = Buttons();
  std::vector<std::string> out;
  auto inside = [](const Node* n, const Node* outer) {
    for (const Node* p = n->parent(); p; p = p->parent())
      if (p == outer) return true;
    return false;
  };
  for (std::size_t i = 0; i < buttons.size(); ++i)
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      const DrawnPart &a = buttons[i].drawn, &b = buttons[j].drawn;
      // A button nested in another lies over it by design, so such pairs don't count.
      if (inside(a.node, b.node) || inside(b.node, a.node)) continue;
      // The right edge furthest left minus the left edge furthest right: 10 to 110 and 105 to 200
      // share 5 pixels, and boxes apart give a negative number. Both directions must exceed one
      // pixel, so touching edges and rounding pass.
      const float w = std::min(a.box.x1, b.box.x1) - std::max(a.box.x0, b.box.x0);
      const float h = std::min(a.box.y1, b.box.y1) - std::max(a.box.y0, b.box.y0);
      if (w > 1.f && h > 1.f) out.push_back(Describe(a.path, a.box) + " overlaps " + Describe(b.path, b.box));
    }
  return out;
}

std::vector<std::string> ScreenFit::SmallTargets(float least) {
  std::vector<std::string> out;
  for (const ButtonPart& b : Buttons())
    if (b.hit.width() < least - 0.5f || b.hit.height() < least - 0.5f) out.push_back(Describe(b.drawn.path + " hit", b.hit));
  return out;
}

}  // namespace Tilora::Testing
