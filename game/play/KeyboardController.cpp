#include "game/play/KeyboardController.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/input/KeyInput.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/FocusNavigator.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/BackButton.h"
#include "game/common/GameManager.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TouchController.h"

#include <algorithm>
#include <memory>

namespace Tilora::Game::Play {

using namespace Tilora::Engine;
using Common::Const;
using Common::GameState;

namespace {
// How far a lifted piece floats above its cells, in cells.
constexpr float kLift = 0.28f;
// A piece that does not fit where it is held is drawn this opaque.
constexpr float kNoFitAlpha = 0.55f;

void SetPieceAlpha(PuzzleController* piece, float alpha) {
  for (const auto& child : piece->node()->children())
    if (auto* sr = child->GetComponent<SpriteRenderer>()) {
      Color c = sr->color();
      c.a = alpha;
      sr->SetColor(c);
    }
}
}  // namespace

KeyboardController* KeyboardController::RegisterController(PlayManager* c) {
  controller = c;
  return this;
}

void KeyboardController::OnApplicationFocus(bool focused) {
  if (focused || !held) return;
  Release(held);
  held = nullptr;
  ShowLift();
}

int KeyboardController::HeldSlot() const {
  const auto& list = controller->PuzzleManager()->ListPuzzles();
  auto it = std::find(list.begin(), list.end(), held);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool KeyboardController::OnBoard(int c, int r) const {
  const auto& cells = controller->GridManager()->ListBlock();
  for (const auto& b : held->ListBlock()) {
    int x = c + b.x, y = r + b.y;
    if (x < 0 || y < 0 || x >= static_cast<int>(cells.size()) || y >= static_cast<int>(cells[0].size())) return false;
  }
  return true;
}

void KeyboardController::PlaceAt(int c, int r) {
  col = c;
  row = r;
  // The drag path: the finger goes where it would have to be for the first block to lie over
  // the cell, and the piece follows it, building the ghost and the line glow.
  Node* cell = controller->GridManager()->ListBlock()[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)]->node();
  Vec3 target = cell->position();
  Vec3 screen = Camera::main()->WorldToScreenPoint(held->FingerFor(target));
  held->onDrag({screen.x, screen.y, 0.f});
  // Then raised off the cells (the ghost and the hit test stay on them).
  const float cellHeight = cell->GetComponent<SpriteRenderer>() ? cell->GetComponent<SpriteRenderer>()->bounds().size().y : 0.f;
  held->node()->SetPosition(held->node()->position() + Vec3{0.f, cellHeight * kLift, 0.f});
}

void KeyboardController::Release(PuzzleController* piece) { SetPieceAlpha(piece, 1.f); }

void KeyboardController::ShowLift() {
  const Shown now = held ? Shown{held, col, row, !held->ListFillBoxes().empty()} : Shown{};
  if (now == shown) return;
  shown = now;
  if (!marks) marks = node()->AddChild(std::make_unique<Node>("liftMarks"));
  const auto& cells = controller->GridManager()->ListBlock();
  const std::size_t n = held ? held->ListBlock().size() : 0;
  while (marks->childCount() < n) {
    auto mark = std::make_unique<Node>("mark");
    mark->AddComponent<SpriteRenderer>();
    marks->AddChild(std::move(mark));
  }
  const Sprite::Ptr art = Sprite::Load(now.fits ? LIFT_SHADOW_SPRITE : NO_FIT_SPRITE);
  for (std::size_t i = 0; i < marks->childCount(); ++i) {
    Node* mark = marks->GetChild(i);
    if (i >= n) {
      if (mark->activeSelf()) mark->SetActive(false);
      continue;
    }
    const Common::Block b = held->ListBlock()[i];
    Node* cell = cells[static_cast<std::size_t>(col + b.x)][static_cast<std::size_t>(row + b.y)]->node();
    auto* sr = mark->GetComponent<SpriteRenderer>();
    sr->SetSprite(art);
    // A shadow lies on the board under the piece; the no-fit marks show over it.
    sr->SetSortingLayerName(now.fits ? Const::SORTING_LAYER_GAMEPLAY : "Effect");
    sr->SetSortingOrder(now.fits ? 6 : 0);
    mark->SetPosition(cell->position());
    mark->SetLocalScale(cell->lossyScale());
    if (!mark->activeSelf()) mark->SetActive(true);
  }
  if (held) SetPieceAlpha(held, now.fits ? 1.f : kNoFitAlpha);
}

void KeyboardController::Lift(int slot) {
  if (controller->IsPlayEffect()) return;
  if (controller->TouchController() && controller->TouchController()->IsDragging()) return;
  const auto& list = controller->PuzzleManager()->ListPuzzles();
  if (slot < 0 || slot >= static_cast<int>(list.size())) return;
  PuzzleController* piece = list[static_cast<std::size_t>(slot)];
  if (piece == held || !piece->IsSelectable() || piece->ListBlock().empty()) return;
  if (held) Return();
  held = piece;
  piece->onSelect();
  // Over the cell of the last drop, else with the piece's box in the middle of the board;
  // either way pulled in to lie wholly on the board.
  const auto& cells = controller->GridManager()->ListBlock();
  const int w = static_cast<int>(cells.size()), h = static_cast<int>(cells[0].size());
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& b : piece->ListBlock()) {
    minX = std::min(minX, b.x), maxX = std::max(maxX, b.x);
    minY = std::min(minY, b.y), maxY = std::max(maxY, b.y);
  }
  int c = lastCol >= 0 ? lastCol : (w - (maxX - minX + 1)) / 2 - minX;
  int r = lastRow >= 0 ? lastRow : (h - (maxY - minY + 1)) / 2 - minY;
  c = std::clamp(c, -minX, std::max(-minX, w - 1 - maxX));
  r = std::clamp(r, -minY, std::max(-minY, h - 1 - maxY));
  PlaceAt(c, r);
}

void KeyboardController::Move(int dx, int dy) {
  if (!held || !OnBoard(col + dx, row + dy)) return;
  PlaceAt(col + dx, row + dy);
}

void KeyboardController::Drop() {
  if (!held) return;
  if (held->ListFillBoxes().empty()) {
    auto* audio = Common::GameManager::InstanceAudio();
    audio->PlaySound(audio->clipDroppedFail, 1.f);
    return;
  }
  PuzzleController* piece = held;
  held = nullptr;
  lastCol = col;
  lastRow = row;
  Release(piece);
  piece->onDrop();
  ShowLift();
}

void KeyboardController::Return() {
  if (!held) return;
  PuzzleController* piece = held;
  held = nullptr;
  Release(piece);
  piece->onReturnDefault();
  ShowLift();
}

void KeyboardController::onUpdate() {
  const GameState status = controller->GameStatus();
  // A lifted piece lives only in play; a finger going down takes over from the keys.
  const bool touched = Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began;
  if (held && (status != GameState::IS_PLAYING || touched || HeldSlot() < 0)) Return();

  ScoreManager* score = controller->ScoreManager();
  for (const auto& p : KeyInput::Presses()) {
    auto is = [&](const char* key, int mods = 0) { return KeyInput::Is(p, key, mods); };
    const GameState now = controller->GameStatus();
    if (is("M")) {
      score->onTurnMusic();
    } else if (is("N")) {
      score->onTurnSound();
    } else if (is("P") || is("Pause")) {
      Return();
      if (now != GameState::IS_GAME_OVER) score->onPause();
    } else if (is("Escape")) {
      if (held) Return();
      else if (now == GameState::IS_GAME_OVER) Common::BackButton::Press();
      else score->onPause();
    } else if (now != GameState::IS_PLAYING) {
      continue;  // the rest is play; in a panel or popup the focus ring has the keys
    } else if (is("1") || is("2") || is("3")) {
      Lift(p.key[0] - '1');
    } else if (is("Tab") || is("Tab", KeyInput::kShift)) {
      const int n = static_cast<int>(controller->PuzzleManager()->ListPuzzles().size());
      const int step = p.mods == KeyInput::kShift ? n - 1 : 1;
      // The next piece that can be lifted, from the lifted one (or from before the first).
      int from = held ? HeldSlot() : (step == 1 ? n - 1 : 0);
      for (int i = 1; i <= n && n > 0; ++i) {
        int s = (from + step * i) % n;
        PuzzleController* piece = controller->PuzzleManager()->ListPuzzles()[static_cast<std::size_t>(s)];
        if (piece == held || !piece->IsSelectable()) continue;
        Lift(s);
        break;
      }
    } else if (is("Left") || is("A")) {
      Move(-1, 0);
    } else if (is("Right") || is("D")) {
      Move(1, 0);
    } else if (is("Up") || is("W")) {
      Move(0, 1);
    } else if (is("Down") || is("S")) {
      Move(0, -1);
    } else if (is("Return") || is("Space")) {
      Drop();
    }
  }
  // While a game is played the keys are the game's; in the pause panel and the game-over
  // screens the focus ring takes them.
  if (controller->GameStatus() == GameState::IS_PLAYING) FocusNavigator::ClaimKeys();
  ShowLift();
}

}  // namespace Tilora::Game::Play
