/*
 * Releases a finished effect as a whole, climbing from its own node to the nearest one that bears
 * the loaded name.
 */
#include "game/play/RocketController.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"

#include <nlohmann/json.hpp>

using namespace Tilora::Engine;

void RocketController::Load(const nlohmann::json& j) { m_rootName = j.value("root", std::string()); }

void RocketController::Awake() {
  // Stays the released node when the name is empty or matches nothing on the way up.
  root = node();
  if (m_rootName.empty()) return;
  for (Node* n = node(); n; n = n->parent())
    if (n->name() == m_rootName) {
      root = n;
      return;
    }
}

bool RocketController::OnMessage(const std::string& method) {
  if (method != ParticleSystem::kStoppedMessage) return false;
  ObjectPool::Despawn(root);
  return true;
}
