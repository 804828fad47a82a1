// One group of an audio mixer ("Master/Music"): the audio routed to it plays at the group's
// level times the levels of the groups above it.
#pragma once

#include <string>

namespace Tilora::Engine {

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(const AudioMixer* mixer, const AudioMixerGroup* parent, std::string name,
                  std::string volumeParameter);

  const std::string& Name() const { return name_; }
  // Names from the top group down, joined by '/'.
  const std::string& Path() const { return path_; }
  const AudioMixer* Mixer() const { return mixer_; }
  // The exposed parameter (in dB) that sets this group's level; empty for a fixed 0 dB.
  const std::string& VolumeParameter() const { return volumeParameter_; }
  // Linear gain of the group including its parents (0 = silent, 1 = full).
  float Gain() const;

 private:
  const AudioMixer* mixer_;
  const AudioMixerGroup* parent_;
  std::string name_;
  std::string path_;
  std::string volumeParameter_;
};

}  // namespace Tilora::Engine
