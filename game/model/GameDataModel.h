// The saved game's text form and its place in the preference store: one compact JSON object,
// members in field order, read back in any order, and checked before a game is rebuilt from it.
#pragma once

#include "game/common/Enums.h"
#include "game/model/DataSaved.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Game::Model {

class GameDataModel {
 public:
  // Stores the JSON text of `data` under `keyPref`.
  static void SaveData(const std::string& keyPref, const DataSaved& data);
  // The record under `keyPref`; none when the key is absent or empty. The text stays stored:
  // a game is kept until it is replaced or discarded. Text that is not a record is set aside.
  static std::optional<DataSaved> GetData(const std::string& keyPref);

  // The largest score and move counter a record may hold: far above any game played, and far
  // enough below the 32-bit limit that no move of a restored game can carry it past.
  static constexpr std::int32_t MAX_SCORE = 1'000'000'000;
  static constexpr std::int32_t MAX_MOVE_COUNT = 1'000'000'000;

  // The record's members in field order; "gameOver" and "reason" only for an ended game,
  // "previousBest" only once it is known.
  static std::string ToJson(const DataSaved& data);
  // None unless the text is one object with every member of the record, integers where the
  // record has integers (32-bit) and finite numbers where it has floats. The ended game's
  // members and the best to beat may be missing (older records), not of another type.
  static std::optional<DataSaved> FromJson(const std::string& text);

  // Whether a game of `mode` can be rebuilt from the record: cells on its `gridSize` grid (one
  // record a cell, filled, a known colour, an item the mode has, a bomb count of 1 to 9, a time
  // item's seconds within 20), at most three pieces naming existing templates (`groupSizes[k]`
  // templates in group k) with a known colour and an orientation code of 0 to 3, continues of 0
  // to GameConfig::LIFE, a score and counters from 0 to their maximum, and a countdown within the
  // game's time. A time up to a second below zero means no time left: a frame can end just past
  // zero. An ended game has an offer left (a life) and one of the mode's own reasons.
  static bool IsPlayable(const DataSaved& data, Common::GameMod mode, int gridSize,
                         const std::vector<std::size_t>& groupSizes);
};

}  // namespace Tilora::Game::Model
