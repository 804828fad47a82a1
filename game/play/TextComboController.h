// The combo banner of a multi-line clear: pops in, holds and fades by its animation, shakes
// the camera for its first moments, then hands itself back to the pool.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

#include <string>

namespace Tilora::Engine {
class Node;
class SpriteRenderer;
}  // namespace Tilora::Engine

namespace Tilora::Game::Play {

class TextComboController : public Engine::Component {
 public:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  bool OnMessage(const std::string& method) override;

  void SetSprite(Engine::Sprite::Ptr sprite);
  // End of the banner's animation: back to the pool.
  void onAnimationDone();

  float ShakeDuration() const { return shakeDuration; }

 private:
  float shakeDuration = 0.f;
  Engine::Node* camera_tranform = nullptr;
  Engine::SpriteRenderer* spriteRender = nullptr;
};

}  // namespace Tilora::Game::Play
