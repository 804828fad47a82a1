/*
 * Copies a popup's template into the scene, binds its close button, and shows or hides it through
 * PanelFade. Build must run before the other steps, since it sets the `popup` node they work on.
 * The close button does not hide the popup itself: it asks the manager to close it by key.
 */
#include "game/home/BasePopup.h"

#include "engine/anim/PanelFade.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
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

// Only stores its arguments. Build cannot be called from here, because getPopupPath is still pure
// virtual while the base is being constructed.
BasePopup::BasePopup(Engine::Node* container, PopupKey key, PopupManager* owner)
    : popupController(owner), popupKey(key), popupContainer(container) {}

BasePopup::~BasePopup() = default;

void BasePopup::Build() {
  // Hidden before it joins the scene, so it wakes (and its scale-in plays) only when shown.
  auto copy = Engine::Template::Load(getPopupPath())->Build();
  copy->SetActive(false);
  // The container takes over the node, and `popup` merely points at it. The button search below
  // starts from this pointer, so it has to be set first.
  popup = popupContainer->AddChild(std::move(copy));
  btnClose = FindButton("btnClose");
  // The action captures `this`, so the popup object must live as long as its button can be
  // pressed.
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

void BasePopup::onStart() { Engine::PanelFade::Show(popup); }

void BasePopup::onStop() { Engine::PanelFade::Hide(popup); }

// The null test lets this be asked before Build, when it answers false.
bool BasePopup::IsVisible() const { return popup && Engine::PanelFade::IsShown(popup); }

}  // namespace Tilora::Game::Home
