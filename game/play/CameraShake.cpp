/*
 * Shakes the view by shifting and tilting the main camera's parent for a set time. Shake saves
 * that parent's pose and starts the clock, Update draws a fresh offset from the saved pose while
 * time remains, and Rest puts the pose back.
 */
#include "game/play/CameraShake.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

#include <nlohmann/json.hpp>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

namespace {
// The holder's greatest tilt, degrees, at the start of a shake.
constexpr float kMaxTilt = 0.6f;
}  // namespace

void CameraShake::Load(const nlohmann::json& j) {
  duration = j.value("duration", duration);
  strength = j.value("strength", strength);
}

void CameraShake::Shake() {
  // A restart during a shake keeps the saved pose; reading it again would take a shaken position
  // for the resting one.
  if (!IsShaking()) {
    Camera* cam = Camera::main();
    holder = cam ? cam->node()->parent() : nullptr;
    if (holder) {
      restPosition = holder->localPosition();
      restRotation = holder->localRotation();
    }
  }
  timeLeft = holder && duration > 0.f ? duration : 0.f;
}

void CameraShake::Update() {
  if (!holder || !(timeLeft > 0.f)) return;
  const float dt = Time::deltaTime();
  if (!(dt > 0.f)) return;  // paused: the view holds still
  timeLeft -= dt;
  if (timeLeft <= 0.f) {
    Rest();
    return;
  }
  // k falls towards 0: with duration 0.5 and 0.2 s left it is 0.4, so a strength of 0.25 reaches
  // only 0.1.
  const float k = timeLeft / duration;
  const Vec2 p = Random::VisualInsideUnitCircle() * (strength * k);
  holder->SetLocalPosition(restPosition + Vec3{p.x, p.y, 0.f});
  holder->SetLocalRotation(restRotation + Random::VisualRange(-kMaxTilt, kMaxTilt) * k);
}

void CameraShake::OnDisable() {
  if (IsShaking()) Rest();
}

void CameraShake::Rest() {
  timeLeft = 0.f;
  if (!holder) return;
  holder->SetLocalPosition(restPosition);
  holder->SetLocalRotation(restRotation);
}

}  // namespace Tilora::Game::Play
