// The orthographic main camera: half-height in world units, width by the screen's aspect.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Tilora::Engine {

class Camera : public Component {
 public:
  float orthographicSize = 5.f;
  Color backgroundColor{0.075f, 0.1f, 0.25f, 1.f};

  static Camera* main();
  float aspect() const;
  // Screen pixels (origin bottom-left) to world, and back.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // Render pixels per world unit.
  float PixelsPerUnit() const;

  void Load(const nlohmann::json& j) override;
  void Awake() override;
  void OnDestroy() override;
};

// The render resolution (what the renderer draws and touch positions are given in).
class Screen {
 public:
  static int width() { return s_width; }
  static int height() { return s_height; }
  static void SetResolution(int w, int h);

 private:
  static inline int s_width = 720;
  static inline int s_height = 1280;
};

}  // namespace Tilora::Engine
