// A whole game on plain values: the board, the tray, the score and level, the lives, the move
// counters and Time's clock; a move as one call (place, lines, every cell the clearing empties
// with rocket chains, score with combo, level, the deal, items and countdowns, the end), the
// continue offer and the revive, and play time passing.
#pragma once

#include "game/rules/Board.h"
#include "game/rules/Items.h"
#include "game/rules/Piece.h"
#include "game/rules/RandomStream.h"
#include "game/rules/RuleConfig.h"

#include <vector>

namespace Tilora::Game::Rules {

struct GameState {
  GameMod mode = GameMod::Classic;
  Board board{10};
  std::vector<Piece> tray;  // slot order
  std::int32_t score = 0;
  GameLevel level = GameLevel::VERY_EASY;
  std::int32_t life = LIFE;
  MoveCounters counters;
  float time = static_cast<float>(GAME_TIME);  // Time mode's clock
  EndReason end = EndReason::None;  // set when the game stops; a revive clears it
};

// What a move did.
struct MoveResult {
  bool placed = false;  // false: the piece does not fit there (nothing changed)
  int lines = 0;
  int score = 0;    // the move's points
  int cleared = 0;  // cells the clearing emptied, lines and rockets together
  int rockets = 0;  // rockets set off
  float timeBonus = 0.f;  // seconds the cleared time items gave the clock
  bool blast = false;
};

// A new game of `mode`: an empty board and three dealt pieces.
GameState NewGame(GameMod mode, const PieceCatalogue& catalogue, RandomStream& random);
// Whether the tray piece in `slot` fits somewhere; whether any does.
bool Selectable(const GameState& game, std::size_t slot);
bool AnyFits(const GameState& game);
// The move of the piece in `slot` with its first block on `anchor`.
MoveResult Move(GameState& game, std::size_t slot, Block anchor, const PieceCatalogue& catalogue, RandomStream& random);
// The continue offer of an ended game: shown while a life is left, and it spends one.
bool OfferContinue(GameState& game);
// A continue taken: three one-block pieces, the clock full; the board and score stay.
void Revive(GameState& game, const PieceCatalogue& catalogue, RandomStream& random);
// `frames` frames of play of `dt` seconds each: in Time mode the clock and the time items run,
// and a frame that starts with no time left ends the game.
void PassTime(GameState& game, int frames, float dt = 1.f / 60.f);

}  // namespace Tilora::Game::Rules
