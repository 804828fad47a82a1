/*
 * Keeps the on-screen pieces in step with the tray held in the game state, where index i in either
 * list means slot i. Deal adds to the state first and then has SpawnPiece build the node, while
 * ShowTray and ShowDealt only display what the state already holds. Both paths end in SetUpPuzzle,
 * which appends the controller to listPuzzles. After a placement the piece must leave that list
 * before ShowDealt runs, as the list's size tells whether a dealt piece is still to be shown.
 */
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

// The grid's limits and scale are read here, so the grid must already be built. The height is the
// midpoint of the grid's bottom edge and the margin line: with the centre at 0, a camera height of
// 20, a grid bottom of -4 and a margin of 1, it is -0.5 * (10 + 4 - 1) = -6.5, halfway between -4
// and -9.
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
    // With a bottom of -10 and a top of 10 this gives -10 + 20 * 0.45 = -1.
    p.y = side->bottom + (side->top - side->bottom) * kSideTrayHeight;
  }
  puzzleTaskbar->SetPosition(p);
  const float s = grid->GridScale();
  puzzleTaskbar->SetLocalScale({s, s, 0.f});
}

std::int32_t PuzzleManager::RocketMoveCount() const { return controller->Game().counters.rocketMoveCount; }
void PuzzleManager::SetRocketMoveCount(std::int32_t v) { controller->Game().counters.rocketMoveCount = v; }
std::int32_t PuzzleManager::OtherMoveCount() const { return controller->Game().counters.otherMoveCount; }
void PuzzleManager::SetOtherMoveCount(std::int32_t v) { controller->Game().counters.otherMoveCount = v; }

void PuzzleManager::GenerateAllPuzzles(bool isSingleBlock) {
  Rules::RandomStream& stream = controller->ItemStream();
  for (const Vec3& slot : GameConfig::PUZZLE_POSITIONS) Deal(slot, isSingleBlock, stream);
}

void PuzzleManager::GeneratePuzzle(Vec3 puzzlePosition, bool isSingleBlock) { Deal(puzzlePosition, isSingleBlock, controller->ItemStream()); }

// The position is only where the piece slides to; in the state it always goes to the end of the
// tray. With a deck, the single-block flag and the stream play no part.
void PuzzleManager::Deal(Vec3 puzzlePosition, bool isSingleBlock, Rules::RandomStream& stream) {
  Rules::GameState& game = controller->Game();
  const auto& catalogue = Common::GameManager::Instance()->Catalogue();
  // The day's game takes its deck's next piece, and once the deck is spent the tray only closes up.
  if (game.deck) {
    // Leaves both lists as they were, which LoadPuzzles can tell from the unchanged size.
    if (game.deck->empty()) return;
    game.tray.push_back(Rules::MakePiece(catalogue, game.deck->front()));
    game.deck->erase(game.deck->begin());
  } else {
    game.tray.push_back(Rules::DealPiece(game.level, catalogue, isSingleBlock, stream));
  }
  SpawnPiece(game.tray.size() - 1, GameConfig::GENERATE_POSITION, puzzlePosition);
}

void PuzzleManager::SpawnPiece(std::size_t slot, Vec3 from, Vec3 home) {
  const auto& all = Common::GameManager::Instance()->ListAllPuzzle();
  const Rules::Piece& p = controller->Game().tray.at(slot);
  // A negative id turns into a huge unsigned value, so the upper bound check below rejects it too.
  const auto levelId = static_cast<std::size_t>(p.levelId), puzzleId = static_cast<std::size_t>(p.puzzleId);
  if (levelId >= all.size() || puzzleId >= all[levelId].size())
    throw std::runtime_error("no piece template " + std::to_string(p.levelId) + "/" + std::to_string(p.puzzleId) + " in Play/Puzzle/Level" +
                             std::to_string(p.levelId + 1));
  Node* piece = ObjectPool::Spawn(all[levelId][puzzleId], {0.f, 0.f, 0.f}, 0.f);
  piece->SetParent(puzzleTaskbar, true);
  // `from` is local to the tray, so it is set once the parent is in place, and before SetUpPuzzle
  // starts the slide from there.
  piece->SetLocalPosition(from);
  SetUpPuzzle(piece, home, p.levelId, p.puzzleId, p.color, p.angle);
}

// Rebuilds the view alone: the game's tray is read, not changed.
void PuzzleManager::ShowTray(bool entering) {
  for (PuzzleController* piece : listPuzzles) {
    piece->StopAllRoutines();
    piece->node()->Destroy();
  }
  listPuzzles.clear();
  // Pieces beyond the number of slots stay in the state without being shown.
  const std::size_t n = std::min(controller->Game().tray.size(), GameConfig::PUZZLE_POSITIONS.size());
  for (std::size_t i = 0; i < n; ++i)
    SpawnPiece(i, entering ? GameConfig::GENERATE_POSITION : GameConfig::PUZZLE_POSITIONS[i], GameConfig::PUZZLE_POSITIONS[i]);
}

void PuzzleManager::ShowDealt() {
  const std::size_t slot = controller->Game().tray.size() - 1;
  // Shows a piece only when the screen is exactly one behind the state: with 3 in the tray and 2
  // shown, slot 2 is spawned; with 3 shown nothing happens. For an empty tray the subtraction
  // above wraps round, but the empty test comes first.
  if (controller->Game().tray.empty() || slot != listPuzzles.size()) return;
  SpawnPiece(slot, GameConfig::GENERATE_POSITION, GameConfig::PUZZLE_POSITIONS.back());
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
  // Appending makes the order of calls the slot order, so pieces have to be set up from slot 0
  // upwards.
  listPuzzles.push_back(pc);
}

// Touches neither the game's tray nor the piece's node. Taking A out of A, B, C sends B to slot 0
// and C to slot 1; a piece not in the list removes nothing.
void PuzzleManager::RemovePuzzleController(PuzzleController* puzzle) {
  auto it = std::find(listPuzzles.begin(), listPuzzles.end(), puzzle);
  if (it != listPuzzles.end()) listPuzzles.erase(it);
  for (std::size_t i = 0; i < listPuzzles.size() && i < GameConfig::PUZZLE_POSITIONS.size(); ++i)
    listPuzzles[i]->SetOriginalPostion(GameConfig::PUZZLE_POSITIONS[i]);
}

bool PuzzleManager::onCheckAllPuzzles() {
  Play::GridManager* grid = controller->GridManager();
  // Taken once and shared by the checks of all pieces, as the grid does not change between them.
  const Play::GridManager::FilledRows filled = grid->Filled();
  bool any = false;
  for (PuzzleController* piece : listPuzzles)
    if (grid->CheckPuzzleOnGrid(piece, filled)) any = true;  // every piece is checked: each gets its look
  // False when no piece fits, and also when the tray is empty.
  return any;
}

void PuzzleManager::RemoveAllOldPuzzles() {
  for (PuzzleController* piece : listPuzzles) piece->node()->Destroy();
  listPuzzles.clear();
  controller->Game().tray.clear();
}

void PuzzleManager::LoadPuzzles(const std::vector<Model::RPuzzle>& listDataPuzzle) {
  const auto& catalogue = Common::GameManager::Instance()->Catalogue();
  const std::size_t slots = GameConfig::PUZZLE_POSITIONS.size();
  std::vector<Rules::Piece>& tray = controller->Game().tray;
  tray.clear();
  for (const Model::RPuzzle& r : listDataPuzzle) {
    // Counts accepted records, so a skipped one uses up no slot and later ones move forward to
    // fill the gap.
    if (tray.size() >= slots) break;
    // A record the writer could not have made (unknown template, colour or code) is skipped.
    if (r.levelId < 0 || r.levelId >= static_cast<int>(catalogue.groups.size())) continue;
    if (r.puzzleId < 0 || r.puzzleId >= static_cast<int>(catalogue.groups[static_cast<std::size_t>(r.levelId)].size())) continue;
    if (r.color < 0 || r.color >= Common::BLOCK_COLOR_COUNT || r.angle < 0 || r.angle > 3) continue;
    tray.push_back(Rules::MakePiece(catalogue, {r.levelId, r.puzzleId, static_cast<Common::BlockColor>(r.color), r.angle}));
  }
  ShowTray(false);
  // Slots left empty by skipped records get new pieces, so the game goes on with a full tray; the
  // day's game near its end has no more to deal, and its tray stays short.
  while (listPuzzles.size() < slots && !(controller->Game().deck && controller->Game().deck->empty())) {
    // The number of pieces shown is also the index of the first free slot: with 2 shown, the new
    // one goes to slot 2.
    const std::size_t before = listPuzzles.size();
    GeneratePuzzle(GameConfig::PUZZLE_POSITIONS[before], false);
    // A deal that added nothing would otherwise repeat for ever.
    if (listPuzzles.size() == before) break;
  }
  // Runs last so that restored and newly dealt pieces alike get their look for the current grid.
  onCheckAllPuzzles();
}

}  // namespace Tilora::Game::Play
