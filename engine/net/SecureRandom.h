// Random bytes from the operating system's source (the browser's crypto in a page), for what must
// not be guessed, such as a player's key; never the game's seeded generator.
#pragma once

#include <cstddef>

namespace Tilora::Engine {

class SecureRandom {
 public:
  SecureRandom() = delete;
  // Fills `size` bytes; false when the source could not give them (nothing usable is left).
  static bool Fill(void* out, std::size_t size);
};

}  // namespace Tilora::Engine
