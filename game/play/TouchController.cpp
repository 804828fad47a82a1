#include "game/play/TouchController.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/common/Const.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"

namespace Tilora::Game::Play {

using namespace Tilora::Engine;

void TouchController::Awake() { WhatToHit = LayerMask::GetMask(Common::Const::SORTING_LAYER_PUZZLE); }

void TouchController::OnApplicationFocus(bool focused) {
  if (focused) return;
  // The held piece goes back by its own focus notice; here the hold itself ends.
  isDragging = false;
  puzzleListener = nullptr;
}

TouchController* TouchController::RegisterController(PlayManager* c) {
  controller = c;
  return this;
}

void TouchController::onUpdate() {
  if (Input::touchCount() == 0) return;
  Touch touch = Input::GetTouch(0);  // every other finger is ignored
  Vec3 position{touch.position.x, touch.position.y, 0.f};
  if (touch.phase == TouchPhase::Began) {
    onTouchDown(position);
  } else if (touch.phase == TouchPhase::Ended) {
    onDropPuzzle();
  } else if (isDragging) {
    onDragPuzzle(position);
  }
}

void TouchController::onTouchDown(Vec3 touchPosition) {
  // A piece still held from an earlier touch (one that was cancelled, or whose release was
  // lost) goes back to its slot first: only the touch that lifted a piece may move it.
  if (isDragging && puzzleListener) onReturnDefaultState();
  if (WhatToHit == 0) WhatToHit = LayerMask::GetMask(Common::Const::SORTING_LAYER_PUZZLE);
  if (controller && controller->IsPlayEffect()) return;
  Camera* cam = Camera::main();
  if (!cam) return;
  Vec3 w = cam->ScreenToWorldPoint(touchPosition);
  BoxCollider2D* hit = Physics2D::OverlapPoint(w.xy(), WhatToHit);
  if (!hit) return;
  auto* piece = hit->node()->GetComponent<PuzzleController>();
  if (!piece) return;
  puzzleListener = piece;
  piece->onSelect();
  isDragging = true;
}

void TouchController::onDragPuzzle(Vec3 pos) {
  if (puzzleListener) puzzleListener->onDrag(pos);
}

void TouchController::onDropPuzzle() {
  if (!puzzleListener) return;
  Interface::IPuzzle* piece = puzzleListener;
  piece->onDrop();
  isDragging = false;
  puzzleListener = nullptr;
}

void TouchController::onReturnDefaultState() {
  if (!puzzleListener) return;
  Interface::IPuzzle* piece = puzzleListener;
  piece->onReturnDefault();
  isDragging = false;
  puzzleListener = nullptr;
}

}  // namespace Tilora::Game::Play
