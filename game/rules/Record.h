// The game record: a game as its mode, its seed (or its day), the rules version, the piece
// catalogue's hash and its entries (every move and every revive, with Time's ticks); its text form;
// and its replay on the core alone, which recomputes the score and the end and refuses any record
// that is not a legal game.
//
// The text codec lives here, on the standard library alone: a writer and a strict, bounded reader
// for exactly the record's shape, so the game, the simulator and the server read and write records
// with the same code and need no JSON library for it. Hostile text costs bounded time and memory:
// at most MAX_RECORD_TEXT bytes are looked at and MAX_RECORD_ENTRIES entries kept, and a replay
// stops at the first refused entry (the clock's ticks cannot outrun Time's clock: a game ends when
// it runs out, and only a clearing of time items or one of the two revives refills it).
//
// Use (namespace Tilora::Game::Rules):
//   GameRecord r = NewRecord(GameMod::Time, seed, catalogue);   // or NewDailyRecord(day, catalogue)
//   r.entries.push_back(RecordEntry::MoveAt(slot, anchor, game.ticks));  // after each placed move
//   r.entries.push_back(RecordEntry::ReviveAt(game.ticks));              // after each revive
//   r.ticks = game.ticks;                                                // Time: before writing
//   std::string line = WriteRecord(r);
//   std::string error;
//   std::optional<GameRecord> back = ReadRecord(line, error);           // none: `error` says why
//   ReplayResult result = Replay(*back, catalogue);                     // ok, or error + entry
//
// Text form: one line of compact JSON, its members in this order, "format" always first (so a
// record of another format is known by its opening and refused, never misread):
//   {"format":1,"rules":1,"mode":"classic","seed":"42","catalogue":"9f3c0a51d2e47b68","entries":"0a1b"}
//   {"format":1,"rules":1,"mode":"time","seed":"7","catalogue":"…","entries":"…","ticks":[120,95],"played":400}
//   {"format":1,"rules":1,"mode":"daily","date":"2026-03-14","catalogue":"…","entries":"…"}
// - "mode": "classic", "time", "bomb" or "daily"; "seed" (the three first) is the game's seed in
//   decimal, as a string so that no reader rounds it; "date" (daily) is the day as YYYY-MM-DD.
// - "catalogue": CatalogueHash as 16 lower-case hex digits.
// - "entries": two base-36 digits (0-9, a-z) an entry, in play order. A move is
//   slot * 256 + column * 16 + row of the piece's first block (slot 0 to 4, column and row 0 to
//   15, wider than any tray and board so that a wrong value reads back and is refused by the
//   replay); "zz" is a revive. 1,500 moves take 3,000 characters.
// - Time only: "ticks" holds, for each entry, the ticks of play since the entry before it (the
//   first: since the start; negative for a tick going back, which the replay refuses), and
//   "played" the ticks of play the record covers (GameState::ticks when it was written).
#pragma once

#include "game/rules/Daily.h"
#include "game/rules/Game.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tilora::Game::Rules {

// The rules a record is played by: raised whenever a rule, the deal or its randomness changes, so
// an old record is refused rather than replayed to another game.
inline constexpr std::int32_t RULES_VERSION = 2;
// The record's own layout (fields and text form).
inline constexpr std::int32_t RECORD_FORMAT = 1;
// What a reader accepts at most.
inline constexpr std::size_t MAX_RECORD_ENTRIES = 20000;
inline constexpr std::size_t MAX_RECORD_TEXT = 512 * 1024;
// The days a daily record may hold: 2026-01-01 (day 0) to 9999-12-31.
inline constexpr int FIRST_RECORD_DAY = 0;
int LastRecordDay();

// FNV-1a (64-bit) over the catalogue in its fixed order: the number of groups, then for each group
// its number of templates, for each template its number of blocks and each block's x and y (each
// number as 4 bytes, least significant first). Any change of a piece changes it.
std::uint64_t CatalogueHash(const PieceCatalogue& catalogue);

struct RecordEntry {
  enum class Kind : std::int32_t { Move = 0, Revive = 1 };
  Kind kind = Kind::Move;
  std::int32_t slot = 0;  // a move: the tray slot, as Move takes it
  Block anchor;           // a move: the cell of the piece's first block, as Move takes it
  std::int32_t tick = 0;  // Time: GameState::ticks when the entry was played; 0 elsewhere
  bool operator==(const RecordEntry&) const = default;

  static RecordEntry MoveAt(std::size_t slot, Block anchor, std::int32_t tick = 0) {
    return {Kind::Move, static_cast<std::int32_t>(slot), anchor, tick};
  }
  static RecordEntry ReviveAt(std::int32_t tick = 0) { return {Kind::Revive, 0, {}, tick}; }
};

struct GameRecord {
  std::int32_t formatVersion = RECORD_FORMAT;
  GameMod mode = GameMod::Classic;  // GameMod::Daily marks the daily game
  std::uint64_t seed = 0;           // Classic, Time, Bomb: the seed of SeededStream
  std::int32_t day = 0;             // Daily: the day's number (DayNumber; its date in the text)
  std::int32_t rulesVersion = RULES_VERSION;
  std::uint64_t catalogueHash = 0;
  std::vector<RecordEntry> entries;
  std::int32_t ticks = 0;           // Time: ticks of play the record covers (GameState::ticks)
  bool operator==(const GameRecord&) const = default;
};

// An empty record of a new game, this game's versions and catalogue.
GameRecord NewRecord(GameMod mode, std::uint64_t seed, const PieceCatalogue& catalogue);
GameRecord NewDailyRecord(int day, const PieceCatalogue& catalogue);

// The one-line text. Throws std::invalid_argument for what the text cannot hold (a mode outside
// GameMod, a move's slot outside 0 to 4 or its cell outside 0 to 15, more than MAX_RECORD_ENTRIES
// entries, a day outside the record's dates); a record of played moves never has them.
std::string WriteRecord(const GameRecord& record);
// The record of `text`, or none with `error` saying what is wrong. Strict: exactly the members
// above, each once, in any order after "format", no others; JSON whitespace between tokens is let
// through. It checks the shape and the ranges of the text; whether the moves are a legal game is
// the replay's to say. A text of another format is refused with an error that begins "record
// format " (a newer game's record, not a broken one); every other refusal begins "not a game
// record: ".
std::optional<GameRecord> ReadRecord(std::string_view text, std::string& error);

struct ReplayResult {
  bool ok = false;
  std::int32_t score = 0;  // as far as the replay went
  std::int32_t moves = 0;  // moves placed
  EndReason end = EndReason::None;  // None: the game was still going on where the record stops
  std::string error;       // a refused record: why, naming the entry ("entry 18 (move 17): ...")
  int entry = -1;          // the refused entry's index in `entries`; -1 if none is to blame
};

// Plays `record` on the core from the start it names: NewSeededGame, SeededMove and SeededRevive
// for Classic, Time and Bomb (the game of `tilora --seed N`), the day's deal and DailyMove for
// Daily; then each
// entry in order, Time's clock passing up to each entry's tick and at last up to `ticks`. Refuses
// a format or rules version other than this one, another catalogue's hash, a day outside the
// record's dates, an empty or out-of-range slot, a piece that does not fit, a move after the end
// (or after Time's clock ran out), a revive with no continue offered, a tick that goes back, and
// in Time a tick past the end of play (ticks stand still from the end to a revive: a revive's tick
// is the one that ended the game, and `ticks` of a record that ends in time_up is where it ran out).
ReplayResult Replay(const GameRecord& record, const PieceCatalogue& catalogue);

// Names as the text and the tools write them: "classic", "time", "bomb", "daily"; "none",
// "no_move", "time_up", "bomb_blast", "all_placed".
const char* RecordModeName(GameMod mode);
const char* EndReasonName(EndReason end);
// A day's number as YYYY-MM-DD, and back (none for any other text or a day outside the range).
std::string DayText(int day);
std::optional<int> DayFromText(std::string_view text);

}  // namespace Tilora::Game::Rules
