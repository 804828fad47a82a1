// Finds a named node below a node: the nodes one and two levels down first, then depth-first
// from each grandchild in turn.
#pragma once

#include <string>

namespace Tilora::Engine {
class Node;
class Text;
class Button;
class Image;
}  // namespace Tilora::Engine

namespace Tilora::Game::Utils {

class TransformUtils {
 public:
  using Node = Tilora::Engine::Node;
  static Node* GetTransformRecursive(Node* parent, const std::string& name);
  static Node* GetTransformRecursive(Node* grand, const std::string& nameParent, const std::string& name);
  // The scene object (node) found, or nullptr.
  static Node* GetObjectRecursive(Node* parent, const std::string& name);
  // The component on the node found; the names are those the templates contain.
  static Tilora::Engine::Text* GetTextRecursive(Node* parent, const std::string& name);
  static Tilora::Engine::Button* GetButtonRecursive(Node* parent, const std::string& name);
  static Tilora::Engine::Image* GetImageRecursive(Node* parent, const std::string& name);
  // The same, for what a template must hold: throws naming the template `path` when it is missing.
  static Tilora::Engine::Text* RequireText(Node* parent, const std::string& name, const std::string& path);
  static Tilora::Engine::Button* RequireButton(Node* parent, const std::string& name, const std::string& path);
};

}  // namespace Tilora::Game::Utils
