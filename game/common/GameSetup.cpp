#include "game/common/GameSetup.h"

#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/ads/CanvasNativeAds.h"
#include "game/home/HomeManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"

#include <algorithm>

namespace Tilora::Game::Common {

using namespace Tilora::Engine;

namespace {
// What both scenes stand on: the main camera (under a holder, so shakes move the holder) and
// the backdrop that fills the view.
void BuildStage(Scene& scene) {
  Node* holder = scene.CreateNode("CameraHolder");
  Node* camNode = scene.CreateNode("Main Camera", holder);
  camNode->AddComponent<Camera>();
  Node* bg = scene.CreateNode("Background");
  auto* sr = bg->AddComponent<SpriteRenderer>();
  sr->SetSprite(Sprite::Load("Ui/Background"));
  sr->SetSortingLayerName("Background");
  // Cover the whole view whatever its aspect.
  Camera* cam = Camera::main();
  float h = cam->orthographicSize * 2.f, w = h * cam->aspect();
  Vec2 s = sr->sprite()->size();
  float k = std::max(w / s.x, h / s.y);
  bg->SetLocalScale({k, k, 1.f});
}
}  // namespace

void GameSetup::Register() {
  static bool registered = false;
  if (!registered) {
    registered = true;
    Home::HomeManager::RegisterComponents();
    Play::PlayManager::RegisterComponents();
    Play::PuzzleManager::RegisterComponents();
    Play::ScoreManager::RegisterComponents();
  }
  Ads::AdManager::RegisterComponents();
  SceneManager::Register("HomeScene", [](Scene& scene) {
    BuildStage(scene);
    scene.CreateNode("Canvas")->AddComponent<Canvas>();
    Home::HomeManager::BuildScene(scene);
    Ads::AdManager::AddTo(scene);
    CanvasNativeAds::AddTo(scene);
  });
  SceneManager::Register("PlayScene", [](Scene& scene) {
    BuildStage(scene);
    scene.CreateNode("Canvas")->AddComponent<Canvas>();
    Play::PlayManager::BuildScene(scene);
    Ads::AdManager::AddTo(scene);  // a game started at once (no home screen first) ends with ads too
  });
}

}  // namespace Tilora::Game::Common
