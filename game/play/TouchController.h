// Turns the first finger on the screen into lift, drag and drop calls on the piece it holds.
// Polled once a frame by the play controller while the game is being played.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Game::Interface {
class IPuzzle;
}

namespace Tilora::Game::Play {

class PlayManager;

class TouchController : public Engine::Component {
 public:
  void Awake() override;
  // A focus loss ends the hold: the piece sends itself back (its own notice), and the
  // dispatcher forgets it so a later move cannot pick it up again.
  void OnApplicationFocus(bool focused) override;

  TouchController* RegisterController(PlayManager* controller);
  void onUpdate();
  void onTouchDown(Engine::Vec3 touchPosition);
  void onDragPuzzle(Engine::Vec3 pos);
  void onDropPuzzle();
  void onReturnDefaultState();
  void RegisterListener(Interface::IPuzzle* listener) { puzzleListener = listener; }
  void RemoveListener() { puzzleListener = nullptr; }

  bool IsDragging() const { return isDragging; }
  Interface::IPuzzle* PuzzleListener() const { return puzzleListener; }

 private:
  bool isDragging = false;
  int WhatToHit = 0;
  PlayManager* controller = nullptr;
  Interface::IPuzzle* puzzleListener = nullptr;
};

}  // namespace Tilora::Game::Play
