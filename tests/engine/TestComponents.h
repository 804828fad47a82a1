// Components used by the engine tests: a probe that logs its notices and a click counter.
#pragma once

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Tilora::Testing {

// Lets a test see which calls the engine makes on a component, and in what order.
// RegisterTestComponents ties both names to their types and must run before anything creates them
// by name. Each Probe adds label:notice lines to one list shared by the whole process; nothing
// here empties it.
inline std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

class Probe : public Engine::Component {
 public:
  std::string label;
  void Load(const nlohmann::json& j) override { label = j.value("label", "probe"); }
  void Awake() override { ProbeLog().push_back(label + ":awake"); }
  void OnEnable() override { ProbeLog().push_back(label + ":enable"); }
  void Start() override { ProbeLog().push_back(label + ":start"); }
  void OnDisable() override { ProbeLog().push_back(label + ":disable"); }
  void OnDestroy() override { ProbeLog().push_back(label + ":destroy"); }
  void OnApplicationPause(bool p) override { ProbeLog().push_back(label + (p ? ":paused" : ":resumed")); }
};

class ClickCounter : public Engine::Component {
 public:
  int clicks = 0;
  void Awake() override {
    // Looks for the Button once, at Awake, so with none on this node clicks stays 0. The listener
    // holds this, so the component must outlive later clicks.
    if (auto* b = node()->GetComponent<Engine::Button>()) b->AddListener([this] { ++clicks; });
  }
};

inline void RegisterTestComponents() {
  Engine::ComponentRegistry::Register<Probe>("Probe");
  Engine::ComponentRegistry::Register<ClickCounter>("ClickCounter");
}

}  // namespace Tilora::Testing
