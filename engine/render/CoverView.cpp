#include "engine/render/CoverView.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

namespace Tilora::Engine {

namespace {
// How far beyond the view the sprite reaches, as a share of the view (a shake's offset and tilt).
constexpr float kOverscan = 0.04f;
}  // namespace

Vec2 CoverView::ViewSize() {
  const Camera* cam = Camera::main();
  if (!cam) return {};
  const float h = 2.f * cam->viewHalfHeight();
  return {h * cam->aspect(), h};
}

void CoverView::Fit() {
  const Vec2 view = ViewSize();
  if (view.x == m_fitted.x && view.y == m_fitted.y) return;
  auto* sr = node()->GetComponent<SpriteRenderer>();
  if (!sr || !sr->sprite() || view.x <= 0.f || view.y <= 0.f) return;
  m_fitted = view;
  const Vec2 s = sr->sprite()->size();
  const float k = std::max(view.x / s.x, view.y / s.y) * (1.f + kOverscan);
  node()->SetLocalScale({k, k, 1.f});
}

}  // namespace Tilora::Engine
