// Loads scenes by name (the switch happens at the end of the frame), keeps the nodes that
// survive scene loads, runs the per-frame notices and the deferred destroys.
#pragma once

#include "engine/core/KeyedList.h"
#include "engine/core/Redraw.h"
#include "engine/core/Scene.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tilora::Engine {

// A scene that could not be built or started (a broken template, say): the scene is gone and the
// app cannot go on, so nothing runs on half of it.
struct SceneStartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  static void Register(const std::string& name, Builder builder);
  // Asks for `name` to replace the current scene at the end of this frame.
  static void LoadScene(const std::string& name);
  // Loads `name` at once (boot and tests); throws for an unknown scene, SceneStartError when
  // building it fails (its first Start pass, on the next frame, throws SceneStartError too).
  static void LoadSceneNow(const std::string& name);
  static Scene* ActiveScene();
  static const std::string& ActiveSceneName();
  // Root of the nodes that survive scene loads.
  static Node* PersistentRoot();
  static void DontDestroyOnLoad(Node* node);
  // Listeners by key: adding one under a key already taken replaces that one.
  // Called just before a scene is unloaded (e.g. to forget pooled copies).
  static void AddUnloadListener(const std::string& key, std::function<void()> listener);
  // Called for every node freed by a deferred destroy (not for scene unloads), before it goes.
  static void AddDestroyListener(const std::string& key, std::function<void(Node*)> listener);
  // Called after a scene was built (e.g. to stop the sounds that do not persist).
  static void AddLoadedListener(const std::string& key, std::function<void()> listener);
  // Called with the scene's name before it is built: one that throws stops the scene's start
  // (SceneStartError), as a build that throws does (e.g. art the scene can reach that is broken).
  static void AddStartCheck(const std::string& key, std::function<void(const std::string&)> check);

  // Frame steps, called by the main loop in this order.
  static void RunUpdate();      // Start for new components, then Update
  static void RunLateUpdate();  // LateUpdate
  static void EndOfFrame();     // deferred destroys, then a pending scene load
  static void BroadcastPause(bool paused);
  static void BroadcastFocus(bool focused);

  // Whether an active component of the scene or the persistent root is Scheduled().
  static bool AnythingScheduled();
  // Every active, enabled component of the scene and the persistent root, in tree order.
  static const std::vector<Component*>& ActiveComponents();

  // A node or component came, went, moved in the tree or was switched: also a visible change.
  static void MarkStructureChanged() {
    ++s_structureVersion;
    Redraw::Request();
  }
  // Changes with every change MarkStructureChanged tells of (what ActiveComponents lists).
  static unsigned long long StructureVersion() { return s_structureVersion; }
  static void QueueDestroy(Node* node);
  // Drops every scene and persistent node (tests and shutdown).
  static void Shutdown();

 private:
  // Gives `notice` to the started, active components of `list` (a copy: notices may change the
  // tree) whose `skip` is not set; one found to have the base notice has its list made again.
  static void Notify(const std::vector<Component*>& list, bool Component::*skip, void (Component::*notice)(),
                     unsigned long long& listVersion);
  static inline unsigned long long s_structureVersion = 0;
};

}  // namespace Tilora::Engine
