#ifdef __EMSCRIPTEN__
// The app shell in the browser page: the canvas as the window, the animation frame as the loop.
#include "engine/platform/App.h"

#include "engine/audio/AudioPlayback.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TextInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/WebPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <stdexcept>
#include <string>

// The page's side (web/library_tilora.js).
extern "C" {
void tilora_js_text_show(const char* text, double x, double y, double w, double h, int maxChars, int renderW, int renderH);
void tilora_js_text_hide();
}

namespace Tilora::Engine {

void App::SetUpTextEditor() {
  // A real <input> over the field: a phone's keyboard opens for it, and its own caret,
  // selection and autocorrect work as in any page. It shows the text itself.
  TextInput::SetEditor({[](const std::string& text, TextInput::Box b, int maxChars) {
                          tilora_js_text_show(text.c_str(), b.x, b.y, b.w, b.h, maxChars, Screen::width(), Screen::height());
                        },
                        [] { tilora_js_text_hide(); }, true});
}

void App::OpenWindow(const std::filesystem::path& dataDir) {
  m_dataDir = dataDir;
  // The page's style sizes the canvas to the whole viewport. Asked for a size other than that,
  // SDL follows the style from then on: the canvas keeps the viewport's size at the device's
  // pixel ratio through every resize and rotation.
  m_window.reset(SDL_CreateWindow("Tilora", 0, 0, 1, 1, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!m_window) throw std::runtime_error(std::string("window: ") + SDL_GetError());
}

void App::CheckDisplay() {}  // the page is the display

void App::CreateWindowRenderer() {
  // The game draws in 2D: no depth, stencil or multisample buffers for WebGL to make (they cost
  // much of a page's start where WebGL draws on the CPU).
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_ACCELERATED));
  if (!m_renderer) m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!m_renderer) throw std::runtime_error(std::string("renderer: ") + SDL_GetError());
  m_vsync = false;  // the animation frame paces the loop
}

void App::FollowWindowSize() {
  int pw = 0, ph = 0, ww = 0, wh = 0;
  if (SDL_GetRendererOutputSize(m_renderer.get(), &pw, &ph) != 0 || pw <= 0 || ph <= 0) return;
  SDL_GetWindowSize(m_window.get(), &ww, &wh);
  SetDisplay(pw, ph, ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f);
  Screen::SetSafeArea(WebPage::SafeArea(Screen::density()));
}

namespace {
// The music waits until the first frame is on screen (decoding it would hold that frame back);
// no browser plays it before the first touch anyway.
bool g_musicHeld = false;

// With nothing scheduled the loop rests: a few frames a second (each changes nothing) instead of
// every animation frame, until the next event, which brings the animation frames back at once.
bool g_resting = false;
constexpr int kRestingFrameMs = 250;

int WakeWatch(void*, SDL_Event*) {
  if (g_resting) {
    g_resting = false;
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
  }
  return 0;
}

// A tab that is hidden gets no animation frames, so the loop would never see the notice: the
// pause notice (and with it the save) runs as the page says it, before the tab goes.
int VisibilityWatch(void* data, SDL_Event* e) {
  if (e->type != SDL_WINDOWEVENT) return 0;
  auto* app = static_cast<App*>(data);
  if (e->window.event == SDL_WINDOWEVENT_HIDDEN) {
    app->SetInBackground(true);
    WebPage::PersistIfChanged();
  } else if (e->window.event == SDL_WINDOWEVENT_SHOWN) {
    app->SetInBackground(false);
  }
  return 0;
}
}  // namespace

int App::Run() {
  WebPage::Publish(m_config.headless);
  if (m_config.headless) {
    // The driver's page: time moves only inside `window.tilora.command`.
    emscripten_exit_with_live_runtime();
  }
  SDL_AddEventWatch(VisibilityWatch, this);
  SDL_AddEventWatch(WakeWatch, nullptr);
  AudioPlayback::Instance().HoldLongStarts(g_musicHeld = true);
  AudioPlayback::Instance().KeepDecodedMusic(true);
  m_browserLast = SDL_GetPerformanceCounter();
  emscripten_set_main_loop_arg([](void* app) { static_cast<App*>(app)->BrowserFrame(); }, this, 0, 1);
  return 0;
}

void App::BrowserFrame() {
  if (g_musicHeld && m_presented) {
    // The frame before this one was drawn and the page has shown it since.
    AudioPlayback::Instance().HoldLongStarts(g_musicHeld = false);
  }
  bool running = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, running);
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  if (m_inBackground || m_clockRestart) {
    // Back from the background: the frame time is one frame's, not the time away.
    m_browserLast = now - static_cast<std::uint64_t>(freq / std::max(1, Application::targetFrameRate()));
    m_clockRestart = false;
    if (m_inBackground) return;
  }
  float dt = static_cast<float>(static_cast<double>(now - m_browserLast) / freq);
  m_browserLast = now;
  dt = std::min(dt, 0.1f);  // a stalled tab is not a jump in game time
  Frame(dt);
  if (m_presented) WebPage::FrameDrawn();
  if (!AnythingScheduled()) {
    if (!g_resting) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, kRestingFrameMs);
    g_resting = true;
    m_clockRestart = true;  // no time passes for the game while nothing is scheduled
  } else if (g_resting) {
    WakeWatch(nullptr, nullptr);
  }
}

}  // namespace Tilora::Engine

// What the page's <input> calls: its text changed; Return (1) or Escape (2) was pressed in it.
extern "C" {
EMSCRIPTEN_KEEPALIVE void tilora_text_changed(const char* text) { Tilora::Engine::TextInput::SetText(text ? text : ""); }
EMSCRIPTEN_KEEPALIVE void tilora_text_key(int which) {
  Tilora::Engine::KeyInput::KeyDown(which == 1 ? "Return" : "Escape");
}
}
#endif
