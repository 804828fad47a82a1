// A float sample buffer of one or more channels that the synthesiser renders into and writes
// out as 16-bit PCM WAV. A looping buffer wraps writes past its end back to its start, so the
// tail of a bar rings on into the head and the loop point has no seam.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Tilora::Synth {

class Wave {
 public:
  static constexpr int kSampleRate = 44100;

  Wave(int channels, std::size_t frames, bool looping);

  int Channels() const { return channels_; }
  std::size_t Frames() const { return frames_; }
  bool Looping() const { return looping_; }

  float& At(int channel, std::size_t frame) { return data_[frame * channels_ + channel]; }
  float At(int channel, std::size_t frame) const { return data_[frame * channels_ + channel]; }

  // Adds `value` at `frame` (wrapped when looping, dropped past the end otherwise).
  void Add(int channel, std::size_t frame, float value);
  // Adds a mono value to every channel with an equal-power pan (-1 left .. 1 right).
  void AddPanned(std::size_t frame, float value, float pan);
  // Mixes `other` (same channel count and length) scaled by `gain`.
  void Mix(const Wave& other, float gain);

  float Peak() const;
  float Rms() const;
  void Scale(float gain);
  // Smoothly bends samples above `knee` so that nothing reaches full scale (no clipping).
  void SoftLimit(float knee);
  // Removes the mean of each channel (no DC offset).
  void RemoveDc();
  // Scales so that the peak sits at `peakDb` dBFS.
  void Normalise(float peakDb);
  // Short linear fades at both ends (one-shot sounds only).
  void FadeEnds(float inSeconds, float outSeconds);

  // Writes 16-bit PCM through a temporary file renamed into place; throws on failure.
  void WriteWav(const std::string& path) const;

 private:
  int channels_;
  std::size_t frames_;
  bool looping_;
  std::vector<float> data_;
};

}  // namespace Tilora::Synth
