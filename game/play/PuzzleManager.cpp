#include "game/play/PuzzleManager.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/driver/Driver.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/model/RPuzzle.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/KeyboardController.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/TouchController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

PuzzleManager::PuzzleManager(Node* mainView, PlayManager* controller_) : controller(controller_) {
  puzzleTaskbar = Template::Load("Play/Puzzle/PanelPuzzleTaskbar")->Instantiate(mainView);
  const Play::GridManager* grid = controller->GridManager();
  Vec3 p = puzzleTaskbar->position();
  p.z = 0.f;
  p.y = -0.5f * (controller->CamHeight() * 0.5f - grid->MinLimit().y - GameConfig::PUZZLE_TASKBAR_MARGIN_BOT);
  puzzleTaskbar->SetPosition(p);
  const float s = grid->GridScale();
  puzzleTaskbar->SetLocalScale({s, s, 0.f});
}

void PuzzleManager::GenerateAllPuzzles(bool isSingleBlock) {
  for (const Vec3& slot : GameConfig::PUZZLE_POSITIONS) GeneratePuzzle(slot, isSingleBlock);
}

void PuzzleManager::GeneratePuzzle(Vec3 puzzlePosition, bool isSingleBlock) {
  const auto& all = Common::GameManager::Instance()->ListAllPuzzle();
  int levelId = 0, puzzleId = 0;
  if (!isSingleBlock) {
    const int r = Random::Range(0, 100);
    const int difficulty = std::clamp(static_cast<int>(controller->GameLevel()), 0,
                                      static_cast<int>(GameConfig::PERCENTAGE_LEVELS.size()) - 1);
    const auto& row = GameConfig::PERCENTAGE_LEVELS[static_cast<std::size_t>(difficulty)];
    int level = 0;
    while (level < static_cast<int>(all.size()) - 1 && r >= row[static_cast<std::size_t>(level)]) ++level;
    levelId = level;
    puzzleId = Random::Range(0, static_cast<int>(all[static_cast<std::size_t>(levelId)].size()));
  }
  if (static_cast<std::size_t>(levelId) >= all.size() || all[static_cast<std::size_t>(levelId)].empty())
    throw std::runtime_error("no piece templates in Play/Puzzle/Level" + std::to_string(levelId + 1));
  const auto& tpl = all[static_cast<std::size_t>(levelId)][static_cast<std::size_t>(puzzleId)];
  Node* piece = ObjectPool::Spawn(tpl, {0.f, 0.f, 0.f}, 0.f);
  piece->SetParent(puzzleTaskbar, true);
  piece->SetLocalPosition(GameConfig::GENERATE_POSITION);
  const auto color = static_cast<Common::BlockColor>(Random::Range(0, Common::BLOCK_COLOR_COUNT));
  const int angle = Random::Range(0, 4);
  SetUpPuzzle(piece, puzzlePosition, levelId, puzzleId, color, angle);
}

void PuzzleManager::SetUpPuzzle(Node* puzzle, Vec3 puzzlePosition, std::int32_t levelId, std::int32_t puzzleId,
                                Common::BlockColor puzzleType, std::int32_t angle) {
  auto* pc = puzzle->GetComponent<PuzzleController>();
  if (!pc) throw std::runtime_error("piece \"" + puzzle->name() + "\" has no PuzzleController");
  pc->SetOriginalPostion(puzzlePosition);
  pc->SetLevelId(levelId);
  pc->SetPuzzleId(puzzleId);
  pc->SetPuzzleType(puzzleType);
  pc->RotatePuzzle(angle);
  pc->SetListener(this);
  listPuzzles.push_back(pc);
}

void PuzzleManager::RemovePuzzleController(PuzzleController* puzzle) {
  auto it = std::find(listPuzzles.begin(), listPuzzles.end(), puzzle);
  if (it != listPuzzles.end()) listPuzzles.erase(it);
  for (std::size_t i = 0; i < listPuzzles.size() && i < GameConfig::PUZZLE_POSITIONS.size(); ++i)
    listPuzzles[i]->SetOriginalPostion(GameConfig::PUZZLE_POSITIONS[i]);
}

bool PuzzleManager::onCheckAllPuzzles() {
  Play::GridManager* grid = controller->GridManager();
  bool any = false;
  for (PuzzleController* piece : listPuzzles)
    if (grid->CheckPuzzleOnGrid(piece)) any = true;  // every piece is checked: each gets its look
  return any;
}

void PuzzleManager::RemoveAllOldPuzzles() {
  for (PuzzleController* piece : listPuzzles) piece->node()->Destroy();
  listPuzzles.clear();
}

void PuzzleManager::LoadPuzzles(const std::vector<Model::RPuzzle>& listDataPuzzle) {
  const auto& all = Common::GameManager::Instance()->ListAllPuzzle();
  const std::size_t slots = GameConfig::PUZZLE_POSITIONS.size();
  for (const Model::RPuzzle& r : listDataPuzzle) {
    if (listPuzzles.size() >= slots) break;
    // A record the writer could not have made (unknown template, colour or code) is skipped.
    if (r.levelId < 0 || r.levelId >= static_cast<int>(all.size())) continue;
    const auto& group = all[static_cast<std::size_t>(r.levelId)];
    if (r.puzzleId < 0 || r.puzzleId >= static_cast<int>(group.size())) continue;
    if (r.color < 0 || r.color >= Common::BLOCK_COLOR_COUNT || r.angle < 0 || r.angle > 3) continue;
    const Vec3 slot = GameConfig::PUZZLE_POSITIONS[listPuzzles.size()];
    Node* piece = ObjectPool::Spawn(group[static_cast<std::size_t>(r.puzzleId)], {0.f, 0.f, 0.f}, 0.f);
    piece->SetParent(puzzleTaskbar, true);
    piece->SetLocalPosition(slot);
    SetUpPuzzle(piece, slot, r.levelId, r.puzzleId, static_cast<Common::BlockColor>(r.color), r.angle);
  }
  // Slots left empty by skipped records get new pieces, so the game goes on with a full tray.
  while (listPuzzles.size() < slots) GeneratePuzzle(GameConfig::PUZZLE_POSITIONS[listPuzzles.size()], false);
  onCheckAllPuzzles();
}

// ---- registration and the driver ----

namespace {

PuzzleManager* LiveTray() {
  if (SceneManager::ActiveSceneName() != "PlayScene") return nullptr;
  PlayManager* play = PlayManager::Instance();
  return play ? play->PuzzleManager() : nullptr;
}

// World centre of grid cell (col, row), extrapolated past the edges.
Vec3 CellCentre(const Play::GridManager& grid, int col, int row) {
  const auto& cells = grid.ListBlock();
  Vec3 c00 = cells[0][0]->node()->position();
  Vec3 dx = cells[1][0]->node()->position() - c00;
  Vec3 dy = cells[0][1]->node()->position() - c00;
  Vec3 c = c00 + dx * static_cast<float>(col) + dy * static_cast<float>(row);
  c.z = 0.f;
  return c;
}

std::string DragCommand(const std::vector<std::string>& a) {
  if (a.size() != 3) throw std::runtime_error("drag needs SLOT COL ROW");
  const auto slot = static_cast<int>(Driver::WholeNumber(a, 0, 0, static_cast<long long>(GameConfig::PUZZLE_POSITIONS.size()) - 1, "SLOT"));
  // Cells off the grid are allowed, within a reach that keeps every pixel finite.
  const auto col = static_cast<int>(Driver::WholeNumber(a, 1, -1000, 1000, "COL"));
  const auto row = static_cast<int>(Driver::WholeNumber(a, 2, -1000, 1000, "ROW"));
  PuzzleManager* tray = LiveTray();
  if (!tray && SceneManager::ActiveSceneName() == "PlayScene" && PlayManager::Instance()) {
    Driver::RunFrames(1);  // the scene has not had its first frame yet: the tray comes with it
    tray = LiveTray();
  }
  if (!tray) throw std::runtime_error("not in a game");
  PlayManager* play = PlayManager::Instance();

  if (static_cast<std::size_t>(slot) >= tray->ListPuzzles().size())
    throw std::runtime_error("slot " + std::to_string(slot) + " is empty");
  PuzzleController* piece = tray->ListPuzzles()[static_cast<std::size_t>(slot)];
  Node* root = piece->node();
  if (root->childCount() == 0) throw std::runtime_error("slot " + std::to_string(slot) + " has a piece with no blocks");

  // A player waits for a clearing to end (touch-downs are ignored meanwhile), for the camera to
  // settle from a combo shake, and for the piece to come clear of a neighbour sliding past it;
  // so does the command, for at most ten seconds. Paused or over, nothing is waited for.
  Node* camNode = Camera::main() ? Camera::main()->node() : nullptr;
  const int pieceMask = LayerMask::GetMask(Common::Const::SORTING_LAYER_PUZZLE);
  for (int i = 0; i < 600 && play->GameStatus() == Common::GameState::IS_PLAYING; ++i) {
    const bool shaking = camNode && camNode->localPosition() != Vec3{};
    bool sliding = false;
    for (PuzzleController* p : tray->ListPuzzles()) sliding = sliding || p->IsSliding();
    const bool covered = sliding && piece->IsSelectable() &&
                         Physics2D::OverlapPoint(root->GetChild(0)->position().xy(), pieceMask) != piece->Collider();
    if (!play->IsPlayEffect() && !shaking && !covered) break;
    Driver::RunFrames(1);
    if (PlayManager::Instance() != play || LiveTray() != tray) throw std::runtime_error("the game ended");
    if (std::find(tray->ListPuzzles().begin(), tray->ListPuzzles().end(), piece) == tray->ListPuzzles().end())
      throw std::runtime_error("the piece of slot " + std::to_string(slot) + " left the tray");
  }

  // A finger lifts nothing while the game is paused or over, nor a greyed piece (it fits nowhere).
  const std::string which = "the piece of slot " + std::to_string(slot);
  if (play->GameStatus() == Common::GameState::IS_PAUSED) throw std::runtime_error("the game is paused");
  if (play->GameStatus() == Common::GameState::IS_GAME_OVER) throw std::runtime_error("the game is over");
  if (!piece->IsSelectable()) throw std::runtime_error(which + " fits nowhere and cannot be lifted");
  if (Physics2D::OverlapPoint(root->GetChild(0)->position().xy(), pieceMask) != piece->Collider())
    throw std::runtime_error(which + " lies under another piece");

  // Lift: touch the piece's first block, and make sure that is the piece the finger holds.
  Vec2 start = Driver::WorldToScreenTopLeft(root->GetChild(0)->position());
  Driver::TouchDown(start);
  Driver::RunFrames(1);
  if (PlayManager::Instance() != play) {
    Driver::TouchUp();
    throw std::runtime_error("the game ended");
  }
  const TouchController* touch = play->TouchController();
  if (!touch || touch->PuzzleListener() != static_cast<const Interface::IPuzzle*>(piece)) {
    Driver::TouchUp();
    Driver::RunFrames(1);
    throw std::runtime_error(which + " was not lifted");
  }

  // Where the finger must be for the first block to lie over the cell's centre.
  Vec2 end = Driver::WorldToScreenTopLeft(piece->FingerFor(CellCentre(*play->GridManager(), col, row)));

  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    float t = static_cast<float>(i) / kSteps;
    Driver::TouchMove({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t});
    Driver::RunFrames(1);
  }
  Driver::TouchUp();
  Driver::RunFrames(1);
  return std::string();
}

void TrayState(nlohmann::json& state) {
  if (SceneManager::ActiveSceneName() != "PlayScene") return;
  PlayManager* play = PlayManager::Instance();
  PuzzleManager* tray = play ? play->PuzzleManager() : nullptr;
  const Interface::IPuzzle* held = play && play->TouchController() ? play->TouchController()->PuzzleListener() : nullptr;
  if (!held && play && play->KeyboardController()) held = play->KeyboardController()->Held();
  nlohmann::json slots = nlohmann::json::array();
  static const std::vector<PuzzleController*> none;
  const auto& list = tray ? tray->ListPuzzles() : none;  // before the scene's first frame: no tray yet
  for (std::size_t i = 0; i < GameConfig::PUZZLE_POSITIONS.size(); ++i) {
    if (i >= list.size()) {
      slots.push_back(nullptr);
      continue;
    }
    const PuzzleController* p = list[i];
    nlohmann::json blocks = nlohmann::json::array();
    for (const auto& b : p->ListBlock()) blocks.push_back({b.x, b.y});
    slots.push_back({{"level", p->LevelId()},
                     {"id", p->PuzzleId()},
                     {"color", static_cast<int>(p->PuzzleType())},
                     {"angle", p->Angle()},
                     {"blocks", blocks},
                     {"selectable", p->IsSelectable()},
                     {"held", held == static_cast<const Interface::IPuzzle*>(p)}});
  }
  state["tray"] = slots;
}

}  // namespace

void PuzzleManager::RegisterComponents() {
  ComponentRegistry::Register<PuzzleController>("PuzzleController");
  ComponentRegistry::Register<TouchController>("TouchController");
  ComponentRegistry::Register<KeyboardController>("KeyboardController");
  static bool driverParts = false;
  if (driverParts) return;
  driverParts = true;
  Driver::RegisterCommand("drag", DragCommand);
  Driver::AddStateProvider(TrayState);
}

}  // namespace Tilora::Game::Play
