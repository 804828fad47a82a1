/*
 * Two shared, immutable materials live for the whole process, so loading a name twice gives the
 * same pointer, and an empty name means Default.
 */
#include "engine/render/Material.h"

#include <stdexcept>

namespace Tilora::Engine {

Material::Ptr Material::Load(const std::string& name) {
  static const Ptr gray = std::make_shared<const Material>("GrayScale", true);
  static const Ptr def = std::make_shared<const Material>("Default", false);
  if (name == "GrayScale") return gray;
  if (name == "Default" || name.empty()) return def;
  throw std::runtime_error("unknown material \"" + name + "\"");
}

}  // namespace Tilora::Engine
