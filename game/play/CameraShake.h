// A strong, short shake of the whole view (the bomb's blast): moves the camera's holder, so it
// adds to the combo banner's own shake of the camera instead of fighting it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Game::Play {

class CameraShake : public Engine::Component {
 public:
  // Seconds the shake lasts and its starting reach in world units; it shrinks to nothing.
  float duration = 0.5f;
  float strength = 0.25f;

  // Fields: "duration", "strength".
  void Load(const nlohmann::json& j) override;
  void Update() override;
  void OnDisable() override;

  // Starts (or restarts) the shake.
  void Shake();
  bool IsShaking() const { return timeLeft > 0.f; }

 private:
  void Rest();
  Engine::Node* holder = nullptr;
  Engine::Vec3 restPosition;
  float restRotation = 0.f;
  float timeLeft = 0.f;
};

}  // namespace Tilora::Game::Play
