// Registers the game with the engine, all in one place: its component types, its scenes, the
// driver's `drag` command and the game's fields of `state`; and makes the online board's client
// the app owns and hands to the scenes.
#pragma once

#include <memory>
#include <string>

namespace Tilora::Game::Online {
class BoardClient;
}

namespace Tilora::Game::Common {

class GameSetup {
 public:
  // Safe to call more than once: every registration is by name, so a second one replaces the first.
  // `board` (owned by the caller, outliving the app's scenes) goes to both scenes and the driver's
  // `board`; without one the game has no online board.
  static void Register(Online::BoardClient* board = nullptr);
  // The client of the board at `server` (empty: the store's setting, else none; in a page, the
  // page's own origin), scoring records on the rules core with the game's pieces.
  static std::unique_ptr<Online::BoardClient> MakeBoard(const std::string& server);
};

}  // namespace Tilora::Game::Common
