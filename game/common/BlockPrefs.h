// Small static helpers over the preference store (kept for the classic high-score keys).
#pragma once

#include <string>

namespace Tilora::Game::Utils {

class BlockPrefs {
 public:
  static constexpr const char* CLASSIC_HIGH_SCORE = "com.block.CLASSIC_HIGH_SCORE";
  static constexpr const char* TIME_HIGH_SCORE = "com.block.TIME_HIGH_SCORE";
  static constexpr const char* BOMB_HIGH_SCORE = "com.block.BOMB_HIGH_SCORE";

  // True only when the stored integer is exactly 1; absent reads as 1 for a true default.
  static bool GetBool(const std::string& key, bool defValue);
  static void SetBool(const std::string& key, bool value);
  static int GetClassicHighScore();
  static void SetClassicHighScore(int value);
};

}  // namespace Tilora::Game::Utils
