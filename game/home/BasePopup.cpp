#include "game/home/BasePopup.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/home/PopupManager.h"

#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;
using Utils::TransformUtils;

BasePopup::BasePopup(Engine::Node* container, PopupKey key, PopupManager* owner)
    : popupController(owner), popupKey(key), popupContainer(container) {}

BasePopup::~BasePopup() = default;

void BasePopup::Build() {
  // Hidden before it joins the scene, so it wakes (and its scale-in plays) only when shown.
  auto copy = Engine::Template::Load(getPopupPath())->Build();
  copy->SetActive(false);
  popup = popupContainer->AddChild(std::move(copy));
  animator = popup->GetComponent<Engine::Animator>();
  std::vector<Engine::Graphic*> graphics;
  popup->GetComponentsInChildren<Engine::Graphic>(graphics, true);
  for (auto* g : graphics)
    if (g->raycastTarget) touchTargets.push_back(g);
  popup->GetComponentsInChildren<Engine::Button>(buttons, true);
  btnClose = FindButton("btnClose");
  ExtensionMethod::SetAction(btnClose, [this] { onClosePopup(); });
  grayScale = Engine::Material::Load(GRAY_SCALE);
}

Engine::Node* BasePopup::Find(const std::string& name) const {
  Engine::Node* n = TransformUtils::GetTransformRecursive(popup, name);
  if (!n) throw std::runtime_error("template \"" + getPopupPath() + "\" has no \"" + name + "\"");
  return n;
}

Engine::Button* BasePopup::FindButton(const std::string& name) const {
  auto* b = Find(name)->GetComponent<Engine::Button>();
  if (!b) throw std::runtime_error("template \"" + getPopupPath() + "\": \"" + name + "\" is not a button");
  return b;
}

void BasePopup::SetGray(Engine::Image* image, bool gray) const {
  if (image) image->SetMaterial(gray ? grayScale : nullptr);
}

void BasePopup::onClosePopup() {
  GameManager::InstanceAudio()->PlaySound(GameManager::InstanceAudio()->clipClicked, 1.f);
  popupController->Close(popupKey);
}

void BasePopup::onStart() {
  closing = false;
  SetTouchable(true);
  const bool wasActive = popup->activeSelf();
  popup->SetActive(true);
  // Switching on plays the default "Show"; one caught on its way out shows again from the start.
  if (wasActive && animator && animator->HasState(SHOW)) animator->Play(SHOW);
}

void BasePopup::onStop() {
  if (!popup->activeSelf() || closing) return;
  if (!animator || !animator->HasState(HIDE)) {
    popup->SetActive(false);
    return;
  }
  // The "Hide" animation ends by switching the popup off.
  closing = true;
  SetTouchable(false);
  animator->Play(HIDE);
}

bool BasePopup::IsVisible() const { return popup && popup->activeInHierarchy() && !closing; }

void BasePopup::SetTouchable(bool on) {
  for (auto* g : touchTargets) g->raycastTarget = on;
  for (auto* b : buttons) b->SetEnabled(on);
}

}  // namespace Tilora::Game::Home
