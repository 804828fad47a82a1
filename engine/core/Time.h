// Frame clock of the engine: frame time, scaled game time and the global time scale.
#pragma once

namespace Tilora::Engine {

class Time {
 public:
  // Scaled frame time: the last frame's length times timeScale. Waits, animations,
  // particles and movement use it.
  static float deltaTime() { return s_deltaTime; }
  // Unscaled length of the last frame.
  static float unscaledDeltaTime() { return s_unscaledDeltaTime; }
  // Scaled time since start.
  static double time() { return s_time; }
  static long long frameCount() { return s_frameCount; }

  static float timeScale() { return s_timeScale; }
  static void SetTimeScale(float scale) { s_timeScale = scale < 0.f ? 0.f : scale; }

  // Advances the clock by one frame of `unscaledDt` seconds (called by the main loop).
  static void BeginFrame(float unscaledDt) {
    s_unscaledDeltaTime = unscaledDt;
    s_deltaTime = unscaledDt * s_timeScale;
    s_time += s_deltaTime;
    ++s_frameCount;
  }
  static void Reset() {
    s_deltaTime = s_unscaledDeltaTime = 0.f;
    s_time = 0.0;
    s_timeScale = 1.f;
    s_frameCount = 0;
  }

 private:
  static inline float s_deltaTime = 0.f;
  static inline float s_unscaledDeltaTime = 0.f;
  static inline double s_time = 0.0;
  static inline float s_timeScale = 1.f;
  static inline long long s_frameCount = 0;
};

}  // namespace Tilora::Engine
