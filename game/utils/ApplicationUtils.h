// The game's calls into the phone's services (sharing the store link, the store page for a
// rating, toasts) through the engine's bridge, and the block palette lookup. Static only.
#pragma once

#include "engine/core/Math.h"
#include "game/common/Enums.h"

#include <string>

namespace Tilora::Game::Utils {

class ApplicationUtils {
 public:
  static constexpr const char* SHARE_SUBJECT = "TiloraRavur";
  static constexpr const char* SHARE_TITLE = "Share your high score";
  static constexpr const char* SHARE_TYPE = "text/plain";
  static constexpr const char* STORE_DETAILS_PATH = "/store/apps/details";

  ApplicationUtils() = delete;

  // The share sheet with the app's store link.
  static void ShareApp();
  // The share sheet with a daily result line (the desktop copies it and says so).
  static constexpr const char* RESULT_SUBJECT = "Tilora Daily";
  static constexpr const char* RESULT_TITLE = "Share your result";
  static constexpr const char* RESULT_COPIED = "Result copied to the clipboard";
  static void ShareResult(const std::string& line);
  // The app's store page (the browser on the desktop).
  static void RateApp();
  static void ShowShortToast(const std::string& msg);
  static void ShowLongToast(const std::string& msg);
  // A short toast for `type` 0 or less, a long one for 1 or more.
  static void _ShowToast(const std::string& msg, int type);
  // "Not saved: <why>" when what the player does is not being saved, else empty: the line the
  // result cards carry.
  static std::string NotSavedLine();

  // The store's app-details address for `packageName`, on the "storeHost" of the settings (the
  // browser build: the page's own address).
  static std::string ShareText(const std::string& packageName);

  // The live play controller's colour for `color`; opaque white for any other value.
  static Engine::Color GetColor(Common::BlockColor color);
};

}  // namespace Tilora::Game::Utils
