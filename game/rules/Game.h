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
  // A seeded game's seed (Classic, Time, Bomb), and the moves placed and revives taken so far:
  // each draws from a stream of its own, numbered by them (see SeededMove).
  std::uint64_t seed = 0;
  std::int32_t moves = 0;
  std::int32_t revives = 0;
  // A game dealt from a fixed deck (the daily game): the pieces still to come, in order. The tray
  // is not refilled once the deck is empty, and the game ends when its last piece is placed.
  std::optional<std::vector<PieceChoice>> deck;
};

// One thing a move did, in the order it happened: what the play scene animates.
enum class MoveEventKind : std::int32_t {
  Placed,         // `at`: a block of the piece landed
  Dealt,          // the tray's new piece went into its last slot
  Line,           // `line`: a row or column the piece completed
  Emptied,        // `at`: a cell the clearing emptied, `step` clearing steps after the drop, with
                  // the item it held (`item`) and, for a time item, its ticks (`ticks`)
  ItemPlaced,     // `at`: an item `item` appeared on a filled cell
  BombCountedDown,  // `at`: a bomb one move nearer, `count` moves left
  Blast,          // `at`: a bomb reached zero and its cell emptied
  Level,          // the level rose to `count`
  End,            // the game ended (`count` the EndReason)
};

struct MoveEvent {
  MoveEventKind kind = MoveEventKind::Placed;
  Block at;
  Line line;
  BlockType item = BlockType::NONE;
  std::int32_t step = 0;
  std::int32_t count = 0;
  std::int32_t ticks = 0;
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
  // The clearing's length in clearing steps: when its last line and rocket direction have run
  // (0 without lines).
  int clearSteps = 0;
  // Everything in order: the blocks placed, the deal, the lines, the cells emptied in the order
  // the clearing reaches them (lines cell by cell, each rocket's four directions outward from the
  // step it is reached), then the end of the move (items, bombs, level, end).
  std::vector<MoveEvent> events;
};

// A new game of `mode`: an empty board and three dealt pieces.
GameState NewGame(GameMod mode, const PieceCatalogue& catalogue, RandomStream& random);

// A seeded game's draws: its first deal, each move's and each revive's come from a stream of
// their own, derived from the game's seed and their number (the first move is 1), so a game
// closed and resumed at any point draws exactly what it would have drawn never closed.
enum class DrawPart : std::uint64_t { Deal = 1, Move = 2, Revive = 3 };
SeededStream GameStream(std::uint64_t seed, DrawPart part, std::int32_t index);
// NewGame with the seed's deal; the game keeps its seed.
GameState NewSeededGame(GameMod mode, std::uint64_t seed, const PieceCatalogue& catalogue);
// Move and Revive with the game's own draws for them.
MoveResult SeededMove(GameState& game, std::size_t slot, Block anchor, const PieceCatalogue& catalogue);
void SeededRevive(GameState& game, const PieceCatalogue& catalogue);
// Whether the tray piece in `slot` fits somewhere; whether any does.
bool Selectable(const GameState& game, std::size_t slot);
bool AnyFits(const GameState& game);
// The move of the piece in `slot` with its first block on `anchor`.
MoveResult Move(GameState& game, std::size_t slot, Block anchor, const PieceCatalogue& catalogue, RandomStream& random);
// The end of a move, once its blocks are placed and its lines cleared: items paced and placed,
// bombs counted down, the fit test. Move runs it; a board set up by hand can run it alone.
void EndOfMove(GameState& game, RandomStream& random, MoveResult& result);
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
