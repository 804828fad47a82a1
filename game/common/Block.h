// A grid cell's coordinate, or a piece block's offset from the piece's first block, in cells: the
// rules core's value.
#pragma once

#include "game/rules/RuleTypes.h"

namespace Tilora::Game::Common {

using Rules::Block;

}  // namespace Tilora::Game::Common
