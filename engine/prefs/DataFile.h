// Reads a small file of the data folder without ever waiting on it or reading without end: only
// a regular file is read (a FIFO, a device or a folder under the name is refused without being
// waited on), and only up to a size cap far above anything the game writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace Tilora::Engine {

class DataFile {
 public:
  static constexpr std::size_t kMaxBytes = 4u << 20;
  enum class Result {
    ABSENT,   // nothing under the name (a link to nothing counts as something: REFUSED)
    READ,     // `text` holds the whole file
    REFUSED,  // not read: `why` says why ("it is not a regular file", "cannot read it: ...")
    TOO_BIG,  // a regular file larger than kMaxBytes, not read: `why` says so
  };
  static Result Read(const std::filesystem::path& file, std::string& text, std::string& why);
};

}  // namespace Tilora::Engine
