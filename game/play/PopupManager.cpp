#include "game/play/PopupManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/PlayManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "game/utils/ApplicationUtils.h"

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::Const;
using Common::GameManager;
using Common::GameState;

namespace {
// The reason banner: a dimmed screen (touches pass through to the bar's buttons) and a red
// ribbon with the reason, popping in.
const nlohmann::json& ReasonPanelJson() {
  static const nlohmann::json j = nlohmann::json::parse(R"({
    "name": "PanelGameOverReason",
    "components": [
      {"type": "RectTransform", "stretch": true},
      {"type": "Image", "sprite": "Ui/Dim", "color": [1, 1, 1, 0.45], "raycastTarget": false}
    ],
    "children": [
      {"name": "banner", "position": [0, 60, 0],
       "components": [
         {"type": "RectTransform", "size": [640, 150]},
         {"type": "Image", "sprite": "Ui/ReasonBanner", "raycastTarget": false}
       ],
       "children": [
         {"name": "txtReason",
          "components": [
            {"type": "RectTransform", "size": [600, 120]},
            {"type": "Text", "text": "", "fontSize": 64, "color": "#FFFFFF",
             "outlineColor": "#7A0E22", "outlineWidth": 4,
             "shadowColor": [0.1, 0.0, 0.1, 0.5], "shadowOffset": [0, -5], "raycastTarget": false},
            {"type": "Animator", "states": {
              "ShowGameOverReason": {"length": 0.5, "tracks": [
                {"path": "", "property": "scale", "ease": "outBack", "keys": [[0, 0.2], [0.35, 1.0]]},
                {"path": "", "property": "alpha", "keys": [[0, 0], [0.15, 1]]}
              ]}
            }}
          ]}
       ]}
    ]
  })");
  return j;
}
}  // namespace

PopupManager::PopupManager(Node* mainCanvas, PlayManager* controller_) : controller(controller_) {
  panelGameOverReason = Template("Play/UIGameplay/PanelGameOverReason", ReasonPanelJson()).Instantiate(mainCanvas);
  panelGameOverReason->SetActive(false);
  txtReason = Utils::TransformUtils::GetTextRecursive(panelGameOverReason, "txtReason");

  // The continue offer's panel joins here once rewarded videos can be shown.

  panelGameOver = Template::Load("Play/UIGameplay/PanelGameOver")->Instantiate(mainCanvas);
  panelGameOver->SetActive(false);
  popupGameOver = panelGameOver->FindChild("PopupGameOver");
  popupNewRecord = panelGameOver->FindChild("PopupNewRecord");
  txtScore = Utils::TransformUtils::GetTextRecursive(panelGameOver, "txtScore");
  txtBestScore = Utils::TransformUtils::GetTextRecursive(panelGameOver, "txtBestScore");
  txtNewScore = Utils::TransformUtils::GetTextRecursive(panelGameOver, "txtNewScore");
  txtGameOverReason = Utils::TransformUtils::GetTextRecursive(panelGameOver, "txtReason");
  btnReplay = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnReplay");
  btnHome = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnHome");
  btnShare = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnShare");
  btnRate = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnRate");
  ExtensionMethod::SetAction(btnReplay, [this] { onReplay(); });
  ExtensionMethod::SetAction(btnHome, [this] { onReturnHome(); });
  ExtensionMethod::SetAction(btnShare, [this] { onShare(); });
  ExtensionMethod::SetAction(btnRate, [this] { onRate(); });
}

void PopupManager::NoMoveGameOver() {
  // A game already ending is not ended again.
  if (controller->GameStatus() == GameState::IS_GAME_OVER) return;
  reason = GameConfig::NO_MOVE;
  controller->StartRoutine(ShowGameOverReason());
}

Routine PopupManager::ShowGameOverReason() {
  controller->SetGameStatus(GameState::IS_GAME_OVER);
  if (auto* bar = controller->TimebarManager()) {
    bar->SetAnimatorHourglass(false);
    bar->DisableEffectTimebar();
  }
  co_await WaitForSeconds(Const::delayShowGameOverReason);
  GameManager::InstanceAudio()->playLose();
  Prefs::SetString(controller->PrefKeySaveGame(), "");
  panelGameOverReason->SetActive(true);
  panelGameOverReason->SetAsLastSibling();
  if (txtReason) {
    txtReason->SetText(reason);
    if (auto* anim = txtReason->node()->GetComponent<Animator>()) anim->Play(Const::ANIMATION_SHOW_REASON);
  }
  co_await ShowPopupContinue();
}

Routine PopupManager::ShowPopupContinue() {
  co_await WaitForSeconds(Const::delayShowGameOverReason);
  panelGameOverReason->SetActive(false);
  // The continue offer (a rewarded video, while lives are left) comes in here once the game
  // can show ads; until then every end goes straight to the game-over screen.
  ShowPopupGameOver();
}

void PopupManager::ShowPopupGameOver() {
  auto* audio = GameManager::InstanceAudio();
  audio->stopGameMusic();
  panelGameOver->SetActive(true);
  panelGameOver->SetAsLastSibling();
  if (txtGameOverReason) txtGameOverReason->SetText(reason);

  const int best = controller->PrefBestScore();
  const int total = controller->ScoreManager()->TotalScore();
  Text* label = nullptr;
  if (best < total) {
    audio->playNewRecord();
    controller->SetPrefBestScore(total);
    popupGameOver->SetActive(false);
    popupNewRecord->SetActive(true);
    label = txtNewScore;
  } else {
    audio->playGameOver();
    popupNewRecord->SetActive(false);
    popupGameOver->SetActive(true);
    txtScore->SetText(std::to_string(total));
    label = txtBestScore;
  }
  label->SetText(std::to_string(controller->PrefBestScore()));
  // The interstitial ad follows here once the game has ads.
}

void PopupManager::StopSound() {
  auto* audio = GameManager::InstanceAudio();
  audio->stopGameOver();
  audio->stopNewRecord();
  audio->playClicked();
}

void PopupManager::onReplay() {
  StopSound();
  GameManager::InstanceAudio()->playGameMusic();
  SceneManager::LoadScene("PlayScene");
}

void PopupManager::onReturnHome() {
  StopSound();
  SceneManager::LoadScene("HomeScene");
}

void PopupManager::onShare() {
  GameManager::InstanceAudio()->playClicked();
  Utils::ApplicationUtils::ShareApp();
}

void PopupManager::onRate() { Utils::ApplicationUtils::RateApp(); }

}  // namespace Tilora::Game::Play
