/*
 * Holds one process-wide map from type name to factory; template building calls Create, which runs
 * the factory for a fresh component the caller owns.
 */
#include "engine/assets/ComponentRegistry.h"

#include "engine/core/Component.h"

#include <map>
#include <stdexcept>

namespace Tilora::Engine {

static std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> f;
  return f;
}

// Registering a name again replaces its earlier factory.
void ComponentRegistry::Register(const std::string& type, Factory factory) { Factories()[type] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type) {
  auto& factories = Factories();
  auto it = factories.find(type);
  if (it == factories.end()) throw std::runtime_error("unknown component type \"" + type + "\"");
  return it->second();
}

}  // namespace Tilora::Engine
