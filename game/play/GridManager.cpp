/*
 * Shows the rules core's board as a grid of cell nodes and plays back what each move did to it.
 * Two states live side by side: the game's board, which already holds a move's outcome, and the
 * status of each cell on screen, which trails behind it while lines are breaking. Previews read
 * the screen, while fit tests read the board. ShowMove stores a finished move in `clearing` and
 * starts a routine that breaks cells as their steps fall due, then EndOfMoveShown shows items,
 * bombs, the tray and the game's end. One move can be on show at a time, so FinishShowingMove has
 * to run before the next begins.
 */
#include "game/play/GridManager.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/common/ModeTable.h"
#include "game/play/BlockController.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/TextComboController.h"
#include "game/rules/Board.h"
#include "game/rules/Items.h"
#include "game/rules/Scoring.h"
#include "game/stats/GameTally.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::BlockState;
using Common::BlockType;
using Common::Const;
using Common::GameManager;

namespace {
// Frame times summed in floats fall a hair short of the step times they add up to.
constexpr float kTimeSlack = 1e-5f;

// World size of the sprite on a node (its own renderer) as it stands.
Vec2 SpriteWorldSize(const Node* n) {
  auto* sr = n->GetComponent<SpriteRenderer>();
  // The 1 × 1 fallback keeps the width nonzero for the constructor, which divides by it.
  if (!sr || !sr->sprite()) return {1.f, 1.f};
  Vec2 s = sr->sprite()->size();
  Vec3 k = n->lossyScale();
  return {s.x * k.x, s.y * k.y};
}
}  // namespace

// The order matters: the panel is scaled and moved before the cell size and the limits are taken,
// since both are read from its world size and position.
GridManager::GridManager(Node* mainView, PlayManager* controller_) : controller(controller_) {
  // 2. Effect templates, with pooled copies ready.
  templateComboBonus = Template::Load("Play/Grid/sprCombo");
  templateRocket = Template::Load("Play/Grid/Rocket");
  templateBombEffect = Template::Load("Play/Grid/EffectBomb");
  ObjectPool::Preload(templateComboBonus, 1);
  ObjectPool::Preload(templateRocket, 3);
  ObjectPool::Preload(templateBombEffect, 2);

  // 3-4. Size by mode.
  const int n = Common::ModeTable::Current().gridSize;
  // The size goes into the shared GameConfig, which every bounds check and loop in this class
  // reads, so it is set before the cell table is sized from it.
  GameConfig::GRID_WIDTH = GameConfig::GRID_HEIGHT = n;
  listBlock.assign(GameConfig::GRID_WIDTH, std::vector<BlockController*>(GameConfig::GRID_HEIGHT, nullptr));

  // 5. The panel, at its template's own placement.
  grid = Template::Load("Play/Grid/PanelGrid")->Instantiate(mainView);

  // 6. Scale to the view's width, smaller on a squat view.
  const float w0 = SpriteWorldSize(grid).x / grid->localScale().x;
  // `w0` is the panel's width with its own scale divided out, so `s` is the local scale that makes
  // it fill the view less the margin. With a view 10 wide, a margin of 1 and a `w0` of 6, `s` is
  // 1.5.
  float s = (controller->CamWidth() - GameConfig::GRID_MARGIN_SIDE) / w0;
  if (controller->CamHeight() / controller->CamWidth() <= Const::screenRatio) s *= Const::scaleRatio;
  if (const auto& side = controller->SideLayout()) {
    // Side by side: as high as the safe area allows, at the left.
    s = side->boardSide / w0;
    grid->SetPosition({side->boardX, (side->top + side->bottom) / 2, 0.f});
  } else if (controller->PlayCentreY() != 0.f) {
    // This shifts the panel from its template's place, whereas the side layout above sets the
    // position outright.
    grid->SetPosition(grid->position() + Vec3{0.f, controller->PlayCentreY(), 0.f});
  }
  gridScale = s;
  grid->SetLocalScale({s, s, 0.f});

  // 7-9. Cell size in panel units and the cell template's scale.
  const Vec2 wh = SpriteWorldSize(grid);
  // Cells are children of the panel and inherit its scale, so the world size is divided by `s`. A
  // panel 9 wide with a margin of 1, 8 columns and `s` of 2 gives cells 1 wide in the world and
  // 0.5 in panel units.
  const Vec2 c{(wh.x - GameConfig::GRID_MARGIN_IN) / GameConfig::GRID_WIDTH / s,
               (wh.y - GameConfig::GRID_MARGIN_IN) / GameConfig::GRID_HEIGHT / s};
  Template::Ptr cellTemplate = Template::Load("Play/Grid/Block");
  // Stays 1 × 1 when the template's root lists no SpriteRenderer with a sprite.
  Vec2 b{1.f, 1.f};
  {
    // The cell's size is read from the template's data, so the scale is known before the first
    // cell is created.
    const auto& root = cellTemplate->json();
    for (const auto& comp : root.value("components", nlohmann::json::array()))
      if (comp.value("type", "") == "SpriteRenderer" && comp.contains("sprite")) {
        Vec2 sz = Sprite::Load(comp["sprite"].get<std::string>())->size();
        Vec3 sc{1.f, 1.f, 1.f};
        if (root.contains("scale")) sc = {root["scale"][0].get<float>(), root["scale"][1].get<float>(), 1.f};
        b = {sz.x * sc.x, sz.y * sc.y};
      }
  }
  blockScale = {c.x / b.x, c.y / b.y};

  // 10. The cells, column by column.
  for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
    for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y) {
      // Centred on the panel for any size: half the count, not its whole half, so that an odd
      // board is centred too (even boards come out exactly as with the whole half).
      Vec3 p{-c.x / 2 - c.x * (static_cast<float>(GameConfig::GRID_WIDTH) / 2) + static_cast<float>(x + 1) * c.x,
             -c.y / 2 - c.y * (static_cast<float>(GameConfig::GRID_HEIGHT) / 2) + static_cast<float>(y + 1) * c.y, 0.f};
      Node* cell = cellTemplate->Instantiate(grid);
      // With 8 columns of width 1, column 0 lands at -0.5 - 4 + 1 = -3.5 and column 7 at 3.5, even
      // about the panel's centre.
      cell->SetLocalPosition(p);
      cell->SetLocalRotation(0.f);
      cell->SetName(std::to_string(x) + "-" + std::to_string(y));
      cell->SetLocalScale({blockScale.x, blockScale.y, 0.f});
      auto* block = cell->GetComponent<BlockController>();
      // Stops construction here because the rest of the class uses the entries of `listBlock`
      // without a null check.
      if (!block) throw std::runtime_error("Play/Grid/Block: the root has no BlockController");
      listBlock[x][y] = block;
      block->SetGridManager(this);
      block->SetStatus(BlockState::UN_CHECK);
      // The id ties the cell to its board coordinates; previews and FillBlock go from cell to
      // board through it.
      block->SetId({x, y});
    }

  // 11. Limits.
  Vec3 pp = grid->position();
  // World units, worked out once: a later move of the panel would not change them.
  maxLimit = {pp.x + wh.x / 2, pp.y + wh.y / 2};
  minLimit = {pp.x - wh.x / 2, pp.y - wh.y / 2};
}

Rules::GameState& GridManager::Game() const { return controller->Game(); }

GridManager::Cells GridManager::CellsOf(const std::vector<Common::Block>& ids) const {
  Cells cells;
  cells.reserve(ids.size());
  // Coordinates are not checked here, so they must lie inside the grid. The result keeps the order
  // of `ids`.
  for (const Common::Block& b : ids) cells.push_back(listBlock[b.x][b.y]);
  return cells;
}

GridManager::Cells GridManager::ListFilledBlockEmpty() const { return CellsOf(Game().board.FilledEmpty()); }
GridManager::Cells GridManager::ListBlockTime() const { return CellsOf(Game().board.TimeCells()); }
GridManager::Cells GridManager::ListBlockBomb() const { return CellsOf(Game().board.BombCells()); }

void GridManager::ShowCell(BlockController* cell, const Rules::Cell& c) {
  // Whatever the board does not hold as filled is shown empty, so a leftover ghost is wiped too.
  if (c.status != BlockState::IS_CHECKED) {
    if (cell->Type() != BlockType::NONE) cell->DisableItem(true);
    if (cell->Status() != BlockState::UN_CHECK) cell->Uncheck();
    return;
  }
  // An item of another type is removed before the new one goes on. A bomb is removed even when the
  // type matches, so it is set up afresh with the board's count.
  if (cell->Type() != c.type || cell->Type() == BlockType::BOMB) cell->DisableItem(true);
  cell->SetStatus(BlockState::IS_CHECKED);
  cell->SetBlockColor(c.color);
  switch (c.type) {
    case BlockType::ROCKET: cell->EnableRocketItem(); break;
    case BlockType::TIME: cell->EnableTimeItem(Rules::TicksToSeconds(c.remainingTicks)); break;
    case BlockType::BOMB: cell->EnableBombItem(c.cooldownBomb); break;
    default: break;
  }
}

void GridManager::ShowBoard() {
  const Rules::Board& board = Game().board;
  for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
    for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y) ShowCell(listBlock[x][y], board.At(x, y));
}

void GridManager::LoadGrid(const std::vector<Model::RBlock>& listDataBlock) {
  Rules::Board& board = Game().board;
  for (const auto& r : listDataBlock) {
    // Checked against the current mode's size, so a record from a larger board is dropped, not
    // moved.
    if (r.x < 0 || r.y < 0 || r.x >= GameConfig::GRID_WIDTH || r.y >= GameConfig::GRID_HEIGHT) continue;
    if (r.blockColor < 0 || r.blockColor > 5) continue;
    const Common::Block at(r.x, r.y);
    // Emptied first so the record replaces whatever the cell held; of two records for one cell,
    // the later wins.
    board.Empty(at);
    board.Restore(at, static_cast<BlockColor>(r.blockColor), static_cast<BlockType>(r.blockType), Rules::SecondsToTicks(r.remainingTime),
                  r.cooldownBomb);
    ShowCell(listBlock[r.x][r.y], board.At(at));
  }
}

void GridManager::SetCell(Common::Block at, BlockColor color, BlockType type, float seconds, int bombMoves) {
  Rules::Board& board = Game().board;
  // `at` is not checked against the grid, unlike the records in LoadGrid, so the caller must pass
  // a cell on it.
  board.Empty(at);
  board.Restore(at, color, type, Rules::SecondsToTicks(seconds), bombMoves);
  ShowCell(listBlock[at.x][at.y], board.At(at));
}

// ---- placement and lines ----

GridManager::Cells GridManager::GetFillBlocks(Node* targetBlockInGrid, const std::vector<Common::Block>& listBlockInPuzzle,
                                              BlockColor color) {
  // A null node, or one that is not a cell, gives an empty result.
  auto* target = targetBlockInGrid ? targetBlockInGrid->GetComponent<BlockController>() : nullptr;
  if (!target) return {};
  // A cell still breaking on screen is not free yet.
  const auto cover = Rules::Cover(target->Id(), listBlockInPuzzle, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT,
                                  [this](int x, int y) { return listBlock[x][y]->Status() == BlockState::IS_CHECKED; });
  if (!cover) return {};
  Cells result = CellsOf(*cover);
  // Reached only when the whole piece has room, so a piece is never ghosted in part.
  VirtualFill(result, color);
  return result;
}

void GridManager::VirtualFill(const Cells& listFillBlock, BlockColor color) {
  for (auto* cell : listFillBlock) cell->VirtualCheck(color);
}

GridManager::Lines GridManager::GetDeleteLines(const Cells& listVirtualFillBlock) {
  std::vector<Common::Block> ids;
  ids.reserve(listVirtualFillBlock.size());
  for (auto* cell : listVirtualFillBlock) ids.push_back(cell->Id());
  Lines result;
  // Emptiness is read from the screen, so the ghosts must be drawn before this is called or the
  // lines they complete are missed.
  for (const Rules::Line& line : Rules::CompleteLines(ids, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT, IsEmpty()))
    result.push_back(CellsOf(Rules::LineCells(line, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT)));
  return result;
}

std::optional<GridManager::Cells> GridManager::GetRowBlock(int row) const {
  // The query goes through the row's first cell alone. A cell's row is listed before its column,
  // so a complete row is at the front; a column at the front means that just column 0 is complete.
  const auto lines = Rules::CompleteLines({Common::Block(0, row)}, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT, IsEmpty());
  if (lines.empty() || !lines.front().row) return std::nullopt;
  return CellsOf(Rules::LineCells(lines.front(), GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT));
}

std::optional<GridManager::Cells> GridManager::GetColumnBlock(int column) const {
  const Rules::Line line{false, column};
  // Here row 0 may be complete as well and come first, so the results are searched for the column
  // itself.
  for (const Rules::Line& l : Rules::CompleteLines({Common::Block(column, 0)}, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT, IsEmpty()))
    if (l == line) return CellsOf(Rules::LineCells(line, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT));
  return std::nullopt;
}

std::function<bool(int, int)> GridManager::IsEmpty() const {
  // The function captures `this` and must not outlive the grid.
  return [this](int x, int y) { return listBlock[x][y]->Status() == BlockState::UN_CHECK; };
}

void GridManager::FillBlock(const Cells& listFillBlock) {
  Rules::Board& board = Game().board;
  for (auto* cell : listFillBlock) {
    // Only ghosts are turned into blocks; other cells in the list are passed over.
    if (cell->Status() != BlockState::IS_CHECKING) continue;
    // A cell the board already holds keeps its state there, and just the screen catches up.
    if (!board.Filled(cell->Id().x, cell->Id().y)) board.Fill(cell->Id(), cell->Color());
    cell->onCheck();
  }
}

// Read from the board, not the screen: ghosts do not count, and cells still breaking are already
// free.
GridManager::FilledRows GridManager::Filled() const { return Game().board.Rows(); }

bool GridManager::FitsAnywhere(const std::vector<Common::Block>& offsets) const { return FitsIn(Filled(), offsets); }

bool GridManager::FitsIn(const FilledRows& filled, const std::vector<Common::Block>& offsets) {
  return Rules::FitsIn(filled, offsets, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT);
}

bool GridManager::CheckPuzzleOnGrid(PuzzleController* puzzle) { return CheckPuzzleOnGrid(puzzle, Filled()); }

bool GridManager::CheckPuzzleOnGrid(PuzzleController* puzzle, const FilledRows& filled) {
  const bool fits = FitsIn(filled, puzzle->ListBlock());
  puzzle->SetAllowRaycast(fits);
  return fits;
}

// ---- a move on screen ----

void GridManager::ShowMove(const Rules::MoveResult& move) {
  // `clearing` holds a single move, so the earlier one is ended, its items and tray included,
  // before it is replaced.
  FinishShowingMove();
  if (move.lines == 0) {
    EndOfMoveShown(move);
    return;
  }
  // Stays set until EndOfMoveShown clears it; KeyboardController::Lift refuses to pick up a piece
  // meanwhile.
  controller->SetIsPlayEffect(true);
  if (move.lines >= 2) GenerateTextCombo(move.lines);
  if (auto* tally = controller->Tally()) tally->onLinesCleared(move.lines);
  // Filled in before the routine starts, because the routine reads it at once. The move is copied,
  // so the caller's result need not outlive the call.
  clearing = Clearing{move, 0, 0.f};
  // The first cells break at once, inside this call.
  clearingRoutine = controller->StartRoutine(RunClearing());
}

Routine GridManager::RunClearing() {
  while (!AdvanceClearing()) {
    co_await NextFrame();
    // FinishShowingMove may have emptied `clearing` during the wait, and nothing is left to show
    // then.
    if (!clearing) co_return;
    clearing->clock += Time::deltaTime();
  }
  // The move is taken out and the state reset before the end is shown, so a call back into
  // ShowMove or FinishShowingMove from there finds no clearing and cannot end this move twice.
  Rules::MoveResult move = std::move(clearing->move);
  clearing.reset();
  clearingRoutine = 0;
  EndOfMoveShown(move);
}

bool GridManager::AdvanceClearing() {
  const auto& events = clearing->move.events;
  const float step = Const::delayBrokenBlock;
  // A reference, so the place in the events carries over from frame to frame.
  std::size_t& i = clearing->next;
  for (; i < events.size(); ++i) {
    const Rules::MoveEvent& e = events[i];
    if (e.kind != Rules::MoveEventKind::Emptied) continue;
    // Steps are timed from the drop, so a cell breaks at its step on any frame rate.
    if (clearing->clock + kTimeSlack < step * static_cast<float>(e.step)) return false;
      listBlock[e.at.x][e.at.y]->DeleteBox();
  }
  // Running out of events is not enough: the clock must also reach `clearSteps`, so the end of the
  // move can come later than the last broken cell.
  return clearing->clock + kTimeSlack >= step * static_cast<float>(clearing->move.clearSteps);
}

void GridManager::FinishShowingMove() {
  if (!clearing) return;
  // A clock beyond any step's time makes the next call break all the remaining cells. Half the
  // maximum leaves room for the slack to be added without overflow.
  clearing->clock = std::numeric_limits<float>::max() / 2.f;
  AdvanceClearing();
  if (clearingRoutine) controller->StopRoutine(clearingRoutine);
  clearingRoutine = 0;
  Rules::MoveResult move = std::move(clearing->move);
  clearing.reset();
  EndOfMoveShown(move);
}

void GridManager::EndOfMoveShown(const Rules::MoveResult& move) {
  controller->SetIsPlayEffect(false);
  bool blast = false;
  for (const Rules::MoveEvent& e : move.events) {
    BlockController* cell = listBlock[e.at.x][e.at.y];  // (0, 0) for the events of no cell
    switch (e.kind) {
      case Rules::MoveEventKind::ItemPlaced:
        // A new item starts from the full seconds or moves in GameConfig.
        if (e.item == BlockType::ROCKET) cell->EnableRocketItem();
        else if (e.item == BlockType::TIME) cell->EnableTimeItem(static_cast<float>(GameConfig::MAX_TIME_IN_BOX));
        else if (e.item == BlockType::BOMB) cell->EnableBombItem(GameConfig::MAX_COOLDOWN_BOMB_IN_BOX);
        break;
      case Rules::MoveEventKind::BombCountedDown: cell->CountDownBombItem(e.count); break;
      case Rules::MoveEventKind::Blast:
        cell->CountDownBombItem(0);
        blast = true;
        break;
      default: break;
    }
  }
  auto* tray = controller->PuzzleManager();
  // The tray is tested once the move's items and bombs have been shown, and before the game's end
  // is.
  if (tray) tray->onCheckAllPuzzles();
  auto* popups = controller->PopupManager();
  // Skipped when the game is already over, so its end is not announced again. A blast takes
  // precedence over having no move left.
  if (popups && controller->GameStatus() != Common::GameState::IS_GAME_OVER) {
    const Rules::EndReason end = Game().end;
    if (blast || end == Rules::EndReason::BombBlast) {
      popups->SetReason(GameConfig::BOMB_BLAST);
      controller->StartRoutine(popups->ShowGameOverReason());
    } else if (end == Rules::EndReason::NoMove || end == Rules::EndReason::AllPlaced) {
      popups->NoMoveGameOver();
    }
  }
  // Comes last, when everything the move changed is on screen.
  controller->MoveSettled();
}

void GridManager::EndOfMove() {
  // A clearing left running would otherwise show its own end after this one.
  FinishShowingMove();
  Rules::MoveResult move;
  Rules::EndOfMove(Game(), controller->ItemStream(), move);
  EndOfMoveShown(move);
}

void GridManager::GenerateTextCombo(int lines) {
  Node* banner = ObjectPool::Spawn(templateComboBonus, {0.f, 1.5f, 0.f}, 0.f);
  auto& sprs = controller->DictComboSprs();
  auto it = sprs.find(Rules::ComboFor(lines));
  // Without a sprite for this combo the banner still appears, with its sprite left as it is.
  if (auto* combo = banner->GetComponent<TextComboController>(); combo && it != sprs.end()) combo->SetSprite(it->second);
}

// ---- items ----

void GridManager::GenerateItem() {
  Rules::MoveResult move;
  Rules::GameState& game = Game();
  // The plan is carried out in order: rocket, bomb countdown, then the other item. A bomb placed
  // by the last step therefore keeps its full count in this call.
  const Rules::ItemPlan plan = Rules::PaceItems(game.counters, Rules::RuleOf(game.mode), static_cast<int>(game.board.FilledEmpty().size()),
                                                controller->ItemStream());
  if (plan.rocketAt) PlaceItem(*plan.rocketAt, BlockType::ROCKET);
  if (plan.countDownBombs) {
    // Copied, last bomb first, so the loop below does not depend on the board's own list after the
    // countdown.
    const std::vector<Common::Block> bombs(game.board.BombCells().rbegin(), game.board.BombCells().rend());
    game.board.CountDownBombs();
    for (const Common::Block& at : bombs) listBlock[at.x][at.y]->CountDownBombItem(game.board.At(at).cooldownBomb);
  }
  if (plan.itemAt) PlaceItem(*plan.itemAt, plan.item);
}

void GridManager::PlaceItem(int index, BlockType type) {
  // `index` is a place in the board's list of filled cells without an item, not a cell number; the
  // board answers with the cell it stands for.
  const Common::Block at = Game().board.PlaceItem(index, type);
  ShowCell(listBlock[at.x][at.y], Game().board.At(at));
}

bool GridManager::GenerateRocketItem() { return GenerateItemOf(BlockType::ROCKET); }
bool GridManager::GenerateTimeItem() { return GenerateItemOf(BlockType::TIME); }
bool GridManager::GenerateBombItem() { return GenerateItemOf(BlockType::BOMB); }

bool GridManager::GenerateItemOf(BlockType type) {
  const int free = static_cast<int>(Game().board.FilledEmpty().size());
  // With no cell to take an item, the draw below would have an empty range.
  if (free == 0) return false;
  // The upper bound is exclusive: 5 free cells give an index from 0 to 4.
  PlaceItem(controller->ItemStream().Range(0, free), type);
  return true;
}

void GridManager::CountDownAllTimeItem() {
  const Rules::Board& board = Game().board;
  // The seconds come from the board's ticks; nothing is taken off the time here.
  for (const Common::Block& at : board.TimeCells()) listBlock[at.x][at.y]->ShowTimeItem(Rules::TicksToSeconds(board.At(at).remainingTicks));
  // A time item the clock ran out goes; its cell stays filled. (A cell the clearing on screen has
  // yet to reach is empty on the board and breaks with its item.)
  for (int x = 0; x < GameConfig::GRID_WIDTH; ++x)
    for (int y = 0; y < GameConfig::GRID_HEIGHT; ++y) {
      BlockController* cell = listBlock[x][y];
      if (cell->Type() == BlockType::TIME && board.Filled(x, y) && board.At(x, y).type != BlockType::TIME) cell->DisableItem(true);
    }
}

void GridManager::LaunchRocket(Vec3 position, Common::Block) {
  ObjectPool::Spawn(templateRocket, position, 0.f);
  GameManager::InstanceAudio()->playRocket();
}

}  // namespace Tilora::Game::Play
