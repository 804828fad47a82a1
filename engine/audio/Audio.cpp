/*
 * Steps one playing sound through time. Start resets the state, then each Advance moves the fade
 * and the clip position and returns false once the sound has ended. Volume, fade and group gain
 * are kept apart and multiplied only in EffectiveVolume, so changing one leaves the others intact.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

namespace Tilora::Engine {
namespace {
// A fade this close to its end has ended (frame steps do not sum to exactly 1).
constexpr float kFadeEpsilon = 1e-4f;
}  // namespace

void Audio::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.f : std::clamp(volume, 0.f, 1.f); }

float Audio::EffectiveVolume() const { return volume_ * fade_ * (group_ ? group_->Gain() : 1.f); }

bool Audio::IsAudible() const { return volume_ > 0.f && (!group_ || group_->Gain() > 0.f); }

void Audio::Start(int id, AudioType type, std::shared_ptr<AudioClip> clip, float volume, bool loop, bool persist,
                  float fadeInSeconds, float fadeOutSeconds, int channel) {
  id_ = id;
  type_ = type;
  clip_ = std::move(clip);
  SetVolume(volume);
  loop_ = loop;
  persist_ = persist;
  fadeInSeconds_ = std::max(0.f, fadeInSeconds);
  fadeOutSeconds_ = std::max(0.f, fadeOutSeconds);
  group_ = nullptr;
  stopping_ = false;
  fade_ = fadeInSeconds_ > 0.f ? 0.f : 1.f;
  position_ = 0.f;
  channel_ = channel;
}

void Audio::KeepPlaying() {
  stopping_ = false;
  // With no fade-in, go straight to full level: Advance would otherwise divide by a zero
  // fadeInSeconds_.
  if (fadeInSeconds_ <= 0.f) fade_ = 1.f;
}

bool Audio::Advance(float dt) {
  if (stopping_) {
    if (fadeOutSeconds_ <= 0.f) return false;
    fade_ -= dt / fadeOutSeconds_;
    if (fade_ <= kFadeEpsilon) return false;
  } else if (fade_ < 1.f) {
    fade_ += dt / fadeInSeconds_;
    if (fade_ >= 1.f - kFadeEpsilon) fade_ = 1.f;
  }
  position_ += dt;
  const float length = clip_->Length();
  if (position_ >= length) {
    // A zero-length clip ends even when looping, as fmod by zero gives NaN. Otherwise the
    // overshoot is kept: 4.5 s into a 2 s clip becomes 0.5.
    if (!loop_ || length <= 0.f) return false;
    position_ = std::fmod(position_, length);
  }
  return true;
}

}  // namespace Tilora::Engine
