// Reads a store file too large to take whole, member by member and in pieces: keeps every
// top-level member whose key and value fit an entry's cap and parse, drops the rest, and never
// holds more than one entry of the file in memory.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace Tilora::Engine {

class StoreSalvage {
 public:
  // Past this much the file is not read further (it stays whole where it was set aside).
  static constexpr std::size_t kMaxScanBytes = 64u << 20;

  struct Result {
    nlohmann::json members = nlohmann::json::object();  // as the file spells them
    std::vector<std::string> dropped;  // the keys of the members left out (cut to a few bytes each)
    bool whole = true;                 // the file read to its end as one object
  };
  // Members with a key of at most `maxKey` bytes and a string or integer value of at most
  // `maxValue` bytes of JSON text.
  static Result Read(const std::filesystem::path& file, std::size_t maxKey, std::size_t maxValue);
};

}  // namespace Tilora::Engine
