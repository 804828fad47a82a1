#include "game/setup/GameSetup.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/net/HttpTransport.h"
#include "engine/platform/App.h"
#include "engine/platform/Driver.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/AssetReach.h"
#include "engine/render/Camera.h"
#include "engine/render/CoverView.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/ads/CanvasNativeAds.h"
#include "game/common/Const.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupStats.h"
#include "game/online/BoardClient.h"
#include "game/online/BoardPump.h"
#include "game/play/BlockController.h"
#include "game/play/CameraShake.h"
#include "game/play/FadingScore.h"
#include "game/play/KeyboardController.h"
#include "game/play/ModeSignature.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/RocketController.h"
#include "game/play/TextComboController.h"
#include "game/play/TimeBonusController.h"
#include "game/play/TouchController.h"
#include "game/rules/Record.h"
#include "game/setup/GameDriver.h"
#include "game/stats/StoreCheck.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
  bg->AddComponent<CoverView>();  // the whole window, whatever its size and shape
}

// The board's client runs in every scene.
void AddBoard(Scene& scene, Online::BoardClient* board) {
  if (board) scene.CreateNode("BoardClient")->AddComponent<Online::BoardPump>(board);
}
}  // namespace

std::unique_ptr<Online::BoardClient> GameSetup::MakeBoard(const std::string& server) {
  Online::BoardSettings settings;
  settings.server = server;
  settings.pageOrigin = HttpTransport::PageOrigin();
  settings.score = [](const std::string& text) {
    std::string why;
    const auto record = Rules::ReadRecord(text, why);
    if (!record) return -1;
    const Rules::ReplayResult replay = Rules::Replay(*record, GameManager::Instance()->Catalogue());
    return replay.ok ? static_cast<int>(replay.score) : -1;
  };
  return std::make_unique<Online::BoardClient>([] { return HttpTransport::Create(); }, std::move(settings));
}

void GameSetup::Register(Online::BoardClient* board) {
  // What the game stores is looked over each time the store is read.
  Prefs::SetOpenCheck(Stats::StoreCheck::Run);
  // Component types templates name: the engine's, then the game's own.
  App::RegisterComponents();
  ComponentRegistry::Register<Home::HomeManager>("HomeManager");
  ComponentRegistry::Register<Play::PlayManager>("PlayManager");
  ComponentRegistry::Register<Play::BlockController>("BlockController");
  ComponentRegistry::Register<Play::TimeBonusController>("TimeBonusController");
  ComponentRegistry::Register<Play::PuzzleController>("PuzzleController");
  ComponentRegistry::Register<Play::TouchController>("TouchController");
  ComponentRegistry::Register<Play::KeyboardController>("KeyboardController");
  ComponentRegistry::Register<Play::FadingScore>("FadingScore");
  ComponentRegistry::Register<Play::CameraShake>("CameraShake");
  ComponentRegistry::Register<Play::TextComboController>("TextComboController");
  ComponentRegistry::Register<::RocketController>("RocketController");

  // The scenes.
  SceneManager::Register(Const::SCENE_HOME, [board](Scene& scene) {
    BuildStage(scene);
    AddBoard(scene, board);
    scene.CreateNode("Canvas")->AddComponent<Canvas>();
    Home::HomeManager::BuildScene(scene);
    Ads::AdManager::AddTo(scene);
    CanvasNativeAds::AddTo(scene);
  });
  SceneManager::Register(Const::SCENE_PLAY, [board](Scene& scene) {
    BuildStage(scene);
    AddBoard(scene, board);
    scene.CreateNode("Canvas")->AddComponent<Canvas>();
    Play::PlayManager::BuildScene(scene, board);
    Ads::AdManager::AddTo(scene);  // a game started at once (no home screen first) ends with ads too
  });
  std::vector<std::string> playArt = Play::BlockController::ArtPickedInPlay();
  playArt.insert(playArt.end(), {Play::PuzzleController::GREYED_SPRITE, Play::KeyboardController::LIFT_SHADOW_SPRITE,
                                 Play::KeyboardController::NO_FIT_SPRITE});
  for (const ModeRules& row : ModeTable::All())
    for (std::string& art : Play::ModeSignature::Art(row.name)) playArt.push_back(std::move(art));
  AssetReach::SetSprites(Const::SCENE_PLAY, Const::SCENE_PLAY, std::move(playArt));
  AssetReach::SetSprites(Const::SCENE_HOME, Const::SCENE_HOME,
                         {Home::PopupStats::TAB_ON, Home::PopupStats::TAB_OFF, Home::PopupStats::BAR, Home::PopupStats::BAR_BEST,
                          Home::PopupStats::CHART_SHORT});

  // What the headless driver knows of the game.
  Driver::RegisterCommand("drag", GameDriver::Drag);
  Driver::RegisterCommand("record", GameDriver::Record);
  Driver::RegisterCommand("board", [board](const std::vector<std::string>& args) { return GameDriver::Board(board, args); });
  // The player's key is the player's alone: the driver's `prefs` leaves it out.
  Prefs::SetPrivate(Online::BoardClient::PREF_PLAYER);
  Driver::AddStateProvider("home", GameDriver::HomeState);
  Driver::AddStateProvider("play", GameDriver::PlayState);

  // The house ads the offline ads provider shows.
  Ads::AdManager::RegisterHouseAds();
}

}  // namespace Tilora::Game::Common
