// The home screen's popups (settings, rating and statistics) by key: shows one and hides the
// others, so at most one is ever visible.
#pragma once

#include "game/common/Enums.h"

#include <memory>
#include <utility>
#include <vector>

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Game::Home {

class BasePopup;
class HomeManager;

class PopupManager {
 public:
  // Creates the settings popup, the rating popup and the statistics popup under `container`,
  // all hidden.
  PopupManager(Engine::Node* container, HomeManager* controller);
  ~PopupManager();

  void Show(PopupKey key);
  void Close(PopupKey key);

  BasePopup* Get(PopupKey key) const;
  // The popup on screen, or nullptr.
  BasePopup* Visible() const;

  HomeManager* controller;
  Engine::Node* popupContainer;
  // In insertion order: SETTING, RATING, STATS.
  std::vector<std::pair<PopupKey, std::unique_ptr<BasePopup>>> dictPopup;
};

}  // namespace Tilora::Game::Home
