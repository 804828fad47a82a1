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
#include "game/play/GameRandom.h"
#include "game/rules/Board.h"
#include "game/rules/Items.h"
#include "game/rules/Scoring.h"
#include "game/stats/GameTally.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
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
// A rocket clears one cell outward per step.
constexpr float kRocketStep = 0.06f;
// Frame times summed in floats fall a hair short of the step times they add up to.
constexpr float kTimeSlack = 1e-5f;

void RemoveFirst(GridManager::Cells& list, BlockController* block) {
  auto it = std::find(list.begin(), list.end(), block);
  if (it != list.end()) list.erase(it);
}
// World size of the sprite on a node (its own renderer) as it stands.
Vec2 SpriteWorldSize(const Node* n) {
  auto* sr = n->GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite()) return {1.f, 1.f};
  Vec2 s = sr->sprite()->size();
  Vec3 k = n->lossyScale();
  return {s.x * k.x, s.y * k.y};
}
}  // namespace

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
  GameConfig::GRID_WIDTH = GameConfig::GRID_HEIGHT = n;
  listBlock.assign(GameConfig::GRID_WIDTH, std::vector<BlockController*>(GameConfig::GRID_HEIGHT, nullptr));

  // 5. The panel, at its template's own placement.
  grid = Template::Load("Play/Grid/PanelGrid")->Instantiate(mainView);

  // 6. Scale to the view's width, smaller on a squat view.
  const float w0 = SpriteWorldSize(grid).x / grid->localScale().x;
  float s = (controller->CamWidth() - GameConfig::GRID_MARGIN_SIDE) / w0;
  if (controller->CamHeight() / controller->CamWidth() <= Const::screenRatio) s *= Const::scaleRatio;
  if (const auto& side = controller->SideLayout()) {
    // Side by side: as high as the safe area allows, at the left.
    s = side->boardSide / w0;
    grid->SetPosition({side->boardX, (side->top + side->bottom) / 2, 0.f});
  } else if (controller->PlayCentreY() != 0.f) {
    grid->SetPosition(grid->position() + Vec3{0.f, controller->PlayCentreY(), 0.f});
  }
  gridScale = s;
  grid->SetLocalScale({s, s, 0.f});

  // 7-9. Cell size in panel units and the cell template's scale.
  const Vec2 wh = SpriteWorldSize(grid);
  const Vec2 c{(wh.x - GameConfig::GRID_MARGIN_IN) / GameConfig::GRID_WIDTH / s,
               (wh.y - GameConfig::GRID_MARGIN_IN) / GameConfig::GRID_HEIGHT / s};
  Template::Ptr cellTemplate = Template::Load("Play/Grid/Block");
  Vec2 b{1.f, 1.f};
  {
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
      cell->SetLocalPosition(p);
      cell->SetLocalRotation(0.f);
      cell->SetName(std::to_string(x) + "-" + std::to_string(y));
      cell->SetLocalScale({blockScale.x, blockScale.y, 0.f});
      auto* block = cell->GetComponent<BlockController>();
      if (!block) throw std::runtime_error("Play/Grid/Block: the root has no BlockController");
      listBlock[x][y] = block;
      block->SetGridManager(this);
      block->SetStatus(BlockState::UN_CHECK);
      block->SetId({x, y});
    }

  // 11. Limits.
  Vec3 pp = grid->position();
  maxLimit = {pp.x + wh.x / 2, pp.y + wh.y / 2};
  minLimit = {pp.x - wh.x / 2, pp.y - wh.y / 2};
}

void GridManager::AddListFilledBlockEmpty(BlockController* block) { listFilledBlockEmpty.push_back(block); }
void GridManager::RemoveListFilledBlockEmpty(BlockController* block) { RemoveFirst(listFilledBlockEmpty, block); }
void GridManager::RemoveListBlockTime(BlockController* block) { RemoveFirst(listBlockTime, block); }
void GridManager::RemoveListBlockBomb(BlockController* block) { RemoveFirst(listBlockBomb, block); }

void GridManager::LoadGrid(const std::vector<Model::RBlock>& listDataBlock) {
  for (const auto& r : listDataBlock) {
    if (r.x < 0 || r.y < 0 || r.x >= GameConfig::GRID_WIDTH || r.y >= GameConfig::GRID_HEIGHT) continue;
    if (r.blockColor < 0 || r.blockColor > 5) continue;
    BlockController* cell = listBlock[r.x][r.y];
    cell->SetStatus(static_cast<BlockState>(r.status));
    cell->SetBlockColor(static_cast<BlockColor>(r.blockColor));
    switch (static_cast<BlockType>(r.blockType)) {
      case BlockType::ROCKET: cell->EnableRocketItem(); break;
      case BlockType::TIME:
        cell->EnableTimeItem(r.remainingTime);
        listBlockTime.push_back(cell);
        break;
      case BlockType::BOMB:
        cell->EnableBombItem(r.cooldownBomb);
        listBlockBomb.push_back(cell);
        break;
      default: listFilledBlockEmpty.push_back(cell); break;
    }
    cell->SetType(static_cast<BlockType>(r.blockType));
  }
}

// ---- placement and lines ----

GridManager::Cells GridManager::GetFillBlocks(Node* targetBlockInGrid, const std::vector<Common::Block>& listBlockInPuzzle,
                                              BlockColor color) {
  auto* target = targetBlockInGrid ? targetBlockInGrid->GetComponent<BlockController>() : nullptr;
  if (!target) return {};
  const auto cover = Rules::Cover(target->Id(), listBlockInPuzzle, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT,
                                  [this](int x, int y) { return listBlock[x][y]->Status() == BlockState::IS_CHECKED; });
  if (!cover) return {};
  Cells result;
  result.reserve(cover->size());
  for (const Common::Block& c : *cover) result.push_back(listBlock[c.x][c.y]);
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
  for (const Rules::Line& line : Rules::CompleteLines(ids, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT, IsEmpty()))
    result.push_back(CellsOf(Rules::LineCells(line, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT)));
  return result;
}

std::optional<GridManager::Cells> GridManager::GetRowBlock(int row) const {
  const auto lines = Rules::CompleteLines({Common::Block(0, row)}, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT, IsEmpty());
  if (lines.empty() || !lines.front().row) return std::nullopt;
  return CellsOf(Rules::LineCells(lines.front(), GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT));
}

std::optional<GridManager::Cells> GridManager::GetColumnBlock(int column) const {
  const Rules::Line line{false, column};
  for (const Rules::Line& l : Rules::CompleteLines({Common::Block(column, 0)}, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT, IsEmpty()))
    if (l == line) return CellsOf(Rules::LineCells(line, GameConfig::GRID_WIDTH, GameConfig::GRID_HEIGHT));
  return std::nullopt;
}

std::function<bool(int, int)> GridManager::IsEmpty() const {
  return [this](int x, int y) { return listBlock[x][y]->Status() == BlockState::UN_CHECK; };
}

GridManager::Cells GridManager::CellsOf(const std::vector<Common::Block>& ids) const {
  Cells cells;
  cells.reserve(ids.size());
  for (const Common::Block& b : ids) cells.push_back(listBlock[b.x][b.y]);
  return cells;
}

void GridManager::FillBlock(const Cells& listFillBlock) {
  for (auto* cell : listFillBlock) cell->onCheck();
  listFilledBlockEmpty.insert(listFilledBlockEmpty.end(), listFillBlock.begin(), listFillBlock.end());
}

int GridManager::DeleteBlock(Lines& listDeleteLines) {
  const int n = static_cast<int>(listDeleteLines.size());
  if (n == 0) return 0;
  const int score = Rules::LineScore(n);
  controller->SetIsPlayEffect(true);
  // A clearing still under way (a drop made while one runs) keeps its counts, so that its own
  // rockets and lines still bring the end-of-move step.
  if (ClearingEnded()) {
    maxChildRocket = 0;
    childRocket = 0;
  }
  for (auto& line : listDeleteLines) {
    ++runningLines;
    controller->StartRoutine(onDeleteBlock(line));
  }
  if (n >= 2) GenerateTextCombo(listDeleteLines);
  if (auto* tally = controller->Tally()) tally->onLinesCleared(n);
  listDeleteLines.clear();
  return score;
}

Routine GridManager::onDeleteBlock(Cells line) {
  return ClearStepwise(std::move(line), Const::delayBrokenBlock, [this] { OnLineDone(); });
}

Routine GridManager::ClearStepwise(Cells cells, float step, std::function<void()> onDone) {
  float clock = 0.f;
  auto path = clearPaths.insert(clearPaths.end(), ClearPath{cells, 0});
  for (std::size_t k = 0; k < cells.size(); ++k) {
    cells[k]->DeleteBox();  // an empty cell stays as it is; a rocket launches and raises the count the step waits for
    path->next = k + 1;
    // Steps are timed from the start, so cell k goes step × k after the first on any frame rate.
    while (clock + kTimeSlack < step * static_cast<float>(k + 1)) {
      co_await NextFrame();
      clock += Time::deltaTime();
    }
  }
  clearPaths.erase(path);
  onDone();
}

void GridManager::OnLineDone() {
  --runningLines;
  // The last line ends the clearing unless rockets it launched still fly; the last of them then
  // brings the step.
  EndOfMoveIfCleared();
}

void GridManager::EndOfMoveIfCleared() {
  if (ClearingEnded()) EndOfMove();
}

void GridManager::GenerateTextCombo(const Lines& listDeleteLines) {
  const int n = static_cast<int>(listDeleteLines.size());
  Node* banner = ObjectPool::Spawn(templateComboBonus, {0.f, 1.5f, 0.f}, 0.f);
  auto& sprs = controller->DictComboSprs();
  auto it = sprs.find(Rules::ComboFor(n));
  if (auto* combo = banner->GetComponent<TextComboController>(); combo && it != sprs.end()) combo->SetSprite(it->second);
}

GridManager::FilledRows GridManager::Filled() const {
  const int w = GameConfig::GRID_WIDTH, h = GameConfig::GRID_HEIGHT;
  if (w > 32 || h > 32) throw std::logic_error("the fit test holds a grid row in 32 bits");
  FilledRows filled{};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (listBlock[x][y]->Status() == BlockState::IS_CHECKED) filled[y] |= 1u << x;
  return filled;
}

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

int GridManager::SettleMove(Lines& listDeleteLines) {
  if (!listDeleteLines.empty()) return DeleteBlock(listDeleteLines);
  EndOfMove();
  return 0;
}

void GridManager::EndOfMove() {
  controller->SetIsPlayEffect(false);
  GenerateItem();
  auto* tray = controller->PuzzleManager();
  if (tray && !tray->onCheckAllPuzzles() && controller->PopupManager()) controller->PopupManager()->NoMoveGameOver();
  controller->MoveSettled();
}

// ---- items ----

void GridManager::GenerateItem() {
  auto* tray = controller->PuzzleManager();
  if (!tray) return;
  Rules::MoveCounters counters{tray->RocketMoveCount(), tray->OtherMoveCount()};
  const Common::ModeRules& mode = Common::ModeTable::Current();
  const Rules::ModeRule rule{mode.mode, mode.gridSize, mode.countdown, mode.item, mode.itemMoves};
  const Rules::ItemPlan plan =
      Rules::PaceItems(counters, rule, static_cast<int>(listFilledBlockEmpty.size()), controller->ItemStream());
  tray->SetRocketMoveCount(counters.rocketMoveCount);
  tray->SetOtherMoveCount(counters.otherMoveCount);
  if (plan.rocketAt) PlaceItem(*plan.rocketAt, BlockType::ROCKET);
  if (plan.countDownBombs) CountDownAllBombItem();
  if (plan.itemAt) PlaceItem(*plan.itemAt, plan.item);
}

void GridManager::PlaceItem(int index, BlockType type) {
  BlockController* cell = listFilledBlockEmpty[static_cast<std::size_t>(index)];
  if (type == BlockType::ROCKET) {
    cell->EnableRocketItem();
  } else if (type == BlockType::TIME) {
    cell->EnableTimeItem(static_cast<float>(GameConfig::MAX_TIME_IN_BOX));
    listBlockTime.push_back(cell);
  } else if (type == BlockType::BOMB) {
    cell->EnableBombItem(GameConfig::MAX_COOLDOWN_BOMB_IN_BOX);
    listBlockBomb.push_back(cell);
  }
  listFilledBlockEmpty.erase(listFilledBlockEmpty.begin() + index);
}

bool GridManager::GenerateRocketItem() { return GenerateItemOf(BlockType::ROCKET); }
bool GridManager::GenerateTimeItem() { return GenerateItemOf(BlockType::TIME); }
bool GridManager::GenerateBombItem() { return GenerateItemOf(BlockType::BOMB); }

bool GridManager::GenerateItemOf(BlockType type) {
  if (listFilledBlockEmpty.empty()) return false;
  PlaceItem(GameRandom::Stream().Range(0, static_cast<int>(listFilledBlockEmpty.size())), type);
  return true;
}

void GridManager::CountDownAllTimeItem() {
  for (std::size_t i = listBlockTime.size(); i-- > 0;)
    if (i < listBlockTime.size()) listBlockTime[i]->CountDownTimeItem();
}

void GridManager::CountDownAllBombItem() {
  for (std::size_t i = listBlockBomb.size(); i-- > 0;)
    if (i < listBlockBomb.size()) listBlockBomb[i]->CountDownBombItem();
}

void GridManager::LaunchRocket(Vec3 position, Common::Block id) {
  maxChildRocket += 4;
  onRocketClearBlock(id);
  ObjectPool::Spawn(templateRocket, position, 0.f);
  GameManager::InstanceAudio()->playRocket();
}

void GridManager::onRocketClearBlock(Common::Block blockRocket) {
  controller->SetIsPlayEffect(true);
  auto done = [this] { onChecketDone(); };
  // Down, up, left, right, each started before the next is built.
  for (const auto& path : Rules::RocketPaths(blockRocket, GameConfig::GRID_WIDTH))
    controller->StartRoutine(onRocketDeleteLine(CellsOf(path), done));
}

Routine GridManager::onRocketDeleteLine(Cells listBlocks, std::function<void()> onComplete) {
  return ClearStepwise(std::move(listBlocks), kRocketStep, std::move(onComplete));
}

GridManager::PendingClear GridManager::CellsStillToClear() const {
  PendingClear pending;
  std::vector<const BlockController*> reach;
  for (const ClearPath& path : clearPaths)
    for (std::size_t k = path.next; k < path.cells.size(); ++k) reach.push_back(path.cells[k]);
  // Nothing fills a cell while a clearing runs, so every filled cell on a path ends empty.
  while (!reach.empty()) {
    const BlockController* cell = reach.back();
    reach.pop_back();
    if (cell->Status() != BlockState::IS_CHECKED || !pending.cells.insert(cell).second) continue;
    if (cell->Type() == BlockType::TIME) pending.timeBonus.push_back(cell->RemainingTime());
    if (cell->Type() != BlockType::ROCKET) continue;
    const Common::Block id = cell->Id();
    for (int i = 0; i < GameConfig::GRID_WIDTH; ++i) reach.push_back(listBlock[i][id.y]);
    for (int j = 0; j < GameConfig::GRID_HEIGHT; ++j) reach.push_back(listBlock[id.x][j]);
  }
  return pending;
}

void GridManager::onChecketDone() {
  ++childRocket;
  EndOfMoveIfCleared();
}

}  // namespace Tilora::Game::Play
