// The app shell: window (or headless), main loop at the target frame rate, the pause and focus
// notices, and drawing at the render resolution.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace Tilora::Engine {

struct AppConfig {
  bool headless = false;
  std::filesystem::path dataDir;  // empty: SDL's per-user folder
  std::optional<std::uint64_t> seed;
  int width = 720, height = 1280;  // render resolution
  int windowWidth = 450, windowHeight = 800;
  std::string script;  // headless commands file; empty: standard input
  std::string startScene = "HomeScene";
  // Runs after the engine is up and before the start scene loads (the game's own set-up).
  std::function<void()> beforeStartScene;
};

class App {
 public:
  static App& Instance();

  // Sets up SDL, the data folder, prefs, audio and the start scene.
  void Boot(const AppConfig& config);
  // One frame of exactly `dt` seconds (headless) or of the measured time (windowed).
  void Frame(float dt);
  // Windowed: runs until quit. Headless: runs the driver. Returns the exit status.
  int Run();
  void Shutdown();

  // The pause notice (minimised, background, before quitting) and the focus notice.
  void NotifyPause(bool paused);
  void NotifyFocus(bool focused);
  // Draws the current frame into a PNG at the render resolution (software renderer).
  bool SaveScreenshot(const std::filesystem::path& file, std::string& error);
  // Draws the current frame with the software renderer without saving it (benchmarks).
  bool RenderFrameOffscreen(std::string& error);
  const AppConfig& config() const { return m_config; }
  bool booted() const { return m_booted; }

 private:
  void PollEvents(bool& running);
  void OrderlyQuit();
  SDL_Renderer* OffscreenRenderer();
  AppConfig m_config;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Surface* m_offscreen = nullptr;
  SDL_Renderer* m_offscreenRenderer = nullptr;
  bool m_booted = false;
  bool m_pausedNotified = false;
};

}  // namespace Tilora::Engine
