/*
 * Turns a game in progress into JSON text and back, and judges whether a record read back can be
 * rebuilt. ToJson writes the text by hand through the small append helpers, while FromJson parses
 * it with the JSON library and takes each member through a typed reader that reports failure
 * instead of throwing. SaveData and GetData join these two to the preference store. FromJson
 * checks form alone: types, 32-bit range and required members. Ranges, duplicates and the mode's
 * rules are left to IsPlayable, which a caller has to ask separately before using the indices and
 * codes in a record.
 */
#include "game/model/GameDataModel.h"

#include "engine/base/StdCompat.h"
#include "engine/prefs/Prefs.h"
#include "game/common/GameConfig.h"
#include "game/common/ModeTable.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <string_view>
#include <limits>
#include <set>
#include <utility>

namespace Tilora::Game::Model {

using nlohmann::json;

namespace {

// The float's shortest decimal form that reads back as the same float ("6.2" for 6.2f), with
// ".0" after a whole number, as JSON writers print floats.
void AppendFloat(std::string& out, float f) {
  if (!std::isfinite(f)) f = 0.f;  // never produced by the game; JSON has no such number
  char buf[32];
  const auto [end, ec] = Tilora::Engine::FloatToChars(buf, buf + sizeof buf, f);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  out += text;
  // An exponent form such as 1e+20 is already a JSON number and would be broken by a ".0" after
  // it, so "e" counts as well as the point.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void AppendInt(std::string& out, std::int32_t v) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room
  // and ec needs no look.
  char buf[16];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// `"name":value` members, the first without a comma.
void Member(std::string& out, const char* name, std::int32_t v, bool first = false) {
  if (!first) out += ',';
  out += '"';
  out += name;
  out += "\":";
  AppendInt(out, v);
}
// Chosen over the integer form by the field's type. It writes its comma unconditionally, so a
// float cannot be an object's first member.
void Member(std::string& out, const char* name, float v) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendFloat(out, v);
}

// Leaves out untouched on failure. A number written with a fraction, such as 5.0, is not an
// integer to the parser and is refused.
bool ReadInt(const json& o, const char* name, std::int32_t& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
    // The parser holds non-negative integers as unsigned. Reading one above the signed 64-bit
    // range as signed would wrap it, 18446744073709551615 becoming -1, so it is compared as
    // unsigned first.
    const auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(v);
    return true;
  }
  const auto v = it->get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool ReadFloat(const json& o, const char* name, float& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_number()) return false;
  const float f = static_cast<float>(it->get<double>());
  // Tested after the narrowing, because a number that is finite as a double, such as 1e300, does
  // not fit a float.
  if (!std::isfinite(f)) return false;
  out = f;
  return true;
}

bool ReadBool(const json& o, const char* name, bool& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool ReadString(const json& o, const char* name, std::string& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A member that may be absent (records written before it existed): absent is fine, present must
// read.
template <class T, class Read>
bool ReadOptional(const json& o, const char* name, T& out, Read read) {
  // An absent member leaves the field's default in place, for example -1 for previousBest.
  return !o.contains(name) || read(o, name, out);
}

bool ReadArray(const json& o, const char* name, const json*& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_array()) return false;
  // Points into the parsed document, so it is valid only while that document lives.
  out = &*it;
  return true;
}

// Both ends are allowed: -0.3 passes and -1.5 does not. A NaN fails both comparisons and is
// refused too.
bool TimeInRange(float t, float max) { return t >= -1.f && t <= max; }

}  // namespace

std::string GameDataModel::ToJson(const DataSaved& data) {
  // Written by hand, members in field order: a save runs on the main thread after every move.
  std::string out;
  // An estimate to avoid regrowing the string: 10 cells and 3 pieces reserve 160 + 1100 + 150 =
  // 1410 characters. A longer text still fits, at the cost of a reallocation.
  out.reserve(160 + data.listBlock.size() * 110 + data.listPuzzle.size() * 50);
  out += '{';
  Member(out, "totalScore", data.totalScore, true);
  Member(out, "life", data.life);
  Member(out, "totalTime", data.totalTime);
  Member(out, "rocketMoveCount", data.rocketMoveCount);
  Member(out, "otherMoveCount", data.otherMoveCount);
  out += ",\"listBlock\":[";
  for (std::size_t i = 0; i < data.listBlock.size(); ++i) {
    const RBlock& b = data.listBlock[i];
    out += i == 0 ? "{" : ",{";
    Member(out, "x", b.x, true);
    Member(out, "y", b.y);
    Member(out, "status", b.status);
    Member(out, "blockColor", b.blockColor);
    Member(out, "blockType", b.blockType);
    Member(out, "remainingTime", b.remainingTime);
    Member(out, "cooldownBomb", b.cooldownBomb);
    out += '}';
  }
  out += "],\"listPuzzle\":[";
  for (std::size_t i = 0; i < data.listPuzzle.size(); ++i) {
    const RPuzzle& p = data.listPuzzle[i];
    out += i == 0 ? "{" : ",{";
    Member(out, "levelId", p.levelId, true);
    Member(out, "puzzleId", p.puzzleId);
    Member(out, "color", p.color);
    Member(out, "angle", p.angle);
    out += '}';
  }
  out += ']';
  if (data.gameOver) {
    out += ",\"gameOver\":true,\"reason\":";
    // Goes through the library so that quotes and control characters in the text are escaped.
    out += json(data.reason).dump();
  }
  // The unknown value -1 is left out, and reading gives it back as the default.
  if (data.previousBest >= 0) Member(out, "previousBest", data.previousBest);
  // The move and revive counts are written along with the seed; without one they read back as 0.
  if (data.seed) {
    // In decimal as a string: no reader rounds a 64-bit seed.
    out += ",\"seed\":\"";
    out += std::to_string(*data.seed);
    out += '"';
    Member(out, "moves", data.moves);
    Member(out, "revives", data.revives);
  }
  if (!data.record.empty()) {
    out += ",\"record\":";
    out += json(data.record).dump();
  }
  out += '}';
  return out;
}

std::optional<DataSaved> GameDataModel::FromJson(const std::string& text) {
  // With exceptions turned off, broken text comes back as a discarded value, which the next line
  // tests.
  const json o = json::parse(text, nullptr, false);
  if (o.is_discarded() || !o.is_object()) return std::nullopt;
  DataSaved d;
  const json* blocks = nullptr;
  const json* pieces = nullptr;
  // The chain stops at the first member that fails. Once it has passed, blocks and pieces are set
  // and the loops below can follow them.
  if (!ReadInt(o, "totalScore", d.totalScore) || !ReadInt(o, "life", d.life) ||
      !ReadFloat(o, "totalTime", d.totalTime) || !ReadInt(o, "rocketMoveCount", d.rocketMoveCount) ||
      !ReadInt(o, "otherMoveCount", d.otherMoveCount) || !ReadArray(o, "listBlock", blocks) ||
      !ReadArray(o, "listPuzzle", pieces) || !ReadOptional(o, "gameOver", d.gameOver, ReadBool) ||
      !ReadOptional(o, "reason", d.reason, ReadString) || !ReadOptional(o, "previousBest", d.previousBest, ReadInt) ||
      !ReadOptional(o, "moves", d.moves, ReadInt) || !ReadOptional(o, "revives", d.revives, ReadInt) ||
      !ReadOptional(o, "record", d.record, ReadString))
    return std::nullopt;
  // A missing seed leaves the optional empty, which is different from a stored seed of 0.
  if (o.contains("seed")) {
    std::string seed;
    std::uint64_t value = 0;
    // Twenty digits is the length of the largest 64-bit value, 18446744073709551615.
    if (!ReadString(o, "seed", seed) || seed.empty() || seed.size() > 20) return std::nullopt;
    const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
    // A 20-digit number that is still too large sets ec, and trailing text such as "12a" ends the
    // conversion early; both are refused.
    if (ec != std::errc() || end != seed.data() + seed.size()) return std::nullopt;
    d.seed = value;
  }
  // One malformed cell refuses the whole record, so a game is not brought back with a hole in its
  // grid.
  for (const json& e : *blocks) {
    RBlock b;
    if (!e.is_object() || !ReadInt(e, "x", b.x) || !ReadInt(e, "y", b.y) || !ReadInt(e, "status", b.status) ||
        !ReadInt(e, "blockColor", b.blockColor) || !ReadInt(e, "blockType", b.blockType) ||
        !ReadFloat(e, "remainingTime", b.remainingTime) || !ReadInt(e, "cooldownBomb", b.cooldownBomb))
      return std::nullopt;
    d.listBlock.push_back(b);
  }
  for (const json& e : *pieces) {
    RPuzzle p;
    if (!e.is_object() || !ReadInt(e, "levelId", p.levelId) || !ReadInt(e, "puzzleId", p.puzzleId) ||
        !ReadInt(e, "color", p.color) || !ReadInt(e, "angle", p.angle))
      return std::nullopt;
    d.listPuzzle.push_back(p);
  }
  return d;
}

bool GameDataModel::IsPlayable(const DataSaved& data, Common::GameMod mode, int gridSize,
                               const std::vector<std::size_t>& groupSizes) {
  using Common::BlockType;
  const Common::ModeRules& rules = Common::ModeTable::Of(mode);
  constexpr auto kGameTime = static_cast<float>(GameConfig::GAME_TIME);
  constexpr auto kItemTime = static_cast<float>(GameConfig::MAX_TIME_IN_BOX);
  constexpr int kMaxBomb = GameConfig::MAX_COOLDOWN_BOMB_IN_BOX, kColors = Common::BLOCK_COLOR_COUNT;
  constexpr std::size_t kSlots = GameConfig::PUZZLE_POSITIONS.size();
  if (data.totalScore < 0 || data.totalScore > MAX_SCORE || data.life < 0 || data.life > GameConfig::LIFE ||
      data.rocketMoveCount < 0 || data.rocketMoveCount > MAX_MOVE_COUNT || data.otherMoveCount < 0 ||
      data.otherMoveCount > MAX_MOVE_COUNT || data.previousBest < -1 || data.moves < 0 || data.moves > MAX_MOVE_COUNT ||
      data.revives < 0 || data.revives > MAX_MOVE_COUNT)
    return false;
  if (data.gameOver) {
    // Saved as ended only while an offer is to come, and only for an end the mode has.
    const bool known = data.reason == GameConfig::NO_MOVE || (rules.countdown && data.reason == GameConfig::TIME_UP) ||
                       (rules.item == BlockType::BOMB && data.reason == GameConfig::BOMB_BLAST);
    if (!known || data.life < 1) return false;
  }
  // Modes without a countdown ignore the stored time, whatever it holds.
  if (rules.countdown && !TimeInRange(data.totalTime, kGameTime)) return false;
  std::set<std::pair<int, int>> cells;
  for (const RBlock& b : data.listBlock) {
    if (b.x < 0 || b.y < 0 || b.x >= gridSize || b.y >= gridSize) return false;
    // insert reports false when the cell was already there, so two records for one cell are
    // refused.
    if (!cells.insert({b.x, b.y}).second) return false;
    if (b.status != static_cast<int>(Common::BlockState::IS_CHECKED)) return false;
    if (b.blockColor < 0 || b.blockColor >= kColors) return false;
    // The stored number may match no enumerator; the default case catches that. Plain and rocket
    // cells are accepted in every mode, and their time and bomb fields are not looked at.
    switch (static_cast<BlockType>(b.blockType)) {
      case BlockType::NONE:
      case BlockType::ROCKET: break;
      case BlockType::TIME:
        if (rules.item != BlockType::TIME || !TimeInRange(b.remainingTime, kItemTime)) return false;
        break;
      case BlockType::BOMB:
        if (rules.item != BlockType::BOMB || b.cooldownBomb < 1 || b.cooldownBomb > kMaxBomb) return false;
        break;
      default: return false;
    }
  }
  if (data.listPuzzle.size() > kSlots) return false;
  for (const RPuzzle& p : data.listPuzzle) {
    // The group is checked before it is used as an index on the next line. With group sizes {3,
    // 5}, level 1 with puzzle 4 passes, while puzzle 5 or level 2 fails.
    if (p.levelId < 0 || static_cast<std::size_t>(p.levelId) >= groupSizes.size()) return false;
    if (p.puzzleId < 0 || static_cast<std::size_t>(p.puzzleId) >= groupSizes[static_cast<std::size_t>(p.levelId)])
      return false;
    if (p.color < 0 || p.color >= kColors || p.angle < 0 || p.angle > 3) return false;
  }
  return true;
}

// Stores the record as given; ranges are not checked on the way out.
void GameDataModel::SaveData(const std::string& keyPref, const DataSaved& data) {
  Engine::Prefs::SetString(keyPref, ToJson(data));
}

std::optional<DataSaved> GameDataModel::GetData(const std::string& keyPref) {
  const std::string text = Engine::Prefs::GetString(keyPref, "");
  if (text.empty()) return std::nullopt;
  auto data = FromJson(text);
  // Text that is present but unreadable is set aside under a reason, and the caller gets the same
  // empty result as for no saved game.
  if (!data) Engine::Prefs::SetAside(keyPref, "not a saved game");
  return data;
}

}  // namespace Tilora::Game::Model
