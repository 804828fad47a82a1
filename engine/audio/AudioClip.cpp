#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "engine/assets/Resources.h"

namespace Tilora::Engine {
namespace {

uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Length in seconds of a PCM WAV file, read from its header alone; throws on a broken file.
float WavLength(const std::string& resourcePath, const std::string& file) {
  auto fail = [&](const char* why) -> float {
    throw std::runtime_error("audio resource \"" + resourcePath + "\": " + why);
  };
  std::ifstream in(file, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::string(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
    return fail("not a WAV file");
  uint32_t byteRate = 0;
  bool pcm = false;
  while (true) {
    unsigned char head[8];
    if (!in.read(reinterpret_cast<char*>(head), 8)) return fail("no sample data");
    const std::string id(reinterpret_cast<char*>(head), 4);
    const uint32_t size = Le(head + 4, 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return fail("bad format block");
      pcm = Le(fmt, 2) == 1;
      byteRate = Le(fmt + 8, 4);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      if (!pcm || byteRate == 0) return fail("not PCM samples");
      return static_cast<float>(size) / static_cast<float>(byteRate);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourcePath) {
  const std::string file = Resources::Require(resourcePath, ".wav").string();
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  const bool device = Mix_QuerySpec(&frequency, &format, &channels) != 0;
  const float length = WavLength(resourcePath, file);  // throws for a broken file
  return std::shared_ptr<AudioClip>(new AudioClip(resourcePath, file, length, device));
}

AudioClip::AudioClip(std::string resourcePath, std::string file, float length, bool device)
    : resourcePath_(std::move(resourcePath)), file_(std::move(file)), length_(length), device_(device) {}

Mix_Chunk* AudioClip::Chunk() const {
  if (!chunk_ && device_ && !tried_) {
    tried_ = true;
    chunk_.reset(Mix_LoadWAV(file_.c_str()));
    if (!chunk_) std::fprintf(stderr, "audio resource \"%s\": %s\n", resourcePath_.c_str(), Mix_GetError());
  }
  return chunk_.get();
}

void AudioClip::ReleaseIfLong() {
  constexpr float kLong = 10.f;  // seconds: music, not effects
  if (!chunk_ || length_ < kLong) return;
  chunk_.reset();
  tried_ = false;
}

AudioClip::~AudioClip() = default;

std::size_t AudioClip::MemoryBytes() const { return chunk_ ? chunk_->alen : 0; }

}  // namespace Tilora::Engine
