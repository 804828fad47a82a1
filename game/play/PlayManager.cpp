#include "game/play/PlayManager.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/model/GameDataModel.h"
#include "game/play/BlockController.h"
#include "game/play/DailyManager.h"
#include "engine/core/Random.h"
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
// Takes the digits without the leading #. The colour starts out white, and alpha ends at 1
// whatever the text holds.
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
  if (Common::BlockPalette::Shown() == &palette) Common::BlockPalette::Show(nullptr);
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
  palette.yellow = ParseHex("FFF11C");
  palette.green = ParseHex("50F520");
  palette.purple = ParseHex("F980FF");
  palette.blue = ParseHex("4CA6FF");
  palette.magenta = ParseHex("FF3496");
  palette.red = ParseHex("FF4125");
  Common::BlockPalette::Show(&palette);

  Scene& scene = *node()->scene();
  Node* touchNode = scene.CreateNode("TouchController");
  m_touch = touchNode->AddComponent<Play::TouchController>()->RegisterController(this);
  m_keys = scene.CreateNode("KeyboardController")->AddComponent<Play::KeyboardController>()->RegisterController(this);
}

void PlayManager::Start() {
  ObjectPool::ForgetAll();
  game = Rules::GameState{};
  game.mode = GameManager::Instance()->GameMod();
  game.board = Rules::Board(Common::ModeTable::Current().gridSize);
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
  game.level = LevelForScore(game.score, game.level);
  if (dailyManager) dailyManager->ShowPiecesLeft();
  GameManager::InstanceAudio()->PrepareMoveSounds();
}

Rules::RandomStream& PlayManager::ItemStream() {
  // What the game's next move would draw (a board set up by hand runs its end of move on it).
  itemStream = Rules::GameStream(game.seed, Rules::DrawPart::Move, game.moves + 1);
  return itemStream;
}

// The height is twice the orthographic size, and the width follows the screen's shape up to
// kMaxPlayAspect. A 1080 × 1920 screen at size 5 gives a height of 10 and, if the cap is no lower
// than 0.5625, a width of 5.625.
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
  // Only shrinks, never enlarges. The measured width already includes the present scale, so the
  // ratio multiplies that scale: with camWidth 5.6 the room is 5.2, and a panel 6.5 wide is scaled
  // by 0.8.
  if (width > room && width > 0.f) panel->SetLocalScale(panel->localScale() * (room / width));
}

Common::GameLevel PlayManager::LevelForScore(int totalScore, Common::GameLevel current) {
  return Rules::LevelFor(totalScore, current);
}

namespace {
Rules::EndReason EndOfText(const std::string& reason) {
  for (Rules::EndReason r : {Rules::EndReason::NoMove, Rules::EndReason::TimeUp, Rules::EndReason::BombBlast, Rules::EndReason::AllPlaced})
    if (reason == Rules::ReasonText(r)) return r;
  return Rules::EndReason::NoMove;
}
}  // namespace

void PlayManager::InstantiateGame() {
  if (dailyManager) {
    dailyManager->StartGame();  // everyone plays the same game: no continue
    record = Rules::NewDailyRecord(dailyManager->Day(), GameManager::Instance()->Catalogue());
    return;
  }
  game = Rules::NewSeededGame(game.mode, Engine::Random::NextGameSeed(), GameManager::Instance()->Catalogue());
  record = Rules::NewRecord(game.mode, game.seed, GameManager::Instance()->Catalogue());
  gridManager->ShowBoard();
  puzzleManager->ShowTray(true);
}

bool PlayManager::LoadGame() {
  const std::string key = PrefKeySaveGame();
  if (key.empty()) return false;
  const std::string text = Prefs::GetString(key, "");
  std::optional<Model::DataSaved> saved = Model::GameDataModel::GetData(key);
  if (!saved) return false;
  const Common::ModeRules& rules = Common::ModeTable::Current();
  std::vector<std::size_t> groupSizes;
  for (const auto& group : GameManager::Instance()->ListAllPuzzle()) groupSizes.push_back(group.size());
  if (!Model::GameDataModel::IsPlayable(*saved, rules.mode, GameConfig::GRID_WIDTH, groupSizes)) {
    Prefs::SetAside(key, std::string("not a game that ") + rules.name + " can play");
    return false;
  }
  if (dailyManager && !dailyManager->Restore(text, saved->listPuzzle.size())) {
    Prefs::SetAside(key, "not this day's game, or its pieces left are out of range");
    return false;
  }
  scoreManager->LoadScore(saved->totalScore);
  game.life = dailyManager ? 0 : saved->life;
  // The game's seed and how far its draws have come; a save from before seeds were kept goes on
  // with a fresh seed.
  game.seed = saved->seed ? *saved->seed : Engine::Random::NextGameSeed();
  game.moves = saved->moves;
  game.revives = saved->revives;
  // The game's record comes back with it; one that is not this game's (or none, from before
  // records were kept) starts again from here, and cannot be replayed from the start.
  const auto& catalogue = GameManager::Instance()->Catalogue();
  record = dailyManager ? Rules::NewDailyRecord(dailyManager->Day(), catalogue) : Rules::NewRecord(game.mode, game.seed, catalogue);
  std::string error;
  if (auto kept = Rules::ReadRecord(saved->record, error);
      kept && kept->mode == record.mode && kept->seed == record.seed && kept->day == record.day) {
    record = std::move(*kept);
    game.ticks = record.ticks;  // Time: the ticks of play behind the game, as its record counts them
  }
  gridManager->LoadGrid(saved->listBlock);
  puzzleManager->LoadPuzzles(saved->listPuzzle);
  puzzleManager->SetRocketMoveCount(saved->rocketMoveCount);
  // The item counter and the clock only where the mode has them.
  if (rules.item != BlockType::NONE) puzzleManager->SetOtherMoveCount(saved->otherMoveCount);
  if (rules.countdown && timebarManager) timebarManager->SetRemainingTime(saved->totalTime);
  popupManager->SetPreviousBest(saved->previousBest);
  // A game saved at its end comes back at its continue offer, never before the losing move.
  if (saved->gameOver) {
    game.end = EndOfText(saved->reason);
    popupManager->ResumeEnd(saved->reason);
    return true;
  }
  // A game saved with no piece that fits ends as a move that leaves none would.
  if (!puzzleManager->onCheckAllPuzzles()) {
    game.end = game.deck && game.tray.empty() ? Rules::EndReason::AllPlaced : Rules::EndReason::NoMove;
    popupManager->NoMoveGameOver();
  }
  return true;
}

bool PlayManager::PlayMove(PuzzleController* piece, std::size_t slot, Common::Block anchor, Vec3 scoreAt) {
  // A clearing still on screen ends at once: the board shown is the game's before the next move.
  gridManager->FinishShowingMove();
  const std::int32_t clockBefore = game.clock;
  const Rules::MoveResult move = dailyManager ? Rules::DailyMove(game, dailyManager->Day(), slot, anchor, GameManager::Instance()->Catalogue())
                                              : Rules::SeededMove(game, slot, anchor, GameManager::Instance()->Catalogue());
  if (!move.placed) return false;
  record.entries.push_back(Rules::RecordEntry::MoveAt(slot, anchor, game.ticks));
  const auto& cells = gridManager->ListBlock();
  for (const Rules::MoveEvent& e : move.events)
    if (e.kind == Rules::MoveEventKind::Placed) cells[e.at.x][e.at.y]->onCheck();
  puzzleManager->RemovePuzzleController(piece);
  puzzleManager->ShowDealt();
  auto* audio = GameManager::InstanceAudio();
  audio->PlaySound(move.lines ? audio->clipDelete : audio->clipDroppedSuccess, 1.f);
  if (timebarManager) timebarManager->BonusOnItsWay(Rules::TicksToSeconds(game.clock - clockBefore));
  gridManager->ShowMove(move);
  scoreManager->ShowMoveScore(scoreAt, move.score);
  SaveAtEndOfFrame();
  return true;
}

void PlayManager::SaveGame() {
  const std::string key = PrefKeySaveGame();
  if (key.empty() || !gridManager || !puzzleManager || !scoreManager || !popupManager) return;
  Model::DataSaved data;
  data.totalScore = game.score;
  data.life = game.life;
  if (gameStatus == GameState::IS_GAME_OVER || game.end != Rules::EndReason::None) {
    // Ended: written only while its continue offer is to come (still being shown, or on screen).
    const bool shown = gameStatus == GameState::IS_GAME_OVER;
    if (shown ? !popupManager->OfferToCome() : game.life < 1) return;
    data.gameOver = true;
    data.reason = shown ? popupManager->Reason() : Rules::ReasonText(game.end);
    data.life = shown ? popupManager->LifeAtEnd() : game.life;
  }
  data.previousBest = popupManager->PreviousBest();
  if (!dailyManager) data.seed = game.seed;
  data.moves = game.moves;
  data.revives = game.revives;
  data.rocketMoveCount = game.counters.rocketMoveCount;
  data.otherMoveCount = game.counters.otherMoveCount;
  if (timebarManager) data.totalTime = Rules::TicksToSeconds(game.clock);
  // The cells in the order of the board's item lists (the item-less ones as a new item picks from
  // them, then the time items, the bombs, the rockets), so that a restore rebuilds the lists as
  // they stand and the game goes on to draw exactly what it would have, never closed.
  const Rules::Board& board = game.board;
  auto write = [&](Common::Block at) {
    const Rules::Cell& c = board.At(at);
    data.listBlock.emplace_back(at.x, at.y, static_cast<std::int32_t>(BlockState::IS_CHECKED), static_cast<std::int32_t>(c.color),
                                static_cast<std::int32_t>(c.type), Rules::TicksToSeconds(c.remainingTicks), c.cooldownBomb);
  };
  for (const auto* list : {&board.FilledEmpty(), &board.TimeCells(), &board.BombCells()})
    for (const Common::Block& at : *list) write(at);
  for (int x = 0; x < board.Size(); ++x)
    for (int y = 0; y < board.Size(); ++y)
      if (board.Filled(x, y) && board.At(x, y).type == BlockType::ROCKET) write({x, y});
  for (const Rules::Piece& piece : game.tray)
    data.listPuzzle.emplace_back(piece.levelId, piece.puzzleId, static_cast<std::int32_t>(piece.color), piece.angle);
  data.record = RecordText();
  std::string text = Model::GameDataModel::ToJson(data);
  if (dailyManager) dailyManager->AddToSave(text);
  Prefs::SetString(key, text);
  if (tally) tally->Keep(data.totalScore);
}

std::string PlayManager::RecordText() const {
  Rules::GameRecord r = record;
  r.ticks = game.ticks;
  try {
    return Rules::WriteRecord(r);
  } catch (const std::exception&) {
    return std::string();  // more entries than a record holds: the game goes on unrecorded
  }
}

void PlayManager::RecordRevive() { record.entries.push_back(Rules::RecordEntry::ReviveAt(game.ticks)); }

std::string PlayManager::PrefKeyLastRecord() const { return Common::ModeTable::RecordKey(Common::ModeTable::Current()); }

void PlayManager::KeepFinishedRecord() { Prefs::SetString(PrefKeyLastRecord(), RecordText()); }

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
  // Saves at once, without waiting for LateUpdate, since a paused app may be closed before another
  // frame runs.
  if (paused) SaveGame();
}

void PlayManager::OnApplicationFocus(bool focused) {
  // A countdown would run on while the player is away: the game pauses.
  if (!focused && gameStatus == GameState::IS_PLAYING && scoreManager && Common::ModeTable::Current().countdown)
    scoreManager->onPause();
}

void PlayManager::OnDestroy() {
  if (s_instance == this) s_instance = nullptr;
  if (Common::BlockPalette::Shown() == &palette) Common::BlockPalette::Show(nullptr);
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

void PlayManager::BuildScene(Scene& scene, Online::BoardClient* board) {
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
  play->SetBoard(board);
}

}  // namespace Tilora::Game::Play
