/*
 * Holds samples interleaved by frame and offers what a render needs in turn: adding single
 * samples, mixing whole waves, measuring and shaping levels, and saving. Values may go beyond full
 * scale while sounds pile up, since the buffer is float; they are clamped only when converted for
 * the file. Level changes therefore belong after the last mix and before the write.
 */
#include "tools/synth/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Tilora::Synth {

Wave::Wave(int channels, std::size_t frames, bool looping)
    : channels_(channels), frames_(frames), looping_(looping), data_(frames * channels, 0.f) {}

void Wave::Add(int channel, std::size_t frame, float value) {
  if (frame >= frames_) {
    if (!looping_) return;
    // The remainder also handles tails longer than the loop: in 100 frames, frame 250 lands on 50.
    frame %= frames_;
  }
  At(channel, frame) += value;
}

void Wave::AddPanned(std::size_t frame, float value, float pan) {
  if (channels_ == 1) {
    Add(0, frame, value);
    return;
  }
  // Maps the pan to 0 to 90 degrees. The factor of root two keeps the centre at gain 1 on both
  // sides, as in mono; hard left gives 1.414 and 0.
  const float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
  Add(0, frame, value * std::cos(angle) * 1.41421356f);
  Add(1, frame, value * std::sin(angle) * 1.41421356f);
}

void Wave::Mix(const Wave& other, float gain) {
  // Works on the flat interleaved data, so a different channel count would mix samples into the
  // wrong channel and time.
  const std::size_t n = std::min(data_.size(), other.data_.size());
  for (std::size_t i = 0; i < n; ++i) data_[i] += other.data_[i] * gain;
}

float Wave::Peak() const {
  float peak = 0.f;
  for (float v : data_) peak = std::max(peak, std::fabs(v));
  return peak;
}

float Wave::Rms() const {
  double sum = 0.0;
  for (float v : data_) sum += static_cast<double>(v) * v;
  return data_.empty() ? 0.f : static_cast<float>(std::sqrt(sum / static_cast<double>(data_.size())));
}

void Wave::Scale(float gain) {
  for (float& v : data_) v *= gain;
}

void Wave::SoftLimit(float knee) {
  for (float& v : data_) {
    const float a = std::fabs(v);
    if (a <= knee) continue;
    // The curve meets the straight part with slope 1, so there is no kink at the knee. With knee
    // 0.7, a sample of 1.0 becomes 0.7 + 0.3 * tanh(1), about 0.928.
    const float bent = knee + (1.f - knee) * std::tanh((a - knee) / (1.f - knee));
    v = std::copysign(bent, v);
  }
}

void Wave::RemoveDc() {
  for (int c = 0; c < channels_; ++c) {
    double sum = 0.0;
    for (std::size_t i = 0; i < frames_; ++i) sum += At(c, i);
    const float mean = static_cast<float>(sum / static_cast<double>(frames_));
    for (std::size_t i = 0; i < frames_; ++i) At(c, i) -= mean;
  }
}

void Wave::Normalise(float peakDb) {
  const float peak = Peak();
  // Silence has no peak to scale from and stays as it is.
  if (peak <= 0.f) return;
  Scale(std::pow(10.f, peakDb / 20.f) / peak);
}

void Wave::FadeEnds(float inSeconds, float outSeconds) {
  const auto in = std::min<std::size_t>(frames_, static_cast<std::size_t>(inSeconds * kSampleRate));
  const auto out = std::min<std::size_t>(frames_, static_cast<std::size_t>(outSeconds * kSampleRate));
  // The first frame is multiplied by 0, and the loop below does the same to the last. In a sound
  // shorter than both fades together, they overlap and multiply.
  for (std::size_t i = 0; i < in; ++i)
    for (int c = 0; c < channels_; ++c) At(c, i) *= static_cast<float>(i) / static_cast<float>(in);
  for (std::size_t i = 0; i < out; ++i)
    for (int c = 0; c < channels_; ++c)
      At(c, frames_ - 1 - i) *= static_cast<float>(i) / static_cast<float>(out);
}

namespace {
// Writes the lowest byte first whatever the host's byte order, as WAV requires.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
}  // namespace

void Wave::WriteWav(const std::string& path) const {
  const uint32_t dataBytes = static_cast<uint32_t>(data_.size() * 2);
  std::string bytes;
  bytes.reserve(44 + dataBytes);
  bytes += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 of header minus 8 is 36.
  PutLe(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  PutLe(bytes, 16, 4);
  PutLe(bytes, 1, 2);  // PCM
  PutLe(bytes, static_cast<uint32_t>(channels_), 2);
  PutLe(bytes, kSampleRate, 4);
  PutLe(bytes, kSampleRate * channels_ * 2, 4);
  PutLe(bytes, static_cast<uint32_t>(channels_ * 2), 2);
  PutLe(bytes, 16, 2);
  bytes += "data";
  PutLe(bytes, dataBytes, 4);
  for (float v : data_) {
    // Clamping comes first, because a value beyond full scale would wrap to the opposite sign in
    // 16 bits.
    const long s = std::lround(std::clamp(v, -1.f, 1.f) * 32767.f);
    PutLe(bytes, static_cast<uint32_t>(static_cast<int16_t>(s)) & 0xFFFF, 2);
  }

  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::create_directories(target.parent_path());
  const fs::path temp = target.string() + ".tmp";
  {
    // The enclosing block closes the stream before the rename, so the buffered bytes are flushed
    // first.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  // Replaces an existing target in one step, so a failed write above leaves the old file
  // untouched.
  fs::rename(temp, target);
}

}  // namespace Tilora::Synth
