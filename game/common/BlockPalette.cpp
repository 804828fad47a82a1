/*
 * Looks a colour up by enumerator, so reordering BlockColor cannot mix up the fields, and shares
 * one palette pointer across the process without owning it.
 */
#include "game/common/BlockPalette.h"

namespace Tilora::Game::Common {

namespace {
const BlockPalette* s_shown = nullptr;
}  // namespace

Engine::Color BlockPalette::Of(BlockColor color) const {
  switch (color) {
    case BlockColor::YELLOW: return yellow;
    case BlockColor::GREEN: return green;
    case BlockColor::PURPLE: return purple;
    case BlockColor::BLUE: return blue;
    case BlockColor::MAGENTA: return magenta;
    case BlockColor::RED: return red;
  }
  // Sits after the switch, not in a default, so compilers can still warn of an unhandled
  // enumerator.
  return {1.f, 1.f, 1.f, 1.f};
}

const BlockPalette* BlockPalette::Shown() { return s_shown; }

void BlockPalette::Show(const BlockPalette* palette) { s_shown = palette; }

}  // namespace Tilora::Game::Common
