#include "game/common/ModeTable.h"

#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"

#include <array>

namespace Tilora::Game::Common {

namespace {
constexpr std::array<ModeRules, 3> kModes{{
    {GameMod::Classic, 10, false, BlockType::NONE, 0, Const::PREF_SAVE_CLASSICAL, "0best_score", "btnClassic"},
    {GameMod::Time, 8, true, BlockType::TIME, GameConfig::MAX_MOVE_TO_CREATE_TIME_ITEM, Const::PREF_SAVE_TIME,
     "1best_score", "btnTime"},
    {GameMod::Bomb, 8, false, BlockType::BOMB, GameConfig::MAX_MOVE_TO_CREATE_BOMB_ITEM, Const::PREF_SAVE_BOMB,
     "2best_score", "btnBomb"},
}};
}  // namespace

std::span<const ModeRules> ModeTable::All() { return kModes; }

const ModeRules& ModeTable::Of(GameMod mode) {
  for (const ModeRules& row : kModes)
    if (row.mode == mode) return row;
  return kModes.front();
}

const ModeRules& ModeTable::Current() { return Of(GameManager::Instance()->GameMod()); }

}  // namespace Tilora::Game::Common
