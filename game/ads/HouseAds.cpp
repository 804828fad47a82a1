/*
 * Makes one ad out of each mode-table row, in table order, and routes a tap back to the home
 * panel.
 */
#include "game/ads/HouseAds.h"

#include "game/common/ModeTable.h"
#include "game/home/HomeManager.h"
#include "game/home/PanelHome.h"

#include <string>

namespace Tilora::Game::Ads {

using Common::GameMod;

std::vector<Engine::AdsSdkOffline::HouseAd> HouseAds::All() {
  std::vector<Engine::AdsSdkOffline::HouseAd> ads;
  for (const Common::ModeRules& row : Common::ModeTable::All()) {
    const std::string name = row.name;
    // The row's name makes both the title and the icon path; the action holds its own copy of the
    // mode.
    ads.push_back({"Tilora " + name, "Tilora", row.adTagline, "Play now", "Ads/Icon" + name,
                   [mode = row.mode] { StartMode(mode); }});
  }
  return ads;
}

void HouseAds::StartMode(GameMod mode) {
  Home::HomeManager* home = Home::HomeManager::Instance();
  if (home && home->Panel()) home->Panel()->onPlay(mode);
}

}  // namespace Tilora::Game::Ads
