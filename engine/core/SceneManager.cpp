#include "engine/core/SceneManager.h"

#include "engine/core/Component.h"

#include <stdexcept>

namespace Tilora::Engine {

namespace {
struct State {
  std::map<std::string, SceneManager::Builder> builders;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::string pending;
  std::vector<Node*> destroyQueue;
  KeyedList<std::function<void()>> unloadListeners;
  KeyedList<std::function<void()>> loadedListeners;
  KeyedList<std::function<void(Node*)>> destroyListeners;
  std::vector<Component*> components;
  unsigned long long builtVersion = ~0ull;
  bool starting = false;  // the active scene's first Start pass is still to come
};
State& S() {
  static State s;
  return s;
}
void ForEachInTree(Node* n, const std::function<void(Node*)>& fn) {
  fn(n);
  for (auto& ch : n->children()) ForEachInTree(ch.get(), fn);
}
void UnloadActive() {
  auto& s = S();
  for (auto& [key, l] : s.unloadListeners) l();
  // The scene's own nodes go with it; destroys of surviving nodes still happen.
  Scene* gone = s.active.get();
  std::erase_if(s.destroyQueue, [gone](Node* n) { return n->scene() == gone; });
  s.active->Unload();
  s.active.reset();
  s.starting = false;
  SceneManager::MarkStructureChanged();
}
[[noreturn]] void FailStart(std::string name, const std::exception& e) {
  if (S().active) UnloadActive();
  throw SceneStartError("scene \"" + name + "\" cannot start: " + e.what());
}
void Collect(Node* n, std::vector<Component*>& out) {
  if (!n->activeInHierarchy()) return;
  for (auto& c : n->components())
    if (c->enabled()) out.push_back(c.get());
  for (auto& ch : n->children()) Collect(ch.get(), out);
}
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }

bool SceneManager::IsRegistered(const std::string& name) { return S().builders.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name) { S().pending = name; }

Node* SceneManager::PersistentRoot() {
  auto& s = S();
  if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
  return s.persistent->root();
}

void SceneManager::DontDestroyOnLoad(Node* node) {
  if (node && !node->IsChildOf(PersistentRoot())) node->SetParent(PersistentRoot(), true);
}

void SceneManager::AddUnloadListener(const std::string& key, std::function<void()> listener) {
  S().unloadListeners.Set(key, std::move(listener));
}

void SceneManager::AddDestroyListener(const std::string& key, std::function<void(Node*)> listener) {
  S().destroyListeners.Set(key, std::move(listener));
}

void SceneManager::AddLoadedListener(const std::string& key, std::function<void()> listener) {
  S().loadedListeners.Set(key, std::move(listener));
}

void SceneManager::LoadSceneNow(const std::string& name) {
  auto& s = S();
  auto it = s.builders.find(name);
  if (it == s.builders.end()) throw std::runtime_error("unknown scene \"" + name + "\"");
  PersistentRoot();
  if (s.active) UnloadActive();
  s.pending.clear();
  MarkStructureChanged();
  s.active = std::make_unique<Scene>(name);
  try {
    it->second(*s.active);
  } catch (const std::exception& e) {
    FailStart(name, e);
  }
  s.starting = true;
  for (auto& [key, l] : s.loadedListeners) l();
}

Scene* SceneManager::ActiveScene() { return S().active.get(); }

const std::string& SceneManager::ActiveSceneName() {
  static const std::string none;
  return S().active ? S().active->name() : none;
}

const std::vector<Component*>& SceneManager::ActiveComponents() {
  auto& s = S();
  if (s.builtVersion != s_structureVersion) {
    s.components.clear();
    if (s.active) Collect(s.active->root(), s.components);
    if (s.persistent) Collect(s.persistent->root(), s.components);
    s.builtVersion = s_structureVersion;
  }
  return s.components;
}

void SceneManager::RunUpdate() {
  // Copy: notices may create or destroy objects; destroyed ones are only freed at the end of the frame.
  std::vector<Component*> list = ActiveComponents();
  const bool first = S().starting;
  S().starting = false;
  try {
    for (Component* c : list) {
      if (!c->m_started && c->isActiveAndEnabled() && !c->node()->destroyPending()) {
        c->m_started = true;
        c->Start();
      }
    }
  } catch (const std::exception& e) {
    if (!first) throw;
    FailStart(ActiveSceneName(), e);
  }
  for (Component* c : list)
    if (c->m_started && c->isActiveAndEnabled() && !c->node()->destroyPending()) c->Update();
}

void SceneManager::RunLateUpdate() {
  std::vector<Component*> list = ActiveComponents();
  for (Component* c : list)
    if (c->m_started && c->isActiveAndEnabled() && !c->node()->destroyPending()) c->LateUpdate();
}

void SceneManager::BroadcastPause(bool paused) {
  std::vector<Component*> list = ActiveComponents();
  for (Component* c : list)
    if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

void SceneManager::BroadcastFocus(bool focused) {
  std::vector<Component*> list = ActiveComponents();
  for (Component* c : list)
    if (c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
}

void SceneManager::QueueDestroy(Node* node) {
  S().destroyQueue.push_back(node);
  MarkStructureChanged();
}

void SceneManager::EndOfFrame() {
  auto& s = S();
  while (!s.destroyQueue.empty()) {
    std::vector<Node*> queue;
    queue.swap(s.destroyQueue);
    // Only the top-most pending nodes are freed; their descendants go with them.
    std::vector<Node*> tops;
    for (Node* n : queue) {
      bool covered = false;
      for (Node* p = n->parent(); p; p = p->parent())
        if (p->destroyPending()) covered = true;
      if (!covered) tops.push_back(n);
    }
    for (Node* n : tops) n->DestroyComponents();
    for (Node* n : tops)
      for (auto& [key, l] : s.destroyListeners) ForEachInTree(n, l);
    for (Node* n : tops) n->DetachFromParent();  // the returned owner frees it here
    MarkStructureChanged();
  }
  if (!s.pending.empty()) LoadSceneNow(std::string(s.pending));
}

void SceneManager::Shutdown() {
  auto& s = S();
  for (auto& [key, l] : s.unloadListeners) l();
  if (s.active) s.active->Unload();
  s.active.reset();
  if (s.persistent) s.persistent->Unload();
  s.persistent.reset();
  s.destroyQueue.clear();  // after the teardown notices, which may have asked for destroys
  s.pending.clear();
  s.components.clear();
  s.starting = false;
  MarkStructureChanged();
}

}  // namespace Tilora::Engine
