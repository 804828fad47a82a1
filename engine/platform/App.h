// The app shell: window (or headless), main loop at the target frame rate, the pause and focus
// notices, and drawing at the render resolution. The window loop runs the game's logic every
// frame but draws only when something visible changed, sleeps on events between frames, and
// stands still (no frames, sound paused) while the window is minimised, hidden or in the
// background. It draws at the window's own pixel size (and pixel density), whatever the size.
#pragma once

#include "engine/base/SdlOwners.h"
#include "engine/core/Math.h"
#include "engine/platform/WindowState.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct SDL_Rect;

union SDL_Event;

namespace Tilora::Engine {

struct AppConfig {
  bool headless = false;
  std::filesystem::path dataDir;  // empty: SDL's per-user folder
  bool dataWritable = true;       // false: the data folder is read, and nothing is written there
  std::string notSaved;           // not writable: why, in a few words for the player
  std::optional<std::uint64_t> seed;
  int width = 720, height = 1280;  // headless: the screen's size in pixels
  // Headless: the screen's safe-area insets in pixels, top, right, bottom, left (none by default;
  // a window has none, the page reads the browser's).
  float safeArea[4] = {0.f, 0.f, 0.f, 0.f};
  // The window's size in points when it opens: this one when `windowSizeGiven`, else the size
  // it was left at, else this one.
  int windowWidth = 450, windowHeight = 800;
  bool windowSizeGiven = false;
  std::string script;  // headless commands file; empty: standard input
  std::string startScene;  // the scene the app starts in (the game names it)
  // Runs after the engine is up and before the start scene loads (the game's own set-up).
  std::function<void()> beforeStartScene;
};

class App {
 public:
  static App& Instance();
  ~App();

  // Puts the engine's module state back as a fresh process has it: the caches of parsed files
  // (templates, sprites, settings), the mixer levels, the forced reachability, the last address
  // opened and share made, time, input, focus, the driver's touch and quit, the offline ads' fill. What was
  // registered (component types, scenes, driver commands and fields, listeners) stays.
  static void ResetEngineState();
  // The engine modules' component types, each module registering its own, for templates to name
  // (Boot does it; a tool or test that loads templates without booting calls it).
  static void RegisterComponents();
  // Resets the engine's module state, then sets up SDL, the data folder, prefs, audio and the
  // start scene (throws when the config names none).
  void Boot(const AppConfig& config);
  // One frame of exactly `dt` seconds (headless) or of the measured time (windowed): the logic,
  // then, in a window, the drawing when it is out of date.
  void Frame(float dt);
  // Whether what would be drawn now may differ from the last frame drawn. Drawing a whole frame
  // (in the window, a screenshot) brings it up to date.
  bool FrameOutOfDate() const;
  // Minimised, hidden or sent to the background: the pause notice, the sound paused where it is
  // and no frames until it is back; back: the sound resumes, the resume notice, and the frame
  // clock restarts so that no time passed for the game.
  void SetInBackground(bool background);
  bool inBackground() const { return m_inBackground; }
  // Whether anything will change with no new input: a frame not drawn yet or one that just
  // changed the screen (what moves goes on moving), a routine, an animation, particles, a toast,
  // an ad on its way or up, a sound that ends or fades, a finger down. The window sleeps until
  // the next event when nothing is.
  bool AnythingScheduled() const;
  // The shell's own loop (AppDesktop.cpp, AppWeb.cpp). Windowed: runs until quit. Headless: runs
  // the driver. In a page the browser's animation frames run the loop, and it never returns.
  // Returns the exit status.
  int Run();
  void Shutdown();

  // The surface drawn on is `width` x `height` pixels at `density` pixels per point of the
  // platform's window coordinates: the next frame is drawn at that size, the current scene
  // keeps its layout (the view widens or grows taller around it) and the next scene is laid out
  // for it. The window calls it whenever its size changes; a page passes its canvas's size and
  // the browser's devicePixelRatio.
  void SetDisplay(int width, int height, float density);

  // The pause notice (minimised, background, before quitting) and the focus notice. The pause
  // notice returns when what the app stored on it has reached the disk.
  void NotifyPause(bool paused);
  void NotifyFocus(bool focused);
  // Draws the current frame into a PNG at the screen's size (software renderer).
  bool SaveScreenshot(const std::filesystem::path& file, std::string& error);
  // Draws the current frame with the software renderer without saving it (benchmarks).
  bool RenderFrameOffscreen(std::string& error);
  // The surface the last offscreen frame was drawn into (null before the first).
  const SDL_Surface* offscreen() const { return m_offscreen.get(); }
  // Called in every frame where the window draws (after the logic, before deferred destroys and
  // a scene switch): tests look at each frame there. Empty: none.
  void SetFrameObserver(std::function<void()> observer) { m_frameObserver = std::move(observer); }
  const AppConfig& config() const { return m_config; }
  bool booted() const { return m_booted; }

 private:
  // Each shell has its own (AppDesktop.cpp, AppWeb.cpp): the check that there is something to
  // show a window on, before the video starts; the window (a desktop one refuses to run unseen and
  // opens as it was left) and its renderer; the screen taking the window's drawable size and
  // density (and, in a page, its safe area).
  void CheckDisplay();
  void OpenWindow(const std::filesystem::path& dataDir);
  void CreateWindowRenderer();
  // Where a text field is edited: SDL's text input (the desktop), the page's <input> (the web).
  void SetUpTextEditor();
  void FollowWindowSize();
  // One event, in either shell's loop.
  void HandleEvent(const SDL_Event& e, bool& running);
  // Draws the frame; with `changed`, only where it differs from the one `renderer` holds (see
  // Renderer::DrawFrame).
  void DrawFrameInto(SDL_Renderer* renderer, SDL_Rect* changed = nullptr);
  void PresentWindow();
  void OrderlyQuit();
  // Once a run: a toast when what the player does is not being saved.
  void TellNotSaved();
  // The desktop's loop: the sleep until the next frame; with nothing scheduled, a block until an
  // event comes (what came is handled, and the frame clock restarts).
  void WaitForNextFrame(std::uint64_t frameStart, bool presented, bool& running);
  void WaitForInput(bool& running);
  // Textures that animations left behind go, and what the process freed goes back to the
  // system: those no frame drew for `frames` frames, of the sprites on screen.
  static void ReleaseStale(unsigned frames);
  // The page's loop: one animation frame.
  void BrowserFrame();
  std::uint64_t m_browserLast = 0;  // the performance counter at the last browser frame
  SDL_Renderer* OffscreenRenderer();
  // What the camera showed when the last frame was drawn (its fields are plain).
  struct DrawnView {
    const void* camera = nullptr;
    float size = 0.f;
    Color background{};
    bool operator==(const DrawnView&) const = default;
  };
  DrawnView CurrentView() const;
  DrawnView m_drawnView;
  std::function<void()> m_frameObserver;
  AppConfig m_config;
  // Freed in the reverse order: each renderer before what it draws into.
  WindowPtr m_window;
  WindowState m_windowState;
  std::filesystem::path m_dataDir;
  RendererPtr m_renderer;
  SurfacePtr m_offscreen;
  RendererPtr m_offscreenRenderer;
  bool m_booted = false;
  bool m_pausedNotified = false;
  bool m_inBackground = false;
  bool m_clockRestart = false;  // the next window frame starts its clock afresh
  bool m_vsync = false;         // the window renderer waits for the display on present
  bool m_presented = false;     // the last frame was drawn into the window
  // The window renderer draws into the window's own pixels, which keep the frame sent last
  // (SDL's software renderer), and they still hold it: the next frame sends only what changed.
  bool m_windowKeepsFrame = false;
  bool m_windowFrameKept = false;
  unsigned m_framesSinceSweep = 0;  // window frames drawn since stale textures were last looked for
  bool m_toldNotSaved = false;  // the player was told that nothing is being saved
  unsigned long long m_events = 0;  // events handled so far
};

}  // namespace Tilora::Engine
