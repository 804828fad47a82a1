// What a house ad's tap reaches: the screen that can start a mode as its own mode button does
// (the home screen, while it runs).
#pragma once

#include "game/common/Enums.h"

namespace Tilora::Game::Ads {

class ModeLauncher {
 public:
  virtual ~ModeLauncher() = default;
  virtual void StartMode(Common::GameMod mode) = 0;
};

}  // namespace Tilora::Game::Ads
