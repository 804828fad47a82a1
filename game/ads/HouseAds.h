// The house ads the offline ads provider serves: one for each row of the mode table, with its
// title, icon and call to action; tapping one starts that mode.
#pragma once

#include "engine/platform/AdsSdkOffline.h"
#include "game/common/Enums.h"

#include <vector>

namespace Tilora::Game::Ads {

class HouseAds {
 public:
  HouseAds() = delete;
  static std::vector<Engine::AdsSdkOffline::HouseAd> All();
  // Starts `mode` from the home screen, as its mode button does (nothing elsewhere).
  static void StartMode(Common::GameMod mode);
};

}  // namespace Tilora::Game::Ads
