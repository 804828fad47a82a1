#include "game/home/PopupRating.h"

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/common/GameManager.h"
#include "game/utils/ApplicationUtils.h"

#include <algorithm>
#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;

PopupRating::PopupRating(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController)
    : BasePopup(popupContainer, popupKey, popupController) {
  Build();
  listStar = Find("ListStar");
  starCount = StoredCount();
  for (std::size_t i = 0; i < listStar->childCount(); ++i) {
    Engine::Node* star = listStar->GetChild(i);
    auto* button = star->GetComponent<Engine::Button>();
    if (!button || !star->GetComponent<Engine::Image>())
      throw std::runtime_error("template \"" + getPopupPath() + "\": star \"" + star->name() + "\" needs a button and an image");
    button->RemoveAllListeners();
    button->AddListener([this, button] { onChooseStar(button); });
    // Stars not lit keep the template's (grey) look.
    if (static_cast<int>(i) < starCount) SetGray(star->GetComponent<Engine::Image>(), false);
  }
  btnRate = FindButton("btnRate");
  btnRate->RemoveAllListeners();
  btnRate->AddListener([this] { onRate(); });
}

int PopupRating::StarTotal() const { return static_cast<int>(listStar->childCount()); }

int PopupRating::StoredCount() const {
  // A count stored out of range lights what it can: none below zero, all above the total.
  return std::clamp(GameManager::Instance()->StarCount(), 0, StarTotal());
}

void PopupRating::LightStars(int count) {
  for (std::size_t i = 0; i < listStar->childCount(); ++i)
    SetGray(listStar->GetChild(i)->GetComponent<Engine::Image>(), static_cast<int>(i) >= count);
}

void PopupRating::onChooseStar(Engine::Button* btnClicked) {
  starCount = 0;
  bool passed = false;
  for (std::size_t i = 0; i < listStar->childCount(); ++i) {
    Engine::Node* star = listStar->GetChild(i);
    auto* image = star->GetComponent<Engine::Image>();
    if (passed) {
      SetGray(image, true);
      continue;
    }
    ++starCount;
    SetGray(image, false);
    if (star->GetComponent<Engine::Button>() == btnClicked) passed = true;
  }
}

void PopupRating::onRate() {
  GameManager::Instance()->SetStarCount(starCount);
  if (starCount < STORE_THRESHOLD) {
    BasePopup::onClosePopup();
    return;
  }
  Utils::ApplicationUtils::RateApp();
}

void PopupRating::onClosePopup() {
  starCount = StoredCount();
  LightStars(starCount);
  BasePopup::onClosePopup();
}

}  // namespace Tilora::Game::Home
