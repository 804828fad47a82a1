#include "game/ads/HouseAds.h"

#include "game/home/HomeManager.h"
#include "game/home/PanelHome.h"

namespace Tilora::Game::Ads {

using Common::GameMod;

std::vector<Engine::AdsSdkOffline::HouseAd> HouseAds::All() {
  auto ad = [](const char* headline, const char* tagline, const char* icon, GameMod mode) {
    return Engine::AdsSdkOffline::HouseAd{headline, "Tilora", tagline, "Play now", icon, [mode] { StartMode(mode); }};
  };
  return {
      ad("Tilora Classic", "Fill rows and columns. Clear the board!", "Ads/IconClassic", GameMod::Classic),
      ad("Tilora Time", "180 seconds. Clear lines to win time!", "Ads/IconTime", GameMod::Time),
      ad("Tilora Bomb", "Clear the bombs before they blast!", "Ads/IconBomb", GameMod::Bomb),
  };
}

void HouseAds::StartMode(GameMod mode) {
  Home::HomeManager* home = Home::HomeManager::Instance();
  if (home && home->Panel()) home->Panel()->onPlay(mode);
}

}  // namespace Tilora::Game::Ads
