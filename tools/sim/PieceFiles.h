// The piece templates as the rules core takes them, read from the game's own template files
// (the folders "Play/Puzzle/Level1" to "Level4", each in file-name order, as the game lists them).
#pragma once

#include "game/rules/Piece.h"

#include <string>

namespace Tilora::Sim {

// Throws std::runtime_error naming the file when a folder or a template cannot be read.
Game::Rules::PieceCatalogue LoadPieceCatalogue(const std::string& resourcesDir);

}  // namespace Tilora::Sim
