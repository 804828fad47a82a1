/*
 * Turns the window's size, place and full-screen flag into a small JSON file and back. Load reads
 * the file and hands its text to Parse, which checks the size against limits and the position
 * against the displays passed in; Save writes what ToJson builds. Track and ToggleFullscreen copy
 * the live SDL window into the same fields, so Save stores the window as last tracked, not as it
 * is at that moment.
 */
#include "engine/platform/WindowState.h"

#include "engine/prefs/DataFile.h"
#include "engine/prefs/PrefsWriter.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tilora::Engine {

namespace {
// The strip a player grabs to move a window: its title bar, about this tall. Enough of it must
// lie on a display for the stored position to be kept.
constexpr int kTitleStrip = 40, kGrabWidth = 64;

// One display alone must show 64 pixels of the strip's width; shares on two displays are not added
// up. With w 800 and a display from 0 to 1920, x = -736 leaves 64 and passes, x = -737 leaves 63
// and fails.
bool Reachable(int x, int y, int w, const std::vector<WindowState::Rect>& displays) {
  for (const auto& d : displays) {
    int left = std::max(x, d.x), right = std::min(x + w, d.x + d.w);
    int top = std::max(y - kTitleStrip, d.y), bottom = std::min(y + kTitleStrip, d.y + d.h);
    if (right - left >= std::min(kGrabWidth, w) && bottom > top) return true;
  }
  return false;
}

std::optional<int> IntField(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  long long v = it->get<long long>();
  // The bound also keeps x + w in Reachable far from int overflow.
  if (v < -1000000 || v > 1000000) return std::nullopt;
  return static_cast<int>(v);
}
}  // namespace

WindowState WindowState::Parse(const std::string& text, const std::vector<Rect>& displays) {
  WindowState s;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return s;
  auto w = IntField(j, "width"), h = IntField(j, "height");
  if (w && h && *w >= kMinSize && *h >= kMinSize && *w <= kMaxSize && *h <= kMaxSize) {
    s.width = *w;
    s.height = *h;
  }
  auto x = IntField(j, "x"), y = IntField(j, "y");
  // A dropped size leaves width 0, so the position is then judged as if the window were 64 pixels
  // wide.
  if (x && y && Reachable(*x, *y, s.width > 0 ? s.width : kGrabWidth, displays)) {
    s.x = x;
    s.y = y;
  }
  if (auto it = j.find("fullscreen"); it != j.end() && it->is_boolean()) s.fullscreen = it->get<bool>();
  return s;
}

std::string WindowState::ToJson() const {
  nlohmann::json j = nlohmann::json::object();
  if (width > 0 && height > 0) {
    j["width"] = width;
    j["height"] = height;
  }
  if (x && y) {
    j["x"] = *x;
    j["y"] = *y;
  }
  j["fullscreen"] = fullscreen;
  return j.dump();
}

WindowState WindowState::Load(const std::filesystem::path& dataDir, const std::vector<Rect>& displays) {
  std::string text, why;
  if (DataFile::Read(dataDir / FILE_NAME, text, why) != DataFile::Result::READ) return {};
  return Parse(text, displays);
}

bool WindowState::Save(const std::filesystem::path& dataDir) const {
  std::string error;
  return PrefsWriter::WriteAtomic(dataDir / FILE_NAME, ToJson(), error);
}

std::vector<WindowState::Rect> WindowState::Displays() {
  std::vector<Rect> out;
  // A failed count is negative, so the list stays empty and Parse then drops any position.
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  return out;
}

void WindowState::Track(SDL_Window* window) {
  if (!window) return;
  Uint32 flags = SDL_GetWindowFlags(window);
  // Returning here leaves the last windowed values in place, which ToggleFullscreen relies on when
  // it goes back to a window.
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  int wx = 0, wy = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowPosition(window, &wx, &wy);
  x = wx;
  y = wy;
}

void WindowState::ToggleFullscreen(SDL_Window* window) {
  if (!window) return;
  Track(window);  // the windowed size and place to come back to
  fullscreen = !fullscreen;
  SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Back in a window, its own size and place again (not every desktop puts them back).
  if (!fullscreen && width > 0 && height > 0) {
    SDL_SetWindowSize(window, width, height);
    if (x && y) SDL_SetWindowPosition(window, *x, *y);
  }
}

}  // namespace Tilora::Engine
