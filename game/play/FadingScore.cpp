/*
 * Shows a pooled score label and gives its node back to the pool when the animation's end message
 * arrives, so callers must not hold on to a label past that point.
 */
#include "game/play/FadingScore.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"

namespace Tilora::Game::Play {

void FadingScore::Awake() { txtScore = node()->GetComponentInChildren<Engine::Text>(true); }

bool FadingScore::OnMessage(const std::string& method) {
  // Any other message is reported as not handled.
  if (method != "onAnimationDone") return false;
  onAnimationDone();
  return true;
}

FadingScore* FadingScore::SetParent(Engine::Node* parent) {
  node()->SetParent(parent, false);
  return this;
}

void FadingScore::SetText(const std::string& str) {
  if (txtScore) txtScore->SetText(str);
}

void FadingScore::onAnimationDone() { Engine::ObjectPool::Despawn(node()); }

}  // namespace Tilora::Game::Play
