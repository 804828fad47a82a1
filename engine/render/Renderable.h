// Base of everything drawn: a component with a sorting layer, an order within it and a tint.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Redraw.h"
#include "engine/render/Material.h"

#include <string>

namespace Tilora::Engine {

class RenderContext;

class Renderable : public Component {
 public:
  // Sorting layers, back to front.
  static int SortingLayerIndex(const std::string& name);

  const std::string& sortingLayerName() const { return m_sortingLayer; }
  void SetSortingLayerName(const std::string& name) {
    if (name != m_sortingLayer) Changed(), m_sortingLayer = name, m_sortingLayerIndex = SortingLayerIndex(name);
  }
  // The sorting layer's place back to front (what the draw order compares).
  int sortingLayerIndex() const { return m_sortingLayerIndex; }
  int sortingOrder() const { return m_sortingOrder; }
  void SetSortingOrder(int order) {
    if (order != m_sortingOrder) Changed(), m_sortingOrder = order;
  }
  Color color() const { return m_color; }
  virtual void SetColor(Color c) {
    if (!(c == m_color)) Changed(), m_color = c;
  }
  // The alpha it is drawn with: its colour's, times the opacity of its node and the node's ancestors.
  float drawnAlpha() const;
  Material::Ptr material() const { return m_material; }
  void SetMaterial(Material::Ptr m) {
    if (m != m_material) Changed(), m_material = std::move(m);
  }
  bool grayscale() const { return m_material && m_material->grayscale(); }

  // Draws with `ctx`; the sorting key is taken by the renderer.
  virtual void Draw(RenderContext& ctx) = 0;
  // Key used to sort: UI graphics take their canvas's layer and order.
  virtual void SortKey(int& layer, int& order) const {
    layer = m_sortingLayerIndex;
    order = m_sortingOrder;
  }
  // World-space bounds of what is drawn.
  virtual Bounds bounds() const = 0;
  // Frees the textures it keeps between frames (they belong to a renderer that is going).
  virtual void ReleaseTextures() {}

  // Common template fields: "sortingLayer", "order", "color" ([r,g,b,a] or "#RRGGBB"), "material".
  void Load(const nlohmann::json& j) override;

 protected:
  // What is drawn changed (a redraw is asked for).
  static void Changed() { Redraw::Request(); }
  std::string m_sortingLayer = "Default";
  int m_sortingLayerIndex = SortingLayerIndex("Default");
  int m_sortingOrder = 0;
  Color m_color{1, 1, 1, 1};
  Material::Ptr m_material;
};

// Reads a colour from a template: [r,g,b(,a)] in 0..1 or "#RRGGBB(AA)".
Color ReadColor(const nlohmann::json& j, Color def);
// A whole number of a template member (`what` names it in the error): a number too big for an
// int, or no number at all, is refused with an error instead of wrapping around.
int ReadInt(const nlohmann::json& j, const char* what);

}  // namespace Tilora::Engine
