// A scene node: name, ordered children, local placement, active flag, layer and components.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Redraw.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Tilora::Engine {

class Component;
class Scene;

class Node {
 public:
  explicit Node(std::string name = "Node");
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::string& layer() const { return m_layer; }
  void SetLayer(std::string layer) { m_layer = std::move(layer); }

  // Hierarchy. A top-level node's parent is its scene's root node.
  Node* parent() const { return m_parent; }
  std::size_t childCount() const { return m_children.size(); }
  Node* GetChild(std::size_t i) const { return m_children[i].get(); }
  const std::vector<std::unique_ptr<Node>>& children() const { return m_children; }
  // First direct child with this name, or nullptr.
  Node* FindChild(const std::string& name) const;
  // Moves this node under `parent` (nullptr: the scene's root), last among its children.
  // With worldPositionStays the world placement is kept, else the local one.
  void SetParent(Node* parent, bool worldPositionStays = true);
  // Takes ownership of `child` and appends it (used by templates and scenes).
  Node* AddChild(std::unique_ptr<Node> child);
  std::size_t siblingIndex() const;
  void SetSiblingIndex(std::size_t index);
  void SetAsLastSibling();
  bool IsChildOf(const Node* ancestor) const;
  Scene* scene() const { return m_scene; }

  // Local placement: position, rotation in degrees about z, scale.
  Vec3 localPosition() const { return m_localPosition; }
  void SetLocalPosition(Vec3 p) { Assign(m_localPosition, p); }
  float localRotation() const { return m_localRotation; }
  void SetLocalRotation(float degrees) { Assign(m_localRotation, degrees); }
  Vec3 localScale() const { return m_localScale; }
  void SetLocalScale(Vec3 s) { Assign(m_localScale, s); }

  // World placement.
  Affine LocalToWorld() const;
  Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  // Opacity of this node and everything under it (a group opacity, 0..1): what its subtree draws
  // is multiplied by it and by every ancestor's. 1 draws exactly as without it.
  float alpha() const { return m_alpha; }
  void SetAlpha(float a) { Assign(m_alpha, a < 0.f ? 0.f : a > 1.f ? 1.f : a); }
  // This node's opacity times its ancestors': what its own drawables are multiplied by.
  float groupAlpha() const {
    float a = m_alpha;
    for (const Node* n = m_parent; n; n = n->m_parent) a *= n->m_alpha;
    return a;
  }

  // Whether touches reach this node and everything under it (off while a panel fades out).
  bool touchable() const { return m_touchable; }
  void SetTouchable(bool on) { m_touchable = on; }
  bool touchableInHierarchy() const {
    for (const Node* n = this; n; n = n->m_parent)
      if (!n->m_touchable) return false;
    return true;
  }

  // Active flags.
  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  void SetActive(bool active);

  // Components.
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : m_children)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : m_children) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  // Sends a named message to every component of this node; true when one handled it.
  bool SendMessage(const std::string& method);

  // Destroyed at the end of the frame; until then it keeps its notices but is skipped by updates,
  // drawing and hit tests.
  void Destroy();
  bool destroyPending() const { return m_destroyPending; }

 private:
  friend class Scene;
  friend class SceneManager;
  // Placement changes ask for a redraw; setting the value a node already has does not.
  template <class T>
  static void Assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Redraw::Request();
  }
  void SetSceneRecursive(Scene* scene);
  void RefreshActive(bool parentActive);
  void NotifyActivation(bool active);
  std::unique_ptr<Node> DetachFromParent();
  void DestroyComponents();
  void MarkDestroyPending();

  std::string m_name;
  std::string m_layer = "Default";
  Node* m_parent = nullptr;
  Scene* m_scene = nullptr;
  std::vector<std::unique_ptr<Node>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
  Vec3 m_localPosition{};
  float m_localRotation = 0.f;
  Vec3 m_localScale{1.f, 1.f, 1.f};
  float m_alpha = 1.f;
  bool m_touchable = true;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = false;  // true once attached under an active root
  bool m_destroyPending = false;
};

}  // namespace Tilora::Engine
