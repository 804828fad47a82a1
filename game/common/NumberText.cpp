/*
 * Builds display text from whole numbers with integer arithmetic alone, raising negative input to
 * 0 first.
 */
#include "game/common/NumberText.h"

namespace Tilora::Game::Common {

std::string NumberText::Grouped(std::int64_t value) {
  if (value < 0) value = 0;
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1 and
    // i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string NumberText::Duration(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  // Leftover seconds are dropped: 11525 gives "3 h 12 min".
  return Grouped(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

}  // namespace Tilora::Game::Common
