/*
 * Flips a stored setting and brings the mixer, the icons and the button's look in line with it. A
 * press goes through `onTurn`, which writes the new value and calls `Turn`; `Turn` reads it back
 * from `GameManager`, so it also serves to show the current state without a press.
 */
#include "game/common/SwitchButton.h"

#include "engine/core/Node.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioManager.h"
#include "game/common/GameManager.h"

namespace Tilora::Game::Common {

namespace {
bool IsOn(SwitchButton::Setting setting) {
  const GameManager* gm = GameManager::Instance();
  switch (setting) {
    case SwitchButton::Setting::Music: return gm->IsMusicOn();
    case SwitchButton::Setting::Sound: return gm->IsSoundOn();
    case SwitchButton::Setting::Symbols: return gm->IsSymbolsOn();
  }
  // Reached only by a value outside the enum, which reads as off.
  return false;
}

void Store(SwitchButton::Setting setting, bool on) {
  GameManager* gm = GameManager::Instance();
  switch (setting) {
    case SwitchButton::Setting::Music: gm->SetIsMusicOn(on); break;
    case SwitchButton::Setting::Sound: gm->SetIsSoundOn(on); break;
    case SwitchButton::Setting::Symbols: gm->SetIsSymbolsOn(on); break;
  }
}

// The mixer follows the music and sound switches; the symbols are read when a game starts.
void ApplyToMixer(SwitchButton::Setting setting, bool on) {
  Audio::AudioManager* audio = GameManager::InstanceAudio();
  switch (setting) {
    case SwitchButton::Setting::Music: on ? audio->MusicOn() : audio->MusicOff(); break;
    case SwitchButton::Setting::Sound: on ? audio->SoundOn() : audio->SoundOff(); break;
    case SwitchButton::Setting::Symbols: break;
  }
}
}  // namespace

void SwitchButton::Turn(Setting setting, Engine::Button* button, Engine::Node* icOn, Engine::Node* icOff) {
  const bool on = IsOn(setting);
  ApplyToMixer(setting, on);
  Show(on, button, icOn, icOff);
}

void SwitchButton::Show(bool on, Engine::Button* button, Engine::Node* icOn, Engine::Node* icOff) {
  if (icOn) icOn->SetActive(on);
  if (icOff) icOff->SetActive(!on);
  // A null button, or one whose node has no image, skips the material change; the icons above are
  // already set by then.
  if (auto* image = button ? button->node()->GetComponent<Engine::Image>() : nullptr)
    image->SetMaterial(on ? image->defaultMaterial() : Engine::Material::Load("GrayScale"));
}

void SwitchButton::onTurn(Setting setting, Engine::Button* button, Engine::Node* icOn, Engine::Node* icOff) {
  GameManager::InstanceAudio()->playClicked();
  // Stored before `Turn`, which takes its state from the store and would otherwise apply the old
  // value.
  Store(setting, !IsOn(setting));
  Turn(setting, button, icOn, icOff);
}

}  // namespace Tilora::Game::Common
