#include "engine/platform/App.h"

#include "engine/assets/BuiltinComponents.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/driver/Driver.h"
#include "engine/input/Input.h"
#include "engine/input/KeyInput.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/PngFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fstream>
#include <iostream>
#include <stdexcept>

namespace Tilora::Engine {

App& App::Instance() {
  static App app;
  return app;
}

void App::Boot(const AppConfig& config) {
  m_config = config;
  // SDL turns SIGINT and SIGTERM into a quit event, which only the windowed loop reads: headless
  // keeps the default, so a signal ends the run at once even in the middle of a long command.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, m_config.headless ? "1" : "0");
  if (m_config.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
  } else {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controller support: keyboard and mouse still work
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();

  std::filesystem::path dataDir = m_config.dataDir;
  if (dataDir.empty()) dataDir = Application::DefaultDataPath();
  Application::Configure(m_config.headless, dataDir);
  Prefs::Open(dataDir);
  if (m_config.seed) Random::Seed(*m_config.seed);
  Screen::SetResolution(m_config.width, m_config.height);
  Time::Reset();
  Input::Reset();
  KeyInput::Reset();
  EventSystem::Reset();
  FocusNavigator::Reset();
  Driver::Reset();
  RegisterBuiltinComponents();

  if (!m_config.headless) {
    m_window = SDL_CreateWindow("Tilora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, m_config.windowWidth,
                                m_config.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) throw std::runtime_error(std::string("window: ") + SDL_GetError());
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) throw std::runtime_error(std::string("renderer: ") + SDL_GetError());
    SDL_RenderSetLogicalSize(m_renderer, Screen::width(), Screen::height());
  }
  AudioPlayback::Instance().Init(m_config.headless);
  static bool listening = false;
  if (!listening) {
    listening = true;
    SceneManager::AddLoadedListener([] { AudioPlayback::Instance().OnSceneLoaded(); });
  }
  m_booted = true;
  if (m_config.beforeStartScene) m_config.beforeStartScene();
  SceneManager::LoadSceneNow(m_config.startScene);
}

void App::Frame(float dt) {
  Time::BeginFrame(dt);
  Input::BeginFrame();
  KeyInput::BeginFrame();
  EventSystem::Process();
  FocusNavigator::Process();
  SceneManager::RunUpdate();
  RoutineScheduler::Instance().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
  SceneManager::RunLateUpdate();
  AudioPlayback::Instance().Update(Time::unscaledDeltaTime());
  if (m_renderer) {
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(m_renderer, &lw, &lh);
    if (lw != Screen::width() || lh != Screen::height()) SDL_RenderSetLogicalSize(m_renderer, Screen::width(), Screen::height());
    Renderer::DrawFrame(m_renderer, Screen::width(), Screen::height());
    SDL_RenderPresent(m_renderer);
  }
  SceneManager::EndOfFrame();
}

void App::NotifyPause(bool paused) {
  m_pausedNotified = paused;
  Application::SetPaused(paused);
  SceneManager::BroadcastPause(paused);
}

void App::NotifyFocus(bool focused) { SceneManager::BroadcastFocus(focused); }

void App::OrderlyQuit() {
  // A game in progress is saved on the pause notice, so it always comes before the end.
  if (!m_pausedNotified) NotifyPause(true);
}

void App::PollEvents(bool& running) {
  auto toRender = [](float nx, float ny) { return Vec2{nx * Screen::width(), (1.f - ny) * Screen::height()}; };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: running = false; break;
      case SDL_APP_WILLENTERBACKGROUND: NotifyPause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: NotifyPause(false); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) NotifyPause(true);
        if (e.window.event == SDL_WINDOWEVENT_RESTORED && m_pausedNotified) NotifyPause(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) NotifyFocus(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) NotifyFocus(true);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::FingerDown(0, {static_cast<float>(e.button.x), static_cast<float>(Screen::height() - e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
          Input::FingerMove(0, {static_cast<float>(e.motion.x), static_cast<float>(Screen::height() - e.motion.y)});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
          Input::FingerUp(0, {static_cast<float>(e.button.x), static_cast<float>(Screen::height() - e.button.y)});
        break;
      case SDL_FINGERDOWN:
        Input::FingerDown(Input::TouchIdFor(e.tfinger.fingerId), toRender(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        Input::FingerMove(Input::TouchIdFor(e.tfinger.fingerId), toRender(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERUP:
        Input::FingerUp(Input::TouchIdFor(e.tfinger.fingerId), toRender(e.tfinger.x, e.tfinger.y));
        Input::ReleaseTouchId(e.tfinger.fingerId);
        break;
      default: KeyInput::HandleEvent(e); break;
    }
  }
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
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  while (running && !Application::quitRequested()) {
    PollEvents(running);
    if (!running || Application::quitRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(now - last) / static_cast<float>(freq);
    last = now;
    if (dt > 0.1f) dt = 0.1f;  // a stall (window drag, debugger) is not a jump in game time
    Frame(dt);
    float target = 1.f / static_cast<float>(Application::targetFrameRate());
    float spent = static_cast<float>(SDL_GetPerformanceCounter() - now) / static_cast<float>(freq);
    if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.f));
  }
  OrderlyQuit();
  Prefs::Flush();
  return 0;
}

SDL_Renderer* App::OffscreenRenderer() {
  if (m_offscreen && (m_offscreen->w != Screen::width() || m_offscreen->h != Screen::height())) {
    Sprite::ReleaseTextures();
    SDL_DestroyRenderer(m_offscreenRenderer);
    SDL_FreeSurface(m_offscreen);
    m_offscreen = nullptr;
    m_offscreenRenderer = nullptr;
  }
  if (!m_offscreen) {
    m_offscreen = SDL_CreateRGBSurfaceWithFormat(0, Screen::width(), Screen::height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!m_offscreen) return nullptr;
    m_offscreenRenderer = SDL_CreateSoftwareRenderer(m_offscreen);
  }
  return m_offscreenRenderer;
}

bool App::RenderFrameOffscreen(std::string& error) {
  SDL_Renderer* r = OffscreenRenderer();
  if (!r) {
    error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  Renderer::DrawFrame(r, Screen::width(), Screen::height());
  SDL_RenderPresent(r);
  return true;
}

bool App::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
  if (!RenderFrameOffscreen(error)) return false;
  return PngFile::Save(m_offscreen, file, error);
}

void App::Shutdown() {
  if (!m_booted) return;
  SceneManager::Shutdown();
  Prefs::Close();
  RoutineScheduler::Instance().Clear();
  AudioPlayback::Instance().Shutdown();
  Sprite::ReleaseTextures();
  Font::CloseAll();
  KeyInput::Reset();
  if (m_offscreenRenderer) SDL_DestroyRenderer(m_offscreenRenderer);
  if (m_offscreen) SDL_FreeSurface(m_offscreen);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
  m_offscreenRenderer = m_renderer = nullptr;
  m_offscreen = nullptr;
  m_window = nullptr;
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  m_booted = false;
  m_pausedNotified = false;
}

}  // namespace Tilora::Engine
