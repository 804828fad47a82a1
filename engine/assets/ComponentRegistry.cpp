#include "engine/assets/ComponentRegistry.h"

#include "engine/assets/BuiltinComponents.h"
#include "engine/core/Component.h"

#include <map>
#include <stdexcept>

namespace Tilora::Engine {

static std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> f;
  return f;
}

void ComponentRegistry::Register(const std::string& type, Factory factory) { Factories()[type] = std::move(factory); }

bool ComponentRegistry::Has(const std::string& type) { return Factories().count(type) > 0; }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type) {
  // The engine's own types are there even before the app boots (tools and tests load templates).
  static bool builtins = false;
  if (!builtins) {
    builtins = true;
    RegisterBuiltinComponents();
  }
  auto it = Factories().find(type);
  if (it == Factories().end()) throw std::runtime_error("unknown component type \"" + type + "\"");
  return it->second();
}

}  // namespace Tilora::Engine
