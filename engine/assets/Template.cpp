#include "engine/assets/Template.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <map>
#include <stdexcept>

namespace Tilora::Engine {

namespace {

Vec3 ReadVec3(const nlohmann::json& j, Vec3 def) {
  if (j.is_number()) return {j.get<float>(), j.get<float>(), j.get<float>()};
  if (!j.is_array() || j.size() < 2) return def;
  return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : def.z};
}

void ApplyNodeFields(Node& n, const nlohmann::json& j) {
  if (j.contains("name")) n.SetName(j["name"].get<std::string>());
  if (j.contains("layer")) n.SetLayer(j["layer"].get<std::string>());
  if (j.contains("position")) n.SetLocalPosition(ReadVec3(j["position"], {}));
  if (j.contains("rotation")) n.SetLocalRotation(j["rotation"].get<float>());
  if (j.contains("scale")) n.SetLocalScale(ReadVec3(j["scale"], {1, 1, 1}));
}

std::unique_ptr<Node> BuildNode(const nlohmann::json& j, int depth) {
  if (depth > 32) throw std::runtime_error("templates nest too deep");
  if (!j.is_object()) throw std::runtime_error("a node must be a JSON object");
  std::unique_ptr<Node> n;
  if (j.contains("template")) {
    n = Template::Load(j["template"].get<std::string>())->Build();
  } else {
    n = std::make_unique<Node>("Node");
  }
  ApplyNodeFields(*n, j);
  if (j.contains("components")) {
    for (const auto& cj : j["components"]) {
      if (!cj.contains("type")) throw std::runtime_error("a component without \"type\" on node \"" + n->name() + "\"");
      auto c = ComponentRegistry::Create(cj["type"].get<std::string>());
      Component* raw = n->AddComponent(std::move(c));
      try {
        raw->Load(cj);
      } catch (const std::exception& e) {
        throw std::runtime_error("component " + cj["type"].get<std::string>() + " on \"" + n->name() + "\": " + e.what());
      }
    }
  }
  if (j.contains("children"))
    for (const auto& cj : j["children"]) n->AddChild(BuildNode(cj, depth + 1));
  if (j.contains("active") && !j["active"].get<bool>()) n->SetActive(false);
  return n;
}

}  // namespace

Template::Ptr Template::Load(const std::string& resourcePath) {
  static std::map<std::string, Ptr> cache;
  if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
  const nlohmann::json& j = Resources::LoadJson(resourcePath);
  auto t = std::make_shared<const Template>(resourcePath, j);
  try {
    t->Build();  // fail at load, not at first use, for a broken template
  } catch (const std::exception& e) {
    throw std::runtime_error("template \"" + resourcePath + "\": " + e.what());
  }
  cache.emplace(resourcePath, t);
  return t;
}

std::vector<Template::Ptr> Template::LoadFolder(const std::string& folderPath) {
  std::vector<Ptr> out;
  for (const auto& path : Resources::ListFolder(folderPath, ".json")) out.push_back(Load(path));
  return out;
}

std::unique_ptr<Node> Template::Build() const {
  try {
    return BuildNode(m_json, 0);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("template \"" + m_path + "\": " + e.what());
  }
}

Node* Template::Instantiate(Node* parent) const {
  if (!parent) parent = SceneManager::ActiveScene()->root();
  return parent->AddChild(Build());
}

Node* Template::Instantiate(Vec3 worldPosition, float worldRotation, Node* parent) const {
  auto n = Build();
  if (!parent) parent = SceneManager::ActiveScene()->root();
  // Place before attaching, so the enable notices already see the final placement.
  Vec2 p = parent->WorldToLocal().Apply(worldPosition.xy());
  n->SetLocalPosition({p.x, p.y, worldPosition.z - parent->position().z});
  n->SetLocalRotation(worldRotation - parent->rotation());
  return parent->AddChild(std::move(n));
}

}  // namespace Tilora::Engine
