/*
 * Turns the mode table into ads and keeps one launcher pointer for the process, read at the tap
 * rather than when the list is built.
 */
#include "game/ads/HouseAds.h"

#include "game/common/ModeTable.h"

#include <string>

namespace Tilora::Game::Ads {

using Common::GameMod;

namespace {
ModeLauncher* s_launcher = nullptr;
}  // namespace

std::vector<Engine::AdsSdkOffline::HouseAd> HouseAds::All() {
  std::vector<Engine::AdsSdkOffline::HouseAd> ads;
  for (const Common::ModeRules& row : Common::ModeTable::All()) {
    const std::string name = row.name;
    // The action captures only the mode, by value, so it depends on neither the table row nor this
    // loop.
    ads.push_back({"Tilora " + name, "Tilora", row.adTagline, "Play now", "Ads/Icon" + name,
                   [mode = row.mode] { StartMode(mode); }});
  }
  return ads;
}

void HouseAds::StartMode(GameMod mode) {
  if (s_launcher) s_launcher->StartMode(mode);
}

void HouseAds::SetLauncher(ModeLauncher* launcher) { s_launcher = launcher; }

ModeLauncher* HouseAds::Launcher() { return s_launcher; }

}  // namespace Tilora::Game::Ads
