#include "game/play/PuzzleController.h"

#include "engine/assets/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/IPuzzleManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/rules/Piece.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::Const;

namespace {
// Extra touch area around a piece's blocks, in blocks on each side: small pieces stay easy to grab.
constexpr float kColliderPad = 0.25f;
// A piece that fits nowhere rests in one neutral grey block art for every colour, a little
// dimmed: out of play by colour as well as brightness, its blocks full size and touching, so
// its shape reads as well as ever.
constexpr Color kGreyedTint{0.74f, 0.76f, 0.84f, 1.f};
// The move's "+N" starts this far (world units, about half the label's text) above the top of
// the cells the piece filled, so that it never covers the blocks just placed.
constexpr float kScoreAbove = 0.42f;

Audio::AudioManager* Sound() { return Common::GameManager::InstanceAudio(); }
}  // namespace

void PuzzleController::Awake() {
  m_transform = node();
  orgScale = m_transform->localScale();
  WhatToHit = LayerMask::GetMask(Const::LAYER_BLOCK);
  m_collider = m_transform->GetComponent<BoxCollider2D>();
  templatePositions.clear();
  blockRenderers.clear();
  for (const auto& child : m_transform->children()) {
    templatePositions.push_back(child->localPosition());
    blockRenderers.push_back(child->GetComponent<SpriteRenderer>());
  }
}

void PuzzleController::OnApplicationFocus(bool focused) {
  if (!focused) onReturnDefault();
}

bool PuzzleController::IsSelectable() const { return m_collider && m_collider->enabled(); }

bool PuzzleController::IsSliding() const {
  return returnDefaultRoutine != 0 && RoutineScheduler::Instance().IsRunning(returnDefaultRoutine);
}

void PuzzleController::SetOriginalPostion(Vec3 pos) {
  orgPosition = pos;
  ReturnToOrgState();
  if (IsSliding()) StopRoutine(returnDefaultRoutine);
  returnDefaultRoutine = StartRoutine(ReturnOrgPos());
}

void PuzzleController::SetPuzzleType(Common::BlockColor type) {
  puzzleType = type;
  const Sprite::Ptr sprite = ColorSprite();
  for (SpriteRenderer* sr : blockRenderers)
    if (sr) sr->SetSprite(sprite);
}

Sprite::Ptr PuzzleController::ColorSprite() const {
  auto& sprites = PlayManager::Instance()->DictBlockSprs();
  auto it = sprites.find(puzzleType);
  return it == sprites.end() ? nullptr : it->second;
}

void PuzzleController::RotatePuzzle(std::int32_t code) {
  angle = code;
  const auto& children = m_transform->children();
  if (children.empty()) return;
  // A reused object starts from the template's layout, not from its last orientation.
  for (std::size_t i = 0; i < children.size() && i < templatePositions.size(); ++i)
    children[i]->SetLocalPosition(templatePositions[i]);

  Node* first = children.front().get();
  // The blocks sit a block apart in the template: its layout in cells is the piece's shape, and
  // the rules give the blocks of an orientation.
  Vec2 block{1.f, 1.f};
  if (auto* sr = first->GetComponent<SpriteRenderer>(); sr && sr->sprite()) block = sr->sprite()->size();
  if (block.x <= 0.f) block.x = 1.f;
  if (block.y <= 0.f) block.y = 1.f;
  Rules::Shape shape;
  for (const Vec3& p : templatePositions)
    shape.emplace_back(static_cast<std::int32_t>(std::nearbyint((p.x - templatePositions.front().x) / block.x)),
                       static_cast<std::int32_t>(std::nearbyint((p.y - templatePositions.front().y) / block.y)));
  listBlock = Rules::Orient(shape, code);

  // The drawn blocks turn with the same code: 1 and 3 mirror across a diagonal, 2 is the half turn.
  const double theta = static_cast<double>(code) * std::numbers::pi * 0.5;
  const float cs = static_cast<float>(std::cos(theta));
  const float sn = static_cast<float>(std::sin(theta));
  float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Node* child = children[i].get();
    Vec3 p = child->localPosition();
    Vec3 q{p.x * cs + p.y * sn, p.x * sn + p.y * cs, 0.f};
    child->SetLocalPosition(q);
    if (i == 0) {
      minX = maxX = q.x;
      minY = maxY = q.y;
    } else {
      minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
      minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
  }
  // The touch area follows the shape in its new orientation (a diagonal mirror swaps width and
  // height), so both the grab area and the lift height match what is drawn.
  if (m_collider) {
    m_collider->size = {maxX - minX + block.x * (1.f + 2.f * kColliderPad),
                        maxY - minY + block.y * (1.f + 2.f * kColliderPad)};
    m_collider->offset = {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
  }
}

void PuzzleController::ReturnToOrgState() {
  m_transform->SetLocalScale(orgScale);
  SetRestingBlockScale();
  for (SpriteRenderer* sr : blockRenderers)
    if (sr) sr->SetSortingLayerName(Const::SORTING_LAYER_GAMEPLAY);
}

void PuzzleController::ChangeToMovingState() {
  Vec2 bs = PlayManager::Instance()->GridManager()->BlockScale();
  m_transform->SetLocalScale({bs.x, bs.y, 0.f});
  const float k = Const::scalePuzzleChild;
  for (const auto& child : m_transform->children()) child->SetLocalScale({k, k, k});
  for (SpriteRenderer* sr : blockRenderers)
    if (sr) sr->SetSortingLayerName(Const::SORTING_LAYER_PUZZLE);
}

Routine PuzzleController::ReturnOrgPos() {
  for (;;) {
    Vec3 p = m_transform->localPosition();
    if (Vec3::Distance(p, orgPosition) > 0.02f) {
      m_transform->SetLocalPosition(p + (orgPosition - p) * (Time::deltaTime() * Const::puzzleReturnSpeed));
      co_await NextFrame();
    } else {
      m_transform->SetLocalPosition(orgPosition);
      co_return;
    }
  }
}

void PuzzleController::SetRestingBlockScale() {
  for (const auto& child : m_transform->children()) child->SetLocalScale({1.f, 1.f, 1.f});
}

void PuzzleController::SetAllowRaycast(bool isAllowed) {
  const Color tint = isAllowed ? Color{1.f, 1.f, 1.f, 1.f} : kGreyedTint;
  const Sprite::Ptr sprite = isAllowed ? ColorSprite() : Sprite::Load(GREYED_SPRITE);
  for (SpriteRenderer* sr : blockRenderers)
    if (sr) {
      sr->SetColor(tint);
      sr->SetSprite(sprite);
    }
  if (m_collider) m_collider->SetEnabled(isAllowed);
}

void PuzzleController::SetCollider(bool isEnabled) {
  if (m_collider) m_collider->SetEnabled(isEnabled);
}

Vec3 PuzzleController::FingerFor(Vec3 target) const {
  Vec3 firstOffset = m_transform->childCount() ? m_transform->GetChild(0)->position() - m_transform->position() : Vec3{};
  float h = m_collider ? m_collider->bounds().size().y : 0.f;
  return target - firstOffset - Vec3{0.f, h * 0.5f + Const::draggingDistance, 0.f};
}

// ---- while held ----

void PuzzleController::onSelect() {
  if (IsSliding()) StopRoutine(returnDefaultRoutine);
  returnDefaultRoutine = 0;
  ChangeToMovingState();
  Sound()->PlaySound(Sound()->clipLifted, 1.f);
}

void PuzzleController::onDrag(Vec3 touchPosition) {
  Vec3 w = Camera::main()->ScreenToWorldPoint(touchPosition);
  float h = m_collider ? m_collider->bounds().size().y : 0.f;
  m_transform->SetPosition({w.x, w.y + h * 0.5f + Const::draggingDistance, 0.f});

  if (m_transform->childCount() == 0) return;
  Vec3 firstBlock = m_transform->GetChild(0)->position();
  BoxCollider2D* hit = Physics2D::OverlapPoint(firstBlock.xy(), WhatToHit);
  if (hit) {
    Node* cell = hit->node();
    if (cell == targetBlock) return;
    UncheckBoxFilled();
    UncheckBoxCanDelete();
    targetBlock = cell;
    GridManager* grid = PlayManager::Instance()->GridManager();
    listFillBoxes = grid->GetFillBlocks(targetBlock, listBlock, puzzleType);
    listDeleteLines = grid->GetDeleteLines(listFillBoxes);
    for (const auto& line : listDeleteLines)
      for (BlockController* b : line) b->onCheckCanDelete(puzzleType);
  } else {
    UncheckBoxFilled();
    UncheckBoxCanDelete();
    targetBlock = nullptr;
  }
}

void PuzzleController::onDrop() {
  PlayManager* play = PlayManager::Instance();
  const auto& tray = play->PuzzleManager()->ListPuzzles();
  const auto slot = static_cast<std::size_t>(std::find(tray.begin(), tray.end(), this) - tray.begin());
  if (listFillBoxes.empty() || slot >= tray.size()) {
    Sound()->PlaySound(Sound()->clipDroppedFail, 1.f);
    onReturnDefault();
    return;
  }
  // Centred over the cells filled, just above the highest.
  Bounds filled{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (BlockController* b : listFillBoxes) {
    const auto* sr = b->node()->GetComponent<SpriteRenderer>();
    const Bounds c = sr ? sr->bounds() : Bounds{b->node()->position().xy(), b->node()->position().xy()};
    filled = {{std::min(filled.min.x, c.min.x), std::min(filled.min.y, c.min.y)}, {std::max(filled.max.x, c.max.x), std::max(filled.max.y, c.max.y)}};
  }
  const Vec3 scoreAt{filled.center().x, filled.max.y + kScoreAbove, 0.f};
  // The first block's cell: the move is the rules core's, the rest is showing it.
  if (!play->PlayMove(this, slot, listFillBoxes.front()->Id(), scoreAt)) {
    Sound()->PlaySound(Sound()->clipDroppedFail, 1.f);
    onReturnDefault();
    return;
  }
  ReturnToOrgState();
  targetBlock = nullptr;
  listFillBoxes.clear();
  listDeleteLines.clear();
  ObjectPool::Despawn(m_transform);
}

void PuzzleController::onReturnDefault() {
  ReturnToOrgState();
  UncheckBoxFilled();
  UncheckBoxCanDelete();
  // Forget the last cell too: lifted again onto the same cell, the preview is built at once.
  targetBlock = nullptr;
  if (IsSliding()) StopRoutine(returnDefaultRoutine);
  returnDefaultRoutine = StartRoutine(ReturnOrgPos());
}

void PuzzleController::UncheckBoxFilled() {
  for (BlockController* b : listFillBoxes) b->Uncheck();
  listFillBoxes.clear();
}

void PuzzleController::UncheckBoxCanDelete() {
  for (const auto& line : listDeleteLines)
    for (BlockController* b : line) b->onReturnCheckedBox();
  listDeleteLines.clear();
}

}  // namespace Tilora::Game::Play
