// A sound or music clip loaded from a WAV resource (or Ogg Vorbis, where no WAV is). Loading reads
// only its header (its length); with an audio device open, the samples are decoded for the mixer
// when it first plays (a long clip whose WAV holds the device's own format is played from the
// file's mapping instead), and a long clip (music) lets them go once nothing plays it, so a clip
// that is not heard holds no samples. Without a device it keeps only what playback bookkeeping
// needs.
#pragma once

#include "engine/base/MappedFile.h"
#include "engine/base/SdlOwners.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Tilora::Engine {

class AudioClip {
 public:
  // Loads `resourcePath`.wav, else `resourcePath`.ogg, else a clip that comes later (listed with its
  // length in Resources/late.json; Pending until its file is there); throws std::runtime_error
  // naming the path when the file is missing, not a PCM WAV or not Ogg Vorbis.
  static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& ResourcePath() const { return resourcePath_; }
  // Length in seconds.
  float Length() const { return length_; }
  // Samples in the device's format, decoded at the first call; null without a device (at load)
  // or when they cannot be decoded.
  Mix_Chunk* Chunk() const;
  // Frees the decoded samples of a long clip (they are decoded again when it next plays); call
  // only when no channel plays it.
  void ReleaseIfLong();
  // Bytes of decoded samples the program holds for playback (0 without a device, and 0 for a
  // clip played from its file's mapping).
  std::size_t MemoryBytes() const;
  // Music rather than an effect (ten seconds or more).
  bool IsLong() const;
  // A clip whose file has not arrived yet (listed in Resources/late.json): no samples until it has.
  bool Pending() const;
  // Whether Chunk has been asked for since the samples were last let go.
  bool Loaded() const { return tried_; }

  // A PCM WAV file's format, as its header gives it, and where its samples lie in the file.
  struct WavFormat {
    int channels = 0, rate = 0, bits = 0;
    uint32_t byteRate = 0;
    std::size_t dataAt = 0;
    uint32_t dataBytes = 0;
  };

 private:
  AudioClip(std::string resourcePath, std::string file, float length, bool device, WavFormat wav);

  std::string resourcePath_;
  std::string file_;
  float length_;
  bool device_;
  WavFormat wav_;  // all zero for Ogg Vorbis
  mutable std::unique_ptr<MappedFile> mapped_;  // declared before chunk_: it outlives the chunk
  mutable ChunkPtr chunk_;
  mutable bool tried_ = false;
  mutable bool pending_ = false;
};

}  // namespace Tilora::Engine
