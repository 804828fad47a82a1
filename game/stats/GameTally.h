// The figures of the game being played (lines, longest combo, time in play), counted into the
// mode's statistics once: when the game finally ends, or when it is given up. They are kept in
// the mode's record whenever the game is saved, so a restored game carries on with its own.
#pragma once

#include "game/stats/ModeStats.h"

namespace Tilora::Game::Common {
struct ModeRules;
}

namespace Tilora::Game::Stats {

class GameTally {
 public:
  explicit GameTally(const Common::ModeRules& mode);

  // The scene has its game: a restored one carries on with the figures kept for it; a new one
  // starts from nothing, and a game that was left without its save (it can no longer be
  // played) counts now with what it had, when it counted already or had a move.
  void Begin(bool restored);

  // A move cleared `lines` lines at once.
  void onLinesCleared(int lines);
  // Time in play (the frame's scaled time while the game is being played).
  void Tick(float seconds);

  // The game is saved: its figures so far are kept with it.
  void Keep(int score);
  // The player goes home with the game saved: it counts as played from now on, with its score
  // as it goes, and is counted once for good when it ends.
  void Leave(int score);
  // The game has ended (its offers spent or declined): counted.
  void Record(int score);
  // The game is given up (replayed): counted when it had a move.
  void Abandon(int score);

  const GameFigures& Figures() const { return game.figures; }

 private:
  void Count(int score);
  void Write();

  const Common::ModeRules& mode;
  ModeStats stats;
  OpenGame game;
  bool recorded = false;
};

}  // namespace Tilora::Game::Stats
