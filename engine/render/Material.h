// A named drawing material; "GrayScale" draws desaturated.
#pragma once

#include <memory>
#include <string>

namespace Tilora::Engine {

class Material {
 public:
  using Ptr = std::shared_ptr<const Material>;
  // Built-in materials: "GrayScale", "Default". Throws for an unknown name.
  static Ptr Load(const std::string& name);
  const std::string& name() const { return m_name; }
  bool grayscale() const { return m_grayscale; }
  Material(std::string name, bool grayscale) : m_name(std::move(name)), m_grayscale(grayscale) {}

 private:
  std::string m_name;
  bool m_grayscale;
};

}  // namespace Tilora::Engine
