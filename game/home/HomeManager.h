// Controller of the home scene: when the scene has loaded it sets the frame rate, switches to the
// home music and builds the home panel and its popups. It is where a house ad's tap starts a mode.
#pragma once

#include "engine/core/Component.h"
#include "game/ads/ModeLauncher.h"

#include <memory>

namespace Tilora::Engine {
class Node;
class Scene;
}  // namespace Tilora::Engine

namespace Tilora::Game::Home {

class PanelHome;
class PopupManager;

class HomeManager : public Engine::Component, public Ads::ModeLauncher {
 public:
  static constexpr int FRAME_RATE = 60;
  static constexpr float MUSIC_VOLUME = 0.5f;

  HomeManager();
  ~HomeManager() override;

  void Awake() override;
  // Builds the screen, in this order: frame rate, music, panel, popups.
  void Start() override;
  // Escape (or a controller's B) closes the popup on top, as its close button does.
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // The live home controller (nullptr outside the home scene).
  static HomeManager* Instance() { return s_instance; }

  // Adds "mainView", "popupContainer" (under the scene's "Canvas") and the controller's node to a
  // scene that already has its camera, background and canvas. Fails naming the setting when one
  // the home screen needs is missing from the settings file.
  static void BuildScene(Engine::Scene& scene);

  // A house ad's tap: the mode starts as its mode button starts it (nothing before the panel is built).
  void StartMode(Common::GameMod mode) override;

  // The home panel (its mode buttons' actions), once the scene has started.
  PanelHome* Panel() const { return panelHome.get(); }

  Engine::Node* mainView = nullptr;
  Engine::Node* popupContainer = nullptr;
  std::unique_ptr<Home::PopupManager> popupManager;

 private:
  static inline HomeManager* s_instance = nullptr;
  std::unique_ptr<PanelHome> panelHome;
};

}  // namespace Tilora::Game::Home
