#include "engine/platform/App.h"

#include "engine/anim/AnimComponents.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/core/Random.h"
#include "engine/core/Redraw.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/KeyInput.h"
#include "engine/input/TextInput.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/AdsSdkOffline.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/platform/Driver.h"
#include "engine/platform/Toast.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsWriter.h"
#include "engine/render/AssetReach.h"
#include "engine/render/Camera.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiComponents.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <stdexcept>

namespace Tilora::Engine {

void App::RegisterComponents() {
  RegisterRenderComponents();
  RegisterPhysicsComponents();
  RegisterUiComponents();
  RegisterAnimComponents();
}

App& App::Instance() {
  static App app;
  return app;
}

App::~App() {
  // Never shut down: the process is ending, and the scene's textures may outlive these renderers
  // (a renderer frees its textures with it), so the system takes them back.
  if (!m_booted) return;
  (void)m_offscreenRenderer.release();
  (void)m_offscreen.release();
  (void)m_renderer.release();
  (void)m_window.release();
}

void App::ResetEngineState() {
  Application::Reset();
  AndroidBridge::Reset();
  Device::Reset();
  Resources::ClearCache();  // parsed files, and with them the templates, sprites and settings read
  AudioMixer::ResetLevels();
  Time::Reset();
  Input::Reset();
  KeyInput::Reset();
  TextInput::Reset();
  EventSystem::Reset();
  FocusNavigator::Reset();
  Driver::Reset();
  if (AdsSdkOffline* ads = AdsSdkOffline::Current()) ads->Reset();
  Redraw::Request();
}

void App::Boot(const AppConfig& config) {
  if (config.startScene.empty()) throw std::runtime_error("no start scene: the game names the scene the app starts in");
  ResetEngineState();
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
    CheckDisplay();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw std::runtime_error(std::string("SDL_Init: ") + SDL_GetError());
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controller support: keyboard and mouse still work
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) throw std::runtime_error(std::string("IMG_Init: ") + IMG_GetError());
  if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());

  std::filesystem::path dataDir = m_config.dataDir;
  if (dataDir.empty()) dataDir = Application::DefaultDataPath();
  Application::Configure(m_config.headless);
  Prefs::Open(dataDir, m_config.dataWritable, m_config.notSaved);
  if (m_config.seed) Random::Seed(*m_config.seed);
  else Random::Unseed();
  Screen::SetResolution(m_config.width, m_config.height);
  Screen::SetSafeArea({m_config.safeArea[0], m_config.safeArea[1], m_config.safeArea[2], m_config.safeArea[3]});
  RegisterComponents();

  if (!m_config.headless) {
    OpenWindow(dataDir);
    CreateWindowRenderer();
    FollowWindowSize();
    SetUpTextEditor();
  }
  AudioPlayback::Instance().Init(m_config.headless);
  SceneManager::AddLoadedListener("AudioPlayback", [] { AudioPlayback::Instance().OnSceneLoaded(); });
  SceneManager::AddStartCheck("AssetReach", AssetReach::Check);
  AssetReach::SetSprites("Toast", "", {Toast::SPRITE});  // a toast may come in any scene
  m_booted = true;
  if (m_config.beforeStartScene) m_config.beforeStartScene();
  SceneManager::LoadSceneNow(m_config.startScene);
  m_toldNotSaved = false;
  if (!m_config.dataWritable) TellNotSaved();
}

void App::TellNotSaved() {
  const std::string why = Prefs::NotSaved();
  if (m_toldNotSaved || why.empty()) return;
  m_toldNotSaved = true;
  Toast::ShowLong("Not saved: " + why);
}

void App::Frame(float dt) {
  Time::BeginFrame(dt);
  Input::BeginFrame();
  KeyInput::BeginFrame();
  if (m_window && (KeyInput::GetKeyDown("F11") || KeyInput::GetKeyDown("Return", KeyInput::kAlt))) {
    m_windowState.ToggleFullscreen(m_window.get());
    if (m_config.dataWritable) m_windowState.Save(m_dataDir);
  }
  EventSystem::Process();
  FocusNavigator::Process();
  SceneManager::RunUpdate();
  RoutineScheduler::Instance().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
  SceneManager::RunLateUpdate();
  if (!m_toldNotSaved && PrefsWriter::Instance().Failing()) TellNotSaved();
  AudioPlayback::Instance().Update(Time::unscaledDeltaTime());
  // Drawn before the deferred destroys and a scene switch, so a new scene first shows once it
  // has run a frame.
  m_presented = m_renderer && FrameOutOfDate();
  if (m_presented) PresentWindow();
  // Once a second of frames: the sizes an animation left that three seconds did not draw.
  if (m_presented && ++m_framesSinceSweep >= 60) {
    m_framesSinceSweep = 0;
    ReleaseStale(180);
  }
  if (m_frameObserver) m_frameObserver();
  SceneManager::EndOfFrame();
}

App::DrawnView App::CurrentView() const {
  const Camera* cam = Camera::main();
  if (!cam || !cam->isActiveAndEnabled()) return {};
  return {cam, cam->orthographicSize, cam->backgroundColor};
}

bool App::FrameOutOfDate() const { return Redraw::requested() || !(CurrentView() == m_drawnView); }

void App::ReleaseStale(unsigned frames) {
  Sprite::ReleaseStale(frames);
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void App::DrawFrameInto(SDL_Renderer* renderer, SDL_Rect* changed) {
  Renderer::DrawFrame(renderer, Screen::width(), Screen::height(), changed);
  m_drawnView = CurrentView();
  Redraw::Taken();
}

void App::PresentWindow() {
  if (!m_windowFrameKept) {
    DrawFrameInto(m_renderer.get());
    SDL_RenderPresent(m_renderer.get());
    m_windowFrameKept = m_windowKeepsFrame;
    return;
  }
  // Only what changed is drawn, and only that is sent to the screen (nothing, when nothing did).
  SDL_Rect changed{};
  DrawFrameInto(m_renderer.get(), &changed);
  if (changed.w <= 0 || changed.h <= 0) return;
  SDL_RenderFlush(m_renderer.get());
  SDL_UpdateWindowSurfaceRects(m_window.get(), &changed, 1);
}

void App::SetDisplay(int width, int height, float density) { Screen::SetDisplay(width, height, density); }

void App::SetInBackground(bool background) {
  if (background == m_inBackground) return;
  m_inBackground = background;
  if (background) {
    // The game saves on the notice; then the sound stops where it is.
    if (!m_pausedNotified) NotifyPause(true);
    AudioPlayback::Instance().Suspend(true);
  } else {
    AudioPlayback::Instance().Suspend(false);
    if (m_pausedNotified) NotifyPause(false);
    m_clockRestart = true;
    m_windowFrameKept = false;
    Redraw::Request();
  }
}

void App::NotifyPause(bool paused) {
  m_pausedNotified = paused;
  Application::SetPaused(paused);
  SceneManager::BroadcastPause(paused);
  // A paused app may be killed at once: the notice returns only once what it saved is on disk.
  if (paused) Prefs::Flush();
}

void App::NotifyFocus(bool focused) { SceneManager::BroadcastFocus(focused); }

void App::OrderlyQuit() {
  // A game in progress is saved on the pause notice, so it always comes before the end.
  if (!m_pausedNotified) NotifyPause(true);
  if (m_window && m_config.dataWritable) m_windowState.Save(m_dataDir);
}

void App::HandleEvent(const SDL_Event& e, bool& running) {
  ++m_events;
  // Touch positions are screen pixels from the bottom-left: fingers come as shares of the
  // window, the mouse in points from the top-left.
  auto toRender = [](float nx, float ny) { return Vec2{nx * Screen::width(), (1.f - ny) * Screen::height()}; };
  auto mouse = [](int x, int y) {
    Vec2 p = Screen::PointToPixel({static_cast<float>(x), static_cast<float>(y)});
    return Vec2{p.x, static_cast<float>(Screen::height()) - p.y};
  };
  switch (e.type) {
    case SDL_QUIT: running = false; break;
    case SDL_APP_WILLENTERBACKGROUND: SetInBackground(true); break;
    case SDL_APP_DIDENTERFOREGROUND: SetInBackground(false); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: SetInBackground(true); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: SetInBackground(false); break;
        // What the window shows was lost or has a new size: draw it again.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Redraw::Request();
          m_windowFrameKept = false;
          FollowWindowSize();
          m_windowState.Track(m_window.get());
          break;
        case SDL_WINDOWEVENT_MOVED: m_windowState.Track(m_window.get()); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: NotifyFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: NotifyFocus(true); break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        Input::FingerDown(0, mouse(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
        Input::FingerMove(0, mouse(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        Input::FingerUp(0, mouse(e.button.x, e.button.y));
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

bool App::AnythingScheduled() const {
  return FrameOutOfDate() || m_presented || Input::touchCount() > 0 || RoutineScheduler::Instance().Count() > 0 ||
         AudioPlayback::Instance().Changing() || SceneManager::AnythingScheduled();
}

SDL_Renderer* App::OffscreenRenderer() {
  if (m_offscreen && (m_offscreen->w != Screen::width() || m_offscreen->h != Screen::height())) {
    Renderer::ReleaseTextures();
    m_offscreenRenderer.reset();
    m_offscreen.reset();
  }
  if (!m_offscreen) m_offscreen.reset(SDL_CreateRGBSurfaceWithFormat(0, Screen::width(), Screen::height(), 32, SDL_PIXELFORMAT_ARGB8888));
  if (m_offscreen && !m_offscreenRenderer) m_offscreenRenderer.reset(SDL_CreateSoftwareRenderer(m_offscreen.get()));
  return m_offscreenRenderer.get();
}

bool App::RenderFrameOffscreen(std::string& error) {
  SDL_Renderer* r = OffscreenRenderer();
  if (!r) {
    error = std::string("no renderer: ") + SDL_GetError();
    return false;
  }
  DrawFrameInto(r);
  SDL_RenderPresent(r);
  return true;
}

bool App::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
  if (!RenderFrameOffscreen(error)) return false;
  return PngFile::Save(m_offscreen.get(), file, error);
}

void App::Shutdown() {
  if (!m_booted) return;
  SceneManager::Shutdown();
  Prefs::Close();
  RoutineScheduler::Instance().Clear();
  AudioPlayback::Instance().Shutdown();
  Renderer::ReleaseTextures();
  Font::CloseAll();
  KeyInput::Reset();
  TextInput::Reset();
  m_offscreenRenderer.reset();
  m_offscreen.reset();
  m_renderer.reset();
  m_window.reset();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  m_booted = false;
  m_pausedNotified = false;
  m_inBackground = false;
  m_clockRestart = false;
  m_windowKeepsFrame = m_windowFrameKept = false;
  m_drawnView = {};
  m_frameObserver = nullptr;
}

}  // namespace Tilora::Engine
