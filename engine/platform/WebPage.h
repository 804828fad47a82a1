// The game's side of the browser page (web/tilora.js is the page's side): `window.tilora.command`
// for the driver and tests, the data folder copied to the browser's storage after each write, the
// share sheet or clipboard, new tabs for links, and notices from the page. Browser build only.
#pragma once

#include "engine/render/Camera.h"

#include <string>

namespace Tilora::Engine {

class WebPage {
 public:
  // Makes `window.tilora.command(text)` answer. `driver`: the page runs the headless driver, and
  // every command works; otherwise the live page answers `state`, `find` and `prefs`.
  static void Publish(bool driver);
  // Runs the lines of `text` as the driver does and returns what the desktop would print.
  static std::string Command(const std::string& text);
  // A frame was drawn into the canvas (the first one is marked in the page's timeline as
  // "tilora-first-frame").
  static void FrameDrawn();
  // Asks the page to copy the data folder to the browser's storage when the preference file
  // changed since the last copy (each write makes a new file).
  static void PersistIfChanged();
  // The preference file's write, kept out of the frame that changed the store: the page runs
  // it once the frame is over (the driver's page after each command line), then the copy to
  // the browser's storage.
  static void WriteBehind();
  // The Web Share sheet where the browser has one, else the clipboard; the toast says which.
  // `copiedMessage` is the toast once the text is on the clipboard.
  static void Share(const std::string& title, const std::string& text, const std::string& copiedMessage);
  // The page's safe-area insets (`env(safe-area-inset-*)`, read off a probe element) in pixels
  // at `density` pixels per CSS pixel; none where the browser has none.
  static Screen::Insets SafeArea(float density);
  // The page's address: its origin and path, with no query (?driver) or fragment.
  static std::string Address();
  // Opens `url` in a new tab that cannot reach back to this page.
  static void OpenInNewTab(const std::string& url);
};

}  // namespace Tilora::Engine
