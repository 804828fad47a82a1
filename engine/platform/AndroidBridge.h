// The bridge to the phone's services: the share sheet, the app's store page and toasts. On Android
// it calls into the activity and the app's helper class `com.korvel.ludora.core.AppUtil`; on the
// desktop the same calls put the shared text on the clipboard, open the store page in the browser
// and show the engine's own toast. Headless runs only record what they were asked.
#pragma once

#include <optional>
#include <string>

namespace Tilora::Engine {

class AndroidBridge {
 public:
  struct ShareRequest {
    std::string subject;
    std::string title;  // the chooser's title
    std::string type;   // MIME type
    std::string text;
    // What the desktop's toast says once the text is on the clipboard (empty: COPIED_MESSAGE).
    std::string copiedMessage;
  };

  static constexpr const char* HELPER_CLASS = "com.korvel.ludora.core.AppUtil";
  static constexpr const char* STORE_DETAILS_PATH = "/store/apps/details";
  static constexpr const char* COPIED_MESSAGE = "Link copied to the clipboard";
  static constexpr const char* COPY_FAILED_MESSAGE = "Could not copy the link";

  // The app's package name: the application context's on Android, the "packageName" setting
  // elsewhere. Empty when it cannot be had.
  static std::string PackageName();

  // Android: an ACTION_SEND intent wrapped in a chooser titled `title`, started from the activity.
  // Desktop: `text` goes to the clipboard and a short toast says so. Browser: the Web Share sheet
  // where the browser has one, else the clipboard and the toast.
  static void Share(const ShareRequest& request);
  // Android: AppUtil.openAppStoreMarket(context). Desktop: the browser at StorePageUrl().
  static void OpenAppStoreMarket();
  // Android: AppUtil.showShortToast / showLongToast(context, message). Desktop: the engine's toast.
  static void ShowShortToast(const std::string& message);
  static void ShowLongToast(const std::string& message);

  // "https://<storeHost>/store/apps/details?id=<package>" from the settings; nothing when the
  // host or the package name is not a plain one (so a bad setting never reaches the browser).
  static std::optional<std::string> StorePageUrl();
  // True for an "https://" address with a plain host and no spaces, controls, quotes or
  // backslashes anywhere, and no user part before the host.
  static bool IsHttpsAddress(const std::string& url);
  static bool IsPlainHost(const std::string& host);
  static bool IsPackageName(const std::string& name);

  // The address of the page the game runs in (the browser build: its own address, without the
  // query); nothing elsewhere. What the browser build shares in place of the store page.
  static std::optional<std::string> PageAddress();

  // The last share request (recorded on every platform), for the driver.
  static const std::optional<ShareRequest>& lastShare();
  // Forgets the last share request (a new boot).
  static void Reset();

 private:
  static void RecordShare(const ShareRequest& request);
};

}  // namespace Tilora::Engine
