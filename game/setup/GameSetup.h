// Registers the game with the engine, all in one place: its component types, its scenes, the
// driver's `drag` command and the game's fields of `state`.
#pragma once

namespace Tilora::Game::Common {

class GameSetup {
 public:
  // Safe to call more than once: every registration is by name, so a second one replaces the first.
  static void Register();
};

}  // namespace Tilora::Game::Common
