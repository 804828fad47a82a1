/*
 * Parses HTML colour text into floats from 0 to 1, writing the result only once the whole text has
 * proved valid.
 */
#include "engine/core/Math.h"

#include <cctype>
#include <cstring>

namespace Tilora::Engine {

bool Color::TryParseHtml(const char* text, Color& out) {
  if (!text) return false;
  if (*text == '#') ++text;
  size_t n = std::strlen(text);
  if (n != 6 && n != 8) return false;
  // Alpha starts at 255, so six digits give an opaque colour.
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < n; i += 2) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      char ch = text[i + k];
      if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
      // "8F" gives 8 * 16 + 15 = 143.
      byte = byte * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10);
    }
    v[i / 2] = byte;
  }
  out = {v[0] / 255.f, v[1] / 255.f, v[2] / 255.f, v[3] / 255.f};
  return true;
}

}  // namespace Tilora::Engine
