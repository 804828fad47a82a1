// The audio playback front: plays clips on music, sound and UI-sound channels, runs fades in
// unscaled time, hands out audio ids, and pools finished audio for reuse. Music plays as
// chunks on channels of its own so that two tracks can cross-fade. Without a device (headless)
// it keeps the same bookkeeping, so what would be heard can be inspected.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"

namespace Tilora::Engine {

class AudioPlayback {
 public:
  static constexpr int kMusicChannels = 4;
  static constexpr int kChannels = 32;
  static constexpr int kChunkSamples = 1024;
  static constexpr int kFrequency = 44100;

  static AudioPlayback& Instance();

  // Opens the audio device unless `headless` (or when it cannot be opened). Call once at boot,
  // before clips are loaded.
  void Init(bool headless);
  // Stops everything and closes the device.
  void Shutdown();
  bool HasDevice() const { return device_; }
  // What is heard: "running" while the output plays (in the page, the browser's audio context,
  // which a phone starts only after a gesture), "suspended" otherwise and without a device.
  const char* ContextState() const;

  // Each returns the new audio's id, or -1 when nothing was created (no clip).
  int PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool persist,
                float fadeInSeconds, float fadeOutSeconds);
  int PlaySound(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool persist);
  int PlayUISound(const std::shared_ptr<AudioClip>& clip, float volume);

  // Every music audio fades out over `fadeOutSeconds` (0: ends at the next update).
  void StopAllMusic(float fadeOutSeconds);
  // Stops every audio of that channel type playing `clip`: music over its own fade-out time,
  // sounds at the next update. Nothing happens when the clip is not playing.
  void StopMusic(const std::shared_ptr<AudioClip>& clip);
  void StopSound(const std::shared_ptr<AudioClip>& clip);

  // The playing audio with `audioId`, or null once it has ended. Valid until the next Update.
  Audio* GetAudio(int audioId);
  // The id of the newest audio of that channel type playing `clip` (fading out too), or -1.
  int FindPlaying(Audio::AudioType type, const std::shared_ptr<AudioClip>& clip) const;

  // While suspended (the app in the background) every channel stands still where it is, and
  // audio started meanwhile waits too; resuming plays on from there.
  void Suspend(bool suspended);
  bool suspended() const { return suspended_; }

  // While held (a page before its first frame shows), music asked to play before its samples
  // are decoded is decoded and starts on its channel when the hold ends, not in the frame that
  // asked: 30 s of music take a tenth of a second to decode there. Its bookkeeping (fades,
  // `playing`) runs from the request as always.
  void HoldLongStarts(bool held);
  // Music whose file had not come (AudioClip::Pending) waits the same way; this starts what
  // waits and is here now (the page calls it when its late package has arrived).
  void StartWaiting();

  // Kept (where decoding is slow: the page decodes Ogg Vorbis on its one thread, a tenth of a
  // second a track), music once decoded stays decoded when nothing plays it, instead of being
  // decoded again by the next scene that plays it (and of leaving a hole of its size in a heap
  // that never shrinks). Off: it gives its samples back.
  void KeepDecodedMusic(bool keep) { keepMusic_ = keep; }

  // Decodes `clip`'s samples ahead of its first play, in a later Update (one clip an Update), so
  // that the frame that first plays it does not decode it (a few milliseconds an effect where Ogg
  // Vorbis is decoded on the page's one thread). Nothing happens without a device.
  void Prepare(const std::shared_ptr<AudioClip>& clip);

  // Once per frame with the unscaled frame time: fades, ends, device volumes, a prepared clip.
  void Update(float unscaledDt);
  // After a scene load: looping audio that does not persist stops; one-shots play out.
  void OnSceneLoaded();

  // Whether a sound will end or a volume move with no new request: a one-shot playing, a fade.
  bool Changing() const;
  // Playing audio, oldest first.
  std::vector<const Audio*> Playing() const;
  // {"musicDb", "soundDb", "playing": resource paths of the audible or fading audio, oldest first,
  //  "context": ContextState()}.
  nlohmann::json StateJson() const;

 private:
  AudioPlayback() = default;

  int Play(Audio::AudioType type, const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool persist,
           float fadeInSeconds, float fadeOutSeconds);
  void Stop(Audio::AudioType type, const std::shared_ptr<AudioClip>& clip);
  // A free channel of the type's range; when all are busy, the oldest one-shot's.
  int TakeChannel(Audio::AudioType type);
  void Finish(std::size_t index);
  void ApplyVolume(const Audio& audio) const;
  // Starts `audio` on its channel (paused while suspended); false when the mixer refuses it.
  bool StartChannel(Audio& audio);
  bool Waiting(int audioId) const;

  bool device_ = false;
  bool suspended_ = false;
  bool holdLong_ = false;
  bool keepMusic_ = false;
  std::vector<int> waiting_;  // audio ids whose channels start when the hold ends
  std::vector<std::weak_ptr<AudioClip>> preparing_;  // clips to decode ahead, first asked first
  std::vector<int> suspendedChannels_;  // the channels Suspend paused (not those paused before)
  int nextId_ = 0;
  std::vector<std::unique_ptr<Audio>> playing_;  // oldest first
  std::vector<std::unique_ptr<Audio>> pool_;     // ended, ready for reuse
  std::vector<Audio*> channels_ = std::vector<Audio*>(kChannels, nullptr);
};

}  // namespace Tilora::Engine
