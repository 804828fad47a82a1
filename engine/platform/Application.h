// App-level services: quit, frame rate, open a URL in the browser, the data folder, headless.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Tilora::Engine {

class Application {
 public:
  // The orderly quit: the pause notice first, then the process ends after this frame.
  static void Quit();
  static bool quitRequested();
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();
  // Opens `url` in the browser (from a page, in a new tab); headless only records it. Only http(s) addresses are opened.
  static void OpenURL(const std::string& url);
  static const std::optional<std::string>& lastOpenedUrl();
  // Whether the app can end itself (a Quit button): not in a browser page, which its tab closes.
  static bool canQuit();
  // The per-user data folder the app uses when it is given none (made when missing).
  static std::filesystem::path DefaultDataPath();
  // A message box with an error, for the window build before it opens its window.
  static void ShowErrorBox(const std::string& title, const std::string& message);
  static bool isHeadless();
  static bool isPaused();
  // Set by the app shell at boot.
  static void Configure(bool headless);
  static void SetPaused(bool paused);
  // Back to a fresh process's state: no quit asked, no address opened, not paused, 60 frames a
  // second, the clock's date.
  static void Reset();
};

}  // namespace Tilora::Engine
