#include "engine/audio/AudioClip.h"

#include <SDL_mixer.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "engine/assets/Resources.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace Tilora::Engine {
namespace {

uint32_t Le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A PCM WAV file's format and where its samples lie, read from its header alone; throws on a
// broken file.
AudioClip::WavFormat ReadWav(const std::string& resourcePath, const std::string& file) {
  auto fail = [&](const char* why) -> AudioClip::WavFormat {
    throw std::runtime_error("audio resource \"" + resourcePath + "\": " + why);
  };
  std::ifstream in(file, std::ios::binary);
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::string(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE")
    return fail("not a WAV file");
  AudioClip::WavFormat wav;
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
      wav.channels = static_cast<int>(Le(fmt + 2, 2));
      wav.rate = static_cast<int>(Le(fmt + 4, 4));
      wav.byteRate = Le(fmt + 8, 4);
      wav.bits = static_cast<int>(Le(fmt + 14, 2));
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      if (!pcm || wav.byteRate == 0) return fail("not PCM samples");
      wav.dataAt = static_cast<std::size_t>(in.tellg());
      wav.dataBytes = size;
      return wav;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
}

// Length in seconds of an Ogg Vorbis file: the last page's granule position (samples) over the
// sample rate of the identification header; throws on a broken file.
float OggLength(const std::string& resourcePath, const std::string& file) {
  auto fail = [&](const char* why) -> float {
    throw std::runtime_error("audio resource \"" + resourcePath + "\": " + why);
  };
  std::ifstream in(file, std::ios::binary);
  std::string head(256, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t id = head.find("\x01vorbis");
  if (head.rfind("OggS", 0) != 0 || id == std::string::npos || id + 16 > head.size()) return fail("not an Ogg Vorbis file");
  const uint32_t rate = Le(reinterpret_cast<const unsigned char*>(head.data()) + id + 12, 4);
  if (rate == 0) return fail("no sample rate");
  // The last page begins within the file's last 64 KiB (a page holds at most 65,307 bytes).
  in.clear();
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff from = size > 65536 ? size - 65536 : 0;
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  in.seekg(from);
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  const std::size_t last = tail.rfind("OggS");
  if (last == std::string::npos || last + 14 > tail.size()) return fail("no last page");
  const auto* g = reinterpret_cast<const unsigned char*>(tail.data()) + last + 6;
  const uint64_t samples = Le(g, 4) | (static_cast<uint64_t>(Le(g + 4, 4)) << 32);
  return static_cast<float>(static_cast<double>(samples) / rate);
}

// Whether samples in `wav`'s format can be played by the device where they lie: its own rate and
// channels, 16 bits little-endian.
bool DeviceFormat(const AudioClip::WavFormat& wav) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0 && format == AUDIO_S16LSB && wav.bits == 16 &&
         wav.rate == frequency && wav.channels == channels && wav.dataAt % 2 == 0;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& resourcePath) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Resources::Find(resourcePath, ".wav") && !Resources::Find(resourcePath, ".ogg")) {
    // A clip that comes later (the browser build's music, in the package fetched after the first
    // frame): Resources/late.json gives its length; it plays once its file is there.
    if (auto late = Resources::Find("late", ".json")) {
      const nlohmann::json& list = Resources::LoadJson("late");
      if (auto it = list.find(resourcePath); it != list.end() && it->is_number() && it->get<double>() > 0) {
        const std::string file = (late->parent_path() / (resourcePath + ".ogg")).string();
        auto clip = std::shared_ptr<AudioClip>(new AudioClip(resourcePath, file, it->get<float>(),
                                                             Mix_QuerySpec(&frequency, &format, &channels) != 0, WavFormat{}));
        clip->pending_ = true;
        return clip;
      }
    }
  }
  // WAV where there is one; the browser build carries its music as Ogg Vorbis.
  const auto ogg = Resources::Find(resourcePath, ".wav") ? std::nullopt : Resources::Find(resourcePath, ".ogg");
  const std::string file = ogg ? ogg->string() : Resources::Require(resourcePath, ".wav").string();
  const bool device = Mix_QuerySpec(&frequency, &format, &channels) != 0;
  // Throws for a broken file.
  const WavFormat wav = ogg ? WavFormat{} : ReadWav(resourcePath, file);
  const float length = ogg ? OggLength(resourcePath, file) : static_cast<float>(wav.dataBytes) / static_cast<float>(wav.byteRate);
  return std::shared_ptr<AudioClip>(new AudioClip(resourcePath, file, length, device, wav));
}

AudioClip::AudioClip(std::string resourcePath, std::string file, float length, bool device, WavFormat wav)
    : resourcePath_(std::move(resourcePath)), file_(std::move(file)), length_(length), device_(device), wav_(wav) {}

bool AudioClip::Pending() const {
  if (pending_) {
    std::error_code ec;
    pending_ = !std::filesystem::is_regular_file(file_, ec);
  }
  return pending_;
}

Mix_Chunk* AudioClip::Chunk() const {
  if (Pending()) return nullptr;  // not here yet: asked again once it is
  if (!chunk_ && device_ && !tried_) {
    tried_ = true;
    // A long clip whose file holds the device's own format plays from the file's mapping, not
    // from a decoded copy in the program's memory (music: 5 MB a track).
    if (IsLong() && wav_.byteRate && DeviceFormat(wav_) && (mapped_ = MappedFile::Open(file_))) {
      const std::size_t frame = 2u * static_cast<std::size_t>(wav_.channels);
      std::size_t bytes = mapped_->size() > wav_.dataAt ? std::min<std::size_t>(wav_.dataBytes, mapped_->size() - wav_.dataAt) : 0;
      bytes -= bytes % frame;
      if (bytes > 0)
        chunk_.reset(Mix_QuickLoad_RAW(const_cast<Uint8*>(mapped_->data() + wav_.dataAt), static_cast<Uint32>(bytes)));
      if (!chunk_) mapped_.reset();
    }
    if (!chunk_) chunk_.reset(Mix_LoadWAV(file_.c_str()));
    if (!chunk_) std::fprintf(stderr, "audio resource \"%s\": %s\n", resourcePath_.c_str(), Mix_GetError());
  }
  return chunk_.get();
}

bool AudioClip::IsLong() const {
  constexpr float kLong = 10.f;  // seconds: music, not effects
  return length_ >= kLong;
}

void AudioClip::ReleaseIfLong() {
  if (!chunk_ || !IsLong()) return;
  chunk_.reset();  // before the mapping it may point into
  mapped_.reset();
  tried_ = false;
}

AudioClip::~AudioClip() {
  chunk_.reset();  // before the mapping it may point into
}

std::size_t AudioClip::MemoryBytes() const { return chunk_ && !mapped_ ? chunk_->alen : 0; }

}  // namespace Tilora::Engine
