// The block colours in BlockColor order. The play controller holds the scene's palette and shows
// it while it lives; the palette lookup (ApplicationUtils::GetColor) reads the one shown.
#pragma once

#include "engine/core/Math.h"
#include "game/common/Enums.h"

namespace Tilora::Game::Common {

struct BlockPalette {
  Engine::Color yellow{0, 0, 0, 0};
  Engine::Color green{0, 0, 0, 0};
  Engine::Color purple{0, 0, 0, 0};
  Engine::Color blue{0, 0, 0, 0};
  Engine::Color magenta{0, 0, 0, 0};
  Engine::Color red{0, 0, 0, 0};

  // The colour of `color`; opaque white for any value outside the six.
  Engine::Color Of(BlockColor color) const;

  // The palette of the play scene that runs, or null when none does.
  static const BlockPalette* Shown();
  // Shows `palette` (null: none); its owner shows null before it goes.
  static void Show(const BlockPalette* palette);
};

}  // namespace Tilora::Game::Common
