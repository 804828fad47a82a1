// The preference store: ints and strings by key, written through to one JSON file
// (`prefs.json` in the data folder) with write-to-temp, fsync and rename.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace Tilora::Engine {

class Prefs {
 public:
  // Uses `dataDir`/prefs.json; reads it now. A missing, empty, truncated or garbage file reads
  // as an empty store and is left as it is until the next write.
  static void Open(const std::filesystem::path& dataDir);
  static const std::filesystem::path& FilePath();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // The whole store as one JSON object.
  static const nlohmann::json& All();
  // False when the last write could not be completed (the store in memory is still current).
  static bool LastWriteOk();

 private:
  static void Write();
};

}  // namespace Tilora::Engine
