// The game's enumerations; every value is stored and compared as its 32-bit integer. The ones the
// rules speak of are the rules core's own.
#pragma once

#include "game/rules/RuleTypes.h"

#include <cstdint>

namespace Tilora::Game::Common {

using Rules::BLOCK_COLOR_COUNT;
using Rules::BlockColor;
using Rules::BlockState;
using Rules::BlockType;
using Rules::ComboType;
using Rules::GameLevel;
using Rules::GameMod;
enum class GameState : std::int32_t { IS_PLAYING = 0, IS_PAUSED = 1, IS_GAME_OVER = 2 };

}  // namespace Tilora::Game::Common

// The popups of the home screen.
enum class PopupKey : std::int32_t { SETTING = 0, RATING = 1, STATS = 2 };
