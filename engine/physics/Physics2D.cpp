/*
 * Keeps one process-wide list of colliders and answers which of them lies under a point. Colliders
 * join the list when enabled and leave it when disabled or destroyed, so its order is the order of
 * enabling, and the hit test walks it from the back. Layer names turn into bit indices through one
 * shared table, which the mask and the hit test both use.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Node.h"
#include "engine/physics/BoxCollider2D.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace Tilora::Engine {

namespace {
std::vector<BoxCollider2D*>& Colliders() {
  static std::vector<BoxCollider2D*> c;
  return c;
}
}  // namespace

int LayerMask::NameToLayer(const std::string& name) {
  static std::map<std::string, int> layers{{"Default", 0}, {"UI", 5}};
  static int next = 8;
  if (name.empty()) return -1;
  auto it = layers.find(name);
  if (it != layers.end()) return it->second;
  // An int mask has 32 bits, so new names get 8 to 31. Once those 24 are taken a new name gives
  // -1, while known names still resolve.
  if (next >= 32) return -1;
  layers[name] = next;
  return next++;
}

// "UI" gives 1 << 5 = 32; a name without an index gives 0, which matches no layer.
int LayerMask::GetMask(const std::string& name) {
  int l = NameToLayer(name);
  return l < 0 ? 0 : (1 << l);
}

void Physics2D::Register(BoxCollider2D* c) {
  auto& v = Colliders();
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

// Does nothing for a collider that is not listed, so OnDisable and OnDestroy may both call it.
void Physics2D::Unregister(BoxCollider2D* c) {
  auto& v = Colliders();
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

BoxCollider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
  auto& v = Colliders();
  for (auto it = v.rbegin(); it != v.rend(); ++it) {
    BoxCollider2D* c = *it;
    if (!c->isActiveAndEnabled() || c->node()->destroyPending()) continue;
    int layer = LayerMask::NameToLayer(c->node()->layer());
    if (layer < 0 || !(layerMask & (1 << layer))) continue;
    if (c->OverlapPoint(point)) return c;
  }
  return nullptr;
}

void BoxCollider2D::Load(const nlohmann::json& j) {
  if (j.contains("size")) size = {j["size"][0].get<float>(), j["size"][1].get<float>()};
  if (j.contains("offset")) offset = {j["offset"][0].get<float>(), j["offset"][1].get<float>()};
  if (j.contains("enabled")) SetEnabled(j["enabled"].get<bool>());
}

void BoxCollider2D::OnEnable() { Physics2D::Register(this); }
void BoxCollider2D::OnDisable() { Physics2D::Unregister(this); }
void BoxCollider2D::OnDestroy() { Physics2D::Unregister(this); }

Bounds BoxCollider2D::bounds() const {
  Vec2 h = size * 0.5f;
  return TransformBounds(node()->LocalToWorld(), {{offset.x - h.x, offset.y - h.y}, {offset.x + h.x, offset.y + h.y}});
}

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const {
  // Testing in the node's own space keeps a rotated box exact, where bounds() would also take in
  // the corners of its enclosing rectangle. Edges count as inside: width 2 with offset 0.5 covers
  // x from -0.5 to 1.5.
  Vec2 local = node()->WorldToLocal().Apply(worldPoint);
  Vec2 h = size * 0.5f;
  return local.x >= offset.x - h.x && local.x <= offset.x + h.x && local.y >= offset.y - h.y && local.y <= offset.y + h.y;
}

}  // namespace Tilora::Engine
