// Base of the home popups: the popup's template copied under the popup container (hidden), its
// close button bound, and the grey-scale material its switches and stars use.
#pragma once

#include "engine/render/Material.h"
#include "game/common/Enums.h"

#include <string>

namespace Tilora::Engine {
class Button;
class Image;
class Node;
}  // namespace Tilora::Engine

namespace Tilora::Game::Home {

class PopupManager;

class BasePopup {
 public:
  static constexpr const char* GRAY_SCALE = "GrayScale";

  BasePopup(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController);
  virtual ~BasePopup();
  BasePopup(const BasePopup&) = delete;
  BasePopup& operator=(const BasePopup&) = delete;

  // The template's resource path.
  virtual std::string getPopupPath() const = 0;
  // The click, then the manager closes this popup.
  virtual void onClosePopup();
  // Visible (it fades in with its "Show" animation) / hidden (it fades out with its "Hide"; from
  // that moment a tap on it does nothing, nor reaches the screen under it, and it counts as
  // hidden).
  virtual void onStart();
  virtual void onStop();

  bool IsVisible() const;
  PopupKey Key() const { return popupKey; }
  Engine::Node* Root() const { return popup; }

 protected:
  // Copies the template under the container, hides it, binds "btnClose" and loads the material.
  // Called first by each popup's constructor, once its path is known.
  void Build();
  // A named node / button of the popup; throws naming the template when it is missing.
  Engine::Node* Find(const std::string& name) const;
  Engine::Button* FindButton(const std::string& name) const;
  // The normal look (no material) or the grey one on a button's image.
  void SetGray(Engine::Image* image, bool gray) const;

  PopupManager* popupController;
  PopupKey popupKey;
  Engine::Node* popupContainer;
  Engine::Node* popup = nullptr;
  Engine::Button* btnClose = nullptr;
  Engine::Material::Ptr grayScale;
};

}  // namespace Tilora::Game::Home
