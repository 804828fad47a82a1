#include "game/play/ScoreManager.h"

#include "engine/assets/ObjectPool.h"
#include "engine/anim/Animator.h"
#include "engine/anim/PanelFade.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/common/SwitchButton.h"
#include "game/common/TransformUtils.h"
#include "game/play/FadingScore.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/TimebarManager.h"
#include "game/stats/GameTally.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <string>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::Const;
using Common::GameManager;
using Common::GameState;
using Common::SwitchButton;
using Utils::TransformUtils;

namespace {

// The clock sound belongs to the countdown of the modes that have one.
bool HasCountdown() { return Common::ModeTable::Current().countdown; }

// Called by both handlers that leave the scene, so that the clock loop does not play on into the
// next one.
void StopClock() {
  if (HasCountdown()) GameManager::InstanceAudio()->StopSoundLoop(GameManager::InstanceAudio()->clipClock);
}

void PlayBarAnimation(Node* bar, const char* state) {
  if (auto* animator = bar->GetComponent<Animator>()) animator->Play(state);
}

// How far the "+N" label rises over its life (its template's animation), world units, and the
// gap it keeps below the score bar at the top of its rise.
constexpr float kScoreRise = 1.1f;
constexpr float kScoreGap = 0.1f;

}  // namespace

ScoreManager::ScoreManager(Node* mainCanvas_, PlayManager* controller_) : mainCanvas(mainCanvas_), controller(controller_) {
  templateScore = Template::Load("Play/Grid/FadedScore");
  ObjectPool::Preload(templateScore, 1, mainCanvas);

  panelPause = Template::Load("Play/UIGameplay/PanelPause")->Instantiate(mainCanvas);
  panelPause->SetActive(false);

  scoreTaskbar = Template::Load("Play/UIGameplay/PanelScoreTaskbar")->Instantiate(mainCanvas);
  float camWidth = controller->CamWidth(), camHeight = controller->CamHeight();
  if (camWidth > 0.f && camHeight / camWidth <= Const::screenRatio) {
    Vec3 s = scoreTaskbar->localScale();
    scoreTaskbar->SetLocalScale({s.x * Const::scaleRatio, s.y * Const::scaleRatio, s.z * Const::scaleRatio});
  }
  controller->FitToPlayWidth(scoreTaskbar);
  Vec3 barPos = scoreTaskbar->position();
  barPos.y = (controller->PlayCentreY() + camHeight * 0.5f + controller->GridManager()->MaxLimit().y) * 0.5f;
  if (const auto& side = controller->SideLayout()) {
    // At the top of the column beside the board, level with the board's top, larger than on a
    // squat portrait screen: the column is as wide as the board.
    constexpr float kSideScale = 1.3f;
    scoreTaskbar->SetLocalScale({kSideScale, kSideScale, kSideScale});
    controller->FitToPlayWidth(scoreTaskbar);
    auto* bar = scoreTaskbar->GetComponent<RectTransform>();
    const float half = bar ? bar->worldBounds().size().y / 2 : 0.f;
    barPos = {side->columnX, controller->GridManager()->MaxLimit().y - half, barPos.z};
  }
  scoreTaskbar->SetPosition(barPos);

  txtBestScore = TransformUtils::GetTextRecursive(scoreTaskbar, "txtBestScore");
  bestScore = controller->PrefBestScore();
  txtBestScore->SetText(std::to_string(bestScore));
  txtScore = TransformUtils::GetTextRecursive(scoreTaskbar, "txtScore");

  btnPause = TransformUtils::GetButtonRecursive(scoreTaskbar, "btnPause");
  ExtensionMethod::SetAction(btnPause, [this] { onPause(); });
  btnHome = TransformUtils::GetButtonRecursive(scoreTaskbar, "btnHome");
  ExtensionMethod::SetAction(btnHome, [this] { onReturnHome(); });
  btnReplay = TransformUtils::GetButtonRecursive(scoreTaskbar, "btnReplay");
  ExtensionMethod::SetAction(btnReplay, [this] { onReplay(); });
  btnMusic = TransformUtils::GetButtonRecursive(scoreTaskbar, "btnMusic");
  ExtensionMethod::SetAction(btnMusic, [this] { onTurnMusic(); });
  icMusicOff = TransformUtils::GetTransformRecursive(scoreTaskbar, "icMusicOff");
  icMusicOn = TransformUtils::GetTransformRecursive(scoreTaskbar, "icMusicOn");
  TurnMusic();

  btnSound = TransformUtils::GetButtonRecursive(scoreTaskbar, "btnSound");
  ExtensionMethod::SetAction(btnSound, [this] { onTurnSound(); });
  icSoundOff = TransformUtils::GetTransformRecursive(scoreTaskbar, "icSoundOff");
  icSoundOn = TransformUtils::GetTransformRecursive(scoreTaskbar, "icSoundOn");
  TurnSound();

  // The pause panel's big play button resumes, as the pause button does.
  ExtensionMethod::SetAction(TransformUtils::GetButtonRecursive(panelPause, "btnResume"), [this] { onPause(); });

  auto* rect = scoreTaskbar->GetComponent<RectTransform>();
  botPosition = scoreTaskbar->position().y - (rect ? rect->size.y : 0.f) / 200.f;

  BuildModeTag();
}

void ScoreManager::PlaceBelowTheBar(Node* panel) const {
  constexpr float kGap = 0.15f;
  panel->SetLocalScale(scoreTaskbar->localScale());
  controller->FitToPlayWidth(panel);
  auto* rect = panel->GetComponent<RectTransform>();
  const float half = rect ? rect->worldBounds().size().y / 2 : 0.f;
  const float barBottom = scoreTaskbar->GetComponent<RectTransform>()->worldBounds().min.y;
  panel->SetPosition({scoreTaskbar->position().x, barBottom - kGap - half, panel->position().z});
}

void ScoreManager::BuildModeTag() {
  const std::string name = Common::ModeTable::Current().name;
  modeTag = Template::Load("Play/UIGameplay/PanelModeTag")->Instantiate(mainCanvas);
  if (auto* image = modeTag->GetComponent<Image>()) image->SetSprite(Sprite::Load("Ui/ModeTag" + name));
  if (auto* label = TransformUtils::GetTextRecursive(modeTag, "txtMode")) label->SetText(name);
  // At the bar's scale, centred between the tray and the bottom of the play area.
  modeTag->SetLocalScale(scoreTaskbar->localScale());
  float trayBottom = controller->GridManager()->MinLimit().y;
  if (auto* tray = controller->PuzzleManager())
    if (Node* strip = TransformUtils::GetTransformRecursive(tray->PuzzleTaskbar(), "imgTaskbar"))
      if (auto* sr = strip->GetComponent<SpriteRenderer>()) trayBottom = sr->bounds().min.y;
  Vec3 p = modeTag->position();
  // Side by side, between the tray and the safe area's bottom.
  const float bottom = controller->SideLayout() ? controller->SideLayout()->bottom
                                                : controller->PlayCentreY() - controller->CamHeight() * 0.5f;
  modeTag->SetPosition({scoreTaskbar->position().x, (trayBottom + bottom) * 0.5f, p.z});
}

std::int32_t ScoreManager::TotalScore() const { return controller->Game().score; }

void ScoreManager::GenerateScore(Vec3 position, std::int32_t score) {
  ShowMoveScore(position, score);
  AddScore(score);
}

void ScoreManager::ShowMoveScore(Vec3 position, std::int32_t score) {
  // Spawned straight under the canvas, so that a fresh copy (when the pooled one is still
  // floating) lands at the release point as the pooled one does.
  Node* label = ObjectPool::Spawn(templateScore, position, 0.f, mainCanvas);
  if (auto* fading = label->GetComponent<FadingScore>()) fading->SetParent(mainCanvas)->SetText(std::string("+").append(std::to_string(score)));
  KeepUnderBar(label);
}

// Moves the label only when its start would carry it out of bounds. With the bar's bottom at 4 and
// a label 0.8 high, the highest start is 4 - 0.1 - 1.1 - 0.4 = 2.4; after the rise its top is at
// 3.9, one gap below the bar. A bar or label without a rect leaves the position as given.
void ScoreManager::KeepUnderBar(Node* label) const {
  auto* bar = scoreTaskbar->GetComponent<RectTransform>();
  auto* box = label->GetComponent<RectTransform>();
  if (!bar || !box) return;
  const Bounds barBounds = bar->worldBounds();
  const Vec2 boxSize = box->worldBounds().size();
  Vec3 p = label->position();
  // A move near the top starts its label lower, so that the whole label ends its rise below the bar.
  p.y = std::min(p.y, barBounds.min.y - kScoreGap - kScoreRise - boxSize.y * 0.5f);
  // A move at a side starts it further in, so that its text stays whole within the bar's width
  // (the box is wider than most numbers: the text's own width counts).
  auto* fading = label->GetComponent<FadingScore>();
  if (fading && fading->TxtScore() && box->size.x > 0.f) {
    // The ratio turns rect units into world units: a box 400 wide that spans 4 makes a text of 120
    // reach 0.6 to each side.
    const float halfText = fading->TxtScore()->TextWidth() * (boxSize.x / box->size.x) * 0.5f;
    // std::clamp needs its lower limit not to exceed the upper one, so a text wider than the bar
    // keeps its x.
    if (barBounds.size().x > 2.f * halfText) p.x = std::clamp(p.x, barBounds.min.x + halfText, barBounds.max.x - halfText);
  }
  label->SetPosition(p);
}

void ScoreManager::AddScore(std::int32_t score) {
  controller->Game().score += score;
  GainLevel();
}

void ScoreManager::LoadScore(std::int32_t score) {
  controller->Game().score = score;
  iScore = score;
  SetTextScore();
  GainLevel();
}

void ScoreManager::GainLevel() { controller->SetGameLevel(PlayManager::LevelForScore(TotalScore(), controller->GameLevel())); }

void ScoreManager::ShowScore() {
  const std::int32_t totalScore = TotalScore();
  if (iScore == totalScore) return;
  std::int32_t gap = totalScore - iScore;
  std::int32_t step = gap < 100 ? 1 : 10;
  // Toward the total without passing it.
  if (gap > 0)
    iScore = gap < step ? totalScore : iScore + step;
  else
    iScore = -gap < step ? totalScore : iScore - step;
  SetTextScore();
}

void ScoreManager::SetTextScore() {
  txtScore->SetText(std::to_string(iScore));
  // Past the record, the best-score label follows the running score, but bestScore itself keeps
  // the value read at construction.
  if (iScore > bestScore) txtBestScore->SetText(std::to_string(iScore));
}

// One toggle for both the pause and the resume button; in any other game state it only plays the
// click. A press with two or more fingers down is ignored.
void ScoreManager::onPause() {
  if (Input::touchCount() >= 2) return;
  GameManager::InstanceAudio()->playClicked();
  auto* audio = GameManager::InstanceAudio();
  ::TimebarManager* timebar = controller->TimebarManager();
  // True only while the countdown's warning effect is on, so resuming restarts the clock loop only
  // where pausing would have stopped it.
  bool warning = HasCountdown() && timebar && timebar->IsPlayEffectTime();
  if (controller->GameStatus() == GameState::IS_PLAYING) {
    controller->SetGameStatus(GameState::IS_PAUSED);
    if (warning) audio->StopSoundLoop(audio->clipClock);
    PlayBarAnimation(scoreTaskbar, Const::ANIMATION_SHOW_SETTINGS);
    // The dim covers everything of the play screen but the bar, whose buttons stay in reach.
    panelPause->SetAsLastSibling();
    scoreTaskbar->SetAsLastSibling();
    PanelFade::Show(panelPause);
    // The scale is global, so each way out of a pause has to set it back to 1: resuming below, and
    // also going home or replaying, whose buttons stay in reach.
    Time::SetTimeScale(0.f);
  } else if (controller->GameStatus() == GameState::IS_PAUSED) {
    controller->SetGameStatus(GameState::IS_PLAYING);
    if (warning) audio->PlaySoundLoop(audio->clipClock);
    PlayBarAnimation(scoreTaskbar, Const::ANIMATION_SHOW_SCORES);
    PanelFade::Hide(panelPause);
    Time::SetTimeScale(1.f);
  }
}

void ScoreManager::onReturnHome() {
  StopClock();
  GameManager::InstanceAudio()->playClicked();
  Time::SetTimeScale(1.f);
  controller->SaveGame();
  if (auto* tally = controller->Tally()) tally->Leave(TotalScore());
  SceneManager::LoadScene(Const::SCENE_HOME);
}

void ScoreManager::onReplay() {
  StopClock();
  GameManager::InstanceAudio()->playClicked();
  Time::SetTimeScale(1.f);
  if (auto* tally = controller->Tally()) tally->Abandon(TotalScore());
  controller->PopupManager()->FinishGame();
  SceneManager::LoadScene(Const::SCENE_PLAY);
}

void ScoreManager::onTurnMusic() { SwitchButton::onTurn(SwitchButton::Setting::Music, btnMusic, icMusicOn, icMusicOff); }
void ScoreManager::onTurnSound() { SwitchButton::onTurn(SwitchButton::Setting::Sound, btnSound, icSoundOn, icSoundOff); }
// Run from the constructor to set up the icons, whereas the onTurn pair answers presses.
void ScoreManager::TurnMusic() { SwitchButton::Turn(SwitchButton::Setting::Music, btnMusic, icMusicOn, icMusicOff); }
void ScoreManager::TurnSound() { SwitchButton::Turn(SwitchButton::Setting::Sound, btnSound, icSoundOn, icSoundOff); }

}  // namespace Tilora::Game::Play
