// An audio mixer: a tree of named groups whose levels are exposed float parameters in
// decibels (0 dB = full, -80 dB or less = silent). Described by a JSON resource:
//   {"groups": [{"name": "Master", "volume": "MasterVolume", "children": [...]}]}
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"

namespace Tilora::Engine {

class AudioMixer {
 public:
  static constexpr float kMinDb = -80.f;
  static constexpr float kMaxDb = 20.f;

  // The mixer of `resourcePath`.json, loaded once and kept for the life of the process;
  // throws std::runtime_error naming the path when it is missing or malformed.
  static AudioMixer* Load(const std::string& resourcePath);
  // The first mixer loaded (the one the game routes its audio to), or null.
  static AudioMixer* Default();
  // Every loaded mixer's levels back to 0 dB, as they load (a new boot); the mixers stay.
  static void ResetLevels();

  // Builds a mixer from its description; throws std::runtime_error on a malformed one.
  AudioMixer(const std::string& name, const nlohmann::json& description);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& Name() const { return name_; }
  // Groups whose path contains `subPath`, top-down in declaration order.
  std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& subPath) const;

  // Sets an exposed parameter in dB, clamped to [-80, 20]; false for an unknown name or NaN.
  bool SetFloat(const std::string& name, float dB);
  // Reads an exposed parameter; false (and `value` untouched) for an unknown name.
  bool GetFloat(const std::string& name, float& value) const;

  // 10^(dB/20), with -80 dB and below mapped to exact silence.
  static float DbToGain(float dB);

 private:
  void AddGroup(const nlohmann::json& group, const AudioMixerGroup* parent);

  std::string name_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, float> parameters_;
};

}  // namespace Tilora::Engine
