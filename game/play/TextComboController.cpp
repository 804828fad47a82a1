#include "game/play/TextComboController.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/Const.h"

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

void TextComboController::Awake() {
  Camera* cam = Camera::main();
  camera_tranform = cam ? cam->node() : nullptr;
  spriteRender = node()->GetComponent<SpriteRenderer>();
}

void TextComboController::OnEnable() { shakeDuration = Common::Const::cameraShake; }

void TextComboController::Update() {
  float dt = Time::deltaTime();
  // While the game is paused (no time passes) the camera keeps its pose instead of jittering.
  if (!(dt > 0.f) || !camera_tranform) return;
  shakeDuration -= dt;
  if (shakeDuration > 0.f) {
    // A uniform point in the unit disc, scaled by the shake time left.
    const Vec2 offset = Random::VisualInsideUnitCircle();
    camera_tranform->SetLocalPosition({offset.x * shakeDuration, offset.y * shakeDuration, 0.f});
    camera_tranform->SetLocalRotation(Random::VisualRange(-0.1f, 0.1f));
  } else {
    camera_tranform->SetLocalPosition({0.f, 0.f, 0.f});
    camera_tranform->SetLocalRotation(0.f);
  }
}

bool TextComboController::OnMessage(const std::string& method) {
  if (method != "onAnimationDone") return false;
  onAnimationDone();
  return true;
}

void TextComboController::SetSprite(Sprite::Ptr sprite) {
  if (spriteRender) spriteRender->SetSprite(std::move(sprite));
}

void TextComboController::onAnimationDone() { ObjectPool::Despawn(node()); }

}  // namespace Tilora::Game::Play
