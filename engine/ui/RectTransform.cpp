#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/core/Redraw.h"
#include "engine/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace Tilora::Engine {

namespace {
Vec2 NamedAnchor(const std::string& n) {
  static const std::map<std::string, Vec2> names{
      {"center", {0.5f, 0.5f}}, {"top", {0.5f, 1.f}},     {"bottom", {0.5f, 0.f}},  {"left", {0.f, 0.5f}},
      {"right", {1.f, 0.5f}},   {"topLeft", {0.f, 1.f}},  {"topRight", {1.f, 1.f}}, {"bottomLeft", {0.f, 0.f}},
      {"bottomRight", {1.f, 0.f}}};
  auto it = names.find(n);
  return it == names.end() ? Vec2{0.5f, 0.5f} : it->second;
}
Vec2 ReadVec2(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>()}; }

// The canvas whose whole view `n` covers: the canvas itself, or a rectangle stretched over one
// (containers, popups' roots), each at its parent's centre; null for anything smaller.
const Canvas* WholeViewOf(const Node* n) {
  for (; n; n = n->parent()) {
    if (auto* c = n->GetComponent<Canvas>()) return c;
    auto* rt = n->GetComponent<RectTransform>();
    if (!rt || !rt->stretch) return nullptr;
  }
  return nullptr;
}
}  // namespace

void RectTransform::LateUpdate() {
  // A stretched rectangle keeps its parent's size when the window changes shape (full-screen
  // dims and backdrops cover the whole view); what is anchored keeps its laid-out place.
  if (stretch && m_laidOut) size = ParentSize(node());
  Fields now{size, pivot, anchor, stretch};
  if (now == m_seen) return;
  m_seen = now;
  Redraw::Request();
}

void RectTransform::Load(const nlohmann::json& j) {
  if (j.contains("size")) size = ReadVec2(j["size"]);
  if (j.contains("pivot")) pivot = ReadVec2(j["pivot"]);
  if (j.contains("anchor")) anchor = j["anchor"].is_string() ? NamedAnchor(j["anchor"].get<std::string>()) : ReadVec2(j["anchor"]);
  if (j.contains("stretch")) stretch = j["stretch"].get<bool>();
}

void RectTransform::Awake() { ApplyLayout(); }

Vec2 RectTransform::ParentSize(const Node* node) {
  const Node* p = node->parent();
  if (!p) return {0, 0};
  if (auto* rt = p->GetComponent<RectTransform>()) return rt->size;
  if (auto* c = p->GetComponent<Canvas>()) return c->size();
  return {0, 0};
}

void RectTransform::ApplyLayout() {
  if (m_laidOut) return;
  m_laidOut = true;
  Vec2 ps = ParentSize(node());
  if (stretch) size = ps;
  const Canvas* whole = stretch ? nullptr : WholeViewOf(node()->parent());
  if (whole && whole->screenSpace) {
    // Over the whole view, what is placed is placed in the safe area (clear of a notch and the
    // system's bars); what stretches (backdrops, dims) still covers the whole view.
    const Bounds safe = whole->safeRect();
    Vec3 p = node()->localPosition();
    node()->SetLocalPosition({p.x + safe.min.x + anchor.x * safe.size().x, p.y + safe.min.y + anchor.y * safe.size().y, p.z});
  } else if (anchor.x != 0.5f || anchor.y != 0.5f) {
    // The template's position is an offset from the anchor point; the parent's pivot is its centre.
    Vec3 p = node()->localPosition();
    node()->SetLocalPosition({p.x + (anchor.x - 0.5f) * ps.x, p.y + (anchor.y - 0.5f) * ps.y, p.z});
  }
}

Bounds RectTransform::rect() const {
  return {{-pivot.x * size.x, -pivot.y * size.y}, {(1.f - pivot.x) * size.x, (1.f - pivot.y) * size.y}};
}

Bounds RectTransform::worldBounds() const { return TransformBounds(node()->LocalToWorld(), rect()); }

}  // namespace Tilora::Engine
