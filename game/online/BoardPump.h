// Runs the board client once a frame in whichever scene is up, and keeps the window's frames
// going while a request is under way, so that its answer is taken in at once, and in the last
// seconds before a retry.
#pragma once

#include "engine/core/Component.h"

namespace Tilora::Game::Online {

class BoardClient;

class BoardPump : public Engine::Component {
 public:
  explicit BoardPump(BoardClient* board) : client(board) {}
  void Update() override;
  bool Scheduled() const override;

 private:
  BoardClient* client;
};

}  // namespace Tilora::Game::Online
