// A piece: a rigid group of same-coloured blocks dragged from the tray onto the grid. Holds its
// shape in its current orientation, its two looks (resting, lifted), the slide back to its
// slot, its selectable/greyed switch, and what happens while it is held and dropped.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "game/common/Block.h"
#include "game/common/Enums.h"
#include "game/play/IPuzzle.h"

#include <cstdint>
#include <vector>

namespace Tilora::Engine {
class Node;
class BoxCollider2D;
class SpriteRenderer;
}  // namespace Tilora::Engine
namespace Tilora::Game::Interface {
class IPuzzleManager;
}

namespace Tilora::Game::Play {

class BlockController;

class PuzzleController : public Engine::Component, public Interface::IPuzzle {
 public:
  // The look of a piece that fits nowhere, picked while the game runs.
  static constexpr const char* GREYED_SPRITE = "Play/Puzzle/BlockGreyed";

  // Block offsets from the first block, in cells, for the current orientation.
  const std::vector<Common::Block>& ListBlock() const { return listBlock; }
  std::int32_t LevelId() const { return levelId; }
  void SetLevelId(std::int32_t v) { levelId = v; }
  std::int32_t PuzzleId() const { return puzzleId; }
  void SetPuzzleId(std::int32_t v) { puzzleId = v; }
  Common::BlockColor PuzzleType() const { return puzzleType; }
  std::int32_t Angle() const { return angle; }

  // Engine notices.
  void Awake() override;
  void OnApplicationFocus(bool focused) override;

  // The slot (tray-local) this piece rests in; slides there from wherever it is.
  void SetOriginalPostion(Engine::Vec3 pos);
  void SetPuzzleType(Common::BlockColor puzzleType);
  // Orients the blocks by code 0..3 (0 as built, 1 and 3 the diagonal mirror images, 2 the
  // half turn) starting from the template's own block positions, and recomputes ListBlock.
  void RotatePuzzle(std::int32_t angle);
  void ReturnToOrgState();     // resting look
  void ChangeToMovingState();  // lifted look: cell-sized, drawn above the board
  Engine::Routine ReturnOrgPos();
  // Selectable and in colour, or greyed (full-size grey blocks, a little dimmed) and untouchable.
  void SetAllowRaycast(bool isAllowed);
  void SetCollider(bool isEnabled);
  void SetListener(Interface::IPuzzleManager* l) { listener = l; }
  // Where a finger must be (world) for onDrag to put the first block over `target`, the piece
  // as it is drawn now (lifted: it floats half its height plus the drag distance above).
  Engine::Vec3 FingerFor(Engine::Vec3 target) const;

  // IPuzzle.
  void onSelect() override;
  void onDrop() override;
  void onDrag(Engine::Vec3 touchPosition) override;
  void onReturnDefault() override;

  // Preview clearing: ghost cells first, then the lines they completed.
  void UncheckBoxFilled();
  void UncheckBoxCanDelete();

  // Read access for the tray, the driver and tests.
  Engine::Vec3 OrgPosition() const { return orgPosition; }
  Engine::Vec3 OrgScale() const { return orgScale; }
  Interface::IPuzzleManager* Listener() const { return listener; }
  Engine::BoxCollider2D* Collider() const { return m_collider; }
  // True while the piece can be picked up (it fits somewhere on the grid).
  bool IsSelectable() const;
  Engine::Node* TargetBlock() const { return targetBlock; }
  const std::vector<BlockController*>& ListFillBoxes() const { return listFillBoxes; }
  const std::vector<std::vector<BlockController*>>& ListDeleteLines() const { return listDeleteLines; }
  bool IsSliding() const;

 private:
  // The blocks' size at rest: full.
  void SetRestingBlockScale();
  // The block sprite of the piece's colour.
  Engine::Sprite::Ptr ColorSprite() const;

  Engine::Vec3 orgPosition{};
  Engine::Node* m_transform = nullptr;
  Engine::Vec3 orgScale{1.f, 1.f, 1.f};
  std::vector<Common::Block> listBlock;
  int WhatToHit = 0;
  Engine::Node* targetBlock = nullptr;
  std::vector<BlockController*> listFillBoxes;
  std::vector<std::vector<BlockController*>> listDeleteLines;
  Interface::IPuzzleManager* listener = nullptr;
  Engine::BoxCollider2D* m_collider = nullptr;
  std::int32_t levelId = 0;
  std::int32_t puzzleId = 0;
  Common::BlockColor puzzleType = Common::BlockColor::YELLOW;
  std::int32_t angle = 0;
  Engine::RoutineId returnDefaultRoutine = 0;
  // The blocks' local positions as the template built them; every orientation starts here,
  // so a piece object reused from the pool shows exactly the code it was given.
  std::vector<Engine::Vec3> templatePositions;
  // The blocks' sprite renderers, in child order (a piece's children never change).
  std::vector<Engine::SpriteRenderer*> blockRenderers;
};

}  // namespace Tilora::Game::Play
