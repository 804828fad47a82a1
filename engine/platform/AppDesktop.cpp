#ifndef __EMSCRIPTEN__
// The app shell on the desktop: a window of its own and a loop that sleeps between frames, or,
// headless, the command driver.
#include "engine/platform/App.h"

#include "engine/input/TextInput.h"
#include "engine/render/Camera.h"
#include "engine/platform/Application.h"
#include "engine/platform/Driver.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Sprite.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

namespace Tilora::Engine {

namespace {
constexpr const char* kNoDisplay = "no display to open a window on: set DISPLAY or WAYLAND_DISPLAY, or use --headless";

// Whether OpenGL in this window would draw on the CPU: an X server that offers no direct
// rendering to a graphics chip (a virtual display, no GPU), or Mesa told to draw in software.
// SDL's own software renderer then does the same work with far less time, memory and threads.
// Asked of the X server without loading any GL.
bool OpenGlOnTheCpu(SDL_Window* window) {
  if (const char* soft = SDL_getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0) return true;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  void* x11 = SDL_LoadObject("libX11.so.6");
  if (!x11) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
  bool direct = !query;
  int opcode = 0, event = 0, error = 0;
  for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
    if (query && query(wm.info.x11.display, ext, &opcode, &event, &error)) direct = true;
  SDL_UnloadObject(x11);
  return !direct;
}
}  // namespace

void App::CreateWindowRenderer() {
  // A renderer named in SDL's own hint is taken as it is.
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || !OpenGlOnTheCpu(m_window.get()))
    m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
  if (!m_renderer) {
    // Straight into the window's own pixels, without a GL texture in between.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!m_renderer) throw std::runtime_error(std::string("renderer: ") + SDL_GetError());
  SDL_RendererInfo info;
  m_vsync = SDL_GetRendererInfo(m_renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  m_windowKeepsFrame = SDL_GetRendererInfo(m_renderer.get(), &info) == 0 && std::strcmp(info.name, "software") == 0;
  m_windowFrameKept = false;
}

void App::CheckDisplay() {
  // No X or Wayland session and no driver asked for: nothing could show the window.
  if (!SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY"))
    throw std::runtime_error(kNoDisplay);
}

void App::OpenWindow(const std::filesystem::path& dataDir) {
  // With no display SDL would fall back to its invisible offscreen driver and run unseen.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!SDL_getenv("SDL_VIDEODRIVER") && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0))
    throw std::runtime_error(kNoDisplay);
  m_dataDir = dataDir;
  m_windowState = WindowState::Load(dataDir, WindowState::Displays());
  if (m_config.windowSizeGiven) m_windowState.width = m_config.windowWidth, m_windowState.height = m_config.windowHeight;
  const WindowState& w = m_windowState;
  m_window.reset(SDL_CreateWindow("Tilora", w.x ? *w.x : SDL_WINDOWPOS_CENTERED, w.y ? *w.y : SDL_WINDOWPOS_CENTERED,
                              w.width > 0 ? w.width : m_config.windowWidth, w.height > 0 ? w.height : m_config.windowHeight,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
  if (!m_window) throw std::runtime_error(std::string("window: ") + SDL_GetError());
}

void App::SetUpTextEditor() {
  // SDL starts text input with the window; it runs only while a field is edited, so that an
  // input method stays out of play.
  SDL_StopTextInput();
  TextInput::SetEditor({[this](const std::string&, TextInput::Box b, int) {
                          // The input method's window goes by the field (window points, not pixels).
                          int ww = 0, wh = 0;
                          SDL_GetWindowSize(m_window.get(), &ww, &wh);
                          const int pw = Engine::Screen::width();
                          const float k = pw > 0 && ww > 0 ? static_cast<float>(ww) / static_cast<float>(pw) : 1.f;
                          SDL_Rect r{static_cast<int>(b.x * k), static_cast<int>(b.y * k), static_cast<int>(b.w * k), static_cast<int>(b.h * k)};
                          SDL_SetTextInputRect(&r);
                          if (!SDL_IsTextInputActive()) SDL_StartTextInput();
                        },
                        [] { SDL_StopTextInput(); }, false});
}

void App::FollowWindowSize() {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  if (SDL_GetRendererOutputSize(m_renderer.get(), &pw, &ph) != 0 || pw <= 0 || ph <= 0) return;
  SDL_GetWindowSize(m_window.get(), &ww, &wh);
  SetDisplay(pw, ph, ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f);
}

void App::WaitForNextFrame(std::uint64_t frameStart, bool presented, bool& running) {
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double period = 1.0 / std::max(1, Application::targetFrameRate());
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
  // A present that waited for the display has paced the frame already; one that came back at
  // once (no real vsync) has not.
  if (presented && m_vsync && spent >= period * 0.5) return;
  // Sleep until the next frame is due or an event comes. A press, a release or a window event
  // runs the next frame at once; motion alone waits for the frame time, so a fast mouse never
  // drives more frames than the frame rate.
  while (spent < period && running) {
    int ms = static_cast<int>((period - spent) * 1000.0);
    if (ms < 1) break;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms) == 1) {
      bool motionOnly = true;
      do {
        motionOnly = motionOnly && (e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION ||
                                    e.type == SDL_CONTROLLERAXISMOTION || e.type == SDL_JOYAXISMOTION);
        HandleEvent(e, running);
      } while (SDL_PollEvent(&e));
      if (!motionOnly || m_inBackground) break;
    }
    spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
  }
}

void App::WaitForInput(bool& running) {
  // Going idle (a scene built, a move settled): what the screen at rest does not draw goes, and
  // what the frames before freed goes back to the system, not held for the next burst.
  Sprite::ReleaseStale(0);
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  SDL_Event e;
  // Idle, the game still runs a frame a minute: what follows the clock (the day's date) moves on.
  constexpr int kIdleWakeMs = 60000;
  if (SDL_WaitEventTimeout(&e, kIdleWakeMs) != 1) {
    m_clockRestart = true;
    return;
  }
  do HandleEvent(e, running);
  while (SDL_PollEvent(&e));
  m_clockRestart = true;  // no time passed for the game while nothing was scheduled
}

int App::Run() {
  if (m_config.headless) {
    int status = 0;
    if (m_config.script.empty()) {
      status = Driver::Run(std::cin, std::cout);
    } else {
      std::ifstream in(m_config.script);
      if (!in) {
        std::cout << "error: cannot read script " << m_config.script << std::endl;
        return 1;
      }
      status = Driver::Run(in, std::cout);
    }
    if (Driver::quitRequested()) OrderlyQuit();
    Prefs::Flush();  // what the game stored reaches the disk before the process ends
    return status;
  }
  bool running = true;
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  SDL_Event e;
  while (running && !Application::quitRequested()) {
    // In the background nothing runs: block until an event brings the window back.
    while (running && m_inBackground && SDL_WaitEvent(&e)) HandleEvent(e, running);
    while (running && SDL_PollEvent(&e)) HandleEvent(e, running);
    if (!running || Application::quitRequested()) break;
    if (m_inBackground) continue;
    Uint64 now = SDL_GetPerformanceCounter();
    if (m_clockRestart) {
      // Back from the background: the frame time is one frame's, not the time away.
      last = now - freq / static_cast<Uint64>(std::max(1, Application::targetFrameRate()));
      m_clockRestart = false;
    }
    float dt = static_cast<float>(now - last) / static_cast<float>(freq);
    last = now;
    if (dt > 0.1f) dt = 0.1f;  // a stall (window drag, debugger) is not a jump in game time
    Frame(dt);
    const unsigned long long events = m_events;
    WaitForNextFrame(now, m_presented, running);
    // Idle: nothing came in while waiting and nothing will change by itself.
    if (running && m_events == events && !Application::quitRequested() && !AnythingScheduled()) WaitForInput(running);
  }
  OrderlyQuit();
  Prefs::Flush();
  return 0;
}

}  // namespace Tilora::Engine
#endif
