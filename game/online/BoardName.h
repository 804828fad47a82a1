// The player's name on the daily board, checked on the device before it is sent: 1 to 16
// letters, digits, spaces or the marks - _ . ' ! ?, blanks trimmed and runs of them made one
// space, no control, format or direction characters, none of the board's refused words. The
// board checks it again with the whole of Unicode's tables; this check is the quick one.
#pragma once

#include <string>
#include <string_view>

namespace Tilora::Game::Online {

class BoardName {
 public:
  BoardName() = delete;
  static constexpr int MAX_LENGTH = 16;
  static constexpr std::string_view MARKS = "-_.'!?";

  // The name as the board will show it, or false with `why` a sentence for the player.
  static bool Normalise(std::string_view raw, std::string& name, std::string& why);
  // Text from elsewhere (another player's name, the board's sentence) made safe to draw: valid
  // UTF-8, no control or direction characters, at most `maxChars` characters.
  static std::string Printable(std::string_view text, std::size_t maxChars);
};

// The board's refused words, one a line (made by the build from the server's list).
std::string_view BlockedWords();

}  // namespace Tilora::Game::Online
