// The settings popup: music and sound switches (icon and grey look follow the stored switch, and
// so does the mixer), the Symbols switch (shapes on the blocks from the next game on), the
// privacy page, and quitting the app.
#pragma once

#include "game/home/BasePopup.h"

namespace Tilora::Game::Home {

class PopupSetting : public BasePopup {
 public:
  static constexpr const char* PATH = "Home/PopupSetting";
  static constexpr const char* PRIVACY_SETTING = "privacyUrl";

  // Builds the popup and applies the stored music and sound switches to the mixer.
  PopupSetting(Engine::Node* popupContainer, PopupKey popupKey, PopupManager* popupController);

  std::string getPopupPath() const override { return PATH; }

  void onTurnMusic();
  void onTurnSound();
  void onTurnSymbols();
  // The stored switch applied to the icons, the button's look and the mixer.
  void TurnMusic();
  void TurnSound();
  void TurnSymbols();
  // The privacy page in the browser; only an https address is ever opened.
  void onLinkToPrivacy();
  // The orderly quit: the pause notice comes first.
  void onQuit();

  Engine::Button* btnMusic = nullptr;
  Engine::Button* btnSound = nullptr;
  Engine::Button* btnQuit = nullptr;
  Engine::Node* icMusicOn = nullptr;
  Engine::Node* icMusicOff = nullptr;
  Engine::Node* icSoundOn = nullptr;
  Engine::Node* icSoundOff = nullptr;
  Engine::Button* btnSymbols = nullptr;
  Engine::Node* icSymbolsOn = nullptr;
  Engine::Node* icSymbolsOff = nullptr;

 private:
  Engine::Node* Icon(Engine::Button* button, const char* name) const;
};

}  // namespace Tilora::Game::Home
