#include "game/home/PopupSetting.h"

#include "engine/assets/Settings.h"
#include "engine/core/Node.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameManager.h"

#include <stdexcept>

namespace Tilora::Game::Home {

using Common::GameManager;

PopupSetting::PopupSetting(Engine::Node* container, PopupKey key, PopupManager* owner)
    : BasePopup(container, key, owner) {
  Build();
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

  ExtensionMethod::SetAction(FindButton("btnPrivacy"), [this] { onLinkToPrivacy(); });

  btnQuit = FindButton("btnQuit");
  ExtensionMethod::SetAction(btnQuit, [this] { onQuit(); });
}

Engine::Node* PopupSetting::Icon(Engine::Button* button, const char* name) const {
  Engine::Node* n = button->node()->FindChild(name);
  if (!n)
    throw std::runtime_error("template \"" + getPopupPath() + "\": \"" + button->node()->name() + "\" has no \"" + name +
                             "\"");
  return n;
}

void PopupSetting::TurnMusic() {
  bool on = GameManager::Instance()->IsMusicOn();
  icMusicOn->SetActive(on);
  icMusicOff->SetActive(!on);
  if (on)
    GameManager::InstanceAudio()->MusicOn();
  else
    GameManager::InstanceAudio()->MusicOff();
  SetGray(btnMusic->node()->GetComponent<Engine::Image>(), !on);
}

void PopupSetting::TurnSound() {
  bool on = GameManager::Instance()->IsSoundOn();
  icSoundOn->SetActive(on);
  icSoundOff->SetActive(!on);
  if (on)
    GameManager::InstanceAudio()->SoundOn();
  else
    GameManager::InstanceAudio()->SoundOff();
  SetGray(btnSound->node()->GetComponent<Engine::Image>(), !on);
}

void PopupSetting::TurnSymbols() {
  bool on = GameManager::Instance()->IsSymbolsOn();
  icSymbolsOn->SetActive(on);
  icSymbolsOff->SetActive(!on);
  SetGray(btnSymbols->node()->GetComponent<Engine::Image>(), !on);
}

void PopupSetting::onTurnSymbols() {
  GameManager::InstanceAudio()->playClicked();
  GameManager* gm = GameManager::Instance();
  gm->SetIsSymbolsOn(!gm->IsSymbolsOn());
  TurnSymbols();
}

void PopupSetting::onTurnMusic() {
  GameManager::InstanceAudio()->playClicked();
  GameManager* gm = GameManager::Instance();
  gm->SetIsMusicOn(!gm->IsMusicOn());
  TurnMusic();
}

void PopupSetting::onTurnSound() {
  GameManager::InstanceAudio()->playClicked();
  GameManager* gm = GameManager::Instance();
  gm->SetIsSoundOn(!gm->IsSoundOn());
  TurnSound();
}

void PopupSetting::onLinkToPrivacy() {
  const std::string& url = Engine::Settings::Get(PRIVACY_SETTING);
  if (Engine::AndroidBridge::IsHttpsAddress(url)) Engine::Application::OpenURL(url);
}

void PopupSetting::onQuit() {
  GameManager::InstanceAudio()->playClicked();
  Engine::Application::Quit();
}

}  // namespace Tilora::Game::Home
