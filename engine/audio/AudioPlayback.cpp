/*
 * Keeps a list of playing audio, oldest first, and mirrors it onto fixed mixer channels when a
 * device is open. A request takes a channel, fills a pooled or new Audio, then either starts the
 * channel or puts its id on a waiting list until the clip can be decoded. Update, called each
 * frame, advances fades, retires what has ended and pushes volumes to the mixer. Apart from
 * Shutdown, audio leaves the list only through Finish, which frees the channel, the waiting entry
 * and the clip together. Without a device the mixer calls are skipped while the bookkeeping goes
 * on.
 */
#include "engine/audio/AudioPlayback.h"

#include <nlohmann/json.hpp>

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioMixer.h"

namespace Tilora::Engine {

AudioPlayback& AudioPlayback::Instance() {
  static AudioPlayback playback;
  return playback;
}

void AudioPlayback::Init(bool headless) {
  // A second Init starts from a closed device and empty lists; nextId_ is not reset, so ids are
  // not handed out again.
  Shutdown();
  if (headless) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: no audio output (%s); playing silently\n", SDL_GetError());
    return;
  }
  // 1024 sample frames at 44100 Hz make each mixing step about 23 ms. A long WAV can play from its
  // file's mapping only if it matches the format opened here.
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSamples) != 0) {
    std::fprintf(stderr, "audio: cannot open the audio device (%s); playing silently\n", Mix_GetError());
    // Undone here because device_ stays false, so Shutdown will not do it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Makes mixer channel numbers match the indexes of channels_.
  Mix_AllocateChannels(kChannels);
  device_ = true;
}

void AudioPlayback::Shutdown() {
  if (device_) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = false;
  }
  playing_.clear();
  pool_.clear();
  suspended_ = false;
  suspendedChannels_.clear();
  holdLong_ = keepMusic_ = false;
  waiting_.clear();
  preparing_.clear();
  std::fill(channels_.begin(), channels_.end(), nullptr);
}

int AudioPlayback::PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool persist,
                             float fadeInSeconds, float fadeOutSeconds) {
  return Play(Audio::AudioType::Music, clip, volume, loop, persist, fadeInSeconds, fadeOutSeconds);
}

int AudioPlayback::PlaySound(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool persist) {
  return Play(Audio::AudioType::Sound, clip, volume, loop, persist, 0.f, 0.f);
}

int AudioPlayback::PlayUISound(const std::shared_ptr<AudioClip>& clip, float volume) {
  return Play(Audio::AudioType::UISound, clip, volume, false, false, 0.f, 0.f);
}

int AudioPlayback::Play(Audio::AudioType type, const std::shared_ptr<AudioClip>& clip, float volume, bool loop,
                        bool persist, float fadeInSeconds, float fadeOutSeconds) {
  if (!clip) return -1;
  // Comes before the pool is looked at, so an audio evicted here can be reused for this very
  // request.
  const int channel = TakeChannel(type);
  std::unique_ptr<Audio> audio;
  if (pool_.empty()) {
    audio = std::make_unique<Audio>();
  } else {
    audio = std::move(pool_.back());
    pool_.pop_back();
  }
  audio->Start(nextId_, type, clip, volume, loop, persist, fadeInSeconds, fadeOutSeconds, channel);
  // Only a long clip whose samples were not yet asked for is put off; one already decoded costs
  // nothing to start, even during a hold. Without a device nothing waits.
  if (device_ && (holdLong_ || clip->Pending()) && clip->IsLong() && !clip->Loaded()) {
    // The id is used before nextId_ advances at the end, so it is the one the caller receives.
    waiting_.push_back(nextId_);
  } else if (device_ && clip->Chunk() && !StartChannel(*audio)) {
    // The mixer refused: the object goes back to the pool without its clip, and nextId_ and
    // channels_ are left as they were. A clip whose Chunk is null does not come here; it is kept
    // as silent audio.
    audio->clip_.reset();
    pool_.push_back(std::move(audio));
    return -1;
  }
  channels_[channel] = audio.get();
  playing_.push_back(std::move(audio));
  return nextId_++;
}

bool AudioPlayback::StartChannel(Audio& audio) {
  ApplyVolume(audio);  // before it starts, so a fade-in does not begin with a blip
  if (Mix_PlayChannel(audio.channel_, audio.Clip()->Chunk(), audio.Loop() ? -1 : 0) < 0) return false;
  if (suspended_) {
    Mix_Pause(audio.channel_);
    // The channel may already be listed: if Suspend paused channel 5 and its sound was then
    // replaced, the new sound lands on 5 again, and one entry is enough to resume it.
    if (std::find(suspendedChannels_.begin(), suspendedChannels_.end(), audio.channel_) == suspendedChannels_.end())
      suspendedChannels_.push_back(audio.channel_);
  }
  return true;
}

bool AudioPlayback::Waiting(int audioId) const {
  return std::find(waiting_.begin(), waiting_.end(), audioId) != waiting_.end();
}

void AudioPlayback::HoldLongStarts(bool held) {
  holdLong_ = held;
  if (!held) StartWaiting();
}

void AudioPlayback::StartWaiting() {
  if (holdLong_) return;
  // Taken out first because the loop puts ids whose files are still pending back into waiting_.
  const std::vector<int> waiting = std::move(waiting_);
  waiting_.clear();
  for (int id : waiting) {
    Audio* audio = GetAudio(id);
    if (!audio) continue;
    if (audio->Clip()->Pending()) waiting_.push_back(id);  // its file has not come yet
    else if (audio->Clip()->Chunk()) StartChannel(*audio);  // refused: silent
  }
}

// Music uses channels 0 to 3 and both sound types share 4 to 31, so effects cannot push out music.
// With four looping tracks playing, a fifth takes the channel of the oldest.
int AudioPlayback::TakeChannel(Audio::AudioType type) {
  const bool music = type == Audio::AudioType::Music;
  const int first = music ? 0 : kMusicChannels;
  const int last = music ? kMusicChannels : kChannels;
  for (int c = first; c < last; ++c)
    if (!channels_[c]) return c;
  // All busy: the oldest one-shot of the range gives its channel up (a loop only when all loop).
  std::size_t victim = playing_.size();
  for (std::size_t i = 0; i < playing_.size(); ++i) {
    const int c = playing_[i]->channel_;
    if (c < first || c >= last) continue;
    // The oldest audio in the range is the fallback; the first one-shot found after it replaces it
    // and ends the search.
    if (victim == playing_.size()) victim = i;
    if (!playing_[i]->Loop()) {
      victim = i;
      break;
    }
  }
  const int channel = playing_[victim]->channel_;  // a busy range always has an owner
  Finish(victim);
  return channel;
}

void AudioPlayback::Finish(std::size_t index) {
  // Moved out of playing_ first, so that the search below for other users of the clip does not
  // count this audio itself.
  std::unique_ptr<Audio> audio = std::move(playing_[index]);
  playing_.erase(playing_.begin() + static_cast<std::ptrdiff_t>(index));
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), audio->AudioID()), waiting_.end());
  // Must come before ReleaseIfLong, since the mixer reads the samples until the channel is halted.
  if (device_) Mix_HaltChannel(audio->channel_);
  channels_[audio->channel_] = nullptr;
  // Music nobody plays any more gives its samples back.
  if (audio->clip_ && !keepMusic_ && std::none_of(playing_.begin(), playing_.end(), [&](const auto& a) { return a->Clip() == audio->clip_; }))
    audio->clip_->ReleaseIfLong();
  // A pooled object must not keep its clip alive.
  audio->clip_.reset();
  audio->group_ = nullptr;
  if (pool_.size() < static_cast<std::size_t>(kChannels)) pool_.push_back(std::move(audio));
}

void AudioPlayback::StopAllMusic(float fadeOutSeconds) {
  for (auto& audio : playing_) {
    if (audio->Type() != Audio::AudioType::Music) continue;
    audio->SetFadeOutSeconds(fadeOutSeconds);
    audio->Stop();
  }
}

void AudioPlayback::StopMusic(const std::shared_ptr<AudioClip>& clip) { Stop(Audio::AudioType::Music, clip); }
void AudioPlayback::StopSound(const std::shared_ptr<AudioClip>& clip) { Stop(Audio::AudioType::Sound, clip); }

void AudioPlayback::Stop(Audio::AudioType type, const std::shared_ptr<AudioClip>& clip) {
  if (!clip) return;
  for (auto& audio : playing_)
    if (audio->Type() == type && audio->Clip() == clip) audio->Stop();
}

Audio* AudioPlayback::GetAudio(int audioId) {
  for (auto& audio : playing_)
    if (audio->AudioID() == audioId) return audio.get();
  return nullptr;
}

int AudioPlayback::FindPlaying(Audio::AudioType type, const std::shared_ptr<AudioClip>& clip) const {
  // Searched from the back, so the newest match wins when a track is cross-fading with itself.
  for (auto it = playing_.rbegin(); it != playing_.rend(); ++it)
    if (clip && (*it)->Type() == type && (*it)->Clip() == clip) return (*it)->AudioID();
  return -1;
}

void AudioPlayback::Suspend(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (!device_) return;
  if (suspended) {
    for (int c = 0; c < kChannels; ++c) {
      // Channels already paused are left out, so resuming does not start them.
      if (Mix_Playing(c) && !Mix_Paused(c)) {
        Mix_Pause(c);
        suspendedChannels_.push_back(c);
      }
    }
  } else {
    for (int c : suspendedChannels_) Mix_Resume(c);
    suspendedChannels_.clear();
  }
}

void AudioPlayback::Prepare(const std::shared_ptr<AudioClip>& clip) {
  if (device_ && clip && !clip->Loaded()) preparing_.push_back(clip);
}

void AudioPlayback::Update(float unscaledDt) {
  // Entries whose clip is gone, already loaded or still pending are dropped without using up this
  // update's one decode.
  while (!preparing_.empty()) {
    const std::shared_ptr<AudioClip> clip = preparing_.front().lock();
    preparing_.erase(preparing_.begin());
    if (clip && !clip->Loaded() && !clip->Pending()) {
      clip->Chunk();
      break;
    }
  }
  const float dt = std::max(0.f, unscaledDt);
  for (std::size_t i = 0; i < playing_.size();) {
    Audio& audio = *playing_[i];
    // A one-shot also ends when its channel falls idle. Waiting audio is exempt because its
    // channel has not started, and audio without samples ends by Advance alone. A paused channel
    // still counts as playing, so suspending does not end it.
    bool alive = audio.Advance(dt);
    // With a device the mixer knows best when a one-shot has run out.
    if (alive && device_ && !audio.Loop() && !Waiting(audio.AudioID()) && audio.Clip()->Chunk() &&
        !Mix_Playing(audio.channel_))
      alive = false;
    if (!alive) {
      Finish(i);
      // Finish erased entry i and the next one moved into its place, so i stays.
      continue;
    }
    ApplyVolume(audio);
    ++i;
  }
}

void AudioPlayback::OnSceneLoaded() {
  for (auto& audio : playing_)
    if (!audio->Persist() && audio->Loop()) audio->Stop();
}

void AudioPlayback::ApplyVolume(const Audio& audio) const {
  if (!device_) return;
  // The mixer takes whole steps from 0 to 128: an effective volume of 0.5 gives 64.
  Mix_Volume(audio.channel_, static_cast<int>(std::lround(audio.EffectiveVolume() * MIX_MAX_VOLUME)));
}

bool AudioPlayback::Changing() const {
  // Only a loop that is fully faded in and not stopping counts as steady.
  for (const auto& audio : playing_)
    if (!audio->Loop() || audio->IsStopping() || audio->Fade() < 1.f) return true;
  return false;
}

std::vector<const Audio*> AudioPlayback::Playing() const {
  std::vector<const Audio*> list;
  for (const auto& audio : playing_) list.push_back(audio.get());
  return list;
}

nlohmann::json AudioPlayback::StateJson() const {
  // Whole decibels print as integers ("musicDb":0), fractions as they are.
  auto db = [](const char* parameter) -> nlohmann::json {
    // Stays 0 dB when no mixer is loaded or the parameter is unknown.
    float value = 0.f;
    if (const AudioMixer* mixer = AudioMixer::Default()) mixer->GetFloat(parameter, value);
    if (value == std::floor(value)) return static_cast<int>(value);
    return value;
  };
  nlohmann::json playing = nlohmann::json::array();
  for (const auto& audio : playing_)
    if (audio->IsAudible()) playing.push_back(audio->Clip()->ResourcePath());
  return {{"musicDb", db("MusicVolume")}, {"soundDb", db("SoundVolume")}, {"playing", playing}, {"context", ContextState()}};
}

const char* AudioPlayback::ContextState() const {
  if (!device_) return "suspended";  // no device: nothing is heard
#ifdef __EMSCRIPTEN__
  // The browser's audio context (SDL's), which runs only once a gesture on the page allowed it.
  const int running = EM_ASM_INT({
    var sdl = Module['SDL2'];
    return sdl && sdl.audioContext && sdl.audioContext.state === 'running' ? 1 : 0;
  });
  return running ? "running" : "suspended";
#else
  return "running";
#endif
}

}  // namespace Tilora::Engine
