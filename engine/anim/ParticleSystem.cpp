/*
 * Simulates and draws a node's sprite particles from a pool of fixed size. Load reads the template
 * and allocates the pool; the first m_count slots are the living particles, and whatever lies
 * beyond them is stale. Update hands the frame time to Simulate, which first ages, moves and
 * compacts the living, then emits by rate and by burst through Emit, and finally checks whether
 * the system has finished. Play and Stop only switch flags and clocks, so their effect on
 * particles shows at the next Simulate. Draw and bounds read the same living slots, which hold
 * world-space values.
 */
#include "engine/anim/ParticleSystem.h"

#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderContext.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tilora::Engine {

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;

// A single number fills both ends. The two ends are not put in order, because Load also uses this
// for start and end pairs, where [1, 0.3] is a valid shrink.
ParticleSystem::Range ReadRange(const nlohmann::json& j, const char* key, ParticleSystem::Range def) {
  if (!j.contains(key)) return def;
  const auto& v = j.at(key);
  if (v.is_number()) return {v.get<float>(), v.get<float>()};
  if (v.is_array() && v.size() == 1) return {v[0].get<float>(), v[0].get<float>()};
  if (v.is_array() && v.size() == 2) return {v[0].get<float>(), v[1].get<float>()};
  throw std::runtime_error(std::string("\"") + key + "\" must be a number or [min, max]");
}

float Pick(ParticleSystem::Range r) { return Random::VisualRange(r.min, r.max); }

// Unit vector counted from the x axis: 0 gives (1, 0) and 90 gives (0, 1).
Vec2 Direction(float degrees) { return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)}; }

}  // namespace

void ParticleSystem::Load(const nlohmann::json& j) {
  Renderable::Load(j);
  if (!j.contains("sprite")) throw std::runtime_error("a particle system needs a \"sprite\"");
  m_sprite = Sprite::Load(j.at("sprite").get<std::string>());

  // A negative duration becomes 0, which Simulate treats as a single emitting step, even with
  // "loop" set.
  m_main.duration = std::max(0.f, j.value("duration", m_main.duration));
  m_main.loop = j.value("loop", m_main.loop);
  m_main.startLifetime = ReadRange(j, "startLifetime", m_main.startLifetime);
  m_main.startSpeed = ReadRange(j, "startSpeed", m_main.startSpeed);
  m_main.startSize = ReadRange(j, "startSize", m_main.startSize);
  m_main.startRotation = ReadRange(j, "startRotation", m_main.startRotation);
  m_main.angularVelocity = ReadRange(j, "angularVelocity", m_main.angularVelocity);
  if (j.contains("startColor")) m_main.startColor = ReadColor(j.at("startColor"), m_main.startColor);
  m_main.gravity = j.value("gravity", m_main.gravity);
  playOnEnable = j.value("playOnEnable", playOnEnable);

  if (j.contains("emission")) {
    const auto& e = j.at("emission");
    m_emission.rate = std::max(0.f, e.value("rate", 0.f));
    m_emission.bursts.clear();
    if (e.contains("bursts")) {
      for (const auto& b : e.at("bursts")) {
        if (!b.is_array() || b.size() != 2) throw std::runtime_error("a burst is [time, count]");
        m_emission.bursts.push_back({b[0].get<float>(), std::max(0, ReadInt(b[1], "bursts"))});
      }
    }
    // FireBursts walks the list with one index and stops at the first burst not yet due, so the
    // list must be in time order. Bursts with equal times keep their template order.
    std::stable_sort(m_emission.bursts.begin(), m_emission.bursts.end(),
                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
  }

  if (j.contains("shape")) {
    const auto& s = j.at("shape");
    std::string type = s.value("type", std::string("circle"));
    if (type == "circle") m_shape.type = ShapeType::Circle;
    else if (type == "cone") m_shape.type = ShapeType::Cone;
    else if (type == "box") m_shape.type = ShapeType::Box;
    else throw std::runtime_error("unknown particle shape \"" + type + "\"");
    m_shape.radius = s.value("radius", 0.f);
    m_shape.angle = s.value("angle", 0.f);
    m_shape.direction = s.value("direction", 90.f);
    m_shape.edge = s.value("edge", false);
    if (s.contains("size")) m_shape.size = {s.at("size").at(0).get<float>(), s.at("size").at(1).get<float>()};
  }

  // Here min and max mean the values at birth and at death, not random limits; one number keeps
  // the value constant.
  Range size = ReadRange(j, "sizeOverLifetime", {1.f, 1.f});
  m_sizeStart = size.min, m_sizeEnd = size.max;
  Range alpha = ReadRange(j, "alphaOverLifetime", {1.f, 1.f});
  m_alphaStart = alpha.min, m_alphaEnd = alpha.max;
  if (j.contains("colorOverLifetime")) {
    m_hasEndColor = true;
    m_endColor = ReadColor(j.at("colorOverLifetime"), m_endColor);
  }

  std::string action = j.value("stopAction", std::string("None"));
  if (action == "None") stopAction = StopAction::None;
  else if (action == "Disable") stopAction = StopAction::Disable;
  else if (action == "Callback") stopAction = StopAction::Callback;
  else throw std::runtime_error("unknown stopAction \"" + action + "\"");

  const int maxParticles = j.contains("maxParticles") ? ReadInt(j["maxParticles"], "maxParticles") : 100;
  if (maxParticles < 1 || maxParticles > 10000) throw std::runtime_error("maxParticles must be 1 to 10000");
  // The pool's size is the cap that Emit enforces. Refilling it wipes the old particles, so the
  // count has to return to 0 with it.
  m_particles.assign(static_cast<std::size_t>(maxParticles), Particle{});
  m_count = 0;
}

void ParticleSystem::OnEnable() {
  if (playOnEnable) Play(false);
}

// Clears m_playing without going through Finish, so being switched off neither sends the stopped
// message nor runs the stop action.
void ParticleSystem::OnDisable() {
  // Switched off: nothing lives on, and the next switch-on starts afresh.
  m_playing = m_emitting = false;
  m_count = 0;
  m_time = 0.f;
  m_rateDebt = 0.f;
  m_nextBurst = 0;
}

// Calling it while emission runs leaves the clock, the rate debt and the burst index alone, so no
// burst repeats. After Stop it begins a new cycle, and particles still alive from the previous one
// stay. The listed systems get false, so they do not walk their own children again.
void ParticleSystem::Play(bool withChildren) {
  if (!m_emitting) {
    m_emitting = true;
    m_time = 0.f;
    m_rateDebt = 0.f;
    m_nextBurst = 0;
  }
  m_playing = true;
  if (!withChildren) return;
  std::vector<ParticleSystem*> all;
  node()->GetComponentsInChildren(all);
  for (ParticleSystem* ps : all)
    if (ps != this) ps->Play(false);
}

// m_playing stays set, so isPlaying remains true until Simulate reaches Finish.
void ParticleSystem::Stop(bool withChildren) {
  m_emitting = false;
  if (!withChildren) return;
  std::vector<ParticleSystem*> all;
  node()->GetComponentsInChildren(all);
  for (ParticleSystem* ps : all)
    if (ps != this) ps->Stop(false);
}

void ParticleSystem::Clear(bool withChildren) {
  // Only a system that had particles looks different once cleared.
  if (m_count > 0) Changed();
  m_count = 0;
  if (!withChildren) return;
  std::vector<ParticleSystem*> all;
  node()->GetComponentsInChildren(all);
  for (ParticleSystem* ps : all)
    if (ps != this) ps->Clear(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

bool ParticleSystem::Scheduled() const { return Time::timeScale() > 0.f && (m_count > 0 || (m_playing && m_emitting)); }

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(dt > 0.f)) return;  // time scale 0 freezes everything, emission included
  if (m_count > 0) {
    Changed();  // living particles move, fade or die
    float g = 0.f;
    if (m_main.gravity != 0.f) {
      // The scale is read at each step, so rescaling the node also changes the pull on particles
      // already in flight.
      Affine w = node()->LocalToWorld();
      g = m_main.gravity * (w.ScaleX() + w.ScaleY()) * 0.5f * dt;
    }
    // Compacts in place: kept never passes i, so no unread particle is overwritten, and the
    // survivors keep their order.
    int kept = 0;
    for (int i = 0; i < m_count; ++i) {
      Particle p = m_particles[static_cast<std::size_t>(i)];
      p.age += dt;
      if (p.age >= p.lifetime) continue;
      p.velocity.y -= g;
      p.position = p.position + p.velocity * dt;
      p.rotation += p.angularVelocity * dt;
      m_particles[static_cast<std::size_t>(kept++)] = p;
    }
    m_count = kept;
  }

  if (m_emitting) {
    m_time += dt;
    m_rateDebt += m_emission.rate * dt;
    // Only whole particles are emitted and the fraction is carried over: a rate of 10 with a step
    // of 0.25 owes 2.5, emits 2 and keeps 0.5. Without the carry, low rates would emit nothing at
    // short steps.
    if (m_rateDebt >= 1.f) {
      int n = static_cast<int>(m_rateDebt);
      m_rateDebt -= static_cast<float>(n);
      Emit(n);
    }
    FireBursts();
    // Each pass closes one cycle, so a long step can cover several: with a looping duration of
    // 0.5, a time of 1.3 wraps to 0.8, then 0.3, and the bursts due fire on each lap. The time is
    // reduced rather than zeroed to keep the rhythm. A zero duration must leave here, since
    // subtracting it would loop forever.
    while (m_emitting && m_time >= m_main.duration) {
      if (!m_main.loop || m_main.duration <= 0.f) {
        m_emitting = false;
        m_time = m_main.duration;
        break;
      }
      m_time -= m_main.duration;
      m_nextBurst = 0;
      FireBursts();
    }
  }

  // Finish clears m_playing, so the stop action runs once per play however often Simulate is
  // called afterwards.
  if (m_playing && !m_emitting && m_count == 0 && !ChildrenPlaying(node())) Finish();
}

// Sends every burst due by now, so a step that jumps over several fires them all. The index moves
// on even if the pool had no room.
void ParticleSystem::FireBursts() {
  const auto& bursts = m_emission.bursts;
  while (m_nextBurst < bursts.size() && bursts[m_nextBurst].time <= m_time) Emit(bursts[m_nextBurst++].count);
}

void ParticleSystem::Emit(int count) {
  // What does not fit is dropped, not postponed: with 32 slots and 28 alive, a burst of 12 adds 4.
  count = std::min(count, static_cast<int>(m_particles.size()) - m_count);
  if (count <= 0) return;
  Changed();
  Affine w = node()->LocalToWorld();
  // Speed and size need one factor, so uneven axes are averaged: scales 2 and 4 give 3.
  float scale = (w.ScaleX() + w.ScaleY()) * 0.5f;
  for (int i = 0; i < count; ++i) {
    Vec2 offset, dir;
    switch (m_shape.type) {
      case ShapeType::Circle: {
        dir = Direction(Random::VisualRange(0.f, 360.f));
        // The square root spreads particles evenly over the disc's area. A draw of 0.25 lands at
        // half the radius, which encloses a quarter of the area; without the root they would crowd
        // the centre.
        float r = m_shape.edge ? m_shape.radius : m_shape.radius * std::sqrt(Random::VisualRange(0.f, 1.f));
        offset = dir * r;
        break;
      }
      case ShapeType::Cone: {
        Vec2 axis = Direction(m_shape.direction);
        // The offset runs across the axis: for direction 90 the particles start on a horizontal
        // line, up to radius to either side.
        offset = Vec2{-axis.y, axis.x} * Random::VisualRange(-m_shape.radius, m_shape.radius);
        dir = Direction(m_shape.direction + Random::VisualRange(-m_shape.angle, m_shape.angle));
        break;
      }
      case ShapeType::Box: {
        offset = {Random::VisualRange(-0.5f, 0.5f) * m_shape.size.x, Random::VisualRange(-0.5f, 0.5f) * m_shape.size.y};
        dir = Direction(m_shape.direction + Random::VisualRange(-m_shape.angle, m_shape.angle));
        break;
      }
    }
    // Brought back to unit length because the speed is multiplied by the scale below, which would
    // otherwise count twice. A node scaled to nothing leaves no direction, so up is used.
    Vec2 worldDir = w.ApplyVector(dir);
    float len = worldDir.Length();
    worldDir = len > 1e-6f ? worldDir * (1.f / len) : Vec2{0.f, 1.f};

    Particle& p = m_particles[static_cast<std::size_t>(m_count++)];
    p.position = w.Apply(offset);
    // The floor keeps Draw's division of age by lifetime away from zero.
    p.lifetime = std::max(1e-3f, Pick(m_main.startLifetime));
    p.velocity = worldDir * (Pick(m_main.startSpeed) * scale);
    p.size = Pick(m_main.startSize) * scale;
    p.rotation = Pick(m_main.startRotation);
    p.angularVelocity = Pick(m_main.angularVelocity);
    p.age = 0.f;
    p.color = m_main.startColor;
  }
}

// Searches all depths below n but not n's own components, and skips switched-off branches whole.
// It tests m_playing, so a child that has stopped emitting but not finished still counts.
bool ParticleSystem::ChildrenPlaying(const Node* n) const {
  for (const auto& child : n->children()) {
    if (!child->activeInHierarchy()) continue;
    for (const auto& c : child->components())
      if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get()); ps && ps->enabled() && ps->m_playing) return true;
    if (ChildrenPlaying(child.get())) return true;
  }
  return false;
}

void ParticleSystem::Finish() {
  // Cleared before the message, so a handler that calls Play is not undone by this line. The
  // handler may also switch the node off itself, hence the activeSelf check below.
  m_playing = false;
  if (stopAction == StopAction::None) return;
  Node* n = node();
  n->SendMessage(kStoppedMessage);
  if (stopAction == StopAction::Disable && n->activeSelf()) n->SetActive(false);
}

void ParticleSystem::Draw(RenderContext& ctx) {
  if (!m_sprite || m_count == 0) return;
  // One texture for every particle, at the size of the largest on screen.
  Vec2 s = m_sprite->size();
  // Scales the sprite so its longer side is 1: a 200 by 100 sprite becomes 1 by 0.5, and a
  // particle's size is the length of that longer side.
  float longest = std::max({s.x, s.y, 1e-6f});
  Vec2 unit{s.x / longest, s.y / longest};
  float maxSize = 0.f;
  for (int i = 0; i < m_count; ++i) maxSize = std::max(maxSize, m_particles[static_cast<std::size_t>(i)].size);
  float grow = std::max(m_sizeStart, m_sizeEnd);
  // Uses the larger end of the size curve and ignores age, so the requested texture size does not
  // change as particles grow or shrink.
  float px = maxSize * grow * ctx.pixelsPerUnit();
  if (px < 0.5f) return;
  int tw = std::max(1, static_cast<int>(std::ceil(px * unit.x)));
  int th = std::max(1, static_cast<int>(std::ceil(px * unit.y)));
  SDL_Texture* tex = m_sprite->TextureFor(ctx.sdl(), tw, th, grayscale());
  if (!tex) return;
  // From here on tw and th hold the texture's real size, which may differ from the one requested.
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  Bounds rect{{-unit.x * 0.5f, -unit.y * 0.5f}, {unit.x * 0.5f, unit.y * 0.5f}};
  for (int i = 0; i < m_count; ++i) {
    const Particle& p = m_particles[static_cast<std::size_t>(i)];
    // Stays below 1, since Simulate removes a particle once its age reaches its lifetime.
    float f = p.age / p.lifetime;
    float size = p.size * Lerp(m_sizeStart, m_sizeEnd, f);
    Color c = m_hasEndColor ? Color::Lerp(p.color, m_endColor, f) : p.color;
    c.a *= Lerp(m_alphaStart, m_alphaEnd, f);
    ctx.DrawTexture(tex, tw, th, Affine::TRS(p.position, p.rotation, {size, size}), rect, c * m_color);
  }
}

Bounds ParticleSystem::bounds() const {
  // With no particles the box shrinks to the node's own position, instead of the inverted start
  // box below.
  if (m_count == 0) {
    Vec2 p = node()->position().xy();
    return {p, p};
  }
  float grow = std::max(m_sizeStart, m_sizeEnd) * 0.5f;
  // Starts inside out, so the first particle sets both corners.
  Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (int i = 0; i < m_count; ++i) {
    const Particle& p = m_particles[static_cast<std::size_t>(i)];
    float h = p.size * grow;
    b.min = {std::min(b.min.x, p.position.x - h), std::min(b.min.y, p.position.y - h)};
    b.max = {std::max(b.max.x, p.position.x + h), std::max(b.max.y, p.position.y + h)};
  }
  return b;
}

}  // namespace Tilora::Engine
