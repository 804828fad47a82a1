#include "game/model/GameDataModel.h"

#include "engine/prefs/Prefs.h"
#include "game/common/GameConfig.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

namespace Tilora::Game::Model {

using nlohmann::json;

namespace {

// The double whose shortest decimal form is the float's own shortest form, so that 6.2f is
// written "6.2" and reads back as 6.2f.
double FloatNumber(float f) {
  if (!std::isfinite(f)) return 0.0;  // never produced by the game; JSON has no such number
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return f;
  *end = '\0';
  const double d = std::strtod(buf, nullptr);
  return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

bool ReadInt(const json& o, const char* name, std::int32_t& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_number_integer()) return false;
  if (it->is_number_unsigned()) {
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
  if (!std::isfinite(f)) return false;
  out = f;
  return true;
}

bool ReadArray(const json& o, const char* name, const json*& out) {
  auto it = o.find(name);
  if (it == o.end() || !it->is_array()) return false;
  out = &*it;
  return true;
}

bool TimeInRange(float t, float max) { return t >= -1.f && t <= max; }

}  // namespace

std::string GameDataModel::ToJson(const DataSaved& data) {
  // nlohmann's ordered_json keeps members in the order they are added: the field order.
  nlohmann::ordered_json o;
  o["totalScore"] = data.totalScore;
  o["life"] = data.life;
  o["totalTime"] = FloatNumber(data.totalTime);
  o["rocketMoveCount"] = data.rocketMoveCount;
  o["otherMoveCount"] = data.otherMoveCount;
  auto& blocks = o["listBlock"] = nlohmann::ordered_json::array();
  for (const RBlock& b : data.listBlock) {
    nlohmann::ordered_json e;
    e["x"] = b.x;
    e["y"] = b.y;
    e["status"] = b.status;
    e["blockColor"] = b.blockColor;
    e["blockType"] = b.blockType;
    e["remainingTime"] = FloatNumber(b.remainingTime);
    e["cooldownBomb"] = b.cooldownBomb;
    blocks.push_back(std::move(e));
  }
  auto& pieces = o["listPuzzle"] = nlohmann::ordered_json::array();
  for (const RPuzzle& p : data.listPuzzle) {
    nlohmann::ordered_json e;
    e["levelId"] = p.levelId;
    e["puzzleId"] = p.puzzleId;
    e["color"] = p.color;
    e["angle"] = p.angle;
    pieces.push_back(std::move(e));
  }
  return o.dump();
}

std::optional<DataSaved> GameDataModel::FromJson(const std::string& text) {
  const json o = json::parse(text, nullptr, false);
  if (o.is_discarded() || !o.is_object()) return std::nullopt;
  DataSaved d;
  const json* blocks = nullptr;
  const json* pieces = nullptr;
  if (!ReadInt(o, "totalScore", d.totalScore) || !ReadInt(o, "life", d.life) ||
      !ReadFloat(o, "totalTime", d.totalTime) || !ReadInt(o, "rocketMoveCount", d.rocketMoveCount) ||
      !ReadInt(o, "otherMoveCount", d.otherMoveCount) || !ReadArray(o, "listBlock", blocks) ||
      !ReadArray(o, "listPuzzle", pieces))
    return std::nullopt;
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
  using Common::GameMod;
  constexpr auto kGameTime = static_cast<float>(GameConfig::GAME_TIME);
  constexpr auto kItemTime = static_cast<float>(GameConfig::MAX_TIME_IN_BOX);
  constexpr int kMaxBomb = GameConfig::MAX_COOLDOWN_BOMB_IN_BOX, kColors = 6;
  constexpr std::size_t kSlots = GameConfig::PUZZLE_POSITIONS.size();
  if (data.totalScore < 0 || data.life < 0 || data.life > GameConfig::LIFE || data.rocketMoveCount < 0 ||
      data.otherMoveCount < 0)
    return false;
  if (mode == GameMod::Time && !TimeInRange(data.totalTime, kGameTime)) return false;
  std::set<std::pair<int, int>> cells;
  for (const RBlock& b : data.listBlock) {
    if (b.x < 0 || b.y < 0 || b.x >= gridSize || b.y >= gridSize) return false;
    if (!cells.insert({b.x, b.y}).second) return false;
    if (b.status != static_cast<int>(Common::BlockState::IS_CHECKED)) return false;
    if (b.blockColor < 0 || b.blockColor >= kColors) return false;
    switch (static_cast<BlockType>(b.blockType)) {
      case BlockType::NONE:
      case BlockType::ROCKET: break;
      case BlockType::TIME:
        if (mode != GameMod::Time || !TimeInRange(b.remainingTime, kItemTime)) return false;
        break;
      case BlockType::BOMB:
        if (mode != GameMod::Bomb || b.cooldownBomb < 1 || b.cooldownBomb > kMaxBomb) return false;
        break;
      default: return false;
    }
  }
  if (data.listPuzzle.size() > kSlots) return false;
  for (const RPuzzle& p : data.listPuzzle) {
    if (p.levelId < 0 || static_cast<std::size_t>(p.levelId) >= groupSizes.size()) return false;
    if (p.puzzleId < 0 || static_cast<std::size_t>(p.puzzleId) >= groupSizes[static_cast<std::size_t>(p.levelId)])
      return false;
    if (p.color < 0 || p.color >= kColors || p.angle < 0 || p.angle > 3) return false;
  }
  return true;
}

void GameDataModel::SaveData(const std::string& keyPref, const DataSaved& data) {
  Engine::Prefs::SetString(keyPref, ToJson(data));
}

std::optional<DataSaved> GameDataModel::GetData(const std::string& keyPref) {
  const std::string text = Engine::Prefs::GetString(keyPref, "");
  if (text.empty()) return std::nullopt;
  auto data = FromJson(text);
  if (!data) Engine::Prefs::SetString(keyPref, "");
  return data;
}

}  // namespace Tilora::Game::Model
