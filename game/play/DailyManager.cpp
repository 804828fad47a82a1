/*
 * Builds the strip and hidden result card for one day's game, gives that game its deck, and turns
 * its end into a stored record and a filled card. The day, deal and targets are read once in the
 * constructor, and later calls work from them. StartGame or Restore writes the game state reached
 * through the PlayManager. GameEnded only raises a flag; LateUpdate then records the score, keeps
 * the stars earned and may offer the result to the board client. ShowResult calls both before it
 * fills the card, and LateUpdate afterwards keeps the open card's countdown and board section
 * current.
 */
#include "game/play/DailyManager.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/base/LocalDate.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/DailyChallenge.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/NumberText.h"
#include "game/common/TransformUtils.h"
#include "game/model/RBlock.h"
#include "game/online/BoardClient.h"
#include "game/play/DailyBoardPanel.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/utils/ApplicationUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::DailyChallenge;
using Common::GameManager;
using Utils::TransformUtils;

namespace {
// RequireText and RequireButton take the name before the path, the reverse of the order these
// helpers use.
Text* NeedText(Node* root, const char* path, const std::string& name) { return TransformUtils::RequireText(root, name, path); }

void Bind(Node* root, const char* path, const std::string& name, std::function<void()> action) {
  ExtensionMethod::SetAction(TransformUtils::RequireButton(root, name, path), std::move(action));
}

// The loops count from 0 and the nodes from 1: Numbered("imgStar", 0) gives "imgStar1".
std::string Numbered(const char* what, int i) { return std::string(what) + std::to_string(i + 1); }
}  // namespace

// The score bar and the grid must already exist, because the strip's height is worked out from
// both. `deal` points at a deal that DailyChallenge hands out by reference, so that deal must stay
// in place as long as this object uses it.
DailyManager::DailyManager(Node* mainCanvas, PlayManager* owner) : controller(owner) {
  DailyChallenge& daily = GameManager::Instance()->Daily();
  day = daily.Day();
  deal = &daily.Deal(day);
  targets = daily.Targets(day);

  // The strip sits where the time bar does in Time mode: between the score bar and the grid.
  panelStrip = Template::Load(PATH_STRIP)->Instantiate(mainCanvas);
  controller->FitToPlayWidth(panelStrip);
  Vec3 p = panelStrip->position();
  // Halfway between the bottom of the score bar and the top of the grid: with edges at 4 and 3 the
  // strip sits at 3.5.
  p.y = (controller->ScoreManager()->BotPosition() + controller->GridManager()->MaxLimit().y) * 0.5f;
  panelStrip->SetPosition(p);
  // Must come after SetPosition, since the side layout replaces the place just computed.
  if (controller->SideLayout()) controller->ScoreManager()->PlaceBelowTheBar(panelStrip);
  NeedText(panelStrip, PATH_STRIP, "txtDate")->SetText(DailyChallenge::ShortDateText(day));
  txtPiecesLeft = NeedText(panelStrip, PATH_STRIP, "txtPiecesLeft");
  for (int i = 0; i < 3; ++i)
    NeedText(panelStrip, PATH_STRIP, Numbered("txtTarget", i))->SetText(Common::NumberText::Grouped(targets[static_cast<std::size_t>(i)]));

  panelResult = Template::Load(PATH_RESULT)->Instantiate(mainCanvas);
  panelResult->SetActive(false);
  Bind(panelResult, PATH_RESULT, "btnReplay", [this] { onReplay(); });
  Bind(panelResult, PATH_RESULT, "btnCalendar", [this] { onCalendar(); });
  Bind(panelResult, PATH_RESULT, "btnShare", [this] { onShare(); });
  Bind(panelResult, PATH_RESULT, "btnHome", [this] { onReturnHome(); });

  client = controller->Board();
  // The panel is made only when there is a client, so the checks of boardPanel further down also
  // cover the use of client.
  if (client) boardPanel = std::make_unique<DailyBoardPanel>(mainCanvas, panelResult, client, day);
}

// Defined here, where DailyBoardPanel is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DailyManager::~DailyManager() = default;

int DailyManager::PiecesLeft() const { return Rules::PiecesLeft(controller->Game()); }

// Returns a copy, empty while the game has no deck.
std::vector<Rules::PieceChoice> DailyManager::ToCome() const {
  const auto& deck = controller->Game().deck;
  return deck ? *deck : std::vector<Rules::PieceChoice>{};
}

void DailyManager::StartGame() {
  // Compared when the game starts, not when it ends, so a game that runs past midnight still
  // counts as on time.
  onTime = DailyChallenge::Today() == day;
  controller->Game() = Rules::NewDailyGame(*deal, GameManager::Instance()->Catalogue());
  controller->GridManager()->ShowBoard();
  controller->PuzzleManager()->ShowTray(true);
}

void DailyManager::ShowPiecesLeft() {
  if (txtPiecesLeft) txtPiecesLeft->SetText(std::to_string(PiecesLeft()));
}

void DailyManager::AddToSave(std::string& json) const {
  // This parse throws on malformed text, unlike the one in Restore: the caller must pass a valid
  // JSON object.
  nlohmann::json j = nlohmann::json::parse(json);
  j["date"] = DailyChallenge::DateText(day);
  j["piecesLeft"] = PiecesLeft();
  j["onTime"] = onTime;
  json = j.dump();
}

// Each refusal returns before onTime or the game is touched, so a false result leaves both as they
// were.
bool DailyManager::Restore(const std::string& text, std::size_t traySize) {
  // With exceptions turned off, malformed text gives a discarded value, which is_object() then
  // refuses.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return false;
  const auto date = j.find("date"), left = j.find("piecesLeft");
  if (date == j.end() || !date->is_string() || *date != DailyChallenge::DateText(day)) return false;
  if (left == j.end() || !left->is_number_integer()) return false;
  const long long piecesLeft = left->get<long long>();
  const auto total = static_cast<long long>(deal->pieces.size());
  // Keeps `dealt` between traySize and total, so the iterator into the deal below cannot leave its
  // range.
  if (piecesLeft < static_cast<long long>(traySize) || piecesLeft > total) return false;
  // Pieces left include the tray's, which have already come off the deck. With 30 pieces, 12 left
  // and 2 in the tray, 20 have been dealt and the deck gets the last 10.
  const auto dealt = static_cast<std::ptrdiff_t>(total - piecesLeft + static_cast<long long>(traySize));
  // A game saved before this was kept counts as begun on its day.
  const auto begun = j.find("onTime");
  onTime = begun == j.end() || !begun->is_boolean() || begun->get<bool>();
  Rules::GameState& game = controller->Game();
  game.mode = Common::GameMod::Daily;
  game.deck.emplace(deal->pieces.begin() + dealt, deal->pieces.end());
  return true;
}

std::string DailyManager::EndReasonText() const {
  const PuzzleManager* tray = controller->PuzzleManager();
  // A missing tray gives the no-move text, as does one that still holds pieces.
  return tray && tray->ListPuzzles().empty() ? GameConfig::ALL_PLACED : GameConfig::NO_MOVE;
}

void DailyManager::GameEnded() {
  // Later calls do nothing, so the banner's path and ShowResult can both report the end without a
  // second record.
  if (ended) return;
  ended = true;
  recordPending = true;
}

void DailyManager::LateUpdate() {
  if (ResultShown()) {
    ShowCountdown();
    // Catches a client that becomes enabled after the card opened; boardShown keeps Show to a
    // single call here.
    if (boardPanel && !boardShown && client->Enabled()) {
      // The page learns whether its site has a board once it has asked: the section comes then.
      boardShown = true;
      boardPanel->Show();
    }
    if (boardShown) boardPanel->Update();
  }
  if (!recordPending) return;
  // Cleared first, so the record is made once for each time GameEnded raises the flag.
  recordPending = false;
  starsEarned = GameManager::Instance()->Daily().Record(day, controller->ScoreManager()->TotalScore(), onTime);
  // The board takes the games of today and yesterday only (of every time zone): an older day
  // played from the calendar is not offered.
  const int age = DailyChallenge::Today() - day;
  // A game of day 100 is offered on days 100 and 101 but not on 102; a clock set back before the
  // day gives a negative age and is not offered either.
  if (client && age >= 0 && age <= 1) client->OfferRecord(DailyChallenge::DateText(day), controller->RecordText());
}

void DailyManager::ShowCountdown() {
  const int seconds = Engine::LocalDate::SecondsToMidnight();
  // Rounds up to whole minutes: 61 seconds give 2, 60 give 1. The text is therefore rewritten only
  // when this number changes, not each frame.
  const int minutes = (seconds + 59) / 60;
  if (minutes == countdownShown) return;
  countdownShown = minutes;
  NeedText(panelResult, PATH_RESULT, "txtNextGame")->SetText(DailyChallenge::NextGameText(seconds));
}

std::string DailyManager::EndCaption() const {
  return PiecesLeft() == 0 ? "All " + std::to_string(Rules::DAILY_PIECES) + " pieces placed" : "No piece fits";
}

bool DailyManager::ResultShown() const { return panelResult && panelResult->activeSelf(); }

void DailyManager::ShowResult() {
  GameEnded();
  // Records now rather than at the end of the frame, because the streaks, the day's best and
  // starsEarned read below depend on it. If the record was already made, this adds nothing.
  LateUpdate();
  auto* audio = GameManager::InstanceAudio();
  audio->stopGameMusic();
  panelResult->SetActive(true);
  panelResult->SetAsLastSibling();
  if (auto* anim = panelResult->GetComponent<Animator>()) anim->Play("Show");

  const int score = controller->ScoreManager()->TotalScore();
  const Rules::Streaks streaks = DailyChallenge::Streaks();
  NeedText(panelResult, PATH_RESULT, "txtDate")
      ->SetText(DailyChallenge::ShortDateText(day) + ", " + std::to_string(Rules::DateOfDay(day).year));
  NeedText(panelResult, PATH_RESULT, "txtScore")->SetText(Common::NumberText::Grouped(score));
  NeedText(panelResult, PATH_RESULT, "txtStreak")
      ->SetText("Streak " + std::to_string(streaks.current) + "  \u00B7  Best " + std::to_string(streaks.best));
  NeedText(panelResult, PATH_RESULT, "txtNotSaved")->SetText(Utils::ApplicationUtils::NotSavedLine());
  NeedText(panelResult, PATH_RESULT, "txtDayBest")->SetText("Day's best " + Common::NumberText::Grouped(DailyChallenge::BestScore(day)));
  NeedText(panelResult, PATH_RESULT, "txtEndReason")->SetText(EndCaption());
  // No minute count matches -1, so the next call writes the text even if the minute is unchanged.
  countdownShown = -1;
  ShowCountdown();
  if (boardPanel && client->Enabled()) {
    boardShown = true;
    boardPanel->Show();
  }
  for (int i = 0; i < 3; ++i) {
    NeedText(panelResult, PATH_RESULT, Numbered("txtTarget", i))->SetText(Common::NumberText::Grouped(targets[static_cast<std::size_t>(i)]));
    // Stars start hidden, and PopStars turns on only the earned ones.
    if (Node* star = TransformUtils::GetTransformRecursive(panelResult, Numbered("imgStar", i))) star->SetActive(false);
  }
  if (starsEarned == 3)
    audio->playNewRecord();
  else
    audio->playGameOver();
  controller->StartRoutine(PopStars(starsEarned));
}

// Three stars appear about 0.45, 0.9 and 1.35 seconds after the start. The routine uses this
// object after each wait, so the object must outlive it.
Routine DailyManager::PopStars(int stars) {
  for (int i = 0; i < stars; ++i) {
    co_await WaitForSeconds(STAR_DELAY);
    Node* star = TransformUtils::GetTransformRecursive(panelResult, Numbered("imgStar", i));
    // A card without this star ends the routine, and the stars after it are not shown.
    if (!star) co_return;
    star->SetActive(true);
    if (auto* anim = star->GetComponent<Animator>()) anim->Play("Pop");
    GameManager::InstanceAudio()->playPuzzleDroppedSuccess();
  }
}

void DailyManager::onReplay() {
  auto* audio = GameManager::InstanceAudio();
  // ShowResult plays one of these two sounds depending on the stars, so both are stopped without
  // checking which. It also stopped the game music, which is started again below.
  audio->stopGameOver();
  audio->stopNewRecord();
  audio->playClicked();
  audio->playGameMusic();
  SceneManager::LoadScene(Common::Const::SCENE_PLAY);
}

void DailyManager::onCalendar() {
  // Set before onReturnHome, which asks for the home scene, so the request is in place when that
  // scene loads.
  GameManager::Instance()->Daily().SetOpenCalendar(true);
  onReturnHome();
}

void DailyManager::onShare() {
  GameManager::InstanceAudio()->playClicked();
  // The day's record, whatever this game scored; a past day's line carries no streak.
  Utils::ApplicationUtils::ShareResult(DailyChallenge::RecordLine(day));
}

void DailyManager::onReturnHome() {
  auto* audio = GameManager::InstanceAudio();
  audio->stopGameOver();
  audio->stopNewRecord();
  audio->playClicked();
  SceneManager::LoadScene(Common::Const::SCENE_HOME);
}

}  // namespace Tilora::Game::Play
