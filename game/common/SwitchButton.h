// A settings switch button as the score bar and the settings popup show it: the "on" or the "off"
// icon, the button's image grey while off, and for music and sound the mixer group, all following
// the stored switch.
#pragma once

#include <cstdint>

namespace Tilora::Engine {
class Button;
class Node;
}  // namespace Tilora::Engine

namespace Tilora::Game::Common {

class SwitchButton {
 public:
  enum class Setting : std::int32_t { Music, Sound, Symbols };

  SwitchButton() = delete;
  // The stored switch applied to the icons, the button's look and (music, sound) the mixer. A
  // missing icon or button is left out.
  static void Turn(Setting setting, Engine::Button* button, Engine::Node* icOn, Engine::Node* icOff);
  // The look alone of a switch that is `on` or not: the icon shown and the button's image grey
  // while off (for a switch whose state is kept elsewhere, such as the daily board's).
  static void Show(bool on, Engine::Button* button, Engine::Node* icOn, Engine::Node* icOff);
  // A press: the click, the stored switch flipped, then `Turn`.
  static void onTurn(Setting setting, Engine::Button* button, Engine::Node* icOn, Engine::Node* icOff);
};

}  // namespace Tilora::Game::Common
