#include "engine/core/Scene.h"

namespace Tilora::Engine {

Scene::Scene(std::string name) : m_name(std::move(name)), m_root(std::make_unique<Node>("<" + m_name + ">")) {
  m_root->m_scene = this;
  m_root->m_activeInHierarchy = true;
}

Scene::~Scene() { Unload(); }

Node* Scene::CreateNode(const std::string& name, Node* parent) {
  return (parent ? parent : m_root.get())->AddChild(std::make_unique<Node>(name));
}

static Node* FindIn(Node* n, const std::string& name) {
  if (n->name() == name && n->activeInHierarchy()) return n;
  for (auto& c : n->children())
    if (Node* f = FindIn(c.get(), name)) return f;
  return nullptr;
}

Node* Scene::Find(const std::string& name) const { return FindIn(m_root.get(), name); }

void Scene::Unload() {
  if (!m_root) return;
  // Everything goes now: a Destroy asked for by a teardown notice must not queue a node that
  // is freed here.
  m_root->MarkDestroyPending();
  m_root->DestroyComponents();
  m_root.reset();
}

}  // namespace Tilora::Engine
