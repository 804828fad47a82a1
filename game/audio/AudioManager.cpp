/*
 * Sends each sound and track through two steps: the engine's playback starts the clip and returns
 * an id, then Route uses that id to attach the playing audio to a mixer group. The named play
 * methods at the end pick a clip and a volume and go through _Play, which chooses by sub-path
 * between music, a one-shot sound and a looped sound. The switches act on the mixer's levels
 * alone, so they reach only audio that has been routed.
 */
#include "game/audio/AudioManager.h"

#include "engine/audio/AudioPlayback.h"

namespace Tilora::Game::Audio {
namespace {
using Engine::AudioClip;
using Engine::AudioPlayback;

constexpr float kOnDb = 0.f;
// Decibels are logarithmic: -80 dB is an amplitude of 10^(-80/20) = 0.0001, while 0 dB leaves the
// level unchanged.
constexpr float kOffDb = -80.f;
constexpr float kMusicFadeSeconds = 1.f;
}  // namespace

// The owner is kept as a raw pointer and not called here, so it may still be under construction,
// but it must outlive this object.
AudioManager::AudioManager(AudioSwitches* owner)
    : gameMng(owner),
      audioMixer(Engine::AudioMixer::Load("AudioMixer")),
      musicHomeScreen(AudioClip::Load("Music/Home Screen Music")),
      musicGamePlay(AudioClip::Load("Music/Game Play Music")),
      clipClicked(AudioClip::Load("Sound/Button Click")),
      clipLifted(AudioClip::Load("Sound/Puzzle Lift")),
      clipDroppedSuccess(AudioClip::Load("Sound/Puzzle Drop Success")),
      clipDroppedFail(AudioClip::Load("Sound/Puzzle Drop Fail")),
      clipDelete(AudioClip::Load("Sound/Block Delete")),
      clipLose(AudioClip::Load("Sound/Lose")),
      clipGameOver(AudioClip::Load("Sound/Game Over")),
      clipNewRecord(AudioClip::Load("Sound/New Record")),
      clipClock(AudioClip::Load("Sound/Clock")),
      clipExplosion(AudioClip::Load("Sound/Explosion")),
      clipRocket(AudioClip::Load("Sound/Rocket")) {}

void AudioManager::SetMusicVolume(float dB) { audioMixer->SetFloat(MUSIC_VOLUME, dB); }
void AudioManager::SetSoundVolume(float dB) { audioMixer->SetFloat(SOUND_VOLUME, dB); }

void AudioManager::MusicOn() {
  SetMusicVolume(kOnDb);
  gameMng->SetIsMusicOn(true);
}

void AudioManager::MusicOff() {
  SetMusicVolume(kOffDb);
  gameMng->SetIsMusicOn(false);
}

void AudioManager::SoundOn() {
  SetSoundVolume(kOnDb);
  gameMng->SetIsSoundOn(true);
}

void AudioManager::SoundOff() {
  SetSoundVolume(kOffDb);
  gameMng->SetIsSoundOn(false);
}

void AudioManager::_Play(const Clip& clip, std::string subPath, float volume) {
  auto& playback = AudioPlayback::Instance();
  int audioId = -1;
  if (subPath == MUSIC_GROUP) {
    // The track already on (back on a mode within its fade-out, a replay): it plays on and fades
    // back in, rather than a second copy of it starting under the one fading out.
    const int same = playback.FindPlaying(Engine::Audio::AudioType::Music, clip);
    // This fades the wanted track too, so the search comes before it and KeepPlaying after it, to
    // take that one track back out of the fade. With no such track playing, the code falls through
    // and starts the clip afresh.
    playback.StopAllMusic(kMusicFadeSeconds);
    if (Engine::Audio* audio = playback.GetAudio(same)) {
      audio->KeepPlaying();
      audio->SetVolume(volume);
      return;
    }
    audioId = playback.PlayMusic(clip, volume, true, true, kMusicFadeSeconds, kMusicFadeSeconds);
  } else if (subPath == SOUND_GROUP) {
    audioId = playback.PlaySound(clip, volume, false, false);
  } else if (subPath == SOUND_LOOP) {
    // Route looks the mixer group up by this string, and loops share the "Sound" group, so the
    // loop's own name must not reach it. The caller's volume is not used here: a loop plays at 1.
    subPath = SOUND_GROUP;
    audioId = playback.PlaySound(clip, 1.f, true, false);
  } else {
    return;
  }
  Route(audioId, subPath);
}

void AudioManager::Route(int audioId, const std::string& subPath) {
  // -1 is the starting value of the id in _Play and means there is no audio to route.
  if (audioId == -1) return;
  Engine::Audio* audio = AudioPlayback::Instance().GetAudio(audioId);
  const auto groups = audioMixer->FindMatchingGroups(subPath);
  // When several groups match, the first is taken; with none, the audio plays on without a group
  // being set.
  if (audio && !groups.empty()) audio->SetMixerGroup(groups.front());
}

void AudioManager::PlayMusic(const Clip& clip, float volume) { _Play(clip, MUSIC_GROUP, volume); }
void AudioManager::StopMusic(const Clip& clip) { AudioPlayback::Instance().StopMusic(clip); }

void AudioManager::PlayAdditiveMusic(const Clip& clip, float volume) {
  // Calls the playback directly because _Play would first fade out the music already on.
  const int audioId =
      AudioPlayback::Instance().PlayMusic(clip, volume, true, true, kMusicFadeSeconds, kMusicFadeSeconds);
  Route(audioId, MUSIC_GROUP);
}

void AudioManager::PlaySound(const Clip& clip, float volume) { _Play(clip, SOUND_GROUP, volume); }
void AudioManager::StopSound(const Clip& clip) { AudioPlayback::Instance().StopSound(clip); }
void AudioManager::PlaySoundLoop(const Clip& clip) { _Play(clip, SOUND_LOOP, 1.f); }
// Stopping goes by clip, not by id, so a loop needs no handle kept from its start.
void AudioManager::StopSoundLoop(const Clip& clip) { StopSound(clip); }

void AudioManager::PrepareMoveSounds() {
  for (const Clip* clip : {&clipLifted, &clipDroppedSuccess, &clipDroppedFail, &clipDelete, &clipRocket})
    AudioPlayback::Instance().Prepare(*clip);
}

void AudioManager::playHomeMusic() { PlayMusic(musicHomeScreen, 0.5f); }
void AudioManager::stopHomeMusic() { StopMusic(musicHomeScreen); }
void AudioManager::playGameMusic() { PlayMusic(musicGamePlay, 0.5f); }
void AudioManager::stopGameMusic() { StopMusic(musicGamePlay); }
void AudioManager::playClicked() { PlaySound(clipClicked, 1.f); }
void AudioManager::playPuzzleLifted() { PlaySound(clipLifted, 1.f); }
void AudioManager::playPuzzleDroppedSuccess() { PlaySound(clipDroppedSuccess, 1.f); }
void AudioManager::playPuzzleDroppedFail() { PlaySound(clipDroppedFail, 1.f); }
void AudioManager::playBlockDelete() { PlaySound(clipDelete, 1.f); }
void AudioManager::playLose() { PlaySound(clipLose, 1.f); }
void AudioManager::playGameOver() { PlaySound(clipGameOver, 1.f); }
void AudioManager::stopGameOver() { StopSound(clipGameOver); }
void AudioManager::playNewRecord() { PlaySound(clipNewRecord, 1.f); }
void AudioManager::stopNewRecord() { StopSound(clipNewRecord); }
void AudioManager::playClock() { PlaySoundLoop(clipClock); }
void AudioManager::stopClock() { StopSoundLoop(clipClock); }
void AudioManager::playExplosion() { PlaySound(clipExplosion, 1.f); }
void AudioManager::playRocket() { PlaySound(clipRocket, 1.f); }

}  // namespace Tilora::Game::Audio
