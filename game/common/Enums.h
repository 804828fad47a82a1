// The game's enumerations; every value is stored and compared as its 32-bit integer.
#pragma once

#include <cstdint>

namespace Tilora::Game::Common {

enum class GameMod : std::int32_t { Classic = 0, Time = 1, Bomb = 2 };
enum class GameState : std::int32_t { IS_PLAYING = 0, IS_PAUSED = 1, IS_GAME_OVER = 2 };
enum class GameLevel : std::int32_t { VERY_EASY = 0, EASY = 1, MEDIUM = 2, HARD = 3, EXTREME = 4 };
enum class BlockColor : std::int32_t { YELLOW = 0, GREEN = 1, PURPLE = 2, BLUE = 3, MAGENTA = 4, RED = 5 };
// The palette: BlockColor runs from 0 to one below this.
inline constexpr std::int32_t BLOCK_COLOR_COUNT = 6;
enum class BlockType : std::int32_t { NONE = 0, ROCKET = 1, TIME = 2, BOMB = 3 };
enum class BlockState : std::int32_t { UN_CHECK = 0, IS_CHECKING = 1, IS_CHECKED = 2 };
enum class ComboType : std::int32_t { COOL = 0, GREAT = 1, AMAZING = 2, PERFECT = 3, EXCELLENT = 4 };

}  // namespace Tilora::Game::Common

// The popups of the home screen.
enum class PopupKey : std::int32_t { SETTING = 0, RATING = 1, STATS = 2 };
