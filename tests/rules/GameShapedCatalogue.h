// A small piece catalogue shaped as the game's: small bars first, then squares and corners, long
// bars, the 3 x 3. Tests of whole games on the core deal from it.
#pragma once

#include "game/rules/Piece.h"

namespace Tilora::Game::Rules::Testing {

inline PieceCatalogue GameShapedCatalogue() {
  PieceCatalogue c;
  c.groups = {{{{0, 0}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
              {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {0, 1}, {1, 0}}},
              {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
              {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}}};
  return c;
}

}  // namespace Tilora::Game::Rules::Testing
