/*
 * Keeps the app-wide flags and the last opened address in one static state that is made on first
 * use and read or changed through static calls. Quitting is only a flag here: nothing ends until a
 * loop that polls it, such as the driver's, makes its next check.
 */
#include "engine/platform/Application.h"

#include "engine/base/LocalDate.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPage.h"
#endif

namespace Tilora::Engine {

namespace {
struct State {
  bool quit = false;
  int fps = 60;
  std::optional<std::string> opened;
  bool headless = true;
  bool paused = false;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

void Application::Quit() { S().quit = true; }
bool Application::quitRequested() { return S().quit; }
void Application::SetTargetFrameRate(int fps) { S().fps = fps > 0 ? fps : 60; }
int Application::targetFrameRate() { return S().fps; }

void Application::OpenURL(const std::string& url) {
  // Recorded before either early return, so lastOpenedUrl also tells of headless runs and of
  // addresses that are not opened.
  S().opened = url;
  if (S().headless) return;
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return;
#ifdef __EMSCRIPTEN__
  WebPage::OpenInNewTab(url);
#else
  SDL_OpenURL(url.c_str());
#endif
}

bool Application::canQuit() {
#ifdef __EMSCRIPTEN__
  return false;  // a page is closed by its tab
#else
  return true;
#endif
}

const std::optional<std::string>& Application::lastOpenedUrl() { return S().opened; }

std::filesystem::path Application::DefaultDataPath() {
  char* pref = SDL_GetPrefPath("Korvel", "Tilora");
  // With no folder from SDL the current directory serves instead.
  std::filesystem::path dir = pref ? pref : ".";
  SDL_free(pref);
  return dir;
}

void Application::ShowErrorBox(const std::string& title, const std::string& message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr);
}

bool Application::isHeadless() { return S().headless; }
bool Application::isPaused() { return S().paused; }
void Application::SetPaused(bool paused) { S().paused = paused; }

void Application::Configure(bool headless) { S().headless = headless; }

void Application::Reset() {
  // This also puts headless back to true, so a window run needs Configure(false) again afterwards.
  S() = State{};
  LocalDate::Reset();
}

}  // namespace Tilora::Engine
