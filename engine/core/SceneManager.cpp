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
  KeyedList<std::function<void(const std::string&)>> startChecks;
  KeyedList<std::function<void(Node*)>> destroyListeners;
  std::vector<Component*> components;
  unsigned long long builtVersion = ~0ull;
  // The active components whose Update (LateUpdate) may do something, in tree order: those not
  // yet found to have the base one. Rebuilt after a change of the tree or of a finding.
  std::vector<Component*> updates, lateUpdates;
  unsigned long long updatesVersion = ~0ull, lateUpdatesVersion = ~0ull;
  // The tree version whose components have all started: no Start pass until it changes.
  unsigned long long startedVersion = ~0ull;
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
// `out` as the active components that may have a `skip` notice of their own, for the current
// tree (made from the tree's list when it changes, and after a component was found to have none).
void Dispatch(std::vector<Component*>& out, unsigned long long& version, bool Component::*skip) {
  const std::vector<Component*>& all = SceneManager::ActiveComponents();
  if (version == S().builtVersion) return;
  out.clear();
  for (Component* c : all)
    if (!(c->*skip)) out.push_back(c);
  version = S().builtVersion;
}
void Collect(Node* n, std::vector<Component*>& out) {
  if (!n->activeInHierarchy()) return;
  for (auto& c : n->components())
    if (c->enabled()) out.push_back(c.get());
  for (auto& ch : n->children()) Collect(ch.get(), out);
}
}  // namespace

void SceneManager::Register(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }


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

void SceneManager::AddStartCheck(const std::string& key, std::function<void(const std::string&)> check) {
  S().startChecks.Set(key, std::move(check));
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
    for (auto& [key, check] : s.startChecks) check(name);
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

bool SceneManager::AnythingScheduled() {
  for (Component* c : ActiveComponents())
    if (!(c->m_noUpdate && c->m_noLateUpdate) && c->Scheduled()) return true;  // only those that run per frame can be
  return false;
}

void SceneManager::RunUpdate() {
  auto& s = S();
  // Copies, both of the tree as it is now: notices may create or destroy objects; destroyed ones
  // are only freed at the end of the frame.
  Dispatch(s.updates, s.updatesVersion, &Component::m_noUpdate);
  std::vector<Component*> list = s.updates;
  const bool first = s.starting;
  s.starting = false;
  if (s.startedVersion != s_structureVersion) {
    const unsigned long long version = s_structureVersion;
    std::vector<Component*> all = ActiveComponents();
    bool allStarted = true;
    try {
      for (Component* c : all) {
        if (c->m_started) continue;
        if (c->isActiveAndEnabled() && !c->node()->destroyPending()) {
          c->m_started = true;
          c->Start();
        } else {
          allStarted = false;
        }
      }
    } catch (const std::exception& e) {
      if (!first) throw;
      FailStart(ActiveSceneName(), e);
    }
    if (allStarted && version == s_structureVersion) s.startedVersion = version;
  }
  Notify(list, &Component::m_noUpdate, &Component::Update, s.updatesVersion);
}

void SceneManager::RunLateUpdate() {
  auto& s = S();
  Dispatch(s.lateUpdates, s.lateUpdatesVersion, &Component::m_noLateUpdate);
  Notify(std::vector<Component*>(s.lateUpdates), &Component::m_noLateUpdate, &Component::LateUpdate, s.lateUpdatesVersion);
}

void SceneManager::Notify(const std::vector<Component*>& list, bool Component::*skip, void (Component::*notice)(),
                          unsigned long long& listVersion) {
  bool found = false;
  for (Component* c : list) {
    if (c->m_started && !(c->*skip) && c->isActiveAndEnabled() && !c->node()->destroyPending()) {
      (c->*notice)();
      found = found || c->*skip;
    }
  }
  if (found) listVersion = ~0ull;  // made again without the ones found to have none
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
  s.updates.clear();
  s.lateUpdates.clear();
  s.starting = false;
  MarkStructureChanged();
}

}  // namespace Tilora::Engine
