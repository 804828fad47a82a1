#include "game/play/PopupManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PanelFade.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "game/play/TouchController.h"
#include "game/utils/ApplicationUtils.h"

#include <nlohmann/json.hpp>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::Const;
using Common::GameManager;
using Common::GameState;

PopupManager::PopupManager(Node* mainCanvas, PlayManager* controller_) : controller(controller_) {
  // The reason banner: a dimmed screen (touches pass through to the bar's buttons) and a red
  // ribbon with the reason, popping in.
  panelGameOverReason = Template::Load("Play/UIGameplay/PanelGameOverReason")->Instantiate(mainCanvas);
  panelGameOverReason->SetActive(false);
  txtReason = Utils::TransformUtils::GetTextRecursive(panelGameOverReason, "txtReason");
  // The ribbon, tails and all, stays on a narrow screen.
  controller->FitToPlayWidth(panelGameOverReason->FindChild("banner"));

  panelContinue = Template::Load("Play/UIGameplay/PanelContinue")->Instantiate(mainCanvas);
  panelContinue->SetActive(false);
  btnClose = Utils::TransformUtils::GetButtonRecursive(panelContinue, "btnClose");
  btnWatchVideo = Utils::TransformUtils::GetButtonRecursive(panelContinue, "btnWatchVideo");
  txtOfferDetail = Utils::TransformUtils::GetTextRecursive(panelContinue, "txtOfferDetail");
  txtContinueCount = Utils::TransformUtils::GetTextRecursive(panelContinue, "txtContinueCount");
  ExtensionMethod::SetAction(btnClose, [this] { onClosePopup(); });
  ExtensionMethod::SetAction(btnWatchVideo, [this] { onWatchVideo(); });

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

PopupManager::~PopupManager() {
  Ads::AdManager* ads = Ads::AdManager::Instance();
  Ads::Admob* admob = ads ? ads->AdmobHandler() : nullptr;
  if (admob && admob->Listener(REVIVE_KEY) == this) admob->unregisterAdmobListener(REVIVE_KEY);
}

void PopupManager::NoMoveGameOver() {
  // A game already ending is not ended again.
  if (controller->GameStatus() == GameState::IS_GAME_OVER) return;
  reason = GameConfig::NO_MOVE;
  controller->StartRoutine(ShowGameOverReason());
}

Routine PopupManager::ShowGameOverReason() {
  // One end of a game runs one sequence, whatever else ends it meanwhile.
  if (controller->GameStatus() == GameState::IS_GAME_OVER) co_return;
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
  if (controller->Life() < 1) {
    ShowPopupGameOver();
    co_return;
  }
  controller->SetLife(controller->Life() - 1);
  isRewarded = false;
  if (txtOfferDetail)
    txtOfferDetail->SetText(controller->TimebarManager() ? "3 single blocks and a full clock" : "3 single blocks, your board kept");
  if (txtContinueCount)
    txtContinueCount->SetText("Continue " + std::to_string(GameConfig::LIFE - controller->Life()) + " of " +
                              std::to_string(GameConfig::LIFE));
  panelContinue->SetAsLastSibling();
  PanelFade::Show(panelContinue);
}

void PopupManager::onWatchVideo() {
  GameManager::InstanceAudio()->playClicked();
  if (!Device::isNetworkReachable()) {
    Utils::ApplicationUtils::ShowShortToast(NO_INTERNET);
    return;
  }
  Ads::AdManager* ads = Ads::AdManager::Instance();
  ads->AdmobHandler()->RegisterAdmobListener(REVIVE_KEY, this);
  ads->ShowRewardedAd();
}

void PopupManager::onRewardedVideo() { isRewarded = true; }

void PopupManager::onAdClosed() {
  if (!isRewarded) return;  // closed before the reward: the offer stays
  isRewarded = false;
  onRevive();
}

void PopupManager::onRevive() {
  controller->SetGameStatus(GameState::IS_PLAYING);
  PanelFade::Hide(panelContinue);
  // Nothing may keep pointing at the pieces about to go: a held piece is let go (its preview
  // cleared) and no piece keeps sliding.
  if (auto* touch = controller->TouchController()) touch->onReturnDefaultState();
  auto* tray = controller->PuzzleManager();
  for (PuzzleController* piece : tray->ListPuzzles()) piece->StopAllRoutines();
  tray->RemoveAllOldPuzzles();
  tray->GenerateAllPuzzles(true);
  if (auto* bar = controller->TimebarManager()) bar->Refill();
}

void PopupManager::onClosePopup() {
  GameManager::InstanceAudio()->playClicked();
  PanelFade::Hide(panelContinue);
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
  Ads::AdManager::Instance()->ShowInterstitialAfter(controller, Const::delayShowInterstitial);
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
  SceneManager::LoadScene(Const::SCENE_PLAY);
}

void PopupManager::onReturnHome() {
  StopSound();
  SceneManager::LoadScene(Const::SCENE_HOME);
}

void PopupManager::onShare() {
  GameManager::InstanceAudio()->playClicked();
  Utils::ApplicationUtils::ShareApp();
}

void PopupManager::onRate() { Utils::ApplicationUtils::RateApp(); }

}  // namespace Tilora::Game::Play
