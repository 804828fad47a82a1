// Keyboard (and game controller) play on the play screen: 1 2 3 or Tab / Shift+Tab lift a
// tray piece over the board, the arrows or WASD move it a cell at a time, Return or Space drop
// it, Escape sends it back (or pauses, or resumes), P pauses, M and N switch music and sound.
// It moves the piece through the same lift, drag and drop calls a finger makes. Polled once a
// frame by the play controller, in every game state. A lifted piece floats a little above the
// cells it would fill, with a shadow on them; where it does not fit it turns see-through and
// those cells carry a red ring and cross.
#pragma once

#include "engine/core/Component.h"

namespace Tilora::Game::Play {

class PlayManager;
class PuzzleController;

class KeyboardController : public Engine::Component {
 public:
  // The marks under a lifted piece: where it would land, or that it fits nowhere there.
  static constexpr const char* LIFT_SHADOW_SPRITE = "Play/Puzzle/LiftShadow";
  static constexpr const char* NO_FIT_SPRITE = "Play/Puzzle/NoFit";
  KeyboardController* RegisterController(PlayManager* controller);
  // A focus loss sends the piece back by its own notice; here the hold ends too.
  void OnApplicationFocus(bool focused) override;

  void onUpdate();
  // Lifts the piece of `slot` (sending back one already lifted); nothing for an empty slot, a
  // greyed piece, while lines are clearing or while a finger holds a piece.
  void Lift(int slot);
  // Moves the lifted piece by whole cells, as far as it stays on the board.
  void Move(int dx, int dy);
  // Drops the lifted piece where its ghost shows; where it does not fit, the fail sound and the
  // piece stays lifted.
  void Drop();
  // Sends the lifted piece back to its slot.
  void Return();

  PuzzleController* Held() const { return held; }
  int HeldSlot() const;
  int Column() const { return col; }
  int Row() const { return row; }

 private:
  void PlaceAt(int c, int r);
  bool OnBoard(int c, int r) const;
  // The lifted piece's look on the board (marks under it, its opacity), or none.
  void ShowLift();
  // Ends the hold of `piece`, giving it back its own look.
  static void Release(PuzzleController* piece);

  PlayManager* controller = nullptr;
  PuzzleController* held = nullptr;
  int col = -1, row = -1;          // the cell under the lifted piece's first block
  int lastCol = -1, lastRow = -1;  // the cell of the last keyboard drop
  // The shadows or no-fit marks, one child per block of the lifted piece, and what they show.
  Engine::Node* marks = nullptr;
  struct Shown {
    const PuzzleController* piece = nullptr;
    int col = -1, row = -1;
    bool fits = false;
    bool operator==(const Shown&) const = default;
  };
  Shown shown{};
};

}  // namespace Tilora::Game::Play
