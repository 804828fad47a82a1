// Registers the game with the engine: its scenes, its component types and its driver fields.
#pragma once

namespace Tilora::Game::Common {

class GameSetup {
 public:
  // Safe to call more than once.
  static void Register();
};

}  // namespace Tilora::Game::Common
