// The house ads the offline ads provider serves: one for each row of the mode table, with its
// title, icon and call to action; tapping one starts that mode on the screen that launches modes.
#pragma once

#include "engine/platform/AdsSdkOffline.h"
#include "game/ads/ModeLauncher.h"
#include "game/common/Enums.h"

#include <vector>

namespace Tilora::Game::Ads {

class HouseAds {
 public:
  HouseAds() = delete;
  static std::vector<Engine::AdsSdkOffline::HouseAd> All();
  // Starts `mode` on the launcher set, as its mode button does (nothing without one).
  static void StartMode(Common::GameMod mode);
  // The screen a tap starts modes on (null: none); it sets null before it goes.
  static void SetLauncher(ModeLauncher* launcher);
  static ModeLauncher* Launcher();
};

}  // namespace Tilora::Game::Ads
