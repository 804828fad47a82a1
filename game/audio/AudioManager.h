// The game's single audio front: loads the music and sound clips once, plays them through the
// engine's audio playback, and routes each playing clip to the "Music" or "Sound" group of
// the mixer, whose exposed levels are the music and sound switches.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "game/audio/AudioSwitches.h"

namespace Tilora::Game::Audio {

class AudioManager {
 public:
  using Clip = std::shared_ptr<Engine::AudioClip>;

  static constexpr const char* MUSIC_VOLUME = "MusicVolume";
  static constexpr const char* SOUND_VOLUME = "SoundVolume";
  static constexpr const char* MUSIC_GROUP = "Music";
  static constexpr const char* SOUND_GROUP = "Sound";
  static constexpr const char* SOUND_LOOP = "SoundLoop";

  // Loads the mixer and every clip; leaves the mixer levels as they are. `gameMng` stores the
  // switches (the app-wide state that owns this front).
  explicit AudioManager(AudioSwitches* gameMng);

  void SetMusicVolume(float dB);
  void SetSoundVolume(float dB);
  // 0 dB / -80 dB, then the stored switch follows. Music keeps playing while it is off.
  void MusicOn();
  void MusicOff();
  void SoundOn();
  void SoundOff();

  // Fades every music out over 1 s while `clip` fades in over 1 s, looped and kept across scenes.
  // A `clip` already on (fading out too) plays on and fades back in: never two copies of it.
  void PlayMusic(const Clip& clip, float volume);
  // Fades out the music playing `clip` over its fade-out time.
  void StopMusic(const Clip& clip);
  // Plays `clip` as music on top of the music already playing.
  void PlayAdditiveMusic(const Clip& clip, float volume);
  void PlaySound(const Clip& clip, float volume);
  void StopSound(const Clip& clip);
  void PlaySoundLoop(const Clip& clip);
  void StopSoundLoop(const Clip& clip);

  // Has the sounds of a move (a lift, a drop, a clear, a rocket) decoded over the next frames,
  // before the first move plays them.
  void PrepareMoveSounds();

  void playHomeMusic();
  void stopHomeMusic();
  void playGameMusic();
  void stopGameMusic();
  void playClicked();
  void playPuzzleLifted();
  void playPuzzleDroppedSuccess();
  void playPuzzleDroppedFail();
  void playBlockDelete();
  void playLose();
  void playGameOver();
  void stopGameOver();
  void playNewRecord();
  void stopNewRecord();
  void playClock();
  void stopClock();
  void playExplosion();
  void playRocket();

  AudioSwitches* gameMng;
  Engine::AudioMixer* audioMixer;
  Clip musicHomeScreen;
  Clip musicGamePlay;
  Clip clipClicked;
  Clip clipLifted;
  Clip clipDroppedSuccess;
  Clip clipDroppedFail;
  Clip clipDelete;
  Clip clipLose;
  Clip clipGameOver;
  Clip clipNewRecord;
  Clip clipClock;
  Clip clipExplosion;
  Clip clipRocket;

 private:
  // Plays `clip` by `subPath` ("Music", "Sound" or "SoundLoop") and routes it to its group.
  void _Play(const Clip& clip, std::string subPath, float volume);
  void Route(int audioId, const std::string& subPath);
};

}  // namespace Tilora::Game::Audio
