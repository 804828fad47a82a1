/*
 * Plays small generated WAV clips through the shared playback object and checks what it reports.
 * The fixture writes the clips to a private folder searched before the real assets, then starts
 * playback without a device, so that time moves only when a test calls Update. Tests follow a
 * sound by the id its start returned, or by the list of playing paths. Those that need real
 * channels or decoded samples start playback again on SDL's dummy driver and load their clips
 * afresh. Playback, time scale and asset roots outlive a test, so the fixture puts them back.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioPlayback.h"
#include "engine/core/Time.h"

namespace Tilora::Engine {
namespace {
namespace fs = std::filesystem;
using ClipPtr = std::shared_ptr<AudioClip>;
// Sixty updates make one second, so the frame counts in the tests convert directly: 30 frames are
// half a second.
constexpr float kFrame = 1.f / 60.f;

// Headless playback over small generated clips in a private asset root (searched first).
class AudioPlaybackTest : public ::testing::Test {
 protected:
  // The order matters: the clips are written before the roots change, and the roots change before
  // something is loaded. Playback starts headless before the clips load, so these clips carry no
  // samples for a mixer.
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    root_ = fs::temp_directory_path() / ("tilora-audio-test-" + std::to_string(::getpid()));
    WriteWav("Test/Short", 0.5f);
    WriteWav("Test/Tick", 1.f);
    WriteWav("Test/MusicA", 4.f);
    WriteWav("Test/MusicB", 4.f);
    oldRoots_ = Resources::Roots();
    std::vector<fs::path> roots = oldRoots_;
    // The old roots stay behind the private one, because the mixer's own file is still loaded from
    // them.
    roots.insert(roots.begin(), root_);
    Resources::SetRoots(roots);

    mixer_ = AudioMixer::Load("AudioMixer");
    // The values are decibels: 0 leaves a group's sounds at their own volume, which the volume
    // checks below count on.
    mixer_->SetFloat("MusicVolume", 0.f);
    mixer_->SetFloat("SoundVolume", 0.f);
    playback_.Init(true);
    shortClip_ = AudioClip::Load("Test/Short");
    tick_ = AudioClip::Load("Test/Tick");
    musicA_ = AudioClip::Load("Test/MusicA");
    musicB_ = AudioClip::Load("Test/MusicB");
  }

  void TearDown() override {
    // Playback stops before the folder goes, since a clip may be playing straight from a file in
    // it. One test stops time, so the scale is put back to 1 for whatever runs next.
    playback_.Shutdown();
    Time::SetTimeScale(1.f);
    mixer_->SetFloat("MusicVolume", 0.f);
    mixer_->SetFloat("SoundVolume", 0.f);
    Resources::SetRoots(oldRoots_);
    fs::remove_all(root_);
  }

  // A 16-bit PCM WAV of `seconds` at resource path `path` (mono 8 kHz unless told), each sample
  // given by `sample(frame, channel)`; returns its sample bytes.
  std::vector<char> WriteWav(const std::string& path, float seconds, uint32_t rate = 8000, uint16_t channels = 1,
                             int16_t (*sample)(uint32_t, int) = [](uint32_t i, int) {
                               // A sine with a peak of 8000, about a quarter of full scale,
                               // repeating roughly every 21 frames.
                               return static_cast<int16_t>(8000 * std::sin(i * 0.3));
                             }) {
    // The fraction is cut off: 0.5 s at 8000 Hz gives 4000 frames.
    const auto frames = static_cast<uint32_t>(seconds * static_cast<float>(rate));
    std::vector<char> samples;
    for (uint32_t i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) {
        // WAV samples are stored low byte first. Going through the unsigned type keeps the bit
        // pattern of negative values: -2 becomes 0xFFFE and is written as FE FF.
        const auto v = static_cast<uint16_t>(sample(i, c));
        samples.push_back(static_cast<char>(v & 0xFF));
        samples.push_back(static_cast<char>(v >> 8));
      }
    const fs::path file = root_ / "Resources" / (path + ".wav");
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    // Writes the low bytes of a number, lowest first, whatever the machine's own byte order:
    // put(8000, 4) gives 40 1F 00 00.
    auto put = [&](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto bytes = static_cast<uint32_t>(samples.size());
    out << "RIFF";
    // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and 8 of
    // the data chunk's header, 36 in all, plus the samples.
    put(36 + bytes, 4);
    out << "WAVEfmt ";
    // In order: the format chunk's length, 1 for PCM, the channels, the frame rate, bytes per
    // second, bytes per frame and bits per sample. Mono at 8000 Hz gives 16000 bytes per second
    // and 2 bytes per frame.
    put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * channels * 2, 4), put(channels * 2, 2), put(16, 2);
    out << "data";
    put(bytes, 4);
    out.write(samples.data(), static_cast<std::streamsize>(samples.size()));
    return samples;
  }

  // Steps playback directly and leaves the engine's clock alone, so the time scale has no part in
  // it.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) playback_.Update(kFrame);
  }
  // The list names clips, not instances: a clip playing twice appears twice. A sound whose group
  // is silenced is missing from it though its instance lives on, so tests that care about that ask
  // GetAudio.
  std::vector<std::string> Playing() const {
    return playback_.StateJson()["playing"].get<std::vector<std::string>>();
  }
  // The name has to match a group of the mixer, as front() needs a non-empty result.
  AudioMixerGroup* Group(const char* name) const { return mixer_->FindMatchingGroups(name).front(); }

  AudioPlayback& playback_ = AudioPlayback::Instance();
  AudioMixer* mixer_ = nullptr;
  fs::path root_;
  std::vector<fs::path> oldRoots_;
  ClipPtr shortClip_, tick_, musicA_, musicB_;
};

TEST_F(AudioPlaybackTest, HeadlessClipKnowsItsLengthAndBrokenClipsFailNamingThePath) {
  EXPECT_EQ(shortClip_->ResourcePath(), "Test/Short");
  // 4000 frames at 8000 Hz. The length is known without a device, although there is no chunk to
  // play.
  EXPECT_NEAR(shortClip_->Length(), 0.5f, 1e-4f);
  EXPECT_EQ(shortClip_->Chunk(), nullptr);

  auto messageOf = [](const std::string& path) -> std::string {
    try {
      AudioClip::Load(path);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    // Returned when nothing was thrown. It contains neither path, so a clip that loads by mistake
    // fails the checks below.
    return "loaded";
  };
  EXPECT_NE(messageOf("Test/Missing").find("Test/Missing"), std::string::npos);
  // The file begins like a WAV but has no format chunk.
  std::ofstream(root_ / "Resources/Test/Broken.wav") << "RIFF\x10\0\0\0JUNKdata";
  EXPECT_NE(messageOf("Test/Broken").find("Test/Broken"), std::string::npos);
}

TEST_F(AudioPlaybackTest, NothingToPlayAnswersMinusOne) {
  EXPECT_EQ(playback_.PlayMusic(nullptr, 1.f, true, true, 1.f, 1.f), -1);
  EXPECT_EQ(playback_.PlaySound(nullptr, 1.f, false, false), -1);
  EXPECT_EQ(playback_.PlayUISound(nullptr, 1.f), -1);
  // Looking up the id of a failed start gives null, so a caller can pass -1 on and test just the
  // result.
  EXPECT_EQ(playback_.GetAudio(-1), nullptr);
  EXPECT_TRUE(playback_.Playing().empty());
}

// Ids belong to instances, not to clips, so two plays of one clip can be followed and stopped
// apart.
TEST_F(AudioPlaybackTest, PlayingAClipTwiceStartsTwoInstances) {
  const int first = playback_.PlaySound(shortClip_, 1.f, false, false);
  const int second = playback_.PlaySound(shortClip_, 1.f, false, false);
  ASSERT_NE(first, -1);
  ASSERT_NE(second, -1);
  EXPECT_NE(first, second);
  EXPECT_NE(playback_.GetAudio(first), playback_.GetAudio(second));
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/Short", "Test/Short"}));
}

TEST_F(AudioPlaybackTest, MusicCrossFadesOverOneSecondEvenWithTimeStopped) {
  // After the clip come its volume, whether it loops, whether it outlives a scene load, and its
  // fade-in and fade-out in seconds.
  const int a = playback_.PlayMusic(musicA_, 0.5f, true, true, 1.f, 1.f);
  playback_.GetAudio(a)->SetMixerGroup(Group("Music"));
  Frames(60);
  EXPECT_FLOAT_EQ(playback_.GetAudio(a)->Fade(), 1.f);

  // The game is paused (time scale 0); fades still run on unscaled time.
  Time::SetTimeScale(0.f);
  playback_.StopAllMusic(1.f);
  const int b = playback_.PlayMusic(musicB_, 0.5f, true, true, 1.f, 1.f);
  playback_.GetAudio(b)->SetMixerGroup(Group("Music"));
  // Goes through the engine's clock this time: with the time scale at 0 the scaled step would be
  // 0, while the unscaled one stays 1/60 s and keeps the fades moving.
  for (int i = 0; i < 30; ++i) {
    Time::BeginFrame(kFrame);
    playback_.Update(Time::unscaledDeltaTime());
  }
  // Thirty of sixty steps leave both fades at the middle. The effective volume multiplies the fade
  // by the clip's volume: 0.5 * 0.5 = 0.25, with the group at 0 dB.
  EXPECT_NEAR(playback_.GetAudio(a)->Fade(), 0.5f, 1e-3f);
  EXPECT_NEAR(playback_.GetAudio(b)->Fade(), 0.5f, 1e-3f);
  EXPECT_NEAR(playback_.GetAudio(b)->EffectiveVolume(), 0.25f, 1e-3f);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/MusicA", "Test/MusicB"}));

  // Step 59 still has both; step 60 ends the fade-out, and the old music leaves the list and its
  // id stops resolving.
  Frames(29);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/MusicA", "Test/MusicB"}));
  Frames(1);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/MusicB"}));
  EXPECT_EQ(playback_.GetAudio(a), nullptr);
  EXPECT_FLOAT_EQ(playback_.GetAudio(b)->Fade(), 1.f);
}

TEST_F(AudioPlaybackTest, StoppingMusicUsesItsOwnFadeOutAndLeavesOtherMusicAlone) {
  const int a = playback_.PlayMusic(musicA_, 1.f, true, true, 0.f, 2.f);
  const int b = playback_.PlayMusic(musicB_, 1.f, true, true, 0.f, 1.f);
  // No time is given, so the two seconds passed to PlayMusic apply: after 60 frames the fade is at
  // one half, after 120 the music is gone. The other music is not touched.
  playback_.StopMusic(musicA_);
  Frames(60);
  ASSERT_NE(playback_.GetAudio(a), nullptr);
  EXPECT_NEAR(playback_.GetAudio(a)->Fade(), 0.5f, 1e-3f);
  EXPECT_FALSE(playback_.GetAudio(b)->IsStopping());
  Frames(60);
  EXPECT_EQ(playback_.GetAudio(a), nullptr);
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/MusicB"}));
}

TEST_F(AudioPlaybackTest, StoppingAClipThatIsNotPlayingChangesNothing) {
  const int tick = playback_.PlaySound(tick_, 1.f, true, false);
  const int music = playback_.PlayMusic(musicA_, 1.f, true, true, 0.f, 1.f);
  playback_.StopSound(shortClip_);  // never played
  playback_.StopSound(musicA_);     // plays, but as music, not as a sound
  playback_.StopMusic(tick_);       // plays, but as a sound
  playback_.StopSound(nullptr);
  // A stop takes effect in an update, so without this step a wrongly stopped sound would still be
  // there to pass the checks.
  Frames(1);
  ASSERT_NE(playback_.GetAudio(tick), nullptr);
  EXPECT_FALSE(playback_.GetAudio(tick)->IsStopping());
  EXPECT_FALSE(playback_.GetAudio(music)->IsStopping());
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/Tick", "Test/MusicA"}));
}

TEST_F(AudioPlaybackTest, StoppedSoundEndsAtTheNextUpdateAndEveryInstanceStops) {
  const int first = playback_.PlaySound(tick_, 1.f, true, false);
  const int second = playback_.PlaySound(tick_, 1.f, true, false);
  playback_.StopSound(tick_);
  // StopSound only marks the instances; both stay listed until the next update removes them.
  EXPECT_EQ(Playing().size(), 2u);
  Frames(1);
  EXPECT_EQ(playback_.GetAudio(first), nullptr);
  EXPECT_EQ(playback_.GetAudio(second), nullptr);
  EXPECT_TRUE(Playing().empty());
}

TEST_F(AudioPlaybackTest, OneShotEndsAfterItsLengthWhileALoopWrapsAround) {
  const int once = playback_.PlaySound(shortClip_, 1.f, false, false);
  const int loop = playback_.PlaySound(tick_, 1.f, true, false);
  Frames(29);  // 0.483 s
  EXPECT_NE(playback_.GetAudio(once), nullptr);
  Frames(2);  // 0.517 s
  EXPECT_EQ(playback_.GetAudio(once), nullptr);
  // 29 + 2 + 119 = 150 frames, 2.5 s. The one-second loop has wrapped twice and stands at 0.5 s.
  Frames(119);  // 2.5 s in all
  ASSERT_NE(playback_.GetAudio(loop), nullptr);
  EXPECT_NEAR(playback_.GetAudio(loop)->Position(), 0.5f, 1e-3f);
}

TEST_F(AudioPlaybackTest, SilencedGroupMutesTheLoopWithoutStoppingIt) {
  const int tick = playback_.PlaySound(tick_, 1.f, true, false);
  playback_.GetAudio(tick)->SetMixerGroup(Group("Sound"));
  const int music = playback_.PlayMusic(musicA_, 0.5f, true, true, 0.f, 1.f);
  playback_.GetAudio(music)->SetMixerGroup(Group("Music"));

  // At -80 dB the group counts as silent and the effective volume is exactly 0, not just very
  // small.
  mixer_->SetFloat("SoundVolume", -80.f);
  Frames(30);
  ASSERT_NE(playback_.GetAudio(tick), nullptr);
  EXPECT_EQ(playback_.GetAudio(tick)->EffectiveVolume(), 0.f);
  // The muted loop is left out of the list although GetAudio still finds it. Without an open
  // device the context reads "suspended".
  EXPECT_EQ(playback_.StateJson().dump(), R"({"context":"suspended","musicDb":0,"playing":["Test/MusicA"],"soundDb":-80})");

  mixer_->SetFloat("SoundVolume", 0.f);
  EXPECT_FLOAT_EQ(playback_.GetAudio(tick)->EffectiveVolume(), 1.f);
  EXPECT_NEAR(playback_.GetAudio(tick)->Position(), 0.5f, 1e-3f);  // it kept its place
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/Tick", "Test/MusicA"}));
}

TEST_F(AudioPlaybackTest, BusySoundChannelsGiveUpTheOldestOneShotButNotLoopsOrMusic) {
  const int music = playback_.PlayMusic(musicA_, 1.f, true, true, 0.f, 1.f);
  const int clock = playback_.PlaySound(tick_, 1.f, true, false);
  std::vector<int> ids;
  // No update runs in this test, so no one-shot can end by itself: those missing afterwards gave
  // up their channel to a newer one.
  for (int i = 0; i < 40; ++i) ids.push_back(playback_.PlaySound(shortClip_, 1.f, false, false));
  const int soundChannels = AudioPlayback::kChannels - AudioPlayback::kMusicChannels;
  // The sound channels are all taken, one of them by the clock loop, and the music on its own
  // channel adds one more.
  EXPECT_EQ(static_cast<int>(playback_.Playing().size()), soundChannels + 1);
  EXPECT_EQ(playback_.GetAudio(ids.front()), nullptr);
  EXPECT_NE(playback_.GetAudio(ids.back()), nullptr);
  EXPECT_NE(playback_.GetAudio(clock), nullptr);
  EXPECT_NE(playback_.GetAudio(music), nullptr);
}

TEST_F(AudioPlaybackTest, SceneLoadStopsLoopsThatDoNotPersist) {
  const int music = playback_.PlayMusic(musicA_, 1.f, true, true, 0.f, 1.f);
  const int loop = playback_.PlaySound(tick_, 1.f, true, false);
  const int once = playback_.PlaySound(shortClip_, 1.f, false, false);
  // The looping sound was started without the persist flag and goes. The music has the flag, and
  // the one-shot is spared because it does not loop.
  playback_.OnSceneLoaded();
  Frames(1);
  EXPECT_NE(playback_.GetAudio(music), nullptr);
  EXPECT_EQ(playback_.GetAudio(loop), nullptr);
  EXPECT_NE(playback_.GetAudio(once), nullptr);  // a click that loads a scene is still heard
}

TEST_F(AudioPlaybackTest, SuspendHoldsWhatPlaysAndWhatStartsThenResumesOnlyThat) {
  // The hint has to be set before Init, which opens the device.
  SDL_SetHint("SDL_AUDIODRIVER", "dummy");  // a real mixer with no sound card
  playback_.Init(false);
  ASSERT_TRUE(playback_.HasDevice());
  EXPECT_EQ(playback_.StateJson()["context"], "running") << "an open device is heard";
  // Loaded again now that a device is open, since the fixture's clips were loaded headless.
  ClipPtr music = AudioClip::Load("Test/MusicA"), tick = AudioClip::Load("Test/Tick");
  ASSERT_NE(music->Chunk(), nullptr);
  // Music takes the first music channel, sounds the channels after the music's.
  const int musicChannel = 0, held = AudioPlayback::kMusicChannels, later = held + 1;
  playback_.PlayMusic(music, 1.f, true, false, 0.f, 0.f);
  playback_.PlaySound(tick, 1.f, true, false);
  // Paused on the mixer itself, so playback has to find out on its own that this channel was
  // already paused when it suspends. If it resumed whatever is paused, the last checks would fail.
  Mix_Pause(held);  // held by the game itself before the app goes away

  playback_.Suspend(true);
  EXPECT_TRUE(Mix_Paused(musicChannel));
  playback_.PlaySound(tick, 1.f, true, false);
  EXPECT_TRUE(Mix_Paused(later)) << "a sound started in the background waits too";

  playback_.Suspend(false);
  EXPECT_FALSE(Mix_Paused(musicChannel));
  EXPECT_FALSE(Mix_Paused(later));
  EXPECT_TRUE(Mix_Paused(held)) << "what the game held stays held";
  // Mix_Playing is also true for a paused channel; together with the check above it shows that the
  // music was resumed and not halted.
  EXPECT_TRUE(Mix_Playing(musicChannel));
}

// The browser build's music comes after the first frame: a clip listed in Resources/late.json
// loads with the length given there, waits while its file is not there, and starts once it is.
TEST_F(AudioPlaybackTest, MusicThatComesLaterWaitsForItsFileThenPlays) {
  SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  playback_.Init(false);
  ASSERT_TRUE(playback_.HasDevice());
  {
    std::ofstream(root_ / "Resources" / "late.json") << R"({"Test/Late": 12.5})";
  }
  // Makes the asset lookup start afresh, so that the list just written is found.
  Resources::ClearCache();
  ClipPtr late = AudioClip::Load("Test/Late");
  EXPECT_TRUE(late->Pending());
  EXPECT_FLOAT_EQ(late->Length(), 12.5f);
  EXPECT_THROW(AudioClip::Load("Test/NotListed"), std::runtime_error) << "only what the list names may come later";
  const int id = playback_.PlayMusic(late, 1.f, true, false, 0.f, 0.f);
  ASSERT_GE(id, 0);
  EXPECT_FALSE(Mix_Playing(0));
  // Asks for waiting clips to be tried again. With the file still missing this changes nothing,
  // and the request stays alive for a later call.
  playback_.StartWaiting();
  EXPECT_FALSE(Mix_Playing(0)) << "still not there";
  Frames(30);
  EXPECT_EQ(Playing(), std::vector<std::string>{"Test/Late"}) << "its place in the music runs meanwhile";

  // The file arrives (as the late package writes it: the browser build's music is Ogg, any
  // format the mixer reads will do here).
  WriteWav("Test/LateSource", 12.5f);
  // WriteWav names its files .wav, so the clip is written under another name and then moved. The
  // awaited file thus appears complete and in one step.
  fs::rename(root_ / "Resources" / "Test/LateSource.wav", root_ / "Resources" / "Test/Late.ogg");
  playback_.StartWaiting();
  EXPECT_FALSE(late->Pending());
  EXPECT_TRUE(Mix_Playing(0));
  EXPECT_NE(playback_.GetAudio(id), nullptr);
  // Removes the list and what was remembered of it, so that a missing clip is an error again.
  fs::remove(root_ / "Resources" / "late.json");
  Resources::ClearCache();
}

TEST_F(AudioPlaybackTest, SamplesAreDecodedWhenFirstPlayedAndMusicGivesThemBackWhenItEnds) {
  SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  playback_.Init(false);
  ASSERT_TRUE(playback_.HasDevice());
  // Mono at 8000 Hz is not the device's format, so this clip has to be decoded and its memory can
  // be measured. Long music already in that format is covered by the last test.
  WriteWav("Test/LongMusic", 12.f);
  ClipPtr music = AudioClip::Load("Test/LongMusic"), tick = AudioClip::Load("Test/Tick");
  EXPECT_FLOAT_EQ(music->Length(), 12.f);
  EXPECT_EQ(music->MemoryBytes(), 0u) << "nothing decoded before it plays";
  playback_.PlayMusic(music, 1.f, true, false, 0.f, 0.5f);
  playback_.PlaySound(tick, 1.f, false, false);
  const std::size_t decoded = music->MemoryBytes();
  EXPECT_GT(decoded, 0u);
  playback_.StopMusic(music);
  // 40 frames are 0.67 s: longer than the music's half-second fade-out, shorter than the
  // one-second effect, which is therefore still playing.
  Frames(40);  // past the fade-out
  EXPECT_EQ(Playing(), std::vector<std::string>{"Test/Tick"});
  EXPECT_EQ(music->MemoryBytes(), 0u) << "music nobody plays holds no samples";
  EXPECT_GT(tick->MemoryBytes(), 0u) << "a short effect stays ready";
  playback_.PlayMusic(music, 1.f, true, false, 0.f, 0.f);
  EXPECT_EQ(music->MemoryBytes(), decoded) << "decoded again when it plays again";

  playback_.KeepDecodedMusic(true);  // where decoding is slow
  playback_.StopMusic(music);
  // The second play was given no fade-out, so two updates are enough to end it.
  Frames(2);
  const std::vector<std::string> after = Playing();
  EXPECT_EQ(std::count(after.begin(), after.end(), "Test/LongMusic"), 0) << "it has ended";
  EXPECT_EQ(music->MemoryBytes(), decoded) << "kept for the next scene that plays it";
}

// Effects asked to be ready are decoded one an update, ahead of their first play; a clip that is
// gone by its turn, or one already decoded, is passed over; without a device nothing is decoded.
TEST_F(AudioPlaybackTest, PreparedEffectsAreDecodedOneAnUpdateBeforeTheyPlay) {
  // The request made without a device must not decode now or count as loaded.
  playback_.Prepare(shortClip_);
  Frames(1);
  EXPECT_EQ(shortClip_->MemoryBytes(), 0u) << "no device: nothing to decode for";
  EXPECT_FALSE(shortClip_->Loaded());

  SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  playback_.Init(false);
  ASSERT_TRUE(playback_.HasDevice());
  ClipPtr shortClip = AudioClip::Load("Test/Short"), tick = AudioClip::Load("Test/Tick");
  ClipPtr gone = AudioClip::Load("Test/Tick");
  playback_.Prepare(gone);
  playback_.Prepare(shortClip);
  playback_.Prepare(shortClip);
  playback_.Prepare(tick);
  // Drops the clip while it waits at the head of the queue. The queue must not keep it alive, nor
  // spend an update on it: the next one goes straight on to shortClip.
  gone.reset();
  EXPECT_EQ(shortClip->MemoryBytes(), 0u) << "decoded in an update, not when asked";
  Frames(1);
  EXPECT_GT(shortClip->MemoryBytes(), 0u) << "the first one still here";
  EXPECT_EQ(tick->MemoryBytes(), 0u) << "one clip an update";
  // The second entry for shortClip is skipped within this same update, which still decodes tick.
  Frames(1);
  EXPECT_GT(tick->MemoryBytes(), 0u) << "its second ask passed over";
  EXPECT_TRUE(Playing().empty()) << "decoded, not played";
}

// A page holds music back until its first frame shows: the request is kept (fading, listed as
// playing) and the samples are decoded and started when the hold ends; effects play at once.
TEST_F(AudioPlaybackTest, MusicAskedForWhileHeldStartsWhenTheHoldEnds) {
  SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  playback_.Init(false);
  ASSERT_TRUE(playback_.HasDevice());
  WriteWav("Test/HeldMusic", 12.f);
  ClipPtr music = AudioClip::Load("Test/HeldMusic"), tick = AudioClip::Load("Test/Tick");
  playback_.HoldLongStarts(true);
  const int id = playback_.PlayMusic(music, 1.f, true, false, 0.5f, 0.f);
  playback_.PlaySound(tick, 1.f, true, false);
  // Two updates show that the hold survives them, and they move the fade-in along, which is
  // checked below.
  Frames(2);
  EXPECT_EQ(music->MemoryBytes(), 0u) << "not decoded while held";
  EXPECT_FALSE(Mix_Playing(0));
  EXPECT_TRUE(Mix_Playing(AudioPlayback::kMusicChannels)) << "an effect is not held";
  EXPECT_EQ(Playing(), (std::vector<std::string>{"Test/HeldMusic", "Test/Tick"}));
  ASSERT_NE(playback_.GetAudio(id), nullptr);
  EXPECT_GT(playback_.GetAudio(id)->Fade(), 0.f) << "its fade-in runs from the request";

  // Ending the hold starts the music within this call; no update comes between it and the checks.
  playback_.HoldLongStarts(false);
  EXPECT_GT(music->MemoryBytes(), 0u);
  EXPECT_TRUE(Mix_Playing(0));
  playback_.HoldLongStarts(true);
  // The hold delays music that would first need decoding. This clip has its samples by now, so it
  // starts on the second music channel while the first is still in use.
  playback_.PlayMusic(music, 1.f, true, false, 0.f, 0.f);
  EXPECT_TRUE(Mix_Playing(1)) << "music decoded already starts at once";
}

// A long clip whose WAV is in the device's own format is played from the file's mapping: what
// reaches the device is the file's samples, frame for frame, from the first.
TEST_F(AudioPlaybackTest, LongMusicInTheDevicesFormatReachesTheDeviceSampleForSample) {
  SDL_SetHint("SDL_AUDIODRIVER", "dummy");
  playback_.Init(false);
  ASSERT_TRUE(playback_.HasDevice());
  // The clip is written at the rate the device really opened with, because a different rate would
  // need conversion and the samples could no longer match the file.
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  ASSERT_EQ(channels, 2);
  // Never silent, and the two sides apart: a wrong start, side or stride shows.
  const std::vector<char> samples = WriteWav("Test/DeviceMusic", 11.f, static_cast<uint32_t>(rate), 2, [](uint32_t i, int c) {
    // The left side runs from 1000 to 7832 and the right from -2000 down to -8732, so neither is
    // ever 0 and their signs tell them apart. The periods of 977 and 613 frames differ as well.
    return static_cast<int16_t>(c == 0 ? 1000 + static_cast<int>(i % 977) * 7 : -2000 - static_cast<int>(i % 613) * 11);
  });
  ClipPtr music = AudioClip::Load("Test/DeviceMusic");

  // The mixer calls the hook below on its audio thread while the test reads the samples, so both
  // sides take the lock.
  struct Heard {
    SDL_mutex* lock = SDL_CreateMutex();
    std::vector<int16_t> frames;
  } heard;
  Mix_SetPostMix(
      [](void* udata, Uint8* stream, int len) {
        auto* h = static_cast<Heard*>(udata);
        SDL_LockMutex(h->lock);
        const auto* s = reinterpret_cast<const int16_t*>(stream);
        // The length is in bytes and a sample takes two, so half of it is the number of samples,
        // left and right in turn.
        h->frames.insert(h->frames.end(), s, s + len / 2);
        SDL_UnlockMutex(h->lock);
      },
      &heard);
  // Full volume and no fade-in, because scaling would change the samples compared below.
  playback_.PlayMusic(music, 1.f, true, false, 0.f, 0.f);
  EXPECT_EQ(music->MemoryBytes(), 0u) << "a decoded copy";
  // Counts samples, not frames: at 44100 Hz it is 11025 frames, or 22050 samples.
  const std::size_t wanted = static_cast<std::size_t>(rate) / 4 * 2;  // a quarter of a second
  std::vector<int16_t> got;
  // Collects 16384 samples more than needed, room for the silence mixed before the music began,
  // and gives up after about three seconds.
  for (int waited = 0; waited < 3000 && got.size() < wanted + 4096 * 4; waited += 10) {
    SDL_Delay(10);
    SDL_LockMutex(heard.lock);
    got = heard.frames;
    SDL_UnlockMutex(heard.lock);
  }
  // The hook comes off before its lock is destroyed; the other way round, the audio thread could
  // still lock a mutex that is gone.
  Mix_SetPostMix(nullptr, nullptr);
  SDL_DestroyMutex(heard.lock);
  // Skips the silence from before the start. The clip has no zero sample, so the first other value
  // must be the left sample of its first frame, 1000.
  auto first = std::find_if(got.begin(), got.end(), [](int16_t v) { return v != 0; });
  ASSERT_GE(static_cast<std::size_t>(got.end() - first), wanted) << "too little was heard";
  const auto* file = reinterpret_cast<const int16_t*>(samples.data());
  for (std::size_t i = 0; i < wanted; ++i) ASSERT_EQ(first[i], file[i]) << "sample " << i;
}

}  // namespace
}  // namespace Tilora::Engine
