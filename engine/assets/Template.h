// A template object: a JSON node tree loaded by resource path and copied into the scene.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tilora::Engine {

class Node;

class Template {
 public:
  using Ptr = std::shared_ptr<const Template>;
  // A template that cannot be loaded; the message names it, and the templates it is inside.
  struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  // Cached; throws Error naming the path when missing or broken: a cycle of templates, nodes or
  // templates nested too deep, a member of the wrong type.
  static Ptr Load(const std::string& resourcePath);
  // Every template directly inside a folder, in file-name order.
  static std::vector<Ptr> LoadFolder(const std::string& folderPath);
  // `prefetch` is given, at each load, every sprite the template's components name (those of the
  // templates it includes too), to load them all at once (the render module sets it).
  static void PrefetchSpritesWith(void (*prefetch)(const std::vector<std::string>& resourcePaths));

  Template(std::string path, nlohmann::json json);
  ~Template();
  const std::string& path() const { return m_path; }
  const nlohmann::json& json() const { return *m_json; }

  // A detached copy: components created and loaded, no notice delivered yet.
  std::unique_ptr<Node> Build() const;
  // A copy under `parent` (nullptr: the active scene's root) at the template's own local placement.
  Node* Instantiate(Node* parent = nullptr) const;
  // A copy under `parent` at a world position and rotation.
  Node* Instantiate(Vec3 worldPosition, float worldRotation, Node* parent = nullptr) const;

 private:
  std::string m_path;
  std::unique_ptr<const nlohmann::json> m_json;
};

}  // namespace Tilora::Engine
