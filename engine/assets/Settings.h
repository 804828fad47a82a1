// The app's settings file (`settings.json` at the top of an asset root): identifiers and addresses.
#pragma once

#include <string>

namespace Tilora::Engine {

class Settings {
 public:
  // The string under `key`; throws std::runtime_error naming the key when it is missing.
  static const std::string& Get(const std::string& key);
  // The number under `key`, or `fallback` when there is none.
  static double GetNumber(const std::string& key, double fallback);
  // Re-reads the file (tests).
  static void Reload();
};

}  // namespace Tilora::Engine
