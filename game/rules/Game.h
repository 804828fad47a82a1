// A whole game on plain values: the board, the tray, the score and level, the lives, the move
// counters and Time's clock in whole ticks; a move as one call (place, lines, every cell the clearing empties
// with rocket chains, score with combo, level, the deal, items and countdowns, the end), the
// continue offer and the revive, and play time passing.
#pragma once

#include "game/rules/Board.h"
#include "game/rules/Items.h"
#include "game/rules/Piece.h"
#include "game/rules/RandomStream.h"
#include "game/rules/RuleConfig.h"

#include <optional>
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
  std::int32_t clock = GAME_TICKS;  // Time mode's clock: ticks of 1/60 s left
  std::int32_t ticks = 0;  // Time mode: ticks of play passed, the one that found the clock empty included
  EndReason end = EndReason::None;  // set when the game stops; a revive clears it
  // A game dealt from a fixed deck (the daily game): the pieces still to come, in order. The tray
  // is not refilled once the deck is empty, and the game ends when its last piece is placed.
  std::optional<std::vector<PieceChoice>> deck;
};

// What a move did.
struct MoveResult {
  bool placed = false;  // false: the piece does not fit there (nothing changed)
  int lines = 0;
  int score = 0;    // the move's points
  int cleared = 0;  // cells the clearing emptied, lines and rockets together
  int rockets = 0;  // rockets set off
  std::int32_t timeBonusTicks = 0;  // what the cleared time items held for the clock (before the cap at full)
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
// `ticks` ticks of play of 1/60 s each (the game's frames): in Time mode each one counts in
// `GameState::ticks`, and runs the clock and the time items down one tick, or, when it starts with
// no time left, ends the game. Stops at the end; nothing happens outside Time mode.
void PassTime(GameState& game, int ticks);
// Time mode's clock in seconds, for what shows it.
constexpr float SecondsLeft(const GameState& game) { return TicksToSeconds(game.clock); }

}  // namespace Tilora::Game::Rules
