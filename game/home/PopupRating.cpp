#include "game/home/PopupRating.h"

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/utils/ApplicationUtils.h"

#include <algorithm>
#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;

namespace {
// What the hint says for no star, then for a choice from low to high.
constexpr const char* kHints[] = {"Tap a star to rate us", "Sorry to hear that", "We can do better",
                                  "Thanks! Good to know", "Great! Thank you!", "You're a star!"};
constexpr int kChoiceHints = 5;
constexpr const char* kPop = "Pop";
// The Rate label's outline while Rate would only close (matches the button's grey look).
constexpr Engine::Color kIdleOutline{0.3f, 0.31f, 0.38f, 1.f};
}  // namespace

PopupRating::PopupRating(Engine::Node* container, PopupKey key, PopupManager* owner)
    : BasePopup(container, key, owner) {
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
  txtHint = Utils::TransformUtils::GetTextRecursive(popup, "txtHint");
  txtRate = Utils::TransformUtils::GetTextRecursive(popup, "txtRate");
  if (txtRate) rateOutline = txtRate->outlineColor;
  ShowChoice();
}

void PopupRating::ShowChoice() {
  if (txtHint) {
    const int total = std::max(1, StarTotal());
    const int hint = starCount <= 0 ? 0 : 1 + std::min(kChoiceHints - 1, (starCount - 1) * kChoiceHints / total);
    txtHint->SetText(kHints[hint]);
  }
  SetGray(btnRate->node()->GetComponent<Engine::Image>(), starCount == 0);
  if (txtRate) txtRate->outlineColor = starCount == 0 ? kIdleOutline : rateOutline;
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
    // The lit stars pop one after another (each star's "Pop" starts a little later).
    if (auto* anim = star->GetComponent<Engine::Animator>(); anim && anim->HasState(kPop)) anim->Play(kPop);
    if (star->GetComponent<Engine::Button>() == btnClicked) passed = true;
  }
  ShowChoice();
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
  ShowChoice();
  BasePopup::onClosePopup();
}

}  // namespace Tilora::Game::Home
