// What Escape (or a controller's B) means on a screen with nothing lifted: the close (or cancel)
// button of whatever is on top, else its home button, pressed as a finger would press it.
#pragma once

namespace Tilora::Game::Common {

class BackButton {
 public:
  // Presses the reachable "btnClose", else "btnCancel", else "btnHome"; false when none is there.
  static bool Press();
};

}  // namespace Tilora::Game::Common
