// Base of everything attached to a node: receives the engine's notices and runs routines.
#pragma once

#include "engine/core/Routine.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace Tilora::Engine {

class Node;

class Component {
 public:
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Node* node() const { return m_node; }
  bool enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  // Enabled and on a node that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a staged routine owned by this component: its first step runs inside this call.
  // The routine stops when the component's node is deactivated or destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Notices, in the order the engine gives them.
  virtual void Load(const nlohmann::json& /*fields*/) {}  // template fields, before Awake
  virtual void Awake() {}                                 // once, when first active
  virtual void OnEnable() {}
  virtual void Start() {}                                 // before the first Update
  // The base versions mark the component as having none, and the frame loop passes it by from
  // then on (most components have neither); an override never calls them.
  virtual void Update() { m_noUpdate = true; }
  virtual void LateUpdate() { m_noLateUpdate = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  // A named message (animation events, particle stop notices); true when handled.
  virtual bool OnMessage(const std::string& /*method*/) { return false; }
  // Whether this component will change something in the coming frames with no input (a clip
  // playing, particles alive, a timer running). A window with nothing scheduled sleeps until the
  // next event, so a component whose Update counts time without changing what is drawn in every
  // frame says so here.
  virtual bool Scheduled() const { return false; }

 protected:
  Component() = default;

 private:
  friend class Node;
  friend class Scene;
  friend class SceneManager;
  Node* m_node = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_enableNotified = false;  // OnEnable delivered and OnDisable not yet
  bool m_noUpdate = false;        // its Update is the base one
  bool m_noLateUpdate = false;
};

}  // namespace Tilora::Engine
