/*
 * Checks how the mixer turns levels into gain, how groups are found and how bad descriptions are
 * refused. A mixer is built from a JSON tree of groups, where a group can name the parameter that
 * holds its level in decibels. The tests set a parameter on the mixer and read the effect from a
 * group's Gain, which includes the gain of its parent. AudioMixer::Load gives the same mixer for
 * the same name, so a level changed there is seen by later users.
 */
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/audio/AudioMixer.h"

namespace Tilora::Engine {
namespace {

// Gain is 10 to the power dB / 20, so -20 dB gives 0.1. Levels of -80 dB and below give 0, and
// those above 20 dB are held at a gain of 10.
TEST(AudioMixerTest, DecibelsToGain) {
  struct Case {
    float dB, gain;
  };
  for (const Case& c : {Case{0.f, 1.f}, Case{-6.0206f, 0.5f}, Case{-20.f, 0.1f}, Case{-60.f, 0.001f},
                        Case{-79.9f, 1.0116e-4f}, Case{-80.f, 0.f}, Case{-200.f, 0.f}, Case{20.f, 10.f},
                        Case{40.f, 10.f}}) {
    // The tolerance is a thousandth of the expected gain, so where 0 is expected only 0 passes.
    EXPECT_NEAR(AudioMixer::DbToGain(c.dB), c.gain, c.gain * 1e-3f) << c.dB << " dB";
  }
  EXPECT_EQ(AudioMixer::DbToGain(-80.f), 0.f);  // exactly silent, not just quiet
}

TEST(AudioMixerTest, GameMixerHasMusicAndSoundGroupsDrivenByTheirParameters) {
  AudioMixer* mixer = AudioMixer::Load("AudioMixer");
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer, AudioMixer::Load("AudioMixer"));  // loaded once

  auto music = mixer->FindMatchingGroups("Music");
  auto sound = mixer->FindMatchingGroups("Sound");
  ASSERT_EQ(music.size(), 1u);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ(music[0]->Name(), "Music");
  EXPECT_EQ(sound[0]->Path(), "Master/Sound");
  // Three groups match, although just one bears the name: the path is searched, and children carry
  // "Master" in theirs.
  EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 3u);
  EXPECT_TRUE(mixer->FindMatchingGroups("Voice").empty());

  ASSERT_TRUE(mixer->SetFloat("MusicVolume", -80.f));
  EXPECT_EQ(music[0]->Gain(), 0.f);
  EXPECT_EQ(sound[0]->Gain(), 1.f);
  float value = 1.f;
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", value));
  EXPECT_EQ(value, -80.f);
  // Brings the shared mixer back to full music volume.
  ASSERT_TRUE(mixer->SetFloat("MusicVolume", 0.f));
  EXPECT_EQ(music[0]->Gain(), 1.f);
}

TEST(AudioMixerTest, ParametersRejectUnknownNamesAndClampTheRange) {
  AudioMixer mixer("test", nlohmann::json::parse(R"({"groups":[{"name":"Master","volume":"Master",
      "children":[{"name":"Fx","volume":"Fx"}]}]})"));
  float value = 5.f;
  EXPECT_FALSE(mixer.SetFloat("Missing", 0.f));
  EXPECT_FALSE(mixer.GetFloat("Missing", value));
  // A failed read leaves the caller's variable untouched.
  EXPECT_EQ(value, 5.f);
  // Not-a-number is refused, while a number out of range is accepted and clamped, as -500 is
  // below.
  EXPECT_FALSE(mixer.SetFloat("Fx", std::nanf("")));

  EXPECT_TRUE(mixer.SetFloat("Fx", -500.f));
  mixer.GetFloat("Fx", value);
  EXPECT_EQ(value, -80.f);

  // A child's level is its own times its parent's.
  mixer.SetFloat("Fx", -6.0206f);
  // Each level is about 0.5, and 0.5 times 0.5 gives 0.25.
  mixer.SetFloat("Master", -6.0206f);
  EXPECT_NEAR(mixer.FindMatchingGroups("Fx")[0]->Gain(), 0.25f, 1e-4f);
}

TEST(AudioMixerTest, MalformedDescriptionsFailNamingTheMixer) {
  // In order: no groups, an empty list of groups, a group without a name, and children that are
  // not a list.
  for (const char* text : {R"({})", R"({"groups":[]})", R"({"groups":[{"volume":"V"}]})",
                           R"({"groups":[{"name":"Master","children":{}}]})"}) {
    try {
      AudioMixer mixer("Broken/Mixer", nlohmann::json::parse(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("Broken/Mixer"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(AudioMixer::Load("No/Such/Mixer"), std::runtime_error);
}

}  // namespace
}  // namespace Tilora::Engine
