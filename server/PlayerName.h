// A display name on the board: 1 to 16 characters of letters, digits, spaces and a few marks,
// in Unicode's compatibility composed form (NFKC, with ICU), blanks trimmed and runs of them
// made one space; no control, format or direction-override characters; no word of the list of
// names the board refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tilora::Server {

class PlayerName {
 public:
  // `blockedWords`: the refused words, one a line (blank lines and lines starting with # skipped).
  explicit PlayerName(std::string_view blockedWords);
  // The name as the board shows it, or false with `error` a sentence for the player.
  bool Normalise(std::string_view raw, std::string& name, std::string& error) const;

  static constexpr int MAX_LENGTH = 16;
  static constexpr std::string_view MARKS = "-_.'!?";

 private:
  std::vector<std::string> blocked_;  // case-folded
};

// The board's own list of refused words (server/blocked-names.txt, built in).
std::string_view BuiltInBlockedWords();

}  // namespace Tilora::Server
