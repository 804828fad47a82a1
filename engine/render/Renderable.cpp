#include "engine/render/Renderable.h"

#include <stdexcept>
#include <vector>

namespace Tilora::Engine {

int Renderable::SortingLayerIndex(const std::string& name) {
  static const std::vector<std::string> layers{"Background", "Default", "Gameplay", "Puzzle", "Effect", "UI", "Popup", "Overlay"};
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == name) return static_cast<int>(i);
  return 1;
}

Color ReadColor(const nlohmann::json& j, Color def) {
  if (j.is_string()) {
    Color c;
    if (!Color::TryParseHtml(j.get<std::string>().c_str(), c)) throw std::runtime_error("bad colour " + j.dump());
    return c;
  }
  if (j.is_array() && j.size() >= 3)
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.f};
  return def;
}

void Renderable::Load(const nlohmann::json& j) {
  if (j.contains("sortingLayer")) m_sortingLayer = j["sortingLayer"].get<std::string>();
  if (j.contains("order")) m_sortingOrder = j["order"].get<int>();
  if (j.contains("color")) m_color = ReadColor(j["color"], m_color);
  if (j.contains("material")) m_material = Material::Load(j["material"].get<std::string>());
  if (j.contains("enabled")) SetEnabled(j["enabled"].get<bool>());
}

}  // namespace Tilora::Engine
