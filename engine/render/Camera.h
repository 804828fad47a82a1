// The orthographic main camera: half-height in world units, width by the screen's aspect. A
// scene is laid out for the screen's shape when its camera wakes; if the window later takes
// another shape, the view widens or grows taller around that layout, never cutting into it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {

class Camera : public Component {
 public:
  float orthographicSize = 5.f;
  Color backgroundColor{0.075f, 0.1f, 0.25f, 1.f};

  static Camera* main();
  // The screen's width over its height now.
  float aspect() const;
  // The aspect the scene was laid out for (the screen's when the camera woke).
  float layoutAspect() const { return m_layoutAspect; }
  // Half the height of what is drawn, world units: `orthographicSize`, or more on a screen
  // narrower than the layout, so that the laid-out width still fits.
  float viewHalfHeight() const;
  // Screen pixels (origin bottom-left) to world, and back.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Render pixels per world unit.
  float PixelsPerUnit() const;

  void Load(const nlohmann::json& j) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  float m_layoutAspect = 720.f / 1280.f;
};

// The screen's safe area: how far in from each edge, in pixels, controls and text must keep
// (a notch, rounded corners, the system's bars); the backdrop still reaches the edges.
struct ScreenInsets {
  float top = 0.f, right = 0.f, bottom = 0.f, left = 0.f;
  bool operator==(const ScreenInsets&) const = default;
};

// The surface drawn on: its size in its own pixels (what the renderer draws, and what touch
// positions and the driver's coordinates are given in) and its pixel density, pixels per point
// of the platform's window coordinates (1 on most desktops; a browser's devicePixelRatio).
class Screen {
 public:
  static int width() { return s_width; }
  static int height() { return s_height; }
  static float density() { return s_density; }
  // The window is `w` x `h` pixels at `density` pixels a point (sides below 1 and a density that
  // is not a positive number are ignored).
  static void SetDisplay(int w, int h, float density);
  static void SetResolution(int w, int h) { SetDisplay(w, h, s_density); }
  // A position in the platform's points (a mouse event), in pixels.
  static Vec2 PointToPixel(Vec2 points) { return {points.x * s_density, points.y * s_density}; }

  using Insets = ScreenInsets;
  static Insets safeArea() { return s_safe; }
  // Negative or non-finite sides count as none; together they leave at least half of each side.
  static void SetSafeArea(Insets px);

 private:
  static inline int s_width = 720;
  static inline int s_height = 1280;
  static inline float s_density = 1.f;
  static inline Insets s_safe{};
};

}  // namespace Tilora::Engine
