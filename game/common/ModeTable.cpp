#include "game/common/ModeTable.h"

#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/rules/RuleConfig.h"

#include <array>
#include <cctype>

namespace Tilora::Game::Common {

namespace {
// A mode more is a row more: the size follows the rows.
using Rules::RuleOf;
constexpr const Rules::ModeRule& kClassic = RuleOf(GameMod::Classic);
constexpr const Rules::ModeRule& kTime = RuleOf(GameMod::Time);
constexpr const Rules::ModeRule& kBomb = RuleOf(GameMod::Bomb);
constexpr const Rules::ModeRule& kDaily = RuleOf(GameMod::Daily);
// The board, the countdown and the item of each row are the rules core's.
constexpr auto kModes = std::to_array<ModeRules>({
    {GameMod::Classic, "Classic", kClassic.gridSize, kClassic.countdown, kClassic.item, kClassic.itemMoves, Const::PREF_SAVE_CLASSICAL,
     "0best_score", "btnClassic", "Fill rows and columns. Clear the board!", "stats_classic"},
    {GameMod::Time, "Time", kTime.gridSize, kTime.countdown, kTime.item, kTime.itemMoves, Const::PREF_SAVE_TIME, "1best_score", "btnTime",
     "180 seconds. Clear lines to win time!", "stats_time"},
    {GameMod::Bomb, "Bomb", kBomb.gridSize, kBomb.countdown, kBomb.item, kBomb.itemMoves, Const::PREF_SAVE_BOMB, "2best_score", "btnBomb",
     "Clear the bombs before they blast!", "stats_bomb"},
    // One game a day: each day keeps its own game in progress (the save key and the date) and
    // records (DailyChallenge); the best score key holds the best of any day.
    {GameMod::Daily, "Daily", kDaily.gridSize, kDaily.countdown, kDaily.item, kDaily.itemMoves, Const::PREF_SAVE_DAILY, "3best_score",
     "btnDaily", "A new puzzle every day. Earn three stars!", "stats_daily"},
});

// The cast to unsigned char matters: std::tolower is undefined for a negative char.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

std::span<const ModeRules> ModeTable::All() { return kModes; }

const ModeRules& ModeTable::Of(GameMod mode) {
  for (const ModeRules& row : kModes)
    if (row.mode == mode) return row;
  // The order of the rows counts here, as whichever comes first is the fallback.
  return kModes.front();
}

const ModeRules& ModeTable::Current() { return Of(GameManager::Instance()->GameMod()); }

const ModeRules* ModeTable::Named(std::string_view name) {
  // Only the table's side is lowered, so the caller must pass lower case: "time" finds its row,
  // "Time" finds none.
  for (const ModeRules& row : kModes)
    if (Lower(row.name) == name) return &row;
  return nullptr;
}

std::string ModeTable::LowerName(const ModeRules& row) { return Lower(row.name); }

std::string ModeTable::RecordKey(const ModeRules& row) { return row.saveKey + std::string("_record"); }

std::string ModeTable::NameList() {
  std::string list;
  for (std::size_t i = 0; i < kModes.size(); ++i) {
    // The last name gets " or " and the ones between get a comma: with three rows, i = 1 adds ", "
    // and i = 2 adds " or ". A single row would get neither.
    if (i > 0) list += i + 1 == kModes.size() ? " or " : ", ";
    list += Lower(kModes[i].name);
  }
  return list;
}

}  // namespace Tilora::Game::Common
