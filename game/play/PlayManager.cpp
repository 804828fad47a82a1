#include "game/play/PlayManager.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Const.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/model/GameDataModel.h"
#include "game/play/BlockController.h"
#include "game/play/DailyManager.h"
#include "game/play/GameRandom.h"
#include "game/play/GridManager.h"
#include "game/play/KeyboardController.h"
#include "game/play/ModeSignature.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "game/play/TouchController.h"
#include "game/rules/Scoring.h"
#include "game/stats/GameTally.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::BlockState;
using Common::BlockType;
using Common::ComboType;
using Common::Const;
using Common::GameManager;
using Common::GameState;

namespace {
Color ParseHex(const char* hex) {
  Color c{1, 1, 1, 1};
  Color::TryParseHtml((std::string("#") + hex).c_str(), c);
  c.a = 1.f;
  return c;
}
}  // namespace

PlayManager::PlayManager() = default;

PlayManager::~PlayManager() {
  if (s_instance == this) s_instance = nullptr;
}

PlayManager* PlayManager::Instance() { return s_instance; }

void PlayManager::Awake() {
  s_instance = this;
  // With Symbols on, every colour carries its own shape as well.
  const std::string blockArt = GameManager::Instance()->IsSymbolsOn() ? "ColorSymbol/" : "Color/";
  for (int n = 1; n <= Common::BLOCK_COLOR_COUNT; ++n) dictBlockSprs[static_cast<BlockColor>(n - 1)] = Sprite::Load(blockArt + std::to_string(n));
  for (int n = 1; n <= 3; ++n) dictBlockItems[static_cast<BlockType>(n)] = Sprite::Load("Items/" + std::to_string(n));
  auto combos = Sprite::LoadFolder("Cool text");
  for (std::size_t k = 0; k < combos.size(); ++k) dictComboSprs[static_cast<ComboType>(k)] = combos[k];
  gameStatus = GameState::IS_PLAYING;
  if (Camera* cam = Camera::main()) {
    const Vec2 area = PlayArea(Screen::width(), Screen::height(), cam->orthographicSize);
    camWidth = area.x;
    camHeight = area.y;
    // Upright, the play area is the safe area's part of the view: clear of a notch and the bars.
    const Screen::Insets in = Screen::safeArea();
    const float perPixel = 2.f * cam->orthographicSize / static_cast<float>(std::max(Screen::height(), 1));
    const float viewWidth = perPixel * static_cast<float>(Screen::width());
    camHeight -= (in.top + in.bottom) * perPixel;
    camWidth = std::min(camWidth, viewWidth - 2.f * std::max(in.left, in.right) * perPixel);
    playCentreY = (in.bottom - in.top) * perPixel / 2.f;
    sideLayout = SideBySide(Screen::width(), Screen::height(), cam->orthographicSize, Screen::safeArea());
    if (sideLayout) camWidth = sideLayout->boardSide;  // what the bars fit in: the column
  }
  yellow = ParseHex("FFF11C");
  green = ParseHex("50F520");
  purple = ParseHex("F980FF");
  blue = ParseHex("4CA6FF");
  magenta = ParseHex("FF3496");
  red = ParseHex("FF4125");

  Scene& scene = *node()->scene();
  Node* touchNode = scene.CreateNode("TouchController");
  m_touch = touchNode->AddComponent<Play::TouchController>()->RegisterController(this);
  m_keys = scene.CreateNode("KeyboardController")->AddComponent<Play::KeyboardController>()->RegisterController(this);
}

void PlayManager::Start() {
  ObjectPool::ForgetAll();
  gridManager = std::make_unique<Play::GridManager>(mainView, this);
  ModeSignature::Add(gridManager->Grid(), Common::ModeTable::Current().name);
  puzzleManager = std::make_unique<Play::PuzzleManager>(mainView, this);
  scoreManager = std::make_unique<Play::ScoreManager>(mainCanvas, this);
  popupManager = std::make_unique<Play::PopupManager>(mainCanvas, this);
  if (Common::ModeTable::Current().countdown) timebarManager = std::make_unique<::TimebarManager>(mainCanvas, this);
  if (GameManager::Instance()->GameMod() == Common::GameMod::Daily) dailyManager = std::make_unique<Play::DailyManager>(mainCanvas, this);
  tally = std::make_unique<Stats::GameTally>(Common::ModeTable::Current());
  const bool restored = LoadGame();
  if (!restored) InstantiateGame();
  tally->Begin(restored);
  gameLevel = LevelForScore(scoreManager->TotalScore(), gameLevel);
  if (dailyManager) dailyManager->ShowPiecesLeft();
}

Rules::RandomStream& PlayManager::ItemStream() {
  if (dailyManager) return dailyManager->MoveStream();
  return GameRandom::Stream();
}

Vec2 PlayManager::PlayArea(int screenWidth, int screenHeight, float orthographicSize) {
  const float height = 2.f * orthographicSize;
  if (screenWidth <= 0 || screenHeight <= 0) return {0.f, height};
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  return {height * std::min(aspect, kMaxPlayAspect), height};
}

std::optional<PlayManager::SideBySideLayout> PlayManager::SideBySide(int screenWidth, int screenHeight, float orthographicSize,
                                                                      Screen::Insets insets) {
  if (screenWidth <= 0 || screenHeight <= 0 || orthographicSize <= 0.f) return std::nullopt;
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  if (aspect < kSideBySideAspect) return std::nullopt;
  // Room kept to the safe area's edges, and between the board and the column, world units.
  constexpr float kMargin = 0.3f, kGap = 0.6f;
  const float height = 2.f * orthographicSize, width = height * aspect;
  const float perPixel = height / static_cast<float>(screenHeight);
  const float left = -width / 2 + insets.left * perPixel, right = width / 2 - insets.right * perPixel;
  SideBySideLayout l;
  l.top = height / 2 - insets.top * perPixel;
  l.bottom = -height / 2 + insets.bottom * perPixel;
  l.boardSide = std::min(l.top - l.bottom - 2.f * kMargin, (right - left - 2.f * kMargin - kGap) / 2.f);
  const float pairLeft = (left + right) / 2 - (2.f * l.boardSide + kGap) / 2;
  l.boardX = pairLeft + l.boardSide / 2;
  l.columnX = pairLeft + l.boardSide + kGap + l.boardSide / 2;
  return l;
}

void PlayManager::FitToPlayWidth(Node* panel) const {
  // Room kept between a panel and the sides of the play area, world units.
  constexpr float kSideMargin = 0.2f;
  auto* rect = panel ? panel->GetComponent<RectTransform>() : nullptr;
  if (!rect) return;
  const float width = rect->worldBounds().size().x, room = camWidth - 2.f * kSideMargin;
  if (width > room && width > 0.f) panel->SetLocalScale(panel->localScale() * (room / width));
}

Common::GameLevel PlayManager::LevelForScore(int totalScore, Common::GameLevel current) {
  return Rules::LevelFor(totalScore, current);
}

void PlayManager::InstantiateGame() {
  if (dailyManager) {
    life = 0;  // everyone plays the same game: no continue
    dailyManager->StartGame();
    return;
  }
  life = GameConfig::LIFE;
  puzzleManager->GenerateAllPuzzles(false);
}

bool PlayManager::LoadGame() {
  const std::string key = PrefKeySaveGame();
  if (key.empty()) return false;
  const std::string text = Prefs::GetString(key, "");
  std::optional<Model::DataSaved> record = Model::GameDataModel::GetData(key);
  if (!record) return false;
  const Common::ModeRules& rules = Common::ModeTable::Current();
  std::vector<std::size_t> groupSizes;
  for (const auto& group : GameManager::Instance()->ListAllPuzzle()) groupSizes.push_back(group.size());
  if (!Model::GameDataModel::IsPlayable(*record, rules.mode, GameConfig::GRID_WIDTH, groupSizes)) {
    Prefs::SetAside(key, std::string("not a game that ") + rules.name + " can play");
    return false;
  }
  if (dailyManager && !dailyManager->Restore(text, record->listPuzzle.size())) {
    Prefs::SetAside(key, "not this day's game, or its pieces left are out of range");
    return false;
  }
  scoreManager->LoadScore(record->totalScore);
  life = dailyManager ? 0 : record->life;
  gridManager->LoadGrid(record->listBlock);
  puzzleManager->LoadPuzzles(record->listPuzzle);
  puzzleManager->SetRocketMoveCount(record->rocketMoveCount);
  // The item counter and the clock only where the mode has them.
  if (rules.item != BlockType::NONE) puzzleManager->SetOtherMoveCount(record->otherMoveCount);
  if (rules.countdown && timebarManager) timebarManager->SetRemainingTime(record->totalTime);
  popupManager->SetPreviousBest(record->previousBest);
  // A game saved at its end comes back at its continue offer, never before the losing move.
  if (record->gameOver) {
    popupManager->ResumeEnd(record->reason);
    return true;
  }
  // A game saved with no piece that fits ends as a move that leaves none would.
  if (!puzzleManager->onCheckAllPuzzles()) popupManager->NoMoveGameOver();
  return true;
}

void PlayManager::SaveGame() {
  const std::string key = PrefKeySaveGame();
  if (key.empty() || !gridManager || !puzzleManager || !scoreManager || !popupManager) return;
  Model::DataSaved data;
  data.totalScore = scoreManager->TotalScore();
  data.life = life;
  if (gameStatus == GameState::IS_GAME_OVER) {
    if (!popupManager->OfferToCome()) return;
    data.gameOver = true;
    data.reason = popupManager->Reason();
    data.life = popupManager->LifeAtEnd();
  }
  data.previousBest = popupManager->PreviousBest();
  data.rocketMoveCount = puzzleManager->RocketMoveCount();
  data.otherMoveCount = puzzleManager->OtherMoveCount();
  const GridManager::PendingClear pending = gridManager->CellsStillToClear();
  if (timebarManager) {
    // Bonuses on their way to the bar count as arrived.
    float t = std::min(timebarManager->RemainingTime() + timebarManager->TimeInFlight(),
                       static_cast<float>(GameConfig::GAME_TIME));
    for (float bonus : pending.timeBonus) t = std::min(t + bonus, static_cast<float>(GameConfig::GAME_TIME));
    data.totalTime = t;
  }
  for (const auto& column : gridManager->ListBlock())
    for (const BlockController* cell : column) {
      if (cell->Status() != BlockState::IS_CHECKED || pending.cells.count(cell)) continue;
      data.listBlock.emplace_back(cell->Id().x, cell->Id().y, static_cast<std::int32_t>(BlockState::IS_CHECKED),
                                  static_cast<std::int32_t>(cell->Color()), static_cast<std::int32_t>(cell->Type()),
                                  cell->RemainingTime(), cell->CooldownBomb());
    }
  for (const PuzzleController* piece : puzzleManager->ListPuzzles())
    data.listPuzzle.emplace_back(piece->LevelId(), piece->PuzzleId(), static_cast<std::int32_t>(piece->PuzzleType()),
                                 piece->Angle());
  std::string text = Model::GameDataModel::ToJson(data);
  if (dailyManager) dailyManager->AddToSave(text);
  Prefs::SetString(key, text);
  if (tally) tally->Keep(data.totalScore);
}

void PlayManager::LateUpdate() {
  if (popupManager) popupManager->RecordEnd();
  if (dailyManager) dailyManager->LateUpdate();
  if (!saveAfterMove) return;
  saveAfterMove = false;
  SaveGame();
}

void PlayManager::Update() {
  if (scoreManager) scoreManager->ShowScore();
  if (dailyManager) dailyManager->ShowPiecesLeft();
  if (m_keys && puzzleManager) m_keys->onUpdate();
  if (gameStatus != GameState::IS_PLAYING) return;
  if (tally) tally->Tick(Time::deltaTime());
  if (m_touch) m_touch->onUpdate();
  if (timebarManager) timebarManager->CountDown([this] {
      if (m_touch) m_touch->onReturnDefaultState();
    });
}

void PlayManager::OnApplicationPause(bool paused) {
  if (paused) SaveGame();
}

void PlayManager::OnApplicationFocus(bool focused) {
  // A countdown would run on while the player is away: the game pauses.
  if (!focused && gameStatus == GameState::IS_PLAYING && scoreManager && Common::ModeTable::Current().countdown)
    scoreManager->onPause();
}

void PlayManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
}

namespace {
// The day of the game in this mode: the one it started with, or the one it is about to start.
std::optional<int> DailyDay(const Play::DailyManager* daily) {
  if (daily) return daily->Day();
  if (GameManager::Instance()->GameMod() == Common::GameMod::Daily) return GameManager::Instance()->Daily().Day();
  return std::nullopt;
}

std::string BestScoreKey() {
  return Common::ModeTable::Current().bestScoreKey;
}
}  // namespace

std::string PlayManager::PrefKeySaveGame() const {
  if (const auto day = DailyDay(dailyManager.get())) return Common::DailyChallenge::SaveKey(*day);
  return Common::ModeTable::Current().saveKey;
}

int PlayManager::PrefBestScore() const {
  if (const auto day = DailyDay(dailyManager.get())) return Common::DailyChallenge::BestScore(*day);
  return Prefs::GetInt(BestScoreKey(), 0);
}

void PlayManager::SetPrefBestScore(int score) {
  if (DailyDay(dailyManager.get())) {
    // The day's record is kept with its stars, and only ever rises.
    if (dailyManager) dailyManager->GameEnded();
    return;
  }
  Prefs::SetInt(BestScoreKey(), score);
}

void PlayManager::BuildScene(Scene& scene) {
  Node* view = scene.CreateNode("mainView");
  Node* canvas = scene.Find("Canvas");
  if (!canvas) {
    canvas = scene.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
  }
  Node* holder = scene.CreateNode("PlayManager");
  auto* play = holder->AddComponent<PlayManager>();
  play->SetMainView(view);
  play->SetMainCanvas(canvas);
}

}  // namespace Tilora::Game::Play
