// A loaded scene: a root node whose subtree is the scene's objects.
#pragma once

#include "engine/core/Node.h"

#include <memory>
#include <string>

namespace Tilora::Engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  const std::string& name() const { return m_name; }
  Node* root() const { return m_root.get(); }
  // Creates an empty node under `parent` (nullptr: the root).
  Node* CreateNode(const std::string& name, Node* parent = nullptr);
  // Finds the first active node called `name`, depth-first from the root.
  Node* Find(const std::string& name) const;
  // Tears the scene down: disable and destroy notices, then frees every node.
  void Unload();

 private:
  std::string m_name;
  std::unique_ptr<Node> m_root;
};

}  // namespace Tilora::Engine
