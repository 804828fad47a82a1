/*
 * Turns template JSON into the layer, order, tint and material that drawing and sorting use. Load
 * applies the members present and leaves the others as they were, passing colours and integers
 * through the two readers here. Malformed values mostly end in an exception, so a failed Load can
 * leave earlier members already set.
 */
#include "engine/render/Renderable.h"

#include "engine/core/Node.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace Tilora::Engine {

int Renderable::SortingLayerIndex(const std::string& name) {
  static const std::vector<std::string> layers{"Background", "Default", "Gameplay", "Puzzle", "Effect", "UI", "Popup", "Overlay"};
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == name) return static_cast<int>(i);
  // An unknown name sorts as "Default", index 1.
  return 1;
}

float Renderable::drawnAlpha() const { return m_color.a * (node() ? node()->groupAlpha() : 1.f); }

Color ReadColor(const nlohmann::json& j, Color def) {
  if (j.is_string()) {
    Color c;
    if (!Color::TryParseHtml(j.get<std::string>().c_str(), c)) throw std::runtime_error("bad colour " + j.dump());
    return c;
  }
  // An array of fewer than three numbers falls through to `def`.
  if (j.is_array() && j.size() >= 3)
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
  return def;
}

int ReadInt(const nlohmann::json& j, const char* what) {
  constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Tested first because the library also counts unsigned values as integers, and one above the
  // int64 range would wrap in that branch.
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)) return static_cast<int>(j.get<std::uint64_t>());
  } else if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v >= lo && v <= hi) return static_cast<int>(v);
  } else if (j.is_number_float()) {
    const double v = j.get<double>();  // a fraction is cut off, as a cast would
    // 2147483647.9 passes and becomes 2147483647; 2147483648.0 is refused, and NaN fails both
    // comparisons.
    if (v > lo - 1.0 && v < hi + 1.0) return static_cast<int>(v);
  }
  throw std::runtime_error(std::string("\"") + what + "\" must be a whole number in int range, not " + j.dump().substr(0, 40));
}

void Renderable::Load(const nlohmann::json& j) {
  if (j.contains("sortingLayer")) SetSortingLayerName(j["sortingLayer"].get<std::string>());
  if (j.contains("order")) m_sortingOrder = ReadInt(j["order"], "order");
  if (j.contains("color")) m_color = ReadColor(j["color"], m_color);
  if (j.contains("material")) m_material = Material::Load(j["material"].get<std::string>());
  if (j.contains("enabled")) SetEnabled(j["enabled"].get<bool>());
}

}  // namespace Tilora::Engine
