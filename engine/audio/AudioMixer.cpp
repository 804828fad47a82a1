/*
 * Builds mixers from JSON group trees and keeps them in one process-wide list, in load order. A
 * tree is flattened into groups_, parents before their children, while the levels sit apart in
 * parameters_, keyed by the name a group gives as its "volume". SetFloat and GetFloat work on
 * those levels in decibels, and DbToGain turns decibels into a linear factor.
 */
#include "engine/audio/AudioMixer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/assets/Resources.h"

namespace Tilora::Engine {
namespace {
std::vector<std::pair<std::string, std::unique_ptr<AudioMixer>>>& Loaded() {
  static std::vector<std::pair<std::string, std::unique_ptr<AudioMixer>>> mixers;
  return mixers;
}
}  // namespace

AudioMixer* AudioMixer::Load(const std::string& resourcePath) {
  auto& mixers = Loaded();
  for (auto& [path, mixer] : mixers)
    if (path == resourcePath) return mixer.get();
  // Built before it is stored, so a description that throws leaves no entry behind and the next
  // Load tries again.
  auto mixer = std::make_unique<AudioMixer>(resourcePath, Resources::LoadJson(resourcePath));
  mixers.emplace_back(resourcePath, std::move(mixer));
  // The pointer stays valid as the list grows, because only the owning unique_ptr moves.
  return mixers.back().second.get();
}

AudioMixer* AudioMixer::Default() { return Loaded().empty() ? nullptr : Loaded().front().second.get(); }

void AudioMixer::ResetLevels() {
  for (auto& [path, mixer] : Loaded())
    for (auto& [parameter, dB] : mixer->parameters_) dB = 0.f;
}

AudioMixer::AudioMixer(const std::string& name, const nlohmann::json& description) : name_(name) {
  const auto groups = description.find("groups");
  if (groups == description.end() || !groups->is_array() || groups->empty())
    throw std::runtime_error("audio mixer \"" + name_ + "\": no \"groups\" list");
  for (const auto& group : *groups) AddGroup(group, nullptr);
}

void AudioMixer::AddGroup(const nlohmann::json& group, const AudioMixerGroup* parent) {
  if (!group.is_object() || !group.contains("name") || !group["name"].is_string())
    throw std::runtime_error("audio mixer \"" + name_ + "\": a group without a name");
  std::string volume = group.value("volume", "");
  // emplace keeps an existing entry, so groups that name the same parameter share one level. It
  // starts at 0 dB, unchanged loudness.
  if (!volume.empty()) parameters_.emplace(volume, 0.f);
  groups_.push_back(std::make_unique<AudioMixerGroup>(this, parent, group["name"].get<std::string>(), volume));
  const AudioMixerGroup* self = groups_.back().get();
  if (auto children = group.find("children"); children != group.end()) {
    if (!children->is_array())
      throw std::runtime_error("audio mixer \"" + name_ + "\": \"children\" of " + self->Path() + " is not a list");
    for (const auto& child : *children) AddGroup(child, self);
  }
}

// Matches anywhere in the path, so a parent's name also finds its descendants if their paths
// contain it; an empty subPath matches every group.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
  std::vector<AudioMixerGroup*> found;
  for (const auto& group : groups_)
    if (group->Path().find(subPath) != std::string::npos) found.push_back(group.get());
  return found;
}

bool AudioMixer::SetFloat(const std::string& name, float dB) {
  auto it = parameters_.find(name);
  // An unknown name or NaN leaves the stored level as it was.
  if (it == parameters_.end() || std::isnan(dB)) return false;
  it->second = std::clamp(dB, kMinDb, kMaxDb);
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  value = it->second;
  return true;
}

float AudioMixer::DbToGain(float dB) {
  if (!(dB > kMinDb)) return 0.f;  // also NaN
  // Amplitude scale, 20 dB per factor of ten: -20 dB gives 10^-1 = 0.1, and 0 dB gives 1.
  return std::pow(10.f, std::min(dB, kMaxDb) / 20.f);
}

}  // namespace Tilora::Engine
