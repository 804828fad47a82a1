// The window as the player left it: its size, its place on the desktop and whether it was full
// screen, kept in `window.json` beside `prefs.json` in the data folder. A file that cannot be
// read, holds nonsense or puts the window off every display now attached is ignored (that part
// of it, for a position), so the window always opens where it can be seen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace Tilora::Engine {

class WindowState {
 public:
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  static constexpr const char* FILE_NAME = "window.json";
  static constexpr int kMinSize = 200, kMaxSize = 16384;

  int width = 0, height = 0;   // the windowed size (0: none stored)
  std::optional<int> x, y;     // the windowed position (none: centred)
  bool fullscreen = false;

  // Reads `text` against the displays attached now: a size out of range or a position whose
  // title strip lies on no display is dropped. Garbage gives the empty state.
  static WindowState Parse(const std::string& text, const std::vector<Rect>& displays);
  std::string ToJson() const;
  // The file in `dataDir`, or the empty state when there is none or it is unreadable.
  static WindowState Load(const std::filesystem::path& dataDir, const std::vector<Rect>& displays);
  bool Save(const std::filesystem::path& dataDir) const;

  // The bounds of every display attached now.
  static std::vector<Rect> Displays();
  // Records the live window's size and place, while it is an ordinary window (not full screen,
  // maximised or minimised: those keep the size it had before).
  void Track(SDL_Window* window);
  // Desktop full screen on or off (the game draws at the new size, its layout centred).
  void ToggleFullscreen(SDL_Window* window);
};

}  // namespace Tilora::Engine
