/*
 * Checks the core rules in two ways: against the oracle in Bot::Rules, and against the running
 * game's scene. For the first, whole games are played on the core and each move is repeated on the
 * oracle, comparing score, board, items, fit tests and end. For the second, the game is started as
 * a process and played through a driver pipe, and the record it gives is replayed on the core. The
 * first mismatch is thrown with its mode, seed and move, and RunAgreement turns it into an exit
 * status. Core games run on several threads and share only the constant catalogue and the worker
 * bookkeeping; scene games run one after another.
 */
#include "Agreement.h"

#include "DriverPipe.h"
#include "RulesModel.h"
#include "game/rules/Game.h"
#include "game/rules/Items.h"
#include "game/rules/Policy.h"
#include "game/rules/Record.h"
#include "game/rules/Scoring.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace Tilora::Sim {

using namespace Game::Rules;

namespace {

// Thrown at the first mismatch. The handlers catch std::exception, so a failure of another kind,
// such as a missing field in the scene's state, ends the run in the same way.
struct Disagreement : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every mode other than Classic and Time is named bomb here, so Daily must not be passed in; the
// scene games use RecordModeName instead.
const char* ModeName(GameMod m) { return m == GameMod::Classic ? "classic" : m == GameMod::Time ? "time" : "bomb"; }

// The count of a cell as the driver reports it: a time item's seconds rounded up, a bomb's moves.
int CountOf(const Cell& c) {
  // One tick more than 3 seconds reads as 4, and exactly 3 seconds reads as 3. Cells with any
  // other item, or none, count 0.
  return c.type == BlockType::TIME ? (c.remainingTicks + TICKS_PER_SECOND - 1) / TICKS_PER_SECOND : c.type == BlockType::BOMB ? c.cooldownBomb : 0;
}

// Only checked cells are copied; the rest stay default cells. Colours and item types pass as plain
// integers, so the core's enums and the oracle's constants must keep the same numbering.
Bot::Board OracleBoard(const Board& b) {
  Bot::Board o(b.Size());
  for (int x = 0; x < b.Size(); ++x)
    for (int y = 0; y < b.Size(); ++y) {
      const Cell& c = b.At(x, y);
      if (c.status == BlockState::IS_CHECKED)
        o.at(x, y) = Bot::Cell{Bot::kFilled, static_cast<int>(c.color), static_cast<int>(c.type), CountOf(c)};
    }
  return o;
}

Bot::Offsets OracleOffsets(const std::vector<Block>& blocks) {
  Bot::Offsets o;
  for (const Block& b : blocks) o.emplace_back(b.x, b.y);
  return o;
}

std::string Where(GameMod mode, std::uint64_t seed, int move) {
  return std::string(ModeName(mode)) + " seed " + std::to_string(seed) + " move " + std::to_string(move) + ": ";
}

// One move of the core checked against the oracle's drop, the end-of-move step and the fit test.
void CheckCoreMove(GameState& g, const Choice& c, const PieceCatalogue& catalogue, RandomStream& random, const std::string& where) {
  // The board, the piece and, further down, the counters are copied before Move runs, because Move
  // changes g in place and the oracle has to start from the position before the drop.
  const Bot::Board before = OracleBoard(g.board);
  const Piece piece = g.tray[c.slot];
  const Bot::Piece oraclePiece{piece.levelId, piece.puzzleId, static_cast<int>(piece.color), piece.angle, OracleOffsets(piece.blocks)};
  if (!Bot::Rules::Fits(before, oraclePiece.blocks, c.anchor.x, c.anchor.y)) throw Disagreement(where + "the oracle says the drop does not fit");
  const Bot::DropOutcome drop = Bot::Rules::Drop(before, oraclePiece, c.anchor.x, c.anchor.y);
  const MoveCounters counters = g.counters;
  const MoveResult r = Move(g, c.slot, c.anchor, catalogue, random);
  if (!r.placed) throw Disagreement(where + "the core refused a drop the oracle allows");
  if (r.lines != drop.lines || r.score != drop.score || r.cleared != drop.cleared || r.rockets != drop.rockets)
    throw Disagreement(where + "lines/score/cleared/rockets " + std::to_string(r.lines) + "/" + std::to_string(r.score) + "/" +
                       std::to_string(r.cleared) + "/" + std::to_string(r.rockets) + ", the oracle " + std::to_string(drop.lines) + "/" +
                       std::to_string(drop.score) + "/" + std::to_string(drop.cleared) + "/" + std::to_string(drop.rockets));
  // g.score already includes this move, so the level has to have risen within the same move that
  // reached it.
  if (static_cast<int>(g.level) != Bot::Rules::LevelFor(g.score)) throw Disagreement(where + "level " + std::to_string(static_cast<int>(g.level)));

  // The end-of-move step on the oracle's board: bombs one nearer (a blast empties its cell), and
  // at most one new rocket and one new item of the mode on cells that had none.
  Bot::Board expected = drop.board;
  bool blast = false;
  for (int x = 0; x < expected.size(); ++x)
    for (int y = 0; y < expected.size(); ++y) {
      Bot::Cell& e = expected.at(x, y);
      // A bomb with a count of 3 stays with 2; one with a count of 1 reaches 0 and blasts. This
      // runs on the board after the drop, so bombs the drop cleared no longer count down.
      if (e.status == Bot::kFilled && e.type == Bot::kBomb && --e.count <= 0) {
        e = Bot::Cell{};
        blast = true;
      }
    }
  // Counted after the blasts and before anything new is placed: these are the cells that can take
  // a rocket or an item.
  const int freeCells = expected.FilledWithoutItem();
  const Bot::Board after = OracleBoard(g.board);
  int newRockets = 0, newItems = 0;
  for (int x = 0; x < expected.size(); ++x)
    for (int y = 0; y < expected.size(); ++y) {
      // The core draws the cell of a new rocket or item at random, so the oracle cannot say where
      // it lands. State and colour must match everywhere, an item already there must keep its type
      // and count, and a new one may appear only on a filled cell without an item, a mode item
      // with its full starting count. How many appeared is checked after the loop.
      const Bot::Cell &e = expected.at(x, y), &a = after.at(x, y);
      if (e.status != a.status || (a.status == Bot::kFilled && e.color != a.color))
        throw Disagreement(where + "cell (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the oracle's\ncore:\n" +
                           after.Describe() + "oracle:\n" + expected.Describe());
      if (a.status != Bot::kFilled || a == e) continue;
      if (e.type == Bot::kNoItem && a.type == Bot::kRocket) ++newRockets;
      else if (e.type == Bot::kNoItem && a.type == static_cast<int>(RuleOf(g.mode).item) &&
               a.count == (a.type == Bot::kTimeItem ? Bot::Rules::kTimeItemSeconds : Bot::Rules::kBombMoves))
        ++newItems;
      else
        throw Disagreement(where + "the item of cell (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the oracle's");
    }
  // The counters date from before the move, hence the + 1: with an interval of 10, a counter of 9
  // makes the rocket due now. With no free cell, none is expected.
  const bool rocketDue = counters.rocketMoveCount + 1 >= Bot::Rules::kRocketEvery && freeCells > 0;
  if (newRockets != (rocketDue ? 1 : 0)) throw Disagreement(where + std::to_string(newRockets) + " rockets placed");
  if (RuleOf(g.mode).item != BlockType::NONE) {
    // The rocket takes its cell first. If both are due and one cell is free, the rocket is placed
    // and no item is expected.
    const bool itemDue = counters.otherMoveCount + 1 >= RuleOf(g.mode).itemMoves && freeCells - newRockets > 0;
    if (newItems != (itemDue ? 1 : 0)) throw Disagreement(where + std::to_string(newItems) + " items placed");
  } else if (newItems != 0) {
    throw Disagreement(where + "Classic placed an item");
  }
  // The fit test uses the board and the tray as they are after the move, new items included, and
  // each slot is compared on its own so that the message can name it.
  bool anyFits = false;
  for (std::size_t i = 0; i < g.tray.size(); ++i) {
    const bool fits = Bot::Rules::FitsAnywhere(after, OracleOffsets(g.tray[i].blocks));
    if (fits != Selectable(g, i)) throw Disagreement(where + "the fit test of slot " + std::to_string(i) + " differs");
    anyFits = anyFits || fits;
  }
  // A blast outranks the fit test: the game ends by the bomb even when a piece still fits.
  const EndReason end = blast ? EndReason::BombBlast : anyFits ? EndReason::None : EndReason::NoMove;
  if (g.end != end) throw Disagreement(where + "the end differs from the oracle's");
}

// Core against oracle: whole games, the greedy and the random policy in turn.
long long CoreGames(GameMod mode, const PieceCatalogue& catalogue, std::uint64_t seed, int games) {
  long long moves = 0;
  for (int i = 0; i < games; ++i) {
    const std::uint64_t s = seed + static_cast<std::uint64_t>(i);
    // The policy's seed is shifted from the game's, so the two streams do not start from the same
    // number.
    PolicyStream policy(s + 77);
    GameState g = NewSeededGame(mode, s, catalogue);
    // The bound stops a game that would go on too long. m counts passes, not drops: a pass in
    // which time ends the game uses up a number without a move.
    for (int m = 1; m < 5000; ++m) {
      if (g.end != EndReason::None) {
        // An ended game goes on only while a continue is offered; the revived game is then played
        // and checked like before.
        if (!OfferContinue(g)) break;
        SeededRevive(g, catalogue);
      }
      // Time passes before each choice and can itself end the game. The loop then returns to the
      // top, where that end gets the same offer as an end by a move.
      PassTime(g, 90);
      if (g.end != EndReason::None) continue;
      const auto c = i % 2 ? ChooseRandom(g, policy) : ChooseGreedy(g);
      if (!c) throw Disagreement(Where(mode, s, m) + "no drop fits but the game goes on");
      // The stream is made afresh from the game's seed and the number of the coming move, so a
      // move's draws do not depend on how many draws earlier moves made.
      SeededStream random = GameStream(g.seed, DrawPart::Move, g.moves + 1);
      CheckCoreMove(g, *c, catalogue, random, Where(mode, s, m));
      ++moves;
    }
  }
  return moves;
}

struct SceneTally {
  long long moves = 0;
  int kills = 0;
  int revives = 0;
  int checks = 0;
};

// A reply without either field counts as not shown.
bool Shown(Bot::DriverPipe& pipe, const std::string& name) {
  const nlohmann::json f = pipe.Ask("find " + name);
  return f.value("found", false) && f.value("active", false);
}

// The scene's record of the game so far, replayed on the core: it must come to the score the scene
// shows, and to an end exactly when the scene's game has ended.
void CheckByReplay(Bot::DriverPipe& pipe, const PieceCatalogue& catalogue, const std::string& where, SceneTally& tally) {
  const nlohmann::json state = pipe.State();
  const std::string text = pipe.AskLine("record");
  std::string error;
  // From here on each message carries the whole record text, so a failure can be replayed without
  // the scene.
  const std::optional<GameRecord> record = ReadRecord(text, error);
  if (!record) throw Disagreement(where + "the scene's record does not read: " + error + "\n" + text);
  const ReplayResult r = Replay(*record, catalogue);
  if (!r.ok) throw Disagreement(where + "the scene's record is refused: " + r.error + "\n" + text);
  if (r.score != state.at("score").get<int>())
    throw Disagreement(where + "the record replays to " + std::to_string(r.score) + ", the scene shows " + state.at("score").dump() + "\n" + text);
  // Status 2 is the ended game. The comparison works both ways: a scene that stopped too early
  // fails, and so does one that plays on past the replay's end.
  const bool over = state.at("status") == 2;
  if (over != (r.end != EndReason::None))
    throw Disagreement(where + "the scene's game " + (over ? "has ended" : "goes on") + ", the replay's ends " + EndReasonName(r.end) + "\n" + text);
  ++tally.checks;
}

// The drop that completes the most lines (the first of them), as the scene's state shows the game.
std::optional<std::array<int, 3>> BestDrop(const nlohmann::json& state) {
  const Bot::Board board = Bot::Board::FromState(state);
  const auto tray = Bot::TrayFromState(state);
  std::optional<std::array<int, 3>> best;
  // Starting at -1 lets a drop that completes no line be chosen, so the result is empty only when
  // nothing fits. Later drops must be strictly better: of drops with 0, 2 and 2 lines, the second
  // is kept.
  int bestLines = -1;
  for (int slot = 0; slot < static_cast<int>(tray.size()); ++slot) {
    const auto& piece = tray[static_cast<std::size_t>(slot)];
    if (!piece || !piece->selectable) continue;
    for (int x = 0; x < board.size(); ++x)
      for (int y = 0; y < board.size(); ++y) {
        if (!Bot::Rules::Fits(board, piece->blocks, x, y)) continue;
        const int lines = Bot::Rules::Drop(board, *piece, x, y).lines;
        if (lines > bestLines) best = std::array<int, 3>{slot, x, y}, bestLines = lines;
      }
  }
  return best;
}

// A game played in the scene through the driver, killed and started again every `killEvery`
// moves (it comes back from its save), one continue taken, Time thinking between moves; after
// every move and at its end the scene's record replays on the core to the score and end the scene
// shows.
SceneTally SceneGame(GameMod mode, const PieceCatalogue& catalogue, std::uint64_t seed, const std::string& tilora, int maxMoves = 60,
                     int killEvery = 7) {
  SceneTally tally;
  const std::string name = RecordModeName(mode);
  // The process id, seed and mode in the name keep runs and games apart. The folder is emptied
  // first, because a save left in it would be loaded in place of a new game.
  const fs::path data = fs::temp_directory_path() / ("tilora-sim-check-" + std::to_string(::getpid()) + "-" + std::to_string(seed) + name);
  fs::remove_all(data);
  fs::create_directories(data);
  // Used for the first start and after every kill, with the same arguments and folder, which is
  // how the new process finds the save of the killed one. The frames let the scene come up before
  // it is questioned.
  auto start = [&] {
    auto pipe = std::make_unique<Bot::DriverPipe>(tilora, std::vector<std::string>{"--data-dir", data.string(), "--seed", std::to_string(seed), "--play", name});
    pipe->Send("frames 40");
    return pipe;
  };
  std::unique_ptr<Bot::DriverPipe> pipe = start();
  const std::string think = mode == GameMod::Time ? "wait 0.4" : "frames 1";
  // A pass that takes the continue makes no move, so the passes have a limit of their own: 240
  // with the default of 60 moves.
  for (int guard = 0; guard < 4 * maxMoves; ++guard) {
    const std::string where = name + " seed " + std::to_string(seed) + " move " + std::to_string(tally.moves) + ": ";
    // Checked at the top of each pass, so this one call covers the new game, the state after each
    // drop, the game back from its save after a kill, and the revived game.
    CheckByReplay(*pipe, catalogue, where, tally);
    const nlohmann::json state = pipe->State();
    if (state.at("status") == 2) {
      // The end: the banner, then the offer (taken once) or the card.
      pipe->Send("wait 2.6");
      // Only the first end takes the offer. The next pass then checks the revived game, whose
      // record must still replay to the score shown.
      if (tally.revives == 0 && Shown(*pipe, "btnWatchVideo")) {
        pipe->Send("click btnWatchVideo");
        pipe->Send("wait 5.5");
        pipe->Send("click btnCloseAd");
        pipe->Send("frames 30");
        ++tally.revives;
        continue;
      }
      CheckByReplay(*pipe, catalogue, where + "at its end: ", tally);
      break;
    }
    // Tested after the end, so a game that ends on its last allowed move still goes through its
    // offer and final check.
    if (tally.moves >= maxMoves) break;
    pipe->Send(think);
    // The state is asked for again because the thinking time may have changed it since the check.
    const auto drop = BestDrop(pipe->State());
    if (!drop) throw Disagreement(where + "the scene's game goes on with no drop that fits");
    pipe->Send("drag " + std::to_string((*drop)[0]) + " " + std::to_string((*drop)[1]) + " " + std::to_string((*drop)[2]));
    pipe->Send("frames 40");
    ++tally.moves;
    // With the default of 7, the kills come after moves 7, 14, 21 and so on. The old process is
    // killed before the new one starts, so two never use the folder at once.
    if (tally.moves % killEvery == 0) {
      pipe->Kill();
      pipe = start();
      ++tally.kills;
    }
  }
  // The process goes before its folder, so it cannot write there during the removal. A thrown
  // disagreement skips both lines and leaves the folder on disk.
  pipe->Kill();
  fs::remove_all(data);
  return tally;
}

}  // namespace

int RunAgreement(const PieceCatalogue& catalogue, const AgreementOptions& o) {
  try {
    for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb}) {
      std::atomic<long long> moves{0};
      std::atomic<int> next{0};
      std::mutex lock;
      std::string failure;
      auto worker = [&] {
        // Each worker takes the next unplayed index, and the index is added to the seed, so which
        // games are played does not depend on the number of jobs.
        for (int i; (i = next++) < o.coreGames;) {
          try {
            moves += CoreGames(mode, catalogue, o.seed + static_cast<std::uint64_t>(i), 1);
          } catch (const std::exception& e) {
            // An exception must not leave a thread, as that would end the whole program. The first
            // message is kept, and moving next to the end makes the other workers stop after their
            // current game.
            std::lock_guard<std::mutex> g(lock);
            if (failure.empty()) failure = e.what();
            next = o.coreGames;
          }
        }
      };
      std::vector<std::thread> threads;
      // Counting starts at 1 because the calling thread works too: 4 jobs mean 3 new threads.
      for (int j = 1; j < o.jobs; ++j) threads.emplace_back(worker);
      worker();
      for (auto& t : threads) t.join();
      // Read without the lock, since all the workers have been joined. Throwing here skips the
      // remaining modes and the scene games.
      if (!failure.empty()) throw Disagreement(failure);
      std::printf("core and oracle agree: %s, %d games, %lld moves\n", ModeName(mode), o.coreGames, moves.load());
      std::fflush(stdout);
    }
    for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb, GameMod::Daily}) {
      // With no scene games asked for, the game's binary is never started.
      if (o.sceneGames <= 0) break;
      SceneTally all;
      for (int i = 0; i < o.sceneGames; ++i) {
        const SceneTally t = SceneGame(mode, catalogue, o.seed + static_cast<std::uint64_t>(i), o.tilora);
        all.moves += t.moves, all.kills += t.kills, all.revives += t.revives, all.checks += t.checks;
      }
      std::printf("the scene's records replay on the core to its scores and ends: %s, %d games, %lld moves, %d kills, %d revives, %d replays\n",
                  RecordModeName(mode), o.sceneGames, all.moves, all.kills, all.revives, all.checks);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tilora_sim check: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace Tilora::Sim
