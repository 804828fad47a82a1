/*
 * Owns the home popups and switches between them by calling onStart on the wanted one and onStop
 * on the rest.
 */
#include "game/home/PopupManager.h"

#include "game/home/PopupRating.h"
#include "game/home/PopupSetting.h"
#include "game/home/PopupStats.h"

namespace Tilora::Game::Home {

PopupManager::PopupManager(Engine::Node* container, HomeManager* owner)
    : controller(owner), popupContainer(container) {
  dictPopup.emplace_back(PopupKey::SETTING, std::make_unique<PopupSetting>(container, PopupKey::SETTING, this));
  dictPopup.emplace_back(PopupKey::RATING, std::make_unique<PopupRating>(container, PopupKey::RATING, this));
  dictPopup.emplace_back(PopupKey::STATS, std::make_unique<PopupStats>(container, PopupKey::STATS, this));
}

// Defined here, where BasePopup is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
PopupManager::~PopupManager() = default;

// Runs in insertion order, so popups listed after the wanted one are stopped after it has started.
// A key not in the list stops them all.
void PopupManager::Show(PopupKey key) {
  for (auto& [k, popup] : dictPopup) {
    if (k == key)
      popup->onStart();
    else
      popup->onStop();
  }
}

void PopupManager::Close(PopupKey key) {
  if (BasePopup* p = Get(key)) p->onStop();
}

BasePopup* PopupManager::Get(PopupKey key) const {
  for (auto& [k, popup] : dictPopup)
    if (k == key) return popup.get();
  return nullptr;
}

BasePopup* PopupManager::Visible() const {
  for (auto& [k, popup] : dictPopup)
    if (popup->IsVisible()) return popup.get();
  return nullptr;
}

}  // namespace Tilora::Game::Home
