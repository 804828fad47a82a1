#include "game/home/HomeManager.h"

#include "engine/assets/Settings.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/KeyInput.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/HouseAds.h"
#include "game/audio/AudioManager.h"
#include "game/common/BackButton.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameManager.h"
#include "game/home/PanelHome.h"
#include "game/home/PopupCalendar.h"
#include "game/home/PopupManager.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace Tilora::Game::Home {

using Common::GameManager;

namespace {
// Settings the home screen relies on: the share link and store page, and the privacy page.
constexpr const char* kRequiredSettings[] = {"packageName", "storeHost", "privacyUrl"};

// A full-screen container under the canvas (laid out when it joins the scene).
Engine::Node* AddContainer(Engine::Node* canvas, const char* name) {
  auto node = std::make_unique<Engine::Node>(name);
  node->AddComponent<Engine::RectTransform>()->stretch = true;
  return canvas->AddChild(std::move(node));
}
}  // namespace

HomeManager::HomeManager() = default;
HomeManager::~HomeManager() {
  if (Ads::HouseAds::Launcher() == this) Ads::HouseAds::SetLauncher(nullptr);
}

void HomeManager::Awake() {
  s_instance = this;
  Ads::HouseAds::SetLauncher(this);
}

void HomeManager::StartMode(Common::GameMod mode) {
  if (panelHome) panelHome->onPlay(mode);
}

void HomeManager::Start() {
  // The screen is drawn at the window's own size; the layout is the same in world units at any
  // size of one shape (a 720-pixel-wide screen is the one its figures were chosen on).
  Engine::Application::SetTargetFrameRate(FRAME_RATE);

  auto* audio = GameManager::InstanceAudio();
  audio->StopMusic(audio->musicGamePlay);
  audio->PlayMusic(audio->musicHomeScreen, MUSIC_VOLUME);

  // Every visit starts on today's daily game; the result card's Calendar comes back to its own day.
  Common::DailyChallenge& daily = GameManager::Instance()->Daily();
  const int lastDay = daily.Day();
  daily.ForgetDay();

  panelHome = std::make_unique<PanelHome>(mainView, this);
  // Building the settings popup applies the stored music and sound switches to the mixer.
  popupManager = std::make_unique<Home::PopupManager>(popupContainer, this);
  if (daily.OpenCalendar()) {
    daily.SetOpenCalendar(false);
    if (auto* calendar = dynamic_cast<PopupCalendar*>(popupManager->Get(PopupKey::CALENDAR))) calendar->Open(lastDay);
  }
}

void HomeManager::Update() {
  if (Engine::KeyInput::GetKeyDown("Escape")) Common::BackButton::Press();
  // Left open overnight, the screen moves on to the new day (the app wakes at least once a
  // minute while idle, and at once when it comes back).
  if (panelHome) panelHome->FollowToday();
}

void HomeManager::OnApplicationFocus(bool focused) {
  if (focused && panelHome) panelHome->FollowToday();
}

void HomeManager::OnApplicationPause(bool paused) {
  if (!paused && panelHome) panelHome->FollowToday();
}

void HomeManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
  if (Ads::HouseAds::Launcher() == this) Ads::HouseAds::SetLauncher(nullptr);
}

void HomeManager::BuildScene(Engine::Scene& scene) {
  for (const char* key : kRequiredSettings) Engine::Settings::Get(key);  // throws naming a missing one

  Engine::Node* canvas = scene.Find("Canvas");
  if (!canvas) {
    canvas = scene.CreateNode("Canvas");
    canvas->AddComponent<Engine::Canvas>();
  }
  Engine::Node* view = AddContainer(canvas, "mainView");
  // After the view, so popups draw over the panel.
  Engine::Node* container = AddContainer(canvas, "popupContainer");

  auto* home = scene.CreateNode("HomeManager")->AddComponent<HomeManager>();
  home->mainView = view;
  home->popupContainer = container;
}

}  // namespace Tilora::Game::Home
