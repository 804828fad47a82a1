/*
 * Looks up nodes by name below a given node and, on top of that, components on the node found. The
 * Get functions return null when something is missing, and the Require ones turn that null into an
 * exception naming the template. The starting node's own name is never tested.
 */
#include "game/common/TransformUtils.h"

#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Tilora::Game::Utils {

using Tilora::Engine::Node;

// Where a name occurs twice, a node one or two levels down wins over a deeper one.
Node* TransformUtils::GetTransformRecursive(Node* parent, const std::string& name) {
  if (!parent) return nullptr;
  if (Node* direct = parent->FindChild(name)) return direct;
  for (auto& child : parent->children())
    if (Node* n = child->FindChild(name)) return n;
  // The grandchildren's own names were tested above, so each recursion starts with their children.
  // A branch is searched to the bottom before the next, so a match five levels down in the first
  // beats one three levels down in the second.
  for (auto& child : parent->children())
    for (auto& grandchild : child->children())
      if (Node* n = GetTransformRecursive(grandchild.get(), name)) return n;
  return nullptr;
}

Node* TransformUtils::GetTransformRecursive(Node* grand, const std::string& nameParent, const std::string& name) {
  // Only the first node called `nameParent` is searched; if it is missing, the null passes through
  // to the result.
  return GetTransformRecursive(GetTransformRecursive(grand, nameParent), name);
}

Node* TransformUtils::GetObjectRecursive(Node* parent, const std::string& name) { return GetTransformRecursive(parent, name); }

Tilora::Engine::Text* TransformUtils::GetTextRecursive(Node* parent, const std::string& name) {
  Node* n = GetTransformRecursive(parent, name);
  // The first node of that name decides: if it has no Text the result is null, even if a later
  // namesake has one.
  return n ? n->GetComponent<Tilora::Engine::Text>() : nullptr;
}

Tilora::Engine::Button* TransformUtils::GetButtonRecursive(Node* parent, const std::string& name) {
  Node* n = GetTransformRecursive(parent, name);
  return n ? n->GetComponent<Tilora::Engine::Button>() : nullptr;
}

Tilora::Engine::Text* TransformUtils::RequireText(Node* parent, const std::string& name, const std::string& path) {
  Tilora::Engine::Text* t = GetTextRecursive(parent, name);
  // Thrown both when the node is missing and when it has no Text.
  if (!t) throw std::runtime_error("template \"" + path + "\" has no label \"" + name + "\"");
  return t;
}

Tilora::Engine::Button* TransformUtils::RequireButton(Node* parent, const std::string& name, const std::string& path) {
  Tilora::Engine::Button* b = GetButtonRecursive(parent, name);
  if (!b) throw std::runtime_error("template \"" + path + "\" has no button \"" + name + "\"");
  return b;
}

Tilora::Engine::Image* TransformUtils::GetImageRecursive(Node* parent, const std::string& name) {
  Node* n = GetTransformRecursive(parent, name);
  return n ? n->GetComponent<Tilora::Engine::Image>() : nullptr;
}

}  // namespace Tilora::Game::Utils
