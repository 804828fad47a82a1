// The check that three implementations of the rules agree: the rules core, the bot's own rules
// model (the oracle, written apart from the game) and the play scene through the headless driver.
#pragma once

#include "game/rules/Piece.h"

#include <cstdint>
#include <string>

namespace Tilora::Sim {

struct AgreementOptions {
  int coreGames = 1000;   // per mode: the core's moves checked against the oracle's
  int sceneGames = 0;     // per mode: the scene's moves checked against the core's and the oracle's
  std::uint64_t seed = 1;
  int jobs = 1;
  std::string tilora;     // the game binary for the scene's games
};

// Prints one line per part and returns the exit status: 0 when everything agreed, 1 at the first
// difference (its message on standard error).
int RunAgreement(const Game::Rules::PieceCatalogue& catalogue, const AgreementOptions& options);

}  // namespace Tilora::Sim
