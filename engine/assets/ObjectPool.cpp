/*
 * Keeps copies of templates for reuse, in one pool per template path. Spawn records a copy in
 * `spawned`; Despawn switches it off and moves it to `free`. The lists hold plain pointers to
 * nodes owned by the scene tree, so SceneManager listeners drop the entries when a node is
 * destroyed or a scene unloads.
 */
#include "engine/assets/ObjectPool.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <map>

namespace Tilora::Engine {

namespace {
struct Pool {
  std::vector<Node*> free;
  std::vector<Node*> spawned;
};
struct State {
  // Runs on the first call of S(), so the listeners are added once, before any pool exists.
  State() {
    SceneManager::AddUnloadListener("ObjectPool", [] { ObjectPool::ForgetAll(); });  // copies die with their scene
    SceneManager::AddDestroyListener("ObjectPool", [](Node* gone) { ObjectPool::Forget(gone); });
  }
  std::map<std::string, Pool> pools;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void ObjectPool::Preload(const Template::Ptr& t, int count, Node* parent) {
  auto& pool = S().pools[t->path()];
  if (!parent) parent = SceneManager::ActiveScene()->root();
  for (int i = 0; i < count; ++i) {
    auto n = t->Build();
    // Switched off before attaching, so the copy does not enter the tree active.
    n->SetActive(false);
    pool.free.push_back(parent->AddChild(std::move(n)));
  }
}

Node* ObjectPool::Spawn(const Template::Ptr& t, Vec3 position, float rotation, Node* parent) {
  auto& pool = S().pools[t->path()];
  Node* n = nullptr;
  // A copy freed at the end of this frame (it, or its parent, was destroyed) is not handed out.
  std::erase_if(pool.free, [](const Node* f) { return f->destroyPending(); });
  if (!pool.free.empty()) {
    // Oldest first: with A and then B taken back, A is reused before B.
    n = pool.free.front();
    pool.free.erase(pool.free.begin());
    if (parent && n->parent() != parent) n->SetParent(parent, false);
    // Set after the parent, since these are world values, and before SetActive, so the copy is in
    // place when it comes on.
    n->SetPosition(position);
    n->SetRotation(rotation);
    n->SetActive(true);
  } else {
    n = t->Instantiate(position, rotation, parent);
  }
  pool.spawned.push_back(n);
  return n;
}

void ObjectPool::Despawn(Node* node) {
  if (!node) return;
  for (auto& [path, pool] : S().pools) {
    auto it = std::find(pool.spawned.begin(), pool.spawned.end(), node);
    if (it != pool.spawned.end()) {
      pool.spawned.erase(it);
      node->SetActive(false);
      pool.free.push_back(node);
      return;
    }
    if (std::find(pool.free.begin(), pool.free.end(), node) != pool.free.end()) return;  // already back
  }
  node->Destroy();
}

bool ObjectPool::IsSpawned(const Node* node) {
  for (auto& [path, pool] : S().pools)
    if (std::find(pool.spawned.begin(), pool.spawned.end(), node) != pool.spawned.end()) return true;
  return false;
}

void ObjectPool::Forget(const Node* node) {
  for (auto& [path, pool] : S().pools) {
    std::erase(pool.spawned, node);
    std::erase(pool.free, node);
  }
}

// Drops only the pointers. A copy still alive afterwards is unknown to the pools, so Despawn
// destroys it.
void ObjectPool::ForgetAll() { S().pools.clear(); }

int ObjectPool::FreeCount(const Template::Ptr& t) {
  auto& pools = S().pools;
  auto it = pools.find(t->path());
  return it == pools.end() ? 0 : static_cast<int>(it->second.free.size());
}

}  // namespace Tilora::Engine
