// One playing instance of a clip in the audio playback: its channel type, volume, loop and
// persistence, fades, and the mixer group its output is routed to.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"

namespace Tilora::Engine {

class Audio {
 public:
  enum class AudioType : int32_t { Music = 0, Sound = 1, UISound = 2 };

  int AudioID() const { return id_; }
  AudioType Type() const { return type_; }
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }

  float Volume() const { return volume_; }
  void SetVolume(float volume);
  bool Loop() const { return loop_; }
  bool Persist() const { return persist_; }
  float FadeInSeconds() const { return fadeInSeconds_; }
  float FadeOutSeconds() const { return fadeOutSeconds_; }
  void SetFadeOutSeconds(float seconds) { fadeOutSeconds_ = seconds < 0.f ? 0.f : seconds; }

  // Routes the output through `group` (null: straight out at full level).
  void SetMixerGroup(AudioMixerGroup* group) { group_ = group; }
  AudioMixerGroup* MixerGroup() const { return group_; }

  // Fades out over FadeOutSeconds; without a fade-out it ends at the next update.
  void Stop() { stopping_ = true; }
  bool IsStopping() const { return stopping_; }
  // Called back from a Stop: it plays on, fading back in from where its fade-out had got to.
  void KeepPlaying();

  // Current fade factor, 0 to 1.
  float Fade() const { return fade_; }
  // Seconds into the clip.
  float Position() const { return position_; }
  // What reaches the speaker, 0 to 1: volume times fade times the routed group's gain.
  float EffectiveVolume() const;
  // Playing and neither at zero volume nor on a silenced group (it may be fading).
  bool IsAudible() const;

 private:
  friend class AudioPlayback;

  void Start(int id, AudioType type, std::shared_ptr<AudioClip> clip, float volume, bool loop, bool persist,
             float fadeInSeconds, float fadeOutSeconds, int channel);
  // Advances fades and position; returns false once the audio has ended.
  bool Advance(float dt);

  int id_ = -1;
  AudioType type_ = AudioType::Sound;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.f;
  bool loop_ = false;
  bool persist_ = false;
  float fadeInSeconds_ = 0.f;
  float fadeOutSeconds_ = 0.f;
  AudioMixerGroup* group_ = nullptr;
  bool stopping_ = false;
  float fade_ = 1.f;
  float position_ = 0.f;
  int channel_ = -1;
};

}  // namespace Tilora::Engine
