#include "game/play/TimeBonusController.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/common/Const.h"
#include "game/play/PlayManager.h"
#include "game/play/TimebarManager.h"
#include "game/rules/Items.h"

#include <cmath>
#include <string>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

namespace {
// Moves `n` toward `point` by `factor` of the way (no clamping).
void MoveToward(Node* n, Vec3 point, float factor) {
  const Vec3 p = n->position();
  n->SetPosition(p + (point - p) * factor);
}

constexpr float kDriftTime = 0.5f;
constexpr float kScatterRadius = 1.5f;
constexpr float kArrivalDistance = 0.5f;
}  // namespace

std::string TimeBonusController::BonusText(float time) {
  return std::to_string(Rules::TimeItemSeconds(time));
}

void TimeBonusController::SetTextTimeBonus(float time) {
  if (Node* label = node()->FindChild("txtTimeBonus"))
    if (auto* text = label->GetComponent<Text>()) text->SetText(BonusText(time));
  StartRoutine(MoveToTimebar(time));
}

Routine TimeBonusController::MoveToTimebar(float time) {
  const Vec2 r = Random::VisualInsideUnitCircle();
  const Vec3 scatter = node()->position() + Vec3{r.x, r.y, 0.f} * kScatterRadius;
  ::TimebarManager* bar = PlayManager::Instance() ? PlayManager::Instance()->TimebarManager() : nullptr;
  const Vec3 target = bar ? bar->TimebarPosition() : node()->position();
  float timer = 0.f;
  // Drift: a step at once, then one a frame until half a second has passed.
  do {
    MoveToward(node(), scatter, 2.f * Time::deltaTime());
    timer += Time::deltaTime();
    co_await NextFrame();
  } while (timer < kDriftTime);
  co_await NextFrame();  // one frame at rest

  // Flight: from rest, faster the longer it lasts.
  const double start = Time::time();
  while (Vec3::Distance(node()->position(), target) > kArrivalDistance) {
    MoveToward(node(), target, Time::deltaTime() * static_cast<float>(Time::time() - start) * Common::Const::timeFloatUpSpeed);
    co_await NextFrame();
  }
  if (bar) bar->onTimeBonusLanded(time);
  ObjectPool::Despawn(node());
}

}  // namespace Tilora::Game::Play
