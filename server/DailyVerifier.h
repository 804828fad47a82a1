// Proves a daily game: reads its record (the core's text form), checks it is the finished game of
// the board's day, played by this server's rules and pieces, and replays it on the rules core. The score that counts is the replay's, never one the client claims.
#pragma once

#include "game/rules/Piece.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Tilora::Server {

struct Verdict {
  enum class Kind { Proven, Unreadable, OtherRules, Illegal };
  Kind kind = Kind::Unreadable;
  int score = 0;
  int moves = 0;
  std::string error;  // a sentence, naming the move when a move is at fault
};

class DailyVerifier {
 public:
  explicit DailyVerifier(Game::Rules::PieceCatalogue catalogue);
  Verdict Verify(std::string_view recordText, int day) const;
  const Game::Rules::PieceCatalogue& Catalogue() const { return catalogue_; }

 private:
  Game::Rules::PieceCatalogue catalogue_;
  std::uint64_t catalogueHash_;
};

}  // namespace Tilora::Server
