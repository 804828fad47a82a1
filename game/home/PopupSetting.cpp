/*
 * Binds the settings buttons and routes the three switches through the shared SwitchButton code.
 * For each switch the constructor finds the button and both icons, then calls the Turn method to
 * show the stored value; a tap goes to the matching onTurn method. The privacy page and quitting
 * are handed to the engine's Application.
 */
#include "game/home/PopupSetting.h"

#include "engine/assets/Settings.h"
#include "engine/core/Node.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "game/audio/AudioManager.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"
#include "game/common/SwitchButton.h"

#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;
using Common::SwitchButton;

PopupSetting::PopupSetting(Engine::Node* container, PopupKey key, PopupManager* owner)
    : BasePopup(container, key, owner) {
  Build();
  // The Turn methods pass these stored pointers on, so the button and its icons have to be found
  // before TurnMusic runs; the same order holds for sound and symbols below.
  btnMusic = FindButton("btnMusic");
  ExtensionMethod::SetAction(btnMusic, [this] { onTurnMusic(); });
  icMusicOff = Icon(btnMusic, "icMusicOff");
  icMusicOn = Icon(btnMusic, "icMusicOn");
  TurnMusic();

  btnSound = FindButton("btnSound");
  ExtensionMethod::SetAction(btnSound, [this] { onTurnSound(); });
  icSoundOff = Icon(btnSound, "icSoundOff");
  icSoundOn = Icon(btnSound, "icSoundOn");
  TurnSound();

  btnSymbols = FindButton("btnSymbols");
  ExtensionMethod::SetAction(btnSymbols, [this] { onTurnSymbols(); });
  icSymbolsOff = Icon(btnSymbols, "icSymbolsOff");
  icSymbolsOn = Icon(btnSymbols, "icSymbolsOn");
  TurnSymbols();

  Engine::Button* btnPrivacy = FindButton("btnPrivacy");
  ExtensionMethod::SetAction(btnPrivacy, [this] { onLinkToPrivacy(); });

  btnQuit = FindButton("btnQuit");
  ExtensionMethod::SetAction(btnQuit, [this] { onQuit(); });
  if (!Engine::Application::canQuit()) {
    // No Quit where the app cannot end itself; the privacy button takes the middle of the space.
    Engine::Node* privacy = btnPrivacy->node();
    Engine::Vec3 p = privacy->localPosition();
    // Halfway between the two buttons: with privacy at -100 and quit at -200 it moves to -150. x
    // is kept.
    p.y = (p.y + btnQuit->node()->localPosition().y) / 2;
    privacy->SetLocalPosition(p);
    btnQuit->node()->SetActive(false);
  }
}

// Looks under the given button and throws if the icon is absent, naming the template and both
// nodes, so that a broken template shows up while the popup is built and not as a null icon later.
Engine::Node* PopupSetting::Icon(Engine::Button* button, const char* name) const {
  Engine::Node* n = button->node()->FindChild(name);
  if (!n)
    throw std::runtime_error("template \"" + getPopupPath() + "\": \"" + button->node()->name() + "\" has no \"" + name +
                             "\"");
  return n;
}

void PopupSetting::TurnMusic() { SwitchButton::Turn(SwitchButton::Setting::Music, btnMusic, icMusicOn, icMusicOff); }
void PopupSetting::TurnSound() { SwitchButton::Turn(SwitchButton::Setting::Sound, btnSound, icSoundOn, icSoundOff); }
void PopupSetting::TurnSymbols() {
  SwitchButton::Turn(SwitchButton::Setting::Symbols, btnSymbols, icSymbolsOn, icSymbolsOff);
}
void PopupSetting::onTurnMusic() { SwitchButton::onTurn(SwitchButton::Setting::Music, btnMusic, icMusicOn, icMusicOff); }
void PopupSetting::onTurnSound() { SwitchButton::onTurn(SwitchButton::Setting::Sound, btnSound, icSoundOn, icSoundOff); }
void PopupSetting::onTurnSymbols() {
  SwitchButton::onTurn(SwitchButton::Setting::Symbols, btnSymbols, icSymbolsOn, icSymbolsOff);
}

void PopupSetting::onLinkToPrivacy() {
  const std::string& url = Engine::Settings::Get(PRIVACY_SETTING);
  // Any other address in the settings is dropped without a message.
  if (Engine::AndroidBridge::IsHttpsAddress(url)) Engine::Application::OpenURL(url);
}

void PopupSetting::onQuit() {
  GameManager::InstanceAudio()->playClicked();
  Engine::Application::Quit();
}

}  // namespace Tilora::Game::Home
