#include "game/play/PuzzleManager.h"

#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/model/RPuzzle.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/DailyManager.h"
#include "game/play/GameRandom.h"
#include "game/rules/Piece.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

namespace {
// Side by side, the tray's centre, as a share of the safe area's height from its bottom.
constexpr float kSideTrayHeight = 0.45f;
}  // namespace

PuzzleManager::PuzzleManager(Node* mainView, PlayManager* controller_) : controller(controller_) {
  puzzleTaskbar = Template::Load("Play/Puzzle/PanelPuzzleTaskbar")->Instantiate(mainView);
  const Play::GridManager* grid = controller->GridManager();
  Vec3 p = puzzleTaskbar->position();
  p.z = 0.f;
  const float mid = controller->PlayCentreY();
  p.y = mid - 0.5f * (controller->CamHeight() * 0.5f - (grid->MinLimit().y - mid) - GameConfig::PUZZLE_TASKBAR_MARGIN_BOT);
  if (const auto& side = controller->SideLayout()) {
    // In the column at the board's right, a little below its middle: the score bar above it.
    p.x = side->columnX;
    p.y = side->bottom + (side->top - side->bottom) * kSideTrayHeight;
  }
  puzzleTaskbar->SetPosition(p);
  const float s = grid->GridScale();
  puzzleTaskbar->SetLocalScale({s, s, 0.f});
}

void PuzzleManager::GenerateAllPuzzles(bool isSingleBlock) {
  for (const Vec3& slot : GameConfig::PUZZLE_POSITIONS) GeneratePuzzle(slot, isSingleBlock);
}

void PuzzleManager::GeneratePuzzle(Vec3 puzzlePosition, bool isSingleBlock) {
  const auto& all = Common::GameManager::Instance()->ListAllPuzzle();
  std::vector<int> groupSizes;
  groupSizes.reserve(all.size());
  for (const auto& group : all) groupSizes.push_back(static_cast<int>(group.size()));
  // The deal draws the group, the template, the colour and the orientation, in that order; the
  // day's game takes its deck's next piece, and once the deck is spent the tray only closes up.
  Rules::PieceChoice choice;
  if (DailyManager* daily = controller->Daily()) {
    const auto next = daily->NextPiece();
    if (!next) return;
    choice = *next;
  } else {
    choice = Rules::DealPiece(controller->GameLevel(), groupSizes, isSingleBlock, GameRandom::Stream());
  }
  const int levelId = choice.levelId, puzzleId = choice.puzzleId;
  if (static_cast<std::size_t>(levelId) >= all.size() || all[static_cast<std::size_t>(levelId)].empty())
    throw std::runtime_error("no piece templates in Play/Puzzle/Level" + std::to_string(levelId + 1));
  const auto& tpl = all[static_cast<std::size_t>(levelId)][static_cast<std::size_t>(puzzleId)];
  Node* piece = ObjectPool::Spawn(tpl, {0.f, 0.f, 0.f}, 0.f);
  piece->SetParent(puzzleTaskbar, true);
  piece->SetLocalPosition(GameConfig::GENERATE_POSITION);
  SetUpPuzzle(piece, puzzlePosition, levelId, puzzleId, choice.color, choice.angle);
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
  const Play::GridManager::FilledRows filled = grid->Filled();
  bool any = false;
  for (PuzzleController* piece : listPuzzles)
    if (grid->CheckPuzzleOnGrid(piece, filled)) any = true;  // every piece is checked: each gets its look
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

}  // namespace Tilora::Game::Play
