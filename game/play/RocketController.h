// The rocket's particle effect: when its particles have stopped, hands `root` back to the pool.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tilora::Engine {
class Node;
}

class RocketController : public Tilora::Engine::Component {
 public:
  // Field "root": the name of the node to release, "" (or absent) for the template's root.
  void Load(const nlohmann::json& j) override;
  void Awake() override;
  bool OnMessage(const std::string& method) override;

  Tilora::Engine::Node* root = nullptr;

 private:
  std::string m_rootName;
};
