// World-space particles drawn as tinted sprites: emission over time and in bursts from a shape,
// with size, alpha and colour over each particle's life. Draws from the visual random stream,
// so effects never change the game's own draws.
//
// Template format (every field optional except "sprite"; ranges are [min, max] or one number):
//   {"type": "ParticleSystem", "sprite": "Fx/Spark", "sortingLayer": "Effect", "order": 2,
//    "duration": 0.5, "loop": false, "playOnEnable": true,
//    "startLifetime": [0.4, 0.8], "startSpeed": [2, 5], "startSize": [0.08, 0.2],
//    "startRotation": [0, 360], "angularVelocity": [-90, 90], "startColor": "#FFC83D",
//    "gravity": 4,                                   // world units/s², positive pulls down
//    "emission": {"rate": 0, "bursts": [[0, 12]]},   // particles per second; [time, count]
//    "shape": {"type": "circle", "radius": 0.2, "edge": false},
//          // or {"type": "cone", "direction": 90, "angle": 25, "radius": 0.1}
//          // or {"type": "box", "size": [1, 0.2], "direction": 90, "angle": 0}
//    "sizeOverLifetime": [1, 0.3], "alphaOverLifetime": [1, 0], "colorOverLifetime": "#FF4D5E",
//    "maxParticles": 32, "stopAction": "Disable"}    // "None" | "Disable" | "Callback"
// Directions are degrees in the node's frame (90 = up); a circle emits outward. Shape, speed,
// size and gravity follow the node's world scale at emission. "color" (a renderable field)
// tints every particle.
//
// A system stops once it no longer emits, its last particle is gone and none of its child
// systems still plays. Its stop action then runs: "Callback" sends "OnParticleSystemStopped" to
// the components of its node; "Disable" sends it too, then switches the node off.
#pragma once

#include "engine/render/Renderable.h"
#include "engine/render/Sprite.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Tilora::Engine {

class ParticleSystem : public Renderable {
 public:
  static constexpr const char* kStoppedMessage = "OnParticleSystemStopped";

  enum class StopAction : std::int32_t { None, Disable, Callback };
  enum class ShapeType : std::int32_t { Circle, Cone, Box };

  struct Range {
    float min = 0.f, max = 0.f;
  };
  struct MainModule {
    float duration = 1.f;
    bool loop = false;
    Range startLifetime{1.f, 1.f};
    Range startSpeed{1.f, 1.f};
    Range startSize{0.1f, 0.1f};
    Range startRotation{0.f, 0.f};
    Range angularVelocity{0.f, 0.f};
    Color startColor{1, 1, 1, 1};  // taken by each particle when it is emitted
    float gravity = 0.f;
  };
  struct Burst {
    float time = 0.f;
    int count = 0;
  };
  struct EmissionModule {
    float rate = 0.f;
    std::vector<Burst> bursts;  // sorted by time
  };
  struct ShapeModule {
    ShapeType type = ShapeType::Circle;
    float radius = 0.f;
    float angle = 0.f;       // half the spread, degrees (cone, box)
    float direction = 90.f;  // degrees (cone, box)
    Vec2 size{0.f, 0.f};     // box
    bool edge = false;       // circle: emit from the rim only
  };
  struct Particle {
    Vec2 position, velocity;  // world units, world units/s
    float rotation = 0.f, angularVelocity = 0.f;
    float size = 0.f;
    float age = 0.f, lifetime = 1.f;
    Color color;
  };

  MainModule& main() { return m_main; }
  EmissionModule& emission() { return m_emission; }
  ShapeModule& shape() { return m_shape; }
  StopAction stopAction = StopAction::None;
  bool playOnEnable = true;

  // Starts emitting (a new cycle unless it already emits); children too when asked.
  void Play(bool withChildren = true);
  // Stops emitting; living particles finish their lives.
  void Stop(bool withChildren = true);
  // Removes every living particle.
  void Clear(bool withChildren = true);
  // Playing from Play until the system has stopped (see above).
  bool isPlaying() const { return m_playing; }
  bool isStopped() const { return !m_playing; }
  bool isEmitting() const { return m_emitting; }
  int particleCount() const { return m_count; }
  std::span<const Particle> particles() const { return {m_particles.data(), static_cast<std::size_t>(m_count)}; }
  // Time within the current emission cycle.
  float time() const { return m_time; }
  Sprite::Ptr sprite() const { return m_sprite; }

  // Ages, moves and emits by `dt` seconds (Update does this with the frame time).
  void Simulate(float dt);

  void Load(const nlohmann::json& j) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  // While particles live or are still to come (and the time scale lets them move).
  bool Scheduled() const override;
  void Draw(RenderContext& ctx) override;
  Bounds bounds() const override;

 private:
  void Emit(int count);
  void FireBursts();
  bool ChildrenPlaying(const Node* n) const;
  void Finish();

  MainModule m_main;
  EmissionModule m_emission;
  ShapeModule m_shape;
  float m_sizeStart = 1.f, m_sizeEnd = 1.f;
  float m_alphaStart = 1.f, m_alphaEnd = 1.f;
  bool m_hasEndColor = false;
  Color m_endColor;
  Sprite::Ptr m_sprite;

  std::vector<Particle> m_particles;  // fixed capacity: maxParticles
  int m_count = 0;
  bool m_playing = false;
  bool m_emitting = false;
  float m_time = 0.f;
  float m_rateDebt = 0.f;  // fractional particles owed by the rate
  std::size_t m_nextBurst = 0;
};

}  // namespace Tilora::Engine
