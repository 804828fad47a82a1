/*
 * Small helpers the game's screens can call for sharing, rating, toasts, block colors and the line
 * that tells of a failed save. They hold no state: most hand their work to the platform bridge,
 * and the others read the shown palette or the preference store.
 */
#include "game/utils/ApplicationUtils.h"

#include "engine/assets/Settings.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/prefs/Prefs.h"
#include "game/common/BlockPalette.h"

namespace Tilora::Game::Utils {

using Engine::AndroidBridge;

std::string ApplicationUtils::ShareText(const std::string& packageName) {
  // The browser build shares the page it is played on; the apps, their store page.
  if (auto page = AndroidBridge::PageAddress()) return *page;
  return "https://" + Engine::Settings::Get("storeHost") + STORE_DETAILS_PATH + "?id=" + packageName;
}

void ApplicationUtils::ShareApp() {
  std::string packageName = AndroidBridge::PackageName();
  if (packageName.empty()) return;  // no context to ask: nothing to share
  AndroidBridge::Share({SHARE_SUBJECT, SHARE_TITLE, SHARE_TYPE, ShareText(packageName), ""});
}

void ApplicationUtils::ShareResult(const std::string& line) {
  // The given line is the whole text shared, so unlike ShareApp this needs no package name.
  AndroidBridge::Share({RESULT_SUBJECT, RESULT_TITLE, SHARE_TYPE, line, RESULT_COPIED});
}

void ApplicationUtils::RateApp() { AndroidBridge::OpenAppStoreMarket(); }

void ApplicationUtils::ShowShortToast(const std::string& msg) { _ShowToast(msg, 0); }

void ApplicationUtils::ShowLongToast(const std::string& msg) { _ShowToast(msg, 1); }

void ApplicationUtils::_ShowToast(const std::string& msg, int type) {
  // Zero or below is a short toast, anything above a long one.
  if (type <= 0)
    AndroidBridge::ShowShortToast(msg);
  else
    AndroidBridge::ShowLongToast(msg);
}

Engine::Color ApplicationUtils::GetColor(Common::BlockColor color) {
  const Common::BlockPalette* palette = Common::BlockPalette::Shown();
  // Without a shown palette the answer is opaque white, so callers needn't check for one.
  return palette ? palette->Of(color) : Engine::Color{1.f, 1.f, 1.f, 1.f};
}

std::string ApplicationUtils::NotSavedLine() {
  const std::string why = Engine::Prefs::NotSaved();
  // An empty reason means there is nothing to report, and the result is then empty too, without
  // the prefix.
  return why.empty() ? std::string() : "Not saved: " + why;
}

}  // namespace Tilora::Game::Utils
