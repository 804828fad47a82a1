// A sound or music clip loaded from a WAV resource. With an audio device open it holds the
// decoded samples ready for the mixer; without one it keeps only what playback bookkeeping
// needs (its length).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace Tilora::Engine {

class AudioClip {
 public:
  // Loads `resourcePath`.wav; throws std::runtime_error naming the path when the file is
  // missing or not a PCM WAV.
  static std::shared_ptr<AudioClip> Load(const std::string& resourcePath);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& ResourcePath() const { return resourcePath_; }
  // Length in seconds.
  float Length() const { return length_; }
  // Samples in the device's format, or null when no device was open at load.
  Mix_Chunk* Chunk() const { return chunk_; }
  // Bytes of sample data held in memory for playback (0 without a device).
  std::size_t MemoryBytes() const;

 private:
  AudioClip(std::string resourcePath, float length, Mix_Chunk* chunk);

  std::string resourcePath_;
  float length_;
  Mix_Chunk* chunk_;
};

}  // namespace Tilora::Engine
