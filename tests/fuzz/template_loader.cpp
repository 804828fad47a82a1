// Fuzz target: the template loader. Any bytes as a template file: parsed as the loader parses a
// resource, then built into a node tree with the engine's and the game's component types. A
// broken template may be refused with an error naming it; it must never crash the loader.
#include "FuzzApp.h"

#include "engine/assets/Template.h"
#include "engine/core/Node.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Booted once for the component types, fonts and resource roots; no scene needs to run.
  Tilora::Fuzz::BootGame("HomeScene");
  Tilora::Fuzz::EndGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto json = nlohmann::json::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;
  const Tilora::Engine::Template t("Fuzz/Input", std::move(json));
  try {
    auto node = t.Build();
  } catch (const std::exception&) {
    // Refused with a message: what the loader does with a broken asset.
  }
  return 0;
}
