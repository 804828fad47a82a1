// Component types by name, so templates can name game components the engine does not know.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Tilora::Engine {

class Component;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(const std::string& type, Factory factory);
  template <class T>
  static void Register(const std::string& type) {
    Register(type, [] { return std::unique_ptr<Component>(new T()); });
  }
  // Throws std::runtime_error for an unknown type.
  static std::unique_ptr<Component> Create(const std::string& type);
};

}  // namespace Tilora::Engine
