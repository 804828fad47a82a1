// Numbers as the screens write them: scores with their thousands grouped, and lengths of time.
#pragma once

#include <cstdint>
#include <string>

namespace Tilora::Game::Common {

class NumberText {
 public:
  NumberText() = delete;
  // "1,234,567"; a negative number reads as 0.
  static std::string Grouped(std::int64_t value);
  // "45 s", "12 min 5 s", "3 h 12 min", "1,204 h 0 min".
  static std::string Duration(std::int64_t seconds);
};

}  // namespace Tilora::Game::Common
