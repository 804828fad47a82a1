#include "game/play/PopupManager.h"

#include "engine/anim/Animator.h"
#include "engine/anim/PanelFade.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AdsSdk.h"
#include "engine/platform/Device.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/play/DailyManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "game/play/TouchController.h"
#include "game/utils/ApplicationUtils.h"
#include "game/stats/GameTally.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::Const;
using Common::GameManager;
using Common::GameState;

namespace {
// How long a dim takes to come in, or to deepen from the one before it.
constexpr float kDimSeconds = 0.15f;

// Gives null for a missing node as well as for a node without a Graphic, so the constructor can
// leave that dim empty and ShowDim can skip it.
Graphic* GraphicOf(Node* node) { return node ? node->GetComponent<Graphic>() : nullptr; }
}  // namespace

// The panels are created once, hidden, and reused for each end of the game. The button actions
// capture a bare `this`, so they are valid only while this object lives.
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
  // The banner has a child of the same name; the panel given as the search root decides which of
  // the two texts is found.
  txtGameOverReason = Utils::TransformUtils::GetTextRecursive(panelGameOver, "txtReason");
  btnReplay = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnReplay");
  btnHome = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnHome");
  btnShare = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnShare");
  btnRate = Utils::TransformUtils::GetButtonRecursive(panelGameOver, "btnRate");
  // The target levels are read here, before any fade has run, because FadeDim overwrites the alpha
  // of these same images and the template's value would be lost.
  for (auto [dim, image] : {std::pair{&dimReason, GraphicOf(panelGameOverReason)},
                            std::pair{&dimContinue, GraphicOf(panelContinue->FindChild("imgDim"))},
                            std::pair{&dimGameOver, GraphicOf(panelGameOver->FindChild("imgDim"))}})
    if (image) *dim = {image, image->color().a};
  ExtensionMethod::SetAction(btnReplay, [this] { onReplay(); });
  ExtensionMethod::SetAction(btnHome, [this] { onReturnHome(); });
  ExtensionMethod::SetAction(btnShare, [this] { onShare(); });
  ExtensionMethod::SetAction(btnRate, [this] { onRate(); });
}

PopupManager::~PopupManager() {
  Ads::AdManager* ads = Ads::AdManager::Instance();
  Ads::Admob* admob = ads ? ads->AdmobHandler() : nullptr;
  // The key is unregistered only while it still maps to this object, so a listener registered
  // under it by another manager is left in place.
  if (admob && admob->Listener(REVIVE_KEY) == this) admob->unregisterAdmobListener(REVIVE_KEY);
}

void PopupManager::NoMoveGameOver() {
  // A game already ending is not ended again.
  if (controller->GameStatus() == GameState::IS_GAME_OVER) return;
  Rules::GameState& game = controller->Game();
  if (game.end == Rules::EndReason::None) game.end = game.deck && game.tray.empty() ? Rules::EndReason::AllPlaced : Rules::EndReason::NoMove;
  reason = controller->Daily() ? controller->Daily()->EndReasonText() : GameConfig::NO_MOVE;
  controller->StartRoutine(ShowGameOverReason());
}

Routine PopupManager::ShowGameOverReason() {
  // One end of a game runs one sequence, whatever else ends it meanwhile.
  if (controller->GameStatus() == GameState::IS_GAME_OVER) co_return;
  controller->SetGameStatus(GameState::IS_GAME_OVER);
  lifeAtEnd = controller->Life();
  // Lives are copied before ShowOfferOrScreen spends one. With 1 life left the stage is
  // OFFER_TO_COME and the saved game is kept; with 0 it is OVER and RecordEnd drops it.
  stage = lifeAtEnd >= 1 ? EndStage::OFFER_TO_COME : EndStage::OVER;
  endToRecord = true;
  controller->SaveAtEndOfFrame();
  // The day's game: its record is kept the moment it ends.
  if (auto* daily = controller->Daily()) daily->GameEnded();
  if (auto* bar = controller->TimebarManager()) {
    bar->SetAnimatorHourglass(false);
    bar->DisableEffectTimebar();
  }
  co_await WaitForSeconds(Const::delayShowGameOverReason);
  GameManager::InstanceAudio()->playLose();
  panelGameOverReason->SetActive(true);
  panelGameOverReason->SetAsLastSibling();
  ShowDim(dimReason);
  if (txtReason) {
    txtReason->SetText(reason);
    if (auto* anim = txtReason->node()->GetComponent<Animator>()) anim->Play(Const::ANIMATION_SHOW_REASON);
  }
  co_await ShowPopupContinue();
}

Routine PopupManager::ShowPopupContinue() {
  co_await WaitForSeconds(Const::delayShowGameOverReason);
  // dimShown still points at the banner's image after the panel is hidden, and the next ShowDim
  // takes its starting alpha from there.
  panelGameOverReason->SetActive(false);
  ShowOfferOrScreen();
}

void PopupManager::RecordEnd() {
  if (!endToRecord) return;
  endToRecord = false;
  const int best = controller->PrefBestScore(), total = controller->ScoreManager()->TotalScore();
  // Taken at the first end only. With a stored best of 500 and a first end at 620, this keeps 500
  // while 620 is stored. If the game is revived and ends again at 620, the card still compares
  // with 500 and shows a new record.
  if (previousBest < 0) previousBest = best;
  if (best < total) controller->SetPrefBestScore(total);
  if (stage == EndStage::OVER) FinishGame();
}

// Leaves endToRecord unset, so nothing is recorded a second time, and skips the banner and its
// waits. The controller's lives must already be restored, since they are read here and spent by
// the offer.
void PopupManager::ResumeEnd(const std::string& endReason) {
  reason = endReason;
  controller->SetGameStatus(GameState::IS_GAME_OVER);
  lifeAtEnd = controller->Life();
  stage = EndStage::OFFER_TO_COME;
  if (auto* bar = controller->TimebarManager()) {
    bar->SetAnimatorHourglass(false);
    bar->DisableEffectTimebar();
  }
  ShowOfferOrScreen();
}

void PopupManager::FinishGame() {
  stage = EndStage::OVER;
  if (finished) return;
  finished = true;
  Prefs::SetString(controller->PrefKeySaveGame(), "");
  controller->KeepFinishedRecord();
}

void PopupManager::ShowOfferOrScreen() {
  if (controller->Life() < 1) {
    ShowPopupGameOver();
    return;
  }
  Rules::OfferContinue(controller->Game());
  isRewarded = false;
  if (txtOfferDetail)
    txtOfferDetail->SetText(controller->TimebarManager() ? "3 single blocks and a full clock" : "3 single blocks, your board kept");
  if (txtContinueCount)
    txtContinueCount->SetText("Continue " + std::to_string(GameConfig::LIFE - controller->Life()) + " of " +
                              std::to_string(GameConfig::LIFE));
  panelContinue->SetAsLastSibling();
  PanelFade::Show(panelContinue);
  ShowDim(dimContinue);
}

void PopupManager::onWatchVideo() {
  GameManager::InstanceAudio()->playClicked();
  // Only a provider whose ads come over the network needs it.
  if (AdsSdk::Instance().NeedsNetwork() && !Device::isNetworkReachable()) {
    Utils::ApplicationUtils::ShowShortToast(NO_INTERNET);
    return;
  }
  Ads::AdManager* ads = Ads::AdManager::Instance();
  // Registered before the ad is requested, so its reward and close events find this object.
  ads->AdmobHandler()->RegisterAdmobListener(REVIVE_KEY, this);
  ads->ShowRewardedAd();
}

// Only noted here; play resumes at the close, so the game does not run on behind the ad.
void PopupManager::onRewardedVideo() { isRewarded = true; }

void PopupManager::onAdClosed() {
  if (!isRewarded) return;  // closed before the reward: the offer stays
  // Cleared before reviving, so a further close event cannot revive the game again.
  isRewarded = false;
  onRevive();
}

void PopupManager::onRevive() {
  controller->SetGameStatus(GameState::IS_PLAYING);
  PanelFade::Hide(panelContinue);
  dimShown = nullptr;
  // Nothing may keep pointing at the pieces about to go: a held piece is let go (its preview
  // cleared) and no piece keeps sliding.
  if (auto* touch = controller->TouchController()) touch->onReturnDefaultState();
  auto* tray = controller->PuzzleManager();
  for (PuzzleController* piece : tray->ListPuzzles()) piece->StopAllRoutines();
  tray->RemoveAllOldPuzzles();
  Rules::SeededRevive(controller->Game(), GameManager::Instance()->Catalogue());
  controller->RecordRevive();
  tray->ShowTray(true);
  if (auto* bar = controller->TimebarManager()) bar->Refill();
  stage = EndStage::NONE;
  // On disk before the revived game shows: a copy killed at once would otherwise come back at
  // the offer, and the video would have to be watched again.
  controller->SaveGame();
  Engine::Prefs::Flush();
}

void PopupManager::onClosePopup() {
  GameManager::InstanceAudio()->playClicked();
  PanelFade::Hide(panelContinue);
  // Must run before the offer's alpha is zeroed below: ShowDim reads that alpha as the starting
  // level of the card's dim, which would otherwise come in from 0.
  ShowPopupGameOver();
  // The card's dim has taken over at the offer's level: the offer fades out without its own.
  if (Graphic* dim = dimContinue.image) {
    Color c = dim->color();
    c.a = 0.f;
    dim->SetColor(c);
  }
}

void PopupManager::ShowPopupGameOver() {
  if (auto* tally = controller->Tally()) tally->Record(controller->ScoreManager()->TotalScore());
  // The day's game ends with its own result card (it has no continue offer).
  if (auto* daily = controller->Daily()) {
    daily->ShowResult();
    return;
  }
  auto* audio = GameManager::InstanceAudio();
  audio->stopGameMusic();
  panelGameOver->SetActive(true);
  panelGameOver->SetAsLastSibling();
  ShowDim(dimGameOver);
  if (txtGameOverReason) txtGameOverReason->SetText(reason);
  if (Text* notSaved = Utils::TransformUtils::GetTextRecursive(panelGameOver, "txtNotSaved"))
    notSaved->SetText(Utils::ApplicationUtils::NotSavedLine());

  FinishGame();
  const int best = controller->PrefBestScore();
  const int total = controller->ScoreManager()->TotalScore();
  // The end already stored this game's total as the best: the record is judged against the best
  // it had to beat.
  const int toBeat = previousBest >= 0 ? previousBest : best;
  Text* label = nullptr;
  if (toBeat < total) {
    audio->playNewRecord();
    if (best < total) controller->SetPrefBestScore(total);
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

void PopupManager::ShowDim(const Dim& dim) {
  if (!dim.image) return;
  const float from = dimShown ? dimShown->color().a : 0.f;
  // Switched after the old alpha is read and before the routine starts, because FadeDim stops as
  // soon as its image is not dimShown. The same test ends the previous dim's fade.
  dimShown = dim.image;
  controller->StartRoutine(FadeDim(dim.image, from, dim.level));
}

// The first pass writes the starting alpha before any wait, so the template's own level does not
// show for a frame. From 0.2 to 0.6, half of kDimSeconds gives 0.4; the clamp keeps a long frame
// from overshooting the target.
Routine PopupManager::FadeDim(Graphic* image, float from, float to) {
  // Unscaled: the dims come in at the same pace whatever the game's time scale.
  for (float t = 0.f;; t += Time::unscaledDeltaTime()) {
    Color c = image->color();
    c.a = from + (to - from) * std::min(t / kDimSeconds, 1.f);
    image->SetColor(c);
    if (t >= kDimSeconds || image != dimShown) co_return;
    co_await NextFrame();
  }
}

void PopupManager::StopSound() {
  // Either jingle may be playing, depending on whether the card showed a record, so both are
  // stopped.
  auto* audio = GameManager::InstanceAudio();
  audio->stopGameOver();
  audio->stopNewRecord();
  audio->playClicked();
}

void PopupManager::onReplay() {
  StopSound();
  // The music was stopped when the card came up, so it is started again for the new game.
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
