// The check that the rules hold: the rules core against the bot's own rules model (the oracle,
// written apart from the game), and games played in the scene through the headless driver, in
// every mode, killed and started again between moves, whose records replay on the core to the
// scores and ends the scene shows.
#pragma once

#include "game/rules/Piece.h"

#include <cstdint>
#include <string>

namespace Tilora::Sim {

struct AgreementOptions {
  int coreGames = 1000;   // per mode: the core's moves checked against the oracle's
  int sceneGames = 0;     // per mode: scene games whose records are replayed on the core
  std::uint64_t seed = 1;
  int jobs = 1;
  std::string tilora;     // the game binary for the scene's games
};

// Prints one line per part and returns the exit status: 0 when everything agreed, 1 at the first
// difference (its message on standard error).
int RunAgreement(const Game::Rules::PieceCatalogue& catalogue, const AgreementOptions& options);

}  // namespace Tilora::Sim
