/*
 * Checks clip loading, music cross-fades, the music and sound switches and the one-shot shortcuts
 * by calling the audio manager, stepping playback by hand and reading back what is live. No time
 * passes unless a test calls Frames, so each expected fade or position follows from a frame count
 * at 60 per second. Two views of playback matter: the state snapshot lists what can be heard,
 * while the list of live audios also holds muted ones. Mixer levels outlive the game manager, so
 * the fixture resets them around each test.
 */
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioPlayback.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/AudioManager.h"
#include "game/common/Const.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "support/HeadlessApp.h"

namespace Tilora::Game::Audio {
namespace {
using Common::GameManager;
using Engine::AudioPlayback;

// The game's audio front over the real mixer and generated clips, headless, with a fresh
// preference store.
class AudioManagerTest : public ::testing::Test {
 protected:
  // The preference store is opened and the game's setup registered before the manager is first
  // asked for. Levels are in decibels, so 0 is full level and not silence.
  void SetUp() override {
    Engine::Prefs::Open(dataDir_.path);
    Common::GameSetup::Register();
    playback_.Init(true);
    gm_ = GameManager::Instance();
    am_ = GameManager::InstanceAudio();
    am_->SetMusicVolume(0.f);
    am_->SetSoundVolume(0.f);
  }
  // The levels are reset through am_, so this has to happen before DestroyInstance.
  void TearDown() override {
    playback_.Shutdown();
    am_->SetMusicVolume(0.f);
    am_->SetSoundVolume(0.f);
    GameManager::DestroyInstance();
  }

  // Advances playback by n fixed steps of 1/60 s: Frames(90) is 1.5 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) playback_.Update(1.f / 60.f);
  }
  // Resource paths of the audible audios in the order they started. A track muted by its switch is
  // missing here although AudioOf still finds it.
  std::vector<std::string> Playing() const {
    return playback_.StateJson()["playing"].get<std::vector<std::string>>();
  }
  float Db(const char* parameter) const {
    // Starts at 1, a level no test expects, so a failed lookup cannot pass for a real reading.
    float value = 1.f;
    EXPECT_TRUE(am_->audioMixer->GetFloat(parameter, value)) << parameter;
    return value;
  }
  // The live audio playing `clip` (the newest when there are several), or null.
  const Engine::Audio* AudioOf(const AudioManager::Clip& clip) const {
    const Engine::Audio* found = nullptr;
    for (const Engine::Audio* audio : playback_.Playing())
      if (audio->Clip() == clip) found = audio;
    return found;
  }

  Testing::TempDir dataDir_;
  AudioPlayback& playback_ = AudioPlayback::Instance();
  GameManager* gm_ = nullptr;
  AudioManager* am_ = nullptr;
};

TEST_F(AudioManagerTest, LoadsEveryClipFromItsResourcePath) {
  const std::vector<std::pair<const AudioManager::Clip*, const char*>> clips{
      {&am_->musicHomeScreen, "Music/Home Screen Music"}, {&am_->musicGamePlay, "Music/Game Play Music"},
      {&am_->clipClicked, "Sound/Button Click"},          {&am_->clipLifted, "Sound/Puzzle Lift"},
      {&am_->clipDroppedSuccess, "Sound/Puzzle Drop Success"}, {&am_->clipDroppedFail, "Sound/Puzzle Drop Fail"},
      {&am_->clipDelete, "Sound/Block Delete"},           {&am_->clipLose, "Sound/Lose"},
      {&am_->clipGameOver, "Sound/Game Over"},            {&am_->clipNewRecord, "Sound/New Record"},
      {&am_->clipClock, "Sound/Clock"},                   {&am_->clipExplosion, "Sound/Explosion"},
      {&am_->clipRocket, "Sound/Rocket"}};
  for (const auto& [clip, path] : clips) {
    ASSERT_NE(*clip, nullptr) << path;
    EXPECT_EQ((*clip)->ResourcePath(), path);
    // rfind with position 0 matches only at the start, making this a prefix test: music must last
    // at least 30 s, effects between 0.05 and 3 s.
    if (std::string(path).rfind("Music/", 0) == 0) {
      EXPECT_GE((*clip)->Length(), 30.f) << path;
    } else {
      EXPECT_GT((*clip)->Length(), 0.05f) << path;
      EXPECT_LT((*clip)->Length(), 3.f) << path;
    }
  }
  EXPECT_FLOAT_EQ(am_->clipClock->Length(), 1.f);  // one tick-tock, looped
  EXPECT_EQ(am_->gameMng, gm_);
  EXPECT_EQ(am_->audioMixer, Engine::AudioMixer::Load("AudioMixer"));
}

TEST_F(AudioManagerTest, ConstructionLeavesTheMixerLevelsAlone) {
  am_->SetMusicVolume(-80.f);
  am_->SetSoundVolume(-12.f);
  GameManager::DestroyInstance();
  // Fetched again because TearDown still uses am_; gm_ keeps its pointer from SetUp and must not
  // be used past this point.
  am_ = GameManager::InstanceAudio();
  EXPECT_EQ(Db(AudioManager::MUSIC_VOLUME), -80.f);
  EXPECT_EQ(Db(AudioManager::SOUND_VOLUME), -12.f);
}

TEST_F(AudioManagerTest, SwitchesSetTheLevelAndTheStoredFlag) {
  struct Case {
    std::function<void()> on, off;
    const char* parameter;
    const char* key;
    std::function<bool()> flag;
  };
  const std::vector<Case> cases{
      {[&] { am_->MusicOn(); }, [&] { am_->MusicOff(); }, AudioManager::MUSIC_VOLUME, Common::Const::PREF_IS_MUSIC_ON,
       [&] { return gm_->IsMusicOn(); }},
      {[&] { am_->SoundOn(); }, [&] { am_->SoundOff(); }, AudioManager::SOUND_VOLUME, Common::Const::PREF_IS_SOUND_ON,
       [&] { return gm_->IsSoundOn(); }}};
  for (const Case& c : cases) {
    // Off comes first: the level already starts at 0 dB, so switching on first would prove
    // nothing.
    c.off();
    EXPECT_EQ(Db(c.parameter), -80.f) << c.parameter;
    // The default of -1 tells a key that was never written from a stored 0 or 1.
    EXPECT_EQ(Engine::Prefs::GetInt(c.key, -1), 0) << c.key;
    EXPECT_FALSE(c.flag());
    c.on();
    EXPECT_EQ(Db(c.parameter), 0.f) << c.parameter;
    EXPECT_EQ(Engine::Prefs::GetInt(c.key, -1), 1) << c.key;
    EXPECT_TRUE(c.flag());
  }
}

TEST_F(AudioManagerTest, WritingTheStoredSwitchAloneChangesNoLevel) {
  gm_->SetIsMusicOn(false);
  gm_->SetIsSoundOn(false);
  EXPECT_EQ(Db(AudioManager::MUSIC_VOLUME), 0.f);
  EXPECT_EQ(Db(AudioManager::SOUND_VOLUME), 0.f);
  am_->MusicOff();
  gm_->SetIsMusicOn(true);
  EXPECT_EQ(Db(AudioManager::MUSIC_VOLUME), -80.f);
}

TEST_F(AudioManagerTest, ModeButtonCrossFadesHomeMusicIntoGameMusic) {
  am_->playHomeMusic();
  // 1.5 s is longer than the one-second fade-in, so the volume below is the track's own 0.5.
  Frames(90);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Music/Home Screen Music"}));
  EXPECT_FLOAT_EQ(AudioOf(am_->musicHomeScreen)->EffectiveVolume(), 0.5f);

  am_->stopHomeMusic();
  am_->playGameMusic();
  // Half of the one-second fade: both tracks stand at 0.5, one falling and one rising. The next 30
  // frames finish it and the home track is gone.
  Frames(30);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Music/Home Screen Music", "Music/Game Play Music"}));
  EXPECT_NEAR(AudioOf(am_->musicHomeScreen)->Fade(), 0.5f, 1e-3f);
  EXPECT_NEAR(AudioOf(am_->musicGamePlay)->Fade(), 0.5f, 1e-3f);
  Frames(30);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Music/Game Play Music"}));
  EXPECT_TRUE(AudioOf(am_->musicGamePlay)->Persist());
  EXPECT_TRUE(AudioOf(am_->musicGamePlay)->Loop());
}

TEST_F(AudioManagerTest, MusicOffMutesTheTrackWhichResumesAudiblyAtOnce) {
  am_->playGameMusic();
  Frames(120);
  const Engine::Audio* music = AudioOf(am_->musicGamePlay);
  ASSERT_NE(music, nullptr);
  ASSERT_NE(music->MixerGroup(), nullptr);
  EXPECT_EQ(music->MixerGroup()->Name(), AudioManager::MUSIC_GROUP);

  am_->MusicOff();
  Frames(60);
  EXPECT_TRUE(Playing().empty());
  // The same pointer shows that the track was muted in place and not restarted.
  ASSERT_EQ(AudioOf(am_->musicGamePlay), music);  // still running, at -80 dB
  // Exactly zero: -80 dB counts as silence, where the plain formula would leave 0.5 × 0.0001.
  EXPECT_EQ(music->EffectiveVolume(), 0.f);
  // 120 + 60 frames make 3 s, so the position keeps advancing while muted.
  EXPECT_NEAR(music->Position(), 3.f, 1e-3f);

  am_->MusicOn();
  // No frame runs after MusicOn, so the level must apply without an update.
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Music/Game Play Music"}));
  EXPECT_FLOAT_EQ(music->EffectiveVolume(), 0.5f);
}

TEST_F(AudioManagerTest, SoundOffSilencesTheLoopingClockToo) {
  am_->SoundOff();
  am_->playClock();
  // Two seconds is twice the clip's length; without looping the clock would have ended by now.
  Frames(120);
  const Engine::Audio* clock = AudioOf(am_->clipClock);
  ASSERT_NE(clock, nullptr);
  ASSERT_NE(clock->MixerGroup(), nullptr);
  EXPECT_EQ(clock->MixerGroup()->Name(), AudioManager::SOUND_GROUP);
  EXPECT_EQ(clock->EffectiveVolume(), 0.f);
  EXPECT_TRUE(Playing().empty());

  am_->SoundOn();
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Sound/Clock"}));
  am_->stopClock();
  // A stopped audio leaves the live list on the next update.
  Frames(1);
  EXPECT_EQ(AudioOf(am_->clipClock), nullptr);
}

TEST_F(AudioManagerTest, StoppingTheClockWhenItIsNotTickingChangesNothing) {
  am_->playGameMusic();
  am_->playGameOver();
  Frames(10);
  const nlohmann::json before = playback_.StateJson();
  am_->stopClock();
  Frames(1);
  // Compared across one frame, so this relies on the snapshot holding nothing that advances with
  // playback, such as a position.
  EXPECT_EQ(playback_.StateJson(), before);
  EXPECT_FALSE(AudioOf(am_->clipGameOver)->IsStopping());
}

TEST_F(AudioManagerTest, ShortcutsPlayTheirClipOnTheSoundGroup) {
  const std::vector<std::pair<std::function<void()>, const AudioManager::Clip*>> shortcuts{
      {[&] { am_->playClicked(); }, &am_->clipClicked},
      {[&] { am_->playPuzzleLifted(); }, &am_->clipLifted},
      {[&] { am_->playPuzzleDroppedSuccess(); }, &am_->clipDroppedSuccess},
      {[&] { am_->playPuzzleDroppedFail(); }, &am_->clipDroppedFail},
      {[&] { am_->playBlockDelete(); }, &am_->clipDelete},
      {[&] { am_->playLose(); }, &am_->clipLose},
      {[&] { am_->playGameOver(); }, &am_->clipGameOver},
      {[&] { am_->playNewRecord(); }, &am_->clipNewRecord},
      {[&] { am_->playExplosion(); }, &am_->clipExplosion},
      {[&] { am_->playRocket(); }, &am_->clipRocket}};
  // No frames run between shortcuts, so all ten clips overlap and none may cut off another.
  for (const auto& [play, clip] : shortcuts) {
    play();
    const Engine::Audio* audio = AudioOf(*clip);
    ASSERT_NE(audio, nullptr) << (*clip)->ResourcePath();
    EXPECT_EQ(audio->Type(), Engine::Audio::AudioType::Sound);
    EXPECT_FALSE(audio->Loop());
    EXPECT_FLOAT_EQ(audio->Volume(), 1.f);
    ASSERT_NE(audio->MixerGroup(), nullptr);
    EXPECT_EQ(audio->MixerGroup()->Name(), AudioManager::SOUND_GROUP);
  }
  // One-shots end by themselves; game over and new record can be cut short.
  am_->stopGameOver();
  am_->stopNewRecord();
  Frames(1);
  EXPECT_EQ(AudioOf(am_->clipGameOver), nullptr);
  EXPECT_EQ(AudioOf(am_->clipNewRecord), nullptr);
  // Stopping two clips must leave the others running.
  EXPECT_NE(AudioOf(am_->clipExplosion), nullptr);
  // Four seconds outlasts every effect, as the clip test keeps them under 3 s.
  Frames(4 * 60);
  EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioManagerTest, AdditiveMusicPlaysOverTheCurrentTrack) {
  am_->playHomeMusic();
  am_->PlayAdditiveMusic(am_->musicGamePlay, 0.3f);
  Frames(120);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Music/Home Screen Music", "Music/Game Play Music"}));
  EXPECT_FLOAT_EQ(AudioOf(am_->musicGamePlay)->EffectiveVolume(), 0.3f);
  am_->MusicOff();
  // One switch silences both tracks, since additive music also goes through the music level.
  EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioManagerTest, NoClipMeansNothingPlaysAndNothingBreaks) {
  // A running clock gives the null calls something to disturb: StopSound(nullptr) must not stop
  // it.
  am_->playClock();
  am_->PlaySound(nullptr, 1.f);
  am_->PlaySoundLoop(nullptr);
  am_->PlayAdditiveMusic(nullptr, 1.f);
  am_->StopSound(nullptr);
  Frames(1);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Sound/Clock"}));
  // The live list is counted too, because a silent audio started by a null clip would not show in
  // Playing().
  EXPECT_EQ(playback_.Playing().size(), 1u);
}

}  // namespace
}  // namespace Tilora::Game::Audio
