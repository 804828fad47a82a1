// The rating popup: a row of stars lit one to N as they are chosen, and Rate, which stores the
// count and, for four stars or more, opens the store page.
#pragma once

#include "engine/core/Math.h"
#include "game/home/BasePopup.h"

namespace Tilora::Engine {
class Text;
}

namespace Tilora::Game::Home {

class PopupRating : public BasePopup {
 public:
  static constexpr const char* PATH = "Home/PopupRating";
  static constexpr int STORE_THRESHOLD = 4;

  // Builds the popup with the stored count's stars lit.
  PopupRating(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController);

  std::string getPopupPath() const override { return PATH; }

  // Lights the stars up to and including `btnClicked`, greys the rest.
  void onChooseStar(Engine::Button* btnClicked);
  void onRate();
  // Puts the stored count's stars back, then closes.
  void onClosePopup() override;

  int StarCount() const { return starCount; }
  int StarTotal() const;

  Engine::Node* listStar = nullptr;
  Engine::Button* btnRate = nullptr;
  int starCount = 0;

 private:
  // The stored count, limited to the stars there are.
  int StoredCount() const;
  void LightStars(int count);
  // The hint under the question and the Rate button's look follow the stars lit: Rate looks
  // grey until a star is chosen (it then only closes).
  void ShowChoice();

  Engine::Text* txtHint = nullptr;
  Engine::Text* txtRate = nullptr;
  Engine::Color rateOutline;  // the label's own outline, for when Rate is live
};

}  // namespace Tilora::Game::Home
