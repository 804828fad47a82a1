// Plays keyframed clips on a node and its descendants: named states, float parameters, events
// that send a message to the node's components, a default state entered on enable, and a reset
// to the pose the animator first saw.
//
// Template format:
//   {"type": "Animator",
//    "default": "Idle",                 // state entered on enable ("" or absent: none)
//    "updateMode": "scaled",            // "scaled" (frame time × time scale) or "unscaled"
//    "speed": 1,                        // multiplies every state
//    "parameters": {"animSpeed": 1},    // float parameters and their initial values
//    "enabled": true,
//    "states": {
//      "Idle": {"loop": true, "tracks": []},
//      "Pop": {
//        "length": 0.6,                 // default: the last key or event time
//        "loop": false,
//        "next": "Idle",                // entered when a non-looping clip ends
//        "speed": 1,
//        "speedParameter": "animSpeed", // speed × this parameter (1 while it is unset)
//        "clip": "Anim/Pop",            // optional resource whose fields this state extends
//        "tracks": [
//          {"path": "", "property": "scale", "ease": "outBack", "keys": [[0, 0, 0], [0.4, 1, 1]]},
//          {"path": "label/shadow", "property": "alpha", "keys": [[0.4, 1], [0.6, 0]]},
//          {"path": "panel", "property": "position", "relative": true, "keys": [[0, 0, -2], [0.3, 0, 0]]}
//        ],
//        "events": [{"time": 0.6, "method": "onAnimationDone"}]}}}
// Track properties and their key values: "position" x,y(,z) local (with "relative": offsets from
// the rest position); "scale" x,y(,z) or one uniform value; "rotation" degrees about z; "color"
// r,g,b(,a) of the target's first renderable; "alpha" the target node's opacity, which fades it
// and everything under it as one (a group);
// "active" (0 or 1, stepped). Keys are interpolated linearly, or with the track's "ease":
// "in", "out", "inOut", "outBack" (overshoots). A path names descendants by name ("a/b"), "" the
// animator's own node. An event is sent once each time the clip time passes its time (on every
// lap of a looping clip; an event at the length of a non-looping clip is sent when it ends).
//
// Rest pose: the animated values as they are when the animator first runs (its Start, or an
// earlier Play), after the layout of UI children has been applied. Entering a state
// puts every animated value that state does not key back to its rest value.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Tilora::Engine {

class Node;
class Renderable;

enum class AnimProperty : std::int32_t { Position, Scale, Rotation, Color, Alpha, Active };
enum class AnimEase : std::int32_t { Linear, In, Out, InOut, OutBack };

struct AnimKey {
  float time = 0.f;
  float v[4] = {0, 0, 0, 0};
};

struct AnimTrack {
  std::string path;
  AnimProperty property = AnimProperty::Position;
  AnimEase ease = AnimEase::Linear;
  bool relative = false;
  int width = 1;  // values per key
  std::vector<AnimKey> keys;
  int binding = -1;  // index into the animator's bindings
};

struct AnimEvent {
  float time = 0.f;
  std::string method;
};

struct AnimationClip {
  float length = 0.f;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;

  // Throws std::runtime_error for a malformed clip.
  static AnimationClip Parse(const nlohmann::json& j);
};

class Animator : public Component {
 public:
  enum class UpdateMode : std::int32_t { Scaled, Unscaled };

  void Load(const nlohmann::json& j) override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  // While its clip advances and can change something, unless it runs on scaled time and the
  // time scale is 0.
  bool Scheduled() const override;

  // Restarts `stateName` from time 0 and poses it at once; false (and nothing changes) for an
  // unknown state. On a switched-off object the default state still wins when it is switched on.
  bool Play(const std::string& stateName);
  bool HasState(const std::string& stateName) const { return StateIndex(stateName) >= 0; }

  void SetFloat(const std::string& name, float value);
  // The parameter's value; 0 when it was never set nor declared.
  float GetFloat(const std::string& name) const;

  // Back to the default state at time 0, the rest pose and the declared parameter values.
  void ResetToDefault();

  // The current state's name ("" when none).
  const std::string& currentState() const;
  // True while the current state advances: a looping clip, or a clip not yet at its end.
  bool IsPlaying() const;
  bool IsPlaying(const std::string& stateName) const { return IsPlaying() && currentState() == stateName; }
  // Time in the current state divided by its length; counts laps for looping clips.
  float normalizedTime() const;
  float stateTime() const { return m_time; }

  float speed() const { return m_speed; }
  void SetSpeed(float s) { m_speed = s < 0.f ? 0.f : s; }
  UpdateMode updateMode() const { return m_updateMode; }
  void SetUpdateMode(UpdateMode m) { m_updateMode = m; }

  // Advances by `dt` seconds of the animator's clock (Update does this with the frame time).
  void Advance(float dt);

 private:
  struct State {
    std::string name;
    AnimationClip clip;
    float speed = 1.f;
    std::string speedParameter;
    std::string nextName;
    int next = -1;
    std::vector<bool> keysBinding;  // per binding: does this state animate it
  };
  struct Binding {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    Node* target = nullptr;
    std::vector<Renderable*> renderables;  // color: the first
    Vec3 restVec;
    float restAlpha = 1.f;
    float restRotation = 0.f;
    std::vector<Color> restColors;
    bool restActive = true;
  };

  int StateIndex(const std::string& name) const;
  float StateRate(const State& s) const;
  void EnterState(int index);
  // Puts the values the current state does not key back to rest, then samples it.
  void ApplyState();
  bool EnsureBound();
  Node* ResolvePath(const std::string& path) const;
  void Sample(const State& s, float time);
  void RestoreRest(const Binding& b);
  // Sends the events in (from, to] ([from, to] right after entering the state); false when a
  // handler changed the state or switched the animator off.
  bool FireEvents(const State& s, float from, float to, unsigned serial);

  std::vector<State> m_states;
  std::vector<Binding> m_bindings;
  std::vector<std::pair<std::string, float>> m_params;
  std::vector<std::pair<std::string, float>> m_declaredParams;
  int m_default = -1;
  int m_current = -1;
  float m_time = 0.f;
  int m_laps = 0;
  bool m_fresh = false;  // no events sent yet in this state: time 0 counts
  bool m_bound = false;
  unsigned m_serial = 0;
  float m_speed = 1.f;
  UpdateMode m_updateMode = UpdateMode::Scaled;
};

}  // namespace Tilora::Engine
