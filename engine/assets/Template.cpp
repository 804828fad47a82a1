/*
 * Loads JSON node trees and builds copies of them, detached or attached to the scene. Load takes
 * the JSON from Resources, prefetches the sprites it names, then makes a trial Build before
 * caching the template. BuildNode checks a node's members, starts from an included template or an
 * empty node, and adds fields, components and children. An include calls Load again from inside
 * BuildNode, so loading is recursive; the shared Loading() list is what catches cycles and too
 * deep nesting.
 */
#include "engine/assets/Template.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <map>
#include <stdexcept>

namespace Tilora::Engine {

namespace {

// The root is depth 0, so a root with 32 levels of children below it builds and one more level
// throws. An included template counts from 0 again.
constexpr int kMaxNodeDepth = 32;          // nodes nested inside one template
// The outermost template counts too: with 16 loads in progress, the next include throws.
constexpr std::size_t kMaxIncludes = 16;   // templates nested inside templates

// The templates being loaded, outermost first: a template that includes one of them is a cycle.
std::vector<std::string>& Loading() {
  static std::vector<std::string> paths;
  return paths;
}

std::string Chain(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
  std::string out;
  for (auto it = from; it != to; ++it) out += (out.empty() ? "\"" : " -> \"") + *it + "\"";
  return out;
}

// A short, printable view of a bad value for a message.
std::string Shown(const nlohmann::json& v) {
  // Invalid UTF-8 is replaced, because dump would otherwise throw while an error message is being
  // made.
  std::string s = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // A 41-character value is cut to 37 characters plus three dots, 40 in all.
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

[[noreturn]] void BadMember(const std::string& node, const char* member, const char* expected, const nlohmann::json& v) {
  throw std::runtime_error("node \"" + node + "\": \"" + member + "\" must be " + expected + ", not " + Shown(v));
}

// A number, or [x, y] / [x, y, z] of numbers.
bool IsVec(const nlohmann::json& v) {
  if (v.is_number()) return true;
  if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
  for (const auto& e : v)
    if (!e.is_number()) return false;
  return true;
}

// Every member a node reads, of the right type, before anything is built from it.
void CheckNodeMembers(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("a node must be a JSON object, not " + Shown(j));
  // Needed only for the messages below, so it is read before its own type check and falls back to
  // "?" when missing or not a string.
  const std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "?";
  for (const char* m : {"name", "layer", "template"})
    if (j.contains(m) && !j[m].is_string()) BadMember(name, m, "a string", j[m]);
  for (const char* m : {"position", "scale"})
    if (j.contains(m) && !IsVec(j[m])) BadMember(name, m, "a number or an array of 2 or 3 numbers", j[m]);
  for (const char* m : {"rotation", "alpha"})
    if (j.contains(m) && !j[m].is_number()) BadMember(name, m, "a number", j[m]);
  if (j.contains("active") && !j["active"].is_boolean()) BadMember(name, "active", "true or false", j["active"]);
  for (const char* m : {"components", "children"})
    if (j.contains(m) && !j[m].is_array()) BadMember(name, m, "an array", j[m]);
  if (j.contains("components"))
    for (const auto& c : j["components"])
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        BadMember(name, "components", "objects with a \"type\" string", c);
}

// Relies on IsVec having accepted `j`. A lone number fills all three axes; a pair takes z from
// `def`, so a scale of [2, 3] becomes (2, 3, 1).
Vec3 ReadVec3(const nlohmann::json& j, Vec3 def) {
  if (j.is_number()) return {j.get<float>(), j.get<float>(), j.get<float>()};
  return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : def.z};
}

void ApplyNodeFields(Node& n, const nlohmann::json& j) {
  if (j.contains("name")) n.SetName(j["name"].get<std::string>());
  if (j.contains("layer")) n.SetLayer(j["layer"].get<std::string>());
  if (j.contains("position")) n.SetLocalPosition(ReadVec3(j["position"], {}));
  if (j.contains("rotation")) n.SetLocalRotation(j["rotation"].get<float>());
  if (j.contains("scale")) n.SetLocalScale(ReadVec3(j["scale"], {1, 1, 1}));
  if (j.contains("alpha")) n.SetAlpha(j["alpha"].get<float>());
}

// A type error from a component's reader does not say which member it was reading: the member
// is the one without which the component loads (on a scratch node: no notice reaches it).
std::string FaultyMember(const std::string& type, const nlohmann::json& cj) {
  for (auto it = cj.begin(); it != cj.end(); ++it) {
    if (it.key() == "type") continue;
    // Each trial drops one member from a fresh copy. If two members each make the load fail, no
    // trial succeeds, and the empty result leaves the member out of the message.
    nlohmann::json without = cj;
    without.erase(it.key());
    Node scratch("scratch");
    try {
      scratch.AddComponent(ComponentRegistry::Create(type))->Load(without);
      return it.key();
    } catch (const std::exception&) {
    }
  }
  return {};
}

std::unique_ptr<Node> BuildNode(const nlohmann::json& j, int depth) {
  if (depth > kMaxNodeDepth) throw std::runtime_error("nodes nest deeper than " + std::to_string(kMaxNodeDepth) + " levels");
  CheckNodeMembers(j);
  std::unique_ptr<Node> n;
  if (j.contains("template")) {
    // The included root becomes this node: the fields applied below override its values, while
    // components and children are added to those it already has.
    n = Template::Load(j["template"].get<std::string>())->Build();
  } else {
    n = std::make_unique<Node>("Node");
  }
  ApplyNodeFields(*n, j);
  if (j.contains("components")) {
    for (const auto& cj : j["components"]) {
      const std::string type = cj["type"].get<std::string>();
      Component* raw = n->AddComponent(ComponentRegistry::Create(type));
      try {
        raw->Load(cj);
      } catch (const nlohmann::json::type_error& e) {
        std::string member = FaultyMember(type, cj);
        std::string what = e.what();
        // Cuts a prefix such as "[json.exception.type_error.302] " and keeps the sentence after
        // it.
        if (auto k = what.find("] "); k != std::string::npos) what = what.substr(k + 2);  // the library's tag
        throw std::runtime_error("component " + type + " on node \"" + n->name() + "\": " +
                                 (member.empty() ? "" : "\"" + member + "\": ") + what);
      } catch (const std::exception& e) {
        throw std::runtime_error("component " + type + " on node \"" + n->name() + "\": " + e.what());
      }
    }
  }
  if (j.contains("children"))
    for (const auto& cj : j["children"]) n->AddChild(BuildNode(cj, depth + 1));
  // Only false has an effect: "active": true does not switch on a root that its included template
  // left off.
  if (j.contains("active") && !j["active"].get<bool>()) n->SetActive(false);
  return n;
}

// Loaded templates, for the asset roots of now.
std::map<std::string, Template::Ptr>& Loaded() {
  static unsigned long long generation = 0;
  static std::map<std::string, Template::Ptr> templates;
  if (generation != Resources::Generation()) {
    // Drops only this map's share of the templates; whoever holds a Ptr keeps that template alive.
    templates.clear();
    generation = Resources::Generation();
  }
  return templates;
}

void (*s_prefetch)(const std::vector<std::string>&) = nullptr;

// Every sprite a template's components name (members "sprite"), those of the templates it
// includes too, to load them all at once. A template that does not load is skipped here: its
// Load tells.
void SpritesNamed(const nlohmann::json& j, std::vector<std::string>& out, std::vector<std::string>& included) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "sprite" && it->is_string()) {
        out.push_back(it->get<std::string>());
      } else if (it.key() == "template" && it->is_string()) {
        const auto& path = it->get_ref<const std::string&>();
        // One loaded already had its sprites loaded with it.
        if (included.size() >= kMaxIncludes || Loaded().count(path) ||
            std::find(included.begin(), included.end(), path) != included.end())
          continue;
        // Noted before descending, so the walk ends when templates include each other; reporting
        // the cycle is left to Load.
        included.push_back(path);
        try {
          // LoadJson leaves the value cached, so the Load of this include during Build can take it
          // without parsing the file again.
          SpritesNamed(Resources::LoadJson(path), out, included);
        } catch (const std::exception&) {
        }
      } else {
        SpritesNamed(*it, out, included);
      }
    }
  } else if (j.is_array()) {
    for (const auto& e : j) SpritesNamed(e, out, included);
  }
}
}  // namespace

void Template::PrefetchSpritesWith(void (*prefetch)(const std::vector<std::string>& resourcePaths)) { s_prefetch = prefetch; }

Template::Template(std::string path, nlohmann::json json)
    : m_path(std::move(path)), m_json(std::make_unique<const nlohmann::json>(std::move(json))) {}

// Defined here because the header only forward-declares nlohmann::json, and unique_ptr needs the
// complete type to delete it.
Template::~Template() = default;

Template::Ptr Template::Load(const std::string& resourcePath) {
  auto& loaded = Loaded();
  if (auto it = loaded.find(resourcePath); it != loaded.end()) return it->second;

  auto& loading = Loading();
  // With X, A and B being loaded, a request for A reports "A" -> "B" -> "A"; X is outside the
  // cycle and is left out.
  if (auto it = std::find(loading.begin(), loading.end(), resourcePath); it != loading.end())
    throw Error("templates include each other: " + Chain(it, loading.end()) + " -> \"" + resourcePath + "\"");
  if (loading.size() >= kMaxIncludes)
    throw Error("templates nest deeper than " + std::to_string(kMaxIncludes) + " levels: " +
                Chain(loading.begin(), loading.end()) + " -> \"" + resourcePath + "\"");
  loading.push_back(resourcePath);
  // Removes the entry on return and on throw alike. `pop` lives outside the try block, so the
  // handlers below still find this template at the end of the list.
  struct Pop {
    ~Pop() { Loading().pop_back(); }
  } pop;
  try {
    auto t = std::make_shared<const Template>(resourcePath, Resources::TakeJson(resourcePath));
    std::vector<std::string> sprites, included{resourcePath};
    SpritesNamed(*t->m_json, sprites, included);
    if (s_prefetch) s_prefetch(sprites);
    t->Build();  // fail at load, not at first use, for a broken template
    // Reached only after a successful Build, so a broken template is not cached and the next Load
    // tries it again.
    loaded.emplace(resourcePath, t);
    return t;
  } catch (const Error&) {
    throw;  // names its templates already
  } catch (const std::exception& e) {
    std::string where = "template \"" + resourcePath + "\"";
    // The last entry is this template itself and is left out: B failing inside A reads: template
    // "B" (in "A").
    if (loading.size() > 1) where += " (in " + Chain(loading.begin(), loading.end() - 1) + ")";
    throw Error(where + ": " + e.what());
  }
}

std::vector<Template::Ptr> Template::LoadFolder(const std::string& folderPath) {
  std::vector<Ptr> out;
  for (const auto& path : Resources::ListFolder(folderPath, ".json")) out.push_back(Load(path));
  return out;
}

std::unique_ptr<Node> Template::Build() const {
  try {
    return BuildNode(*m_json, 0);
  } catch (const nlohmann::json::exception& e) {
    // The library's exception does not know the template, so the path is added here; other errors
    // pass through unchanged.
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
  // World values are made relative to the parent: under a parent at z 2 with rotation 30, a world
  // z of 5 and rotation of 90 become local 3 and 60.
  n->SetLocalPosition({p.x, p.y, worldPosition.z - parent->position().z});
  n->SetLocalRotation(worldRotation - parent->rotation());
  return parent->AddChild(std::move(n));
}

}  // namespace Tilora::Engine
