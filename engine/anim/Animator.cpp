/*
 * Turns JSON templates into keyframed states and plays them on a node and the nodes below it. Load
 * parses the states and gathers their distinct (path, property) pairs into one binding list;
 * EnsureBound later resolves these to nodes and records the rest values. After that, Update passes
 * frame time to Advance, which moves the clock, samples tracks, sends events and follows "next". A
 * state can be entered before binding, in which case its pose waits. m_serial and m_fresh link
 * EnterState with FireEvents: one reveals that a handler changed the state, the other lets events
 * at time 0 through.
 */
#include "engine/anim/Animator.h"

#include "engine/assets/Resources.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Renderable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Tilora::Engine {

namespace {

// Zero-length states that lead to one another use up no time, so without this bound Advance would
// circle through them forever.
constexpr int kMaxHopsPerFrame = 8;   // state changes through "next" in one frame
// Laps beyond this are still counted, by division, but send nothing, so a tiny loop in a long
// frame cannot flood the handlers.
constexpr int kMaxLapsPerFrame = 16;  // loops whose events are sent in one frame

AnimProperty ParseProperty(const std::string& name) {
  if (name == "position") return AnimProperty::Position;
  if (name == "scale") return AnimProperty::Scale;
  if (name == "rotation") return AnimProperty::Rotation;
  if (name == "color") return AnimProperty::Color;
  if (name == "alpha") return AnimProperty::Alpha;
  if (name == "active") return AnimProperty::Active;
  throw std::runtime_error("unknown animated property \"" + name + "\"");
}

AnimEase ParseEase(const std::string& name) {
  if (name == "linear") return AnimEase::Linear;
  if (name == "in") return AnimEase::In;
  if (name == "out") return AnimEase::Out;
  if (name == "inOut") return AnimEase::InOut;
  if (name == "outBack") return AnimEase::OutBack;
  throw std::runtime_error("unknown ease \"" + name + "\"");
}

// Allowed values per key for each property.
void WidthRange(AnimProperty p, int& lo, int& hi) {
  switch (p) {
    case AnimProperty::Position: lo = 2, hi = 3; break;
    case AnimProperty::Scale: lo = 1, hi = 3; break;
    case AnimProperty::Color: lo = 3, hi = 4; break;
    default: lo = hi = 1; break;
  }
}

// Maps u from 0..1 to progress that starts at 0 and ends at 1; only OutBack leaves that range on
// the way.
float Ease(AnimEase e, float u) {
  switch (e) {
    case AnimEase::In: return u * u * u;
    case AnimEase::Out: { float v = 1.f - u; return 1.f - v * v * v; }
    case AnimEase::InOut: {
      if (u < 0.5f) return 4.f * u * u * u;
      float v = -2.f * u + 2.f;
      // At u = 0.5, v is 1 and this gives 0.5, the same as the first half's formula, so the two
      // halves meet without a jump.
      return 1.f - v * v * v * 0.5f;
    }
    case AnimEase::OutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1.f;
      float v = u - 1.f;
      // Passes 1 before settling: u = 0.5 gives v = -0.5 and about 1 - 0.338 + 0.425 = 1.088.
      return 1.f + c3 * v * v * v + c1 * v * v;
    }
    default: return u;
  }
}

// Needs at least one key, in time order, which Parse ensures. Before the first key and after the
// last one, the nearest key's values hold.
void Evaluate(const AnimTrack& t, float time, float out[4]) {
  const auto& k = t.keys;
  const AnimKey* a = &k.front();
  const AnimKey* b = nullptr;
  if (time >= k.back().time) {
    a = &k.back();
  } else if (time > k.front().time) {
    // Finds the first key strictly later than the time; the two tests above guarantee that it
    // exists and has a key before it. Of several keys at one time the last becomes a, so two keys
    // at 0.4 make a jump there.
    auto it = std::upper_bound(k.begin(), k.end(), time, [](float tm, const AnimKey& key) { return tm < key.time; });
    b = &*it;
    a = &*(it - 1);
  }
  // Active is stepped: the earlier key holds until the next one is reached.
  if (!b || t.property == AnimProperty::Active || b->time <= a->time) {
    std::copy(a->v, a->v + 4, out);
    return;
  }
  // With keys at 0 and 0.4, time 0.1 gives 0.25 before easing.
  float u = Ease(t.ease, (time - a->time) / (b->time - a->time));
  for (int i = 0; i < 4; ++i) out[i] = a->v[i] + (b->v[i] - a->v[i]) * u;
}

}  // namespace

AnimationClip AnimationClip::Parse(const nlohmann::json& j) {
  AnimationClip c;
  c.loop = j.value("loop", false);
  float last = 0.f;
  if (j.contains("tracks")) {
    for (const auto& tj : j.at("tracks")) {
      AnimTrack t;
      t.path = tj.value("path", std::string());
      t.property = ParseProperty(tj.at("property").get<std::string>());
      if (tj.contains("ease")) t.ease = ParseEase(tj.at("ease").get<std::string>());
      t.relative = tj.value("relative", false);
      if (t.relative && t.property != AnimProperty::Position)
        throw std::runtime_error("\"relative\" is only for position tracks");
      int lo = 0, hi = 0;
      WidthRange(t.property, lo, hi);
      const auto& keys = tj.at("keys");
      if (!keys.is_array() || keys.empty()) throw std::runtime_error("a track of \"" + t.path + "\" without keys");
      // The first key sets the width for the whole track: [0.4, 1, 1] is a time and two values, so
      // 2. A bare number has size 1, which gives width 0 and is refused below.
      t.width = static_cast<int>(keys.front().size()) - 1;
      if (t.width < lo || t.width > hi)
        throw std::runtime_error("track \"" + tj.at("property").get<std::string>() + "\" of \"" + t.path + "\": " +
                                 std::to_string(t.width) + " values per key");
      for (const auto& kj : keys) {
        if (!kj.is_array() || static_cast<int>(kj.size()) != t.width + 1)
          throw std::runtime_error("track of \"" + t.path + "\": keys of different sizes");
        AnimKey k;
        k.time = kj[0].get<float>();
        for (int i = 0; i < t.width; ++i) k.v[i] = kj[static_cast<std::size_t>(i) + 1].get<float>();
        t.keys.push_back(k);
        last = std::max(last, k.time);
      }
      // Evaluate searches by time, so the keys must be sorted; a stable sort keeps the written
      // order of keys at the same time.
      std::stable_sort(t.keys.begin(), t.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
      c.tracks.push_back(std::move(t));
    }
  }
  if (j.contains("events")) {
    for (const auto& ej : j.at("events")) {
      AnimEvent e{ej.at("time").get<float>(), ej.at("method").get<std::string>()};
      last = std::max(last, e.time);
      c.events.push_back(std::move(e));
    }
    // FireEvents stops at the first event past its range, which relies on this order. Events at
    // the same time are sent as written.
    std::stable_sort(c.events.begin(), c.events.end(), [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  }
  // An explicit length may be shorter than the last key or event; whatever lies beyond it is not
  // reached.
  c.length = j.contains("length") ? j.at("length").get<float>() : last;
  // Written as a negation so that NaN is refused too.
  if (!(c.length >= 0.f)) throw std::runtime_error("a clip with a negative length");
  return c;
}

void Animator::Load(const nlohmann::json& j) {
  // Clamped because Advance only runs forward; 0 freezes the animator.
  m_speed = std::max(0.f, j.value("speed", 1.f));
  std::string mode = j.value("updateMode", std::string("scaled"));
  if (mode == "scaled") m_updateMode = UpdateMode::Scaled;
  else if (mode == "unscaled") m_updateMode = UpdateMode::Unscaled;
  else throw std::runtime_error("unknown updateMode \"" + mode + "\"");

  if (j.contains("parameters"))
    for (const auto& [name, value] : j.at("parameters").items()) m_declaredParams.emplace_back(name, value.get<float>());
  // The declared list stays as loaded, so that ResetToDefault can copy it back over values changed
  // by SetFloat.
  m_params = m_declaredParams;

  m_states.clear();
  if (j.contains("states")) {
    for (const auto& [name, sj] : j.at("states").items()) {
      nlohmann::json merged = sj;
      if (sj.contains("clip")) {
        merged = Resources::LoadJson(sj.at("clip").get<std::string>());
        // The state's own fields replace the resource's whole fields: a state with "tracks" drops
        // all the tracks of its clip rather than adding to them.
        merged.update(sj);
      }
      State s;
      s.name = name;
      try {
        s.clip = AnimationClip::Parse(merged);
      } catch (const std::exception& e) {
        throw std::runtime_error("state \"" + name + "\": " + e.what());
      }
      s.speed = std::max(0.f, merged.value("speed", 1.f));
      s.speedParameter = merged.value("speedParameter", std::string());
      s.nextName = merged.value("next", std::string());
      m_states.push_back(std::move(s));
    }
  }
  // Done after all the states are read, so that "next" can name a state listed later, or the state
  // itself.
  for (State& s : m_states) {
    if (s.nextName.empty()) continue;
    s.next = StateIndex(s.nextName);
    if (s.next < 0) throw std::runtime_error("state \"" + s.name + "\": unknown next state \"" + s.nextName + "\"");
  }
  std::string def = j.value("default", std::string());
  m_default = def.empty() ? -1 : StateIndex(def);
  if (!def.empty() && m_default < 0) throw std::runtime_error("unknown default state \"" + def + "\"");

  // One binding per animated (path, property), shared by the states that key it.
  m_bindings.clear();
  for (State& s : m_states) {
    for (AnimTrack& t : s.clip.tracks) {
      auto it = std::find_if(m_bindings.begin(), m_bindings.end(),
                             [&](const Binding& b) { return b.path == t.path && b.property == t.property; });
      // When nothing matches, the distance to the end equals the index the new binding is about to
      // get. It has to be taken before push_back, which can invalidate the iterator.
      t.binding = static_cast<int>(it - m_bindings.begin());
      if (it == m_bindings.end()) {
        Binding b;
        b.path = t.path;
        b.property = t.property;
        m_bindings.push_back(std::move(b));
      }
    }
  }
  // Needs the complete binding list, since a state's flags also cover bindings that only other
  // states use.
  for (State& s : m_states) {
    s.keysBinding.assign(m_bindings.size(), false);
    for (const AnimTrack& t : s.clip.tracks) s.keysBinding[static_cast<std::size_t>(t.binding)] = true;
  }
  if (j.contains("enabled")) SetEnabled(j.at("enabled").get<bool>());
}

int Animator::StateIndex(const std::string& name) const {
  for (std::size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::string& Animator::currentState() const {
  // Gives the returned reference something lasting to point to when there is no state.
  static const std::string none;
  return m_current >= 0 ? m_states[static_cast<std::size_t>(m_current)].name : none;
}

void Animator::OnEnable() {
  // Bound at once, so the frame that shows the node already shows the state's first pose.
  EnsureBound();
  // Without a default this leaves no current state, and the pose stays as it is.
  EnterState(m_default);
}

void Animator::Start() {
  // EnsureBound is true only when it binds in this very call, so a pose already set by OnEnable is
  // not applied again.
  if (EnsureBound() && m_current >= 0) ApplyState();
}

// The new serial stops a FireEvents in progress, even when the handler switches the animator
// straight back on.
void Animator::OnDisable() { ++m_serial; }  // the pose stays as it is

void Animator::Update() {
  float dt = m_updateMode == UpdateMode::Unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
  Advance(dt * m_speed);
}

bool Animator::Play(const std::string& stateName) {
  int index = StateIndex(stateName);
  if (index < 0) return false;
  // Must come before EnterState, which poses the nodes: the rest values have to be read first.
  EnsureBound();
  EnterState(index);
  return true;
}

void Animator::SetFloat(const std::string& name, float value) {
  for (auto& [n, v] : m_params)
    if (n == name) {
      v = value;
      return;
    }
  // Undeclared names are accepted and kept until ResetToDefault. StateRate looks values up by
  // name, so a change counts from the next Advance.
  m_params.emplace_back(name, value);
}

float Animator::GetFloat(const std::string& name) const {
  for (const auto& [n, v] : m_params)
    if (n == name) return v;
  return 0.f;
}

void Animator::ResetToDefault() {
  m_params = m_declaredParams;
  // EnterState restores nothing when there is no default state, and a track with fewer values
  // leaves some components alone, so everything goes back to rest here first.
  if (m_bound)
    for (const Binding& b : m_bindings) RestoreRest(b);
  EnterState(m_default);
}

bool Animator::Scheduled() const {
  const bool timeRuns = m_updateMode == UpdateMode::Unscaled || Time::timeScale() > 0.f;
  // A clip that has reached its end without looping is not playing, so it needs no updates until a
  // state is entered again.
  if (!(m_speed > 0.f) || !timeRuns || !IsPlaying()) return false;
  // A looping clip that moves nothing and sends nothing (a resting state) has no work.
  const AnimationClip& clip = m_states[static_cast<std::size_t>(m_current)].clip;
  return !(clip.loop && clip.tracks.empty() && clip.events.empty());
}

bool Animator::IsPlaying() const {
  if (m_current < 0 || !isActiveAndEnabled()) return false;
  const State& s = m_states[static_cast<std::size_t>(m_current)];
  return s.clip.loop || m_time < s.clip.length;
}

float Animator::normalizedTime() const {
  if (m_current < 0) return 0.f;
  float len = m_states[static_cast<std::size_t>(m_current)].clip.length;
  // Two laps of a 0.5 s clip plus 0.25 s give 2.5. A clip without length counts as complete, hence
  // 1.
  return len > 0.f ? (static_cast<float>(m_laps) * len + m_time) / len : 1.f;
}

// Leaves out m_speed, which Update has already multiplied into dt. A parameter that is not set
// leaves the rate alone, and a negative one stops the state at 0.
float Animator::StateRate(const State& s) const {
  float rate = s.speed;
  if (!s.speedParameter.empty()) {
    for (const auto& [n, v] : m_params)
      if (n == s.speedParameter) rate *= v;
  }
  return std::max(0.f, rate);
}

void Animator::EnterState(int index) {
  m_current = index;
  m_time = 0.f;
  m_laps = 0;
  m_fresh = true;
  // Goes up even when the same state is entered again, so a handler that restarts its own state
  // also ends the event loop that called it.
  ++m_serial;
  // While unbound only the state is recorded; Start or Advance applies the pose once binding
  // succeeds.
  if (m_bound && index >= 0) ApplyState();
}

void Animator::ApplyState() {
  const State& s = m_states[static_cast<std::size_t>(m_current)];
  // Without this, values animated by the previous state would stay where it left them.
  for (std::size_t i = 0; i < m_bindings.size(); ++i)
    if (!s.keysBinding[i]) RestoreRest(m_bindings[i]);
  Sample(s, m_time);
}

void Animator::Advance(float dt) {
  // Covers an animator whose node was not yet active when its state was entered.
  if (EnsureBound() && m_current >= 0) ApplyState();
  for (int hop = 0; hop < kMaxHopsPerFrame && m_current >= 0; ++hop) {
    const State& s = m_states[static_cast<std::size_t>(m_current)];
    float rate = StateRate(s);
    float step = dt * rate;
    // At rate 0 nothing is sent either: events at time 0 wait until the state moves.
    if (!(step > 0.f)) return;
    unsigned serial = m_serial;
    float len = s.clip.length;
    float from = m_time;
    float target = m_time + step;
    if (s.clip.loop) {
      if (len <= 0.f) return;
      // With length 0.5, m_time 0.4 and a step of 0.8 the target is 1.2: the first lap sends (0.4,
      // 0.5], the second [0, 0.5], and 0.2 is left to sample.
      for (int lap = 0; target >= len && lap < kMaxLapsPerFrame; ++lap) {
        if (!FireEvents(s, from, len, serial)) return;
        target -= len;
        from = 0.f;
        // The new lap starts at 0 inclusive, so its events at time 0 are sent again.
        m_fresh = true;
        ++m_laps;
      }
      if (target >= len) {  // laps beyond those whose events were sent
        m_laps += static_cast<int>(target / len);
        target = std::fmod(target, len);
      }
      m_time = target;
      Sample(s, m_time);
      FireEvents(s, from, m_time, serial);
      return;
    }
    m_time = std::min(target, len);
    // Posed before the events go out, so handlers find the nodes as they are at this time.
    Sample(s, m_time);
    if (!FireEvents(s, from, m_time, serial)) return;
    if (target < len || s.next < 0) return;
    // Divided by the rate to return to the animator's clock: at rate 2 and length 0.6, a target of
    // 0.8 leaves 0.1 s, which the next state scales by its own rate.
    dt = (target - len) / rate;  // the rest of the frame runs in the next state
    EnterState(s.next);
  }
}

bool Animator::FireEvents(const State& s, float from, float to, unsigned serial) {
  bool inclusive = m_fresh;
  // Cleared before sending, because a handler that enters a state sets it again for that state.
  m_fresh = false;
  for (const AnimEvent& e : s.clip.events) {
    if (e.time > to) break;
    // An event exactly at from was sent by the previous step, which included its end; only a fresh
    // start takes it.
    if (e.time < from || (e.time == from && !inclusive)) continue;
    node()->SendMessage(e.method);
    if (m_serial != serial || !isActiveAndEnabled()) return false;
  }
  return true;
}

// An empty path gives the animator's own node, and empty parts from doubled or trailing slashes
// are skipped. Null when a name is not found.
Node* Animator::ResolvePath(const std::string& path) const {
  Node* n = node();
  std::size_t start = 0;
  while (n && start < path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) n = n->FindChild(path.substr(start, slash - start));
    start = slash + 1;
  }
  return n;
}

// Looks up the targets once and keeps plain pointers, so those nodes must outlive their use here.
// True only for the call that completes the binding, not when it was done before.
bool Animator::EnsureBound() {
  if (m_bound || !node() || !node()->activeInHierarchy()) return false;
  for (Binding& b : m_bindings) {
    b.target = ResolvePath(b.path);
    if (!b.target) throw std::runtime_error("animator on \"" + node()->name() + "\": no node at path \"" + b.path + "\"");
    // A missing target throws with m_bound still false, so a later call starts over and must not
    // add to leftovers.
    b.renderables.clear();
    b.restColors.clear();
    if (b.property == AnimProperty::Color) {
      for (const auto& c : b.target->components()) {
        if (auto* r = dynamic_cast<Renderable*>(c.get())) {
          b.renderables.push_back(r);
          b.restColors.push_back(r->color());
          break;
        }
      }
      if (b.renderables.empty())
        throw std::runtime_error("animator on \"" + node()->name() + "\": nothing drawn at path \"" + b.path + "\"");
    }
    switch (b.property) {
      case AnimProperty::Position: b.restVec = b.target->localPosition(); break;
      case AnimProperty::Scale: b.restVec = b.target->localScale(); break;
      case AnimProperty::Rotation: b.restRotation = b.target->localRotation(); break;
      case AnimProperty::Active: b.restActive = b.target->activeSelf(); break;
      case AnimProperty::Alpha: b.restAlpha = b.target->alpha(); break;
      default: break;
    }
  }
  m_bound = true;
  return true;
}

void Animator::RestoreRest(const Binding& b) {
  switch (b.property) {
    case AnimProperty::Position: b.target->SetLocalPosition(b.restVec); break;
    case AnimProperty::Scale: b.target->SetLocalScale(b.restVec); break;
    case AnimProperty::Rotation: b.target->SetLocalRotation(b.restRotation); break;
    case AnimProperty::Color:
      for (std::size_t i = 0; i < b.renderables.size(); ++i) b.renderables[i]->SetColor(b.restColors[i]);
      break;
    case AnimProperty::Alpha: b.target->SetAlpha(b.restAlpha); break;
    case AnimProperty::Active: b.target->SetActive(b.restActive); break;
  }
}

void Animator::Sample(const State& s, float time) {
  float v[4];
  for (const AnimTrack& t : s.clip.tracks) {
    const Binding& b = m_bindings[static_cast<std::size_t>(t.binding)];
    Evaluate(t, time, v);
    Node* n = b.target;
    switch (t.property) {
      case AnimProperty::Position: {
        Vec3 p = n->localPosition();
        // A relative track adds to the rest position, not the current one, so offsets do not pile
        // up: rest x 100 and key value -2 give 98 on each sample.
        Vec3 base = t.relative ? b.restVec : Vec3{};
        p.x = base.x + v[0];
        p.y = base.y + v[1];
        // With two values per key, z keeps what the node has now.
        if (t.width == 3) p.z = base.z + v[2];
        n->SetLocalPosition(p);
        break;
      }
      case AnimProperty::Scale: {
        Vec3 sc = n->localScale();
        sc.x = v[0];
        sc.y = t.width == 1 ? v[0] : v[1];
        if (t.width == 3) sc.z = v[2];
        n->SetLocalScale(sc);
        break;
      }
      case AnimProperty::Rotation: n->SetLocalRotation(v[0]); break;
      case AnimProperty::Color: {
        Renderable* r = b.renderables.front();
        Color c = r->color();
        // Three values per key leave the current alpha alone.
        c = {v[0], v[1], v[2], t.width == 4 ? v[3] : c.a};
        r->SetColor(c);
        break;
      }
      case AnimProperty::Alpha: n->SetAlpha(v[0]); break;
      case AnimProperty::Active: n->SetActive(v[0] >= 0.5f); break;
    }
  }
}

}  // namespace Tilora::Engine
