// The daily challenge's rules: a day's number from its date, the day's start board and its deck
// of pieces (the same for every player), a move of the day's game, the targets the strong player
// sets, the stars a score earns, and the streaks of days with a star.
#pragma once

#include "game/rules/Game.h"
#include "game/rules/Policy.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Tilora::Game::Rules {

// Pieces of a day's game, and the blocks its board starts with.
inline constexpr int DAILY_PIECES = 30;
inline constexpr int DAILY_START_MIN = 12;
inline constexpr int DAILY_START_MAX = 24;
// The day's game is Classic's board and items.
inline constexpr GameMod DAILY_RULES_OF = GameMod::Classic;
// Stars: three for the strong player's score, one and two for these shares of it (per mille),
// set with `tilora_sim daily` so that a year of days gives random play a star on few of them
// and the one-move greedy player one on most, three on almost none.
inline constexpr std::array<int, 3> DAILY_TARGET_PERMILLE{235, 500, 1000};

// A date of the calendar (month 1 to 12, day 1 to 31).
struct CivilDate {
  int year = 2026;
  int month = 1;
  int day = 1;
  bool operator==(const CivilDate&) const = default;
};

bool IsValidDate(CivilDate d);
int DaysInMonth(int year, int month);
// Days from 2026-01-01 to `d` (0 on that day, negative before it): the day's seed.
int DayNumber(CivilDate d);
CivilDate DateOfDay(int dayNumber);
// 0 for Monday to 6 for Sunday.
int Weekday(int dayNumber);

// A block the day's board starts with.
struct StartBlock {
  Block at;
  BlockColor color = BlockColor::YELLOW;
  bool operator==(const StartBlock&) const = default;
};

// Everything the day's game is dealt from: the start board (12 to 24 blocks, no full row or
// column, every piece of the first tray fits somewhere) and the 30 pieces in the order they come.
struct DailyDeal {
  int day = 0;
  std::vector<StartBlock> start;
  std::vector<PieceChoice> pieces;
  bool operator==(const DailyDeal&) const = default;
};

DailyDeal MakeDailyDeal(int day, const PieceCatalogue& catalogue);

// The day's game at its start: the board, the first three pieces in the tray, the rest in the deck.
GameState NewDailyGame(const DailyDeal& deal, const PieceCatalogue& catalogue);
// Pieces not yet placed (in the tray and still to come).
int PiecesLeft(const GameState& game);
// The stream the items of the day's move number `move` (1 for the first piece placed) are drawn
// from: the same draws for every player who places that piece.
SeededStream DailyMoveStream(int day, int move);
// A move of the day's game: Move with the day's draws for it.
MoveResult DailyMove(GameState& game, int day, std::size_t slot, Block anchor, const PieceCatalogue& catalogue);

// A game of the day played to its end: its moves in order, its score and how it ended.
struct DailyPlay {
  std::vector<Choice> moves;
  int score = 0;
  EndReason end = EndReason::None;
};
// Plays the day's game to its end, each move from `choose` (none: the player stops).
DailyPlay PlayDaily(const DailyDeal& deal, const PieceCatalogue& catalogue, const std::function<std::optional<Choice>(const GameState&)>& choose);
// The strong player: it knows the day's whole deck and searches it move by move, keeping the
// DAILY_BEAM most promising games (score, then a board with room and no shut-in cells) and
// trying the DAILY_BRANCH best-looking drops of each. Integer arithmetic on the deal alone, so
// every platform finds the same game.
inline constexpr int DAILY_BEAM = 16;
inline constexpr int DAILY_BRANCH = 12;
DailyPlay StrongDailyGame(const DailyDeal& deal, const PieceCatalogue& catalogue);

// The scores for one, two and three stars, from the strong player's score on the day's deal:
// three stars for its score, one and two for DAILY_TARGET_PERMILLE of it, each a whole multiple of
// 10, rounded down, and at least 10.
std::array<int, 3> TargetsForScore(int strongScore);
// The greedy player's game of the day, to its end; its score.
int GreedyDailyScore(const DailyDeal& deal, const PieceCatalogue& catalogue);
std::array<int, 3> DailyTargets(const DailyDeal& deal, const PieceCatalogue& catalogue);
// Stars a score earns: the number of targets it reaches (0 to 3).
int StarsFor(int score, const std::array<int, 3>& targets);

struct Streaks {
  int current = 0;  // days in a row with a star, up to today (or yesterday while today has none)
  int best = 0;     // the longest such run
  bool operator==(const Streaks&) const = default;
};
// Streaks over the days from `first` to `today`, `starred(day)` saying whether a day earned a star.
Streaks CountStreaks(int first, int today, const std::function<bool(int)>& starred);

}  // namespace Tilora::Game::Rules
