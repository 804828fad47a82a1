/*
 * Keeps a tree of owned nodes consistent while they move, switch on and off and are destroyed.
 * Whether a node is active in the hierarchy is cached: AddChild, SetParent and SetActive recompute
 * it through RefreshActive, which notifies the node's own components before going down to its
 * children. World placement is not cached but composed from the parents at each call. Destruction
 * takes two steps: Destroy marks the subtree and queues its top node, and DestroyComponents gives
 * the closing notices, children first.
 */
#include "engine/core/Node.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace Tilora::Engine {

Node::Node(std::string name) : m_name(std::move(name)) {}

Node::~Node() = default;

Node* Node::FindChild(const std::string& name) const {
  for (auto& c : m_children)
    if (c->m_name == name) return c.get();
  return nullptr;
}

std::size_t Node::siblingIndex() const {
  if (!m_parent) return 0;
  auto& sib = m_parent->m_children;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return i;
  return 0;
}

void Node::SetSiblingIndex(std::size_t index) {
  if (!m_parent) return;
  auto& sib = m_parent->m_children;
  std::size_t cur = siblingIndex();
  index = std::min(index, sib.size() - 1);
  if (cur == index) return;
  auto self = std::move(sib[cur]);
  sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(cur));
  // The index counts places after the removal: moving A to 2 in A B C D leaves B C D, then gives B
  // C A D.
  sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
  SceneManager::MarkStructureChanged();
}

void Node::SetAsLastSibling() {
  if (m_parent) SetSiblingIndex(m_parent->m_children.size() - 1);
}

bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->m_parent)
    if (n == ancestor) return true;
  return false;
}

// Hands the owning pointer to the caller. The scene and the active flag keep their old values
// until the caller refreshes them.
std::unique_ptr<Node> Node::DetachFromParent() {
  if (!m_parent) return nullptr;
  auto& sib = m_parent->m_children;
  for (auto it = sib.begin(); it != sib.end(); ++it) {
    if (it->get() == this) {
      auto self = std::move(*it);
      sib.erase(it);
      m_parent = nullptr;
      return self;
    }
  }
  return nullptr;
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
  Node* c = child.get();
  c->m_parent = this;
  m_children.push_back(std::move(child));
  // The scene must be set before RefreshActive, which counts a node without a scene as inactive.
  c->SetSceneRecursive(m_scene);
  SceneManager::MarkStructureChanged();
  c->RefreshActive(m_activeInHierarchy);
  return c;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (!parent) parent = m_scene ? m_scene->root() : SceneManager::ActiveScene()->root();
  // IsChildOf counts the node itself, so a move under itself or a descendant is refused; it would
  // close the tree into a loop.
  if (parent == m_parent || parent->IsChildOf(this)) return;
  // Taken before detaching, since the world placement is worked out through the old parent.
  Affine world = LocalToWorld();
  float worldZ = position().z;
  std::unique_ptr<Node> self = DetachFromParent();
  if (!self) return;  // detached nodes are handed over with AddChild
  Node* raw = self.get();
  raw->m_parent = parent;
  parent->m_children.push_back(std::move(self));
  if (worldPositionStays) {
    Affine local = parent->WorldToLocal() * world;
    float sx = local.ScaleX(), sy = local.ScaleY();
    // A negative determinant means the local transform mirrors (a = -1, d = 1, b = c = 0 gives
    // -1); the flip goes into the y scale.
    if (local.a * local.d - local.b * local.c < 0) sy = -sy;
    Assign(m_localPosition, Vec3{local.tx, local.ty, worldZ - parent->position().z});
    Assign(m_localRotation, local.RotationDegrees());
    Assign(m_localScale, Vec3{sx, sy, m_localScale.z});
  }
  SetSceneRecursive(parent->m_scene);
  SceneManager::MarkStructureChanged();
  // Between two active parents the flag does not change, so the components get no OnDisable or
  // OnEnable.
  RefreshActive(parent->m_activeInHierarchy);
}

void Node::SetSceneRecursive(Scene* scene) {
  m_scene = scene;
  for (auto& c : m_children) c->SetSceneRecursive(scene);
}

Affine Node::LocalToWorld() const {
  Affine local = Affine::TRS(m_localPosition.xy(), m_localRotation, {m_localScale.x, m_localScale.y});
  return m_parent ? m_parent->LocalToWorld() * local : local;
}

Vec3 Node::position() const {
  Vec2 p = m_parent ? m_parent->LocalToWorld().Apply(m_localPosition.xy()) : m_localPosition.xy();
  float z = m_localPosition.z;
  // Depth simply adds up the chain, untouched by rotation or scale: 1 under a parent at 2 is 3.
  // SetPosition subtracts the parent's sum to match.
  for (Node* n = m_parent; n; n = n->m_parent) z += n->m_localPosition.z;
  return {p.x, p.y, z};
}

void Node::SetPosition(Vec3 world) {
  if (!m_parent) {
    Assign(m_localPosition, world);
    return;
  }
  Vec2 p = m_parent->WorldToLocal().Apply(world.xy());
  Assign(m_localPosition, Vec3{p.x, p.y, world.z - m_parent->position().z});
}

float Node::rotation() const { return LocalToWorld().RotationDegrees(); }

void Node::SetRotation(float worldDegrees) {
  Assign(m_localRotation, m_parent ? worldDegrees - m_parent->rotation() : worldDegrees);
}

Vec3 Node::lossyScale() const {
  Affine w = LocalToWorld();
  float z = m_localScale.z;
  for (Node* n = m_parent; n; n = n->m_parent) z *= n->m_localScale.z;
  return {w.ScaleX(), w.ScaleY(), z};
}

void Node::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  SceneManager::MarkStructureChanged();
  RefreshActive(m_parent ? m_parent->m_activeInHierarchy : true);
}

void Node::RefreshActive(bool parentActive) {
  // A pending destroy keeps the node from being switched on again before it is removed.
  bool now = parentActive && m_activeSelf && !m_destroyPending && m_scene != nullptr;
  if (now == m_activeInHierarchy) return;
  m_activeInHierarchy = now;
  NotifyActivation(now);
  // Reads the flag again instead of `now`, as a notice may have changed it, and goes by index
  // because a notice may add children and move the vector's storage.
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->RefreshActive(m_activeInHierarchy);
}

void Node::NotifyActivation(bool active) {
  for (std::size_t i = 0; i < m_components.size(); ++i) {
    Component* c = m_components[i].get();
    if (active) {
      if (!m_activeInHierarchy) return;  // a notice switched the node off again
      if (!c->m_awoken) {
        c->m_awoken = true;
        c->Awake();
      }
      // Checked again because Awake may have switched the node or the component off.
      // m_enableNotified pairs each OnEnable with one OnDisable.
      if (m_activeInHierarchy && c->m_enabled && !c->m_enableNotified) {
        c->m_enableNotified = true;
        c->OnEnable();
      }
    } else {
      c->StopAllRoutines();
      if (c->m_enableNotified) {
        c->m_enableNotified = false;
        c->OnDisable();
      }
    }
  }
}

Component* Node::AddComponent(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->m_node = this;
  m_components.push_back(std::move(component));
  SceneManager::MarkStructureChanged();
  // On an inactive node Awake waits for NotifyActivation, at the first activation.
  if (m_activeInHierarchy) {
    c->m_awoken = true;
    c->Awake();
    if (m_activeInHierarchy && c->m_enabled && !c->m_enableNotified) {
      c->m_enableNotified = true;
      c->OnEnable();
    }
  }
  return c;
}

bool Node::SendMessage(const std::string& method) {
  bool handled = false;
  // The call stands left of `||` so that later components get the message even after one has
  // handled it.
  for (std::size_t i = 0; i < m_components.size(); ++i) handled = m_components[i]->OnMessage(method) || handled;
  return handled;
}

void Node::Destroy() {
  // A node already marked through an ancestor is not queued a second time; it goes with that
  // ancestor.
  if (m_destroyPending) return;
  MarkDestroyPending();
  SceneManager::QueueDestroy(this);
}

void Node::MarkDestroyPending() {
  m_destroyPending = true;
  Redraw::Request();
  for (auto& c : m_children) c->MarkDestroyPending();
}

void Node::DestroyComponents() {
  for (auto& ch : m_children) ch->DestroyComponents();
  for (auto& c : m_components) {
    c->StopAllRoutines();
    if (c->m_enableNotified) {
      c->m_enableNotified = false;
      c->OnDisable();
    }
    // A component that was never awoken gets no OnDestroy either.
    if (c->m_awoken) c->OnDestroy();
  }
}

}  // namespace Tilora::Engine
