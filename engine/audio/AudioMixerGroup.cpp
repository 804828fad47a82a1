/*
 * Fixes a group's path at construction and computes its linear gain anew on each call by walking
 * up the parents.
 */
#include "engine/audio/AudioMixerGroup.h"

#include "engine/audio/AudioMixer.h"

namespace Tilora::Engine {

AudioMixerGroup::AudioMixerGroup(const AudioMixer* mixer, const AudioMixerGroup* parent,
                                 std::string name, std::string volumeParameter)
    : mixer_(mixer),
      parent_(parent),
      name_(std::move(name)),
      path_(parent ? parent->Path() + "/" + name_ : name_),
      volumeParameter_(std::move(volumeParameter)) {}

float AudioMixerGroup::Gain() const {
  float dB = 0.f;
  // An unknown parameter leaves dB at 0, so the group then plays at full level.
  if (!volumeParameter_.empty()) mixer_->GetFloat(volumeParameter_, dB);
  const float gain = AudioMixer::DbToGain(dB);
  return parent_ ? gain * parent_->Gain() : gain;
}

}  // namespace Tilora::Engine
