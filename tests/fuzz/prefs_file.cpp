// Fuzz target: the preference file reader. Any bytes as `prefs.json`, opened the way the game
// opens its store at boot and read back through every accessor the game and the driver use.
#include "FuzzApp.h"

#include "engine/prefs/Prefs.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using Tilora::Engine::Prefs;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(Tilora::Fuzz::ScratchDir() / "prefs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = Tilora::Fuzz::ScratchDir() / "prefs";
  {
    std::ofstream out(dir / "prefs.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Prefs::Open(dir);
  // The keys the game reads, whatever the file made of them, and every key the file brought.
  for (const char* key : {"is_music_on", "is_sound_on", "star_count", "0best_score", "1best_score", "2best_score",
                          "pref_classical", "pref_time", "pref_bomb"}) {
    (void)Prefs::GetInt(key, 1);
    (void)Prefs::GetString(key);
    (void)Prefs::HasKey(key);
  }
  for (const auto& item : Prefs::All().items()) {
    (void)Prefs::GetInt(item.key());
    (void)Prefs::GetString(item.key());
  }
  // The driver's `prefs` prints the store; a value it cannot print is an error line there.
  try {
    (void)Prefs::All().dump();
  } catch (const nlohmann::json::exception&) {
  }
  return 0;
}
