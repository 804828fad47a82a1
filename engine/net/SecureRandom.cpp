/*
 * Fills a buffer from getentropy in chunks: 600 bytes take calls of 256, 256 and 88.
 */
#include "engine/net/SecureRandom.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Tilora::Engine {

bool SecureRandom::Fill(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  // getentropy gives at most 256 bytes a call.
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min<std::size_t>(256, size - done);
    if (getentropy(bytes + done, n) != 0) {
      // Clears the whole buffer, including chunks already filled.
      std::memset(out, 0, size);
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace Tilora::Engine
