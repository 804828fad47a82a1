/*
 * Plays one game through the driver pipe and holds each move against a prediction from the rules
 * model. PlayMove picks a drop with Choose, predicts its outcome with Rules::Drop, sends the drag,
 * lets Settle run the clearing out and has CheckMove compare the two boards. When the game ends,
 * FinishEnd reads the banner and TakeOffer either brings the game back through Watch and
 * CheckRevive or closes it with CheckEndScreen. m_state carries the latest state from one step to
 * the next, and m_expectedReason carries the predicted end to the banner check. A failed check
 * throws ModelMismatch, so the code after it can rely on what was checked.
 */
#include "BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

namespace Tilora::Bot {

namespace {
// These are compared with the banner's text character by character, so they must match the game's
// wording exactly.
const char* const kReasonNoMove = "No Move !!!";
const char* const kReasonTimeUp = "Time Up !!!";
const char* const kReasonBomb = "Bomb Blast !!!";

// A missing key counts as false, so an object that was not found is simply not active.
bool Active(const nlohmann::json& found) { return found.value("found", false) && found.value("active", false); }

// Counts the block sides that touch a wall or a filled cell outside the piece. A single block in
// the corner of an empty board scores 2, one from each wall; a block with two such sides counts
// twice.
int Contact(const Board& board, const Piece& piece, int ax, int ay) {
  auto inPiece = [&](int x, int y) {
    return std::any_of(piece.blocks.begin(), piece.blocks.end(), [&](auto b) { return ax + b.first == x && ay + b.second == y; });
  };
  int contact = 0;
  for (auto [dx, dy] : piece.blocks) {
    const int x = ax + dx, y = ay + dy;
    for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
      if (!board.InGrid(nx, ny) || (board.Filled(nx, ny) && !inPiece(nx, ny))) ++contact;
  }
  return contact;
}

// Empty cells shut in on all four sides by blocks or walls.
int Holes(const Board& board) {
  // Only single shut cells count: two empty neighbours keep each other open, so a closed pocket of
  // two adds nothing.
  int holes = 0;
  for (int x = 0; x < board.size(); ++x)
    for (int y = 0; y < board.size(); ++y) {
      if (board.Filled(x, y)) continue;
      bool shut = true;
      for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}})
        shut = shut && (!board.InGrid(nx, ny) || board.Filled(nx, ny));
      holes += shut;
    }
  return holes;
}

// How close the bombs left on the board are to blasting: a bomb about to blast outweighs all
// the others, so a player defuses the nearest first.
int BombDanger(const Board& board) {
  int danger = 0;
  for (int x = 0; x < board.size(); ++x)
    for (int y = 0; y < board.size(); ++y)
      if (board.Filled(x, y) && board.at(x, y).type == kBomb) {
        // The floor of 1 keeps the division below from dividing by zero. The cube makes the danger
        // fall steeply: 1 move left gives 1000, 2 give 125, 3 give 37, 10 give 1, and from 11 on
        // the integer division gives 0.
        const int left = std::max(board.at(x, y).count, 1);
        danger += 1000 / (left * left * left);
      }
  return danger;
}

// Looks at the fit alone and ignores the selectable flag, so it can be used to tell a wrongly
// greyed piece from a board that is really stuck. Empty slots are skipped.
bool AnyFits(const Board& board, const std::vector<std::optional<Piece>>& tray) {
  return std::any_of(tray.begin(), tray.end(), [&](const auto& p) { return p && Rules::FitsAnywhere(board, p->blocks); });
}
}  // namespace

// Any value other than the classic and time modes reads as "bomb".
const char* ModeName(int mode) { return mode == kClassicMode ? "classic" : mode == kTimeMode ? "time" : "bomb"; }

std::optional<int> ModeFromName(const std::string& name) {
  if (name == "classic") return kClassicMode;
  if (name == "time") return kTimeMode;
  if (name == "bomb") return kBombMode;
  return std::nullopt;
}

BotPlayer::BotPlayer(DriverPipe& pipe, nlohmann::json state, BotOptions options)
    : m_pipe(pipe), m_state(std::move(state)), m_options(options) {
  // Other scenes are refused here because every later step reads play-scene fields with at(),
  // which throws on a missing key.
  if (m_state.value("scene", "") != "PlayScene") throw DriverError("the bot plays in the play scene, not " + m_state.value("scene", "?"));
  m_result.mode = m_state.at("mode");
  m_randomState = m_options.randomPolicy;
}

void BotPlayer::Refresh() { m_state = m_pipe.State(); }

// Never returns. Callers depend on that: they dereference slots or go on comparing right after a
// check without an else branch. The board and tray are added only when the state has a grid.
void BotPlayer::Mismatch(const std::string& what, const nlohmann::json& state) const {
  std::ostringstream s;
  s << "mismatch in " << ModeName(m_result.mode) << " seed " << m_result.seed << " after " << m_result.moves
    << " moves: " << what;
  if (state.contains("grid")) {
    s << "\nboard now (top row first):\n" << Board::FromState(state).Describe();
    for (const auto& p : TrayFromState(state)) s << (p ? p->Describe() : "empty slot") << "\n";
  }
  throw ModelMismatch(s.str());
}

// Gives the next drop, or nothing when no selectable piece fits. It changes nothing but the random
// stream, which is why m_randomState is mutable in this const method.
std::optional<BotPlayer::Move> BotPlayer::Choose() const {
  const Board board = Board::FromState(m_state);
  const auto tray = TrayFromState(m_state);
  if (m_options.randomPolicy) {
    // Collects every legal drop first, so a piece with many places is picked more often than one
    // with few. The scoring fields of these moves keep their zeros; CheckMove needs only the slot
    // and the cell.
    std::vector<Move> fitting;
    for (int slot = 0; slot < static_cast<int>(tray.size()); ++slot) {
      const auto& piece = tray[static_cast<std::size_t>(slot)];
      if (!piece || !piece->selectable) continue;
      for (int x = 0; x < board.size(); ++x)
        for (int y = 0; y < board.size(); ++y)
          if (Rules::Fits(board, piece->blocks, x, y)) fitting.push_back(Move{slot, x, y});
    }
    // Must come before the modulo below, which would otherwise divide by zero.
    if (fitting.empty()) return std::nullopt;
    // splitmix64: the bot's own stream, apart from the game's.
    std::uint64_t z = (m_randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return fitting[static_cast<std::size_t>(z % fitting.size())];
  }
  std::optional<Move> best;
  for (int slot = 0; slot < static_cast<int>(tray.size()); ++slot) {
    const auto& piece = tray[static_cast<std::size_t>(slot)];
    if (!piece || !piece->selectable) continue;
    for (int x = 0; x < board.size(); ++x)
      for (int y = 0; y < board.size(); ++y) {
        if (!Rules::Fits(board, piece->blocks, x, y)) continue;
        const DropOutcome drop = Rules::Drop(board, *piece, x, y);
        // Contact is measured on the board before the drop, so lines about to vanish still count
        // as neighbours. Holes and bomb danger are measured on the board after the clearing, where
        // a bomb in a completed line may be gone.
        Move m{slot, x, y, drop.lines, Contact(board, *piece, x, y), Holes(drop.board), BombDanger(drop.board)};
        // Least bomb danger, then most lines, most contact, fewest holes.
        auto key = [](const Move& v) { return std::tuple(-v.danger, v.lines, v.contact, -v.holes); };
        // Tuples compare from left to right, so a later value matters only when the earlier ones
        // tie: a drop leaving danger 125 with no line beats one leaving 1000 with three lines. The
        // strict comparison keeps the first of equal drops, which means the lowest slot, then x,
        // then y, and makes the choice repeatable.
        if (!best || key(m) > key(*best)) best = m;
      }
  }
  return best;
}

// Returns as soon as the status is 2, even with an effect still running, because the waits in
// FinishEnd are counted from the end of the game. The loop gives up after 200 rounds, 18 + 199 * 6
// = 1212 frames.
nlohmann::json BotPlayer::Settle(nlohmann::json state) {
  // A clearing (lines, rocket chains) runs for a fraction of a second; wait for its end.
  // A line takes 0.3 s (18 frames) to clear; rocket chains take longer.
  for (int i = 0; i < 200 && state.value("effect", false) && state.value("status", 0) != 2; ++i)
    state = m_pipe.Do(i == 0 ? "frames 18" : "frames 6");
  if (state.value("effect", false) && state.value("status", 0) != 2) Mismatch("a clearing never ends", state);
  return state;
}

bool BotPlayer::PlayMove() {
  // Status 0 is a running game and 2 an ended one; anything else here is a mismatch.
  if (m_state.at("status") == 2) return false;
  if (m_state.at("status") != 0) Mismatch("the bot plays only a running game (status " + m_state.at("status").dump() + ")", m_state);
  if (m_result.moves >= m_options.maxMoves) Mismatch("the game never ends", m_state);
  // Thinking in half seconds: a clock that runs out meanwhile is seen at once, so the end's
  // sequence is watched from its start.
  for (double thought = 0; thought < m_options.thinkSeconds; thought += 0.5) {
    // The wait goes in whole half seconds, so a thinkSeconds of 1.2 waits three times, 1.5 s in
    // all. Each state replaces m_state, so the choice below is made on the board as it is after
    // the thinking.
    m_state = m_pipe.Do("wait 0.5");
    if (m_state.at("status") == 2) {
      m_expectedReason = kReasonTimeUp;
      return false;
    }
  }
  const auto move = Choose();
  const Board board = Board::FromState(m_state);
  const auto tray = TrayFromState(m_state);
  if (!move) {
    // A running game with no move is wrong either way; AnyFits only decides which of the two
    // messages describes it.
    if (AnyFits(board, tray)) Mismatch("a piece fits but none is selectable", m_state);
    Mismatch("the game goes on with no piece that fits", m_state);
  }
  // The slot is known to hold a piece, since Choose skips empty ones and the tray is read from the
  // same state.
  const Piece& piece = *tray[static_cast<std::size_t>(move->slot)];
  const DropOutcome drop = Rules::Drop(board, piece, move->x, move->y);
  // CheckMove needs the state from before the drag for its score, counters, tray and time items.
  const nlohmann::json before = m_state;
  if (m_options.onDrag) m_options.onDrag(move->slot, move->x, move->y);
  nlohmann::json dropped = m_pipe.Do("drag " + std::to_string(move->slot) + " " + std::to_string(move->x) + " " + std::to_string(move->y));
  if (m_options.onDropped) {
    m_options.onDropped(drop.lines);
    // The state is read again after the callback, so anything the callback ran in the game is
    // included when settling starts.
    dropped = m_pipe.State();
  }
  nlohmann::json after = Settle(dropped);
  CheckMove(before, *move, drop, after);
  m_state = after;
  if (m_options.onSettled) m_options.onSettled(m_state);
  return m_state.at("status") == 0;
}

// Takes the settled state and throws at the first difference from the prediction. On the way it
// updates the move and line totals, m_lastTimeBonus and m_expectedReason. The order matters: the
// tray and fit checks near the end use pointers and sizes that earlier checks have confirmed.
void BotPlayer::CheckMove(const nlohmann::json& before, const Move& move, const DropOutcome& drop, const nlohmann::json& after) {
  const int mode = m_result.mode;
  const int status = after.at("status");
  const auto trayBefore = TrayFromState(before);
  const auto trayAfter = TrayFromState(after);
  const Board boardAfter = Board::FromState(after);
  const Board boardBefore = Board::FromState(before);
  // Reset and summed before the early return below, so the value belongs to this move even when
  // the clock ends the game. A time item counts when its cell was filled before and is empty now.
  m_lastTimeBonus = 0;
  for (int x = 0; x < boardBefore.size(); ++x)
    for (int y = 0; y < boardBefore.size(); ++y)
      if (boardBefore.at(x, y).type == kTimeItem && !boardAfter.Filled(x, y)) m_lastTimeBonus += boardBefore.at(x, y).count;

  // Time mode can run out while the drag waits or the clearing runs: the drop may then not have
  // been made at all, and the board is whatever the clock left. Only the end is checked.
  if (mode == kTimeMode && status == 2 && after.at("time").get<float>() <= 0.f) {
    // A changed score is the sign that the drop was made before the clock ran out; only then do
    // the move and its lines count.
    if (before.at("score") != after.at("score")) { ++m_result.moves; m_result.lines += drop.lines; }
    m_expectedReason = kReasonTimeUp;
    return;
  }
  ++m_result.moves;
  m_result.lines += drop.lines;

  const std::string where = "slot " + std::to_string(move.slot) + " at (" + std::to_string(move.x) + "," + std::to_string(move.y) + ")";
  const int scoreBefore = before.at("score"), scoreAfter = after.at("score");
  if (scoreAfter != scoreBefore + drop.score)
    Mismatch("the drop of " + where + " with " + std::to_string(drop.lines) + " lines scores " + std::to_string(scoreAfter - scoreBefore) +
                 ", expected " + std::to_string(drop.score),
             after);
  if (after.at("level") != Rules::LevelFor(scoreAfter))
    Mismatch("level " + after.at("level").dump() + " at score " + std::to_string(scoreAfter) + ", expected " +
                 std::to_string(Rules::LevelFor(scoreAfter)),
             after);
  if (after.at("effect").get<bool>()) Mismatch("the clearing still runs in a settled state", after);

  // The end-of-move step: bombs count down (one at zero explodes, emptying its cell).
  Board expected = drop.board;
  bool blast = false;
  if (mode == kBombMode)
    for (int x = 0; x < expected.size(); ++x)
      for (int y = 0; y < expected.size(); ++y) {
        Cell& c = expected.at(x, y);
        if (c.status != kFilled || c.type != kBomb) continue;
        // A bomb showing 1 before this step reaches 0 and blasts; one showing 2 goes on with 1.
        if (--c.count <= 0) {
          c = Cell{};
          blast = true;
        }
      }

  // Cell by cell, allowing the items the step may place and the time items that run out.
  int newRockets = 0, newOthers = 0;
  for (int x = 0; x < expected.size(); ++x)
    for (int y = 0; y < expected.size(); ++y) {
      const Cell& e = expected.at(x, y);
      const Cell& a = boardAfter.at(x, y);
      const std::string cell = "cell (" + std::to_string(x) + "," + std::to_string(y) + ")";
      if (a.status == kPreview) Mismatch(cell + " still shows a ghost after " + where, after);
      // The status is compared first because the colour and item checks below make sense only when
      // both cells are filled.
      if (e.status != a.status)
        Mismatch(cell + (a.status == kFilled ? " is filled" : " is empty") + " after " + where + ", expected " +
                     (e.status == kFilled ? "filled" : "empty") + "\nexpected board:\n" + expected.Describe(),
                 after);
      if (a.status != kFilled) {
        if (a.type != kNoItem) Mismatch(cell + " is empty but carries item " + std::to_string(a.type), after);
        continue;
      }
      if (a.color != e.color) Mismatch(cell + " has colour " + std::to_string(a.color) + ", expected " + std::to_string(e.color), after);
      if (a.type == e.type) {
        if (a.type == kBomb && a.count != e.count)
          Mismatch("the bomb of " + cell + " shows " + std::to_string(a.count) + ", expected " + std::to_string(e.count), after);
        // The clock runs while the move settles, so a time item may show fewer seconds than before
        // but not more.
        if (a.type == kTimeItem && a.count > e.count) Mismatch("the time item of " + cell + " gained seconds", after);
      } else if (e.type == kNoItem && a.type == kRocket) {
        ++newRockets;
      } else if (e.type == kNoItem && a.type == kTimeItem && mode == kTimeMode) {
        ++newOthers;
        // Up to two seconds may have passed on a new time item before the settled state is read.
        if (a.count < Rules::kTimeItemSeconds - 2 || a.count > Rules::kTimeItemSeconds)
          Mismatch("a new time item shows " + std::to_string(a.count), after);
      } else if (e.type == kNoItem && a.type == kBomb && mode == kBombMode) {
        ++newOthers;
        if (a.count != Rules::kBombMoves) Mismatch("a new bomb shows " + std::to_string(a.count), after);
      } else if (!(e.type == kTimeItem && a.type == kNoItem)) {
        Mismatch(cell + " carries item " + std::to_string(a.type) + ", expected " + std::to_string(e.type), after);
      }
    }

  // The move counters pace the items: a counter at its threshold places an item when a filled
  // cell without one is there, and only then starts again.
  const int rocketBefore = before.at("counters").at(0), otherBefore = before.at("counters").at(1);
  const int rocketAfter = after.at("counters").at(0), otherAfter = after.at("counters").at(1);
  // Counted on the predicted board, after clearing and blasts but before any new item is placed,
  // as these are the cells an item could go to.
  const int free = expected.FilledWithoutItem();
  if (newRockets > 1) Mismatch(std::to_string(newRockets) + " rockets placed in one move", after);
  if (newRockets == 1 && rocketAfter != 0) Mismatch("a rocket was placed but its counter reads " + std::to_string(rocketAfter), after);
  // Without a placement the counter goes up by one, even past its threshold. With a threshold of N
  // and no free cell it reads N, then N + 1, until a cell is there and the rocket resets it to 0.
  if (newRockets == 0 && rocketAfter != rocketBefore + 1)
    Mismatch("the rocket counter went from " + std::to_string(rocketBefore) + " to " + std::to_string(rocketAfter), after);
  if (newRockets == 1 && rocketBefore + 1 < Rules::kRocketEvery)
    Mismatch("a rocket came after " + std::to_string(rocketBefore + 1) + " moves", after);
  if (newRockets == 0 && rocketBefore + 1 >= Rules::kRocketEvery && free > 0)
    Mismatch("no rocket after " + std::to_string(rocketBefore + 1) + " moves although a cell was free for it", after);
  if (mode == kClassicMode) {
    if (newOthers != 0 || otherAfter != otherBefore) Mismatch("Classic counts or places time or bomb items", after);
  } else {
    const int every = mode == kTimeMode ? Rules::kTimeItemEvery : Rules::kBombEvery;
    if (newOthers > 1) Mismatch(std::to_string(newOthers) + " items placed in one move", after);
    if (newOthers == 1 && otherAfter != 0) Mismatch("an item was placed but its counter reads " + std::to_string(otherAfter), after);
    if (newOthers == 0 && otherAfter != otherBefore + 1)
      Mismatch("the item counter went from " + std::to_string(otherBefore) + " to " + std::to_string(otherAfter), after);
    if (newOthers == 1 && otherBefore + 1 < every) Mismatch("an item came after " + std::to_string(otherBefore + 1) + " moves", after);
    // A rocket placed in the same move takes one of the free cells. With one free cell and a new
    // rocket, 1 - 1 = 0 are left, so a missing second item is accepted.
    if (newOthers == 0 && otherBefore + 1 >= every && free - newRockets > 0)
      Mismatch("no item after " + std::to_string(otherBefore + 1) + " moves although a cell was free for it", after);
  }

  // The tray closes up to the left and deals into the last slot.
  std::vector<Piece> rest;
  for (std::size_t i = 0; i < trayBefore.size(); ++i)
    if (static_cast<int>(i) != move.slot && trayBefore[i]) rest.push_back(*trayBefore[i]);
  // The loops below index slots 0 to 2, so the size has to be settled first.
  if (trayAfter.size() != 3) Mismatch("the tray has " + std::to_string(trayAfter.size()) + " slots", after);
  for (std::size_t i = 0; i < 3; ++i) {
    if (!trayAfter[i]) Mismatch("slot " + std::to_string(i) + " is empty after a drop", after);
    if (trayAfter[i]->held) Mismatch("slot " + std::to_string(i) + " is still held after the drop", after);
    if (i < rest.size() && !trayAfter[i]->SamePiece(rest[i]))
      Mismatch("slot " + std::to_string(i) + " holds " + trayAfter[i]->Describe() + ", expected " + rest[i].Describe(), after);
  }

  // The fit test: a piece is selectable exactly when it fits somewhere; none fitting ends the game.
  for (std::size_t i = 0; i < 3; ++i) {
    // The fit is tested on the real board after the move, including any blast, not on the
    // predicted one.
    const bool fits = Rules::FitsAnywhere(boardAfter, trayAfter[i]->blocks);
    if (trayAfter[i]->selectable != fits)
      Mismatch("slot " + std::to_string(i) + (fits ? " is greyed although it fits" : " is selectable although it fits nowhere"), after);
  }
  const bool anyFit = AnyFits(boardAfter, trayAfter);
  // A blast ends the game even when pieces still fit, and it decides the banner when both endings
  // apply.
  if (blast || !anyFit) {
    if (status != 2) Mismatch(std::string(blast ? "a bomb reached zero" : "no piece fits") + " but the game goes on", after);
    m_expectedReason = blast ? kReasonBomb : kReasonNoMove;
  } else if (status != 0) {
    Mismatch("the game stopped (status " + std::to_string(status) + ") with a piece that fits", after);
  }
}

void BotPlayer::Watch() {
  // A video may still be loading: a press then only asks for one, and the next press shows it.
  for (int attempt = 0; attempt < 8; ++attempt) {
    m_pipe.Send("click btnWatchVideo");
    auto s = m_pipe.Do("frames 30");
    // The field is tested for being a string first, since it may be absent while no ad is showing.
    if (s.value("ad", nlohmann::json()).is_string() && s["ad"] == "rewarded") {
      if (m_options.onMoment) m_options.onMoment("rewarded");
      // The video's countdown runs to its end before it is closed, so the reward is earned.
      m_pipe.Send("wait 5.5");
      // Gives the close button up to 20 * 0.5 = 10 s more to appear.
      for (int i = 0; i < 20; ++i) {
        auto close = m_pipe.Ask("find btnCloseAd");
        if (Active(close)) break;
        m_pipe.Send("wait 0.5");
      }
      m_pipe.Send("click btnCloseAd");
      return;
    }
    // Trying again makes sense only while the offer's button is still there to press.
    if (!Active(m_pipe.Ask("find btnWatchVideo"))) Mismatch("the continue offer went away without a video", s);
  }
  Mismatch("the rewarded video never showed", m_pipe.State());
}

// Compares the revived game with the state at its end: board and score must be the same, while the
// tray and, in Time mode, the clock are renewed.
void BotPlayer::CheckRevive(const nlohmann::json& atEnd, const nlohmann::json& after) {
  if (after.at("status") != 0) Mismatch("no revive after the rewarded video", after);
  const auto tray = TrayFromState(after);
  for (const auto& p : tray)
    if (!p || p->blocks != Offsets{{0, 0}} || !p->selectable) Mismatch("a revive deals three selectable single blocks", after);
  // The boards are compared by their text descriptions.
  if (Board::FromState(after).Describe() != Board::FromState(atEnd).Describe()) Mismatch("a revive changed the board", after);
  if (after.at("score") != atEnd.at("score")) Mismatch("a revive changed the score", after);
  // One second of slack covers the frames that run between the revive and this reading.
  if (m_result.mode == kTimeMode && after.at("time").get<float>() < Rules::kGameTime - 1.f)
    Mismatch("a Time revive sets the clock back to 180 s, not " + after.at("time").dump(), after);
}

void BotPlayer::CheckEndScreen() {
  auto s = m_pipe.State();
  if (!Active(m_pipe.Ask("find btnReplay"))) Mismatch("no game-over screen", s);
  const int score = s.at("score");
  // A negative value means that no earlier best was given, and the record checks are skipped.
  if (m_storedBest >= 0) {
    const auto prefs = m_pipe.Ask("prefs");
    const std::string key = std::to_string(m_result.mode) + "best_score";
    const int stored = prefs.value(key, 0);
    // With a best of 500, a game of 620 must store 620 and show the popup. A game of exactly 500
    // leaves 500 stored and shows none, as a record has to be higher.
    if (stored != std::max(m_storedBest, score))
      Mismatch("best score stored " + std::to_string(stored) + " after a game of " + std::to_string(score) + " over a best of " +
                   std::to_string(m_storedBest),
               s);
    const bool record = Active(m_pipe.Ask("find PopupNewRecord"));
    if (record != (score > m_storedBest)) Mismatch(record ? "a new-record popup without a record" : "a record without its popup", s);
  }
  m_result.score = score;
  // An interstitial may follow the game-over screen once its opening has played (1.5 s): close it
  // as a player would.
  s = m_pipe.Do("wait 1.6");
  if (m_options.onMoment && s.value("ad", nlohmann::json()).is_string()) m_options.onMoment("interstitial");
  // Waits at most 40 * 0.5 = 20 s for the ad to go, pressing its close button whenever that is
  // active.
  for (int i = 0; i < 40 && s.value("ad", nlohmann::json()).is_string(); ++i) {
    if (Active(m_pipe.Ask("find btnCloseAd"))) {
      try {
        m_pipe.Send("click btnCloseAd");
      } catch (const DriverError&) {
      }
    }
    s = m_pipe.Do("wait 0.5");
  }
  if (m_options.onMoment) m_options.onMoment("gameover");
}

// Must be called with m_state read right at the end of the game: the waits below are counted from
// there, and the lives are noted before the offer spends one.
bool BotPlayer::FinishEnd() {
  const nlohmann::json atEnd = m_state;
  const int lifeBefore = atEnd.at("life");
  // The reason banner shows from 1.2 s to 2.4 s after the end.
  m_pipe.Send("wait 1.3");
  const auto banner = m_pipe.Ask("find txtReason");
  if (!Active(banner)) Mismatch("no reason banner 1.3 s after the end", atEnd);
  m_result.reason = banner.value("text", "");
  // An empty expectation means that the end was not predicted, as with an adopted state, and any
  // banner text is accepted.
  if (!m_expectedReason.empty() && m_result.reason != m_expectedReason)
    Mismatch("the banner says \"" + m_result.reason + "\", expected \"" + m_expectedReason + "\"", atEnd);
  // Cleared so that a later end after a revive is not held against this one's reason.
  m_expectedReason.clear();

  // Together with the first wait this is 2.6 s after the end, past the banner's time.
  m_pipe.Send("wait 1.3");
  return TakeOffer(atEnd, lifeBefore);
}

bool BotPlayer::ResumeAtOffer() {
  // The offer has spent its life already.
  return TakeOffer(m_state, m_state.at("life").get<int>() + 1);
}

bool BotPlayer::TakeOffer(const nlohmann::json& atEnd, int lifeBefore) {
  const auto offer = m_pipe.Ask("find btnWatchVideo");
  auto s = m_pipe.State();
  if (Active(offer)) {
    if (m_options.onMoment) m_options.onMoment("offer");
    if (lifeBefore < 1) Mismatch("a continue offer with no life left", s);
    // The life is spent when the offer appears, whether it is then taken or declined.
    if (s.at("life") != lifeBefore - 1) Mismatch("showing the offer spends one life: " + std::to_string(lifeBefore) + " -> " + s.at("life").dump(), s);
    if (!m_options.revive) {
      m_pipe.Send("click btnClose");
      CheckEndScreen();
      return false;
    }
    Watch();
    auto after = m_pipe.Do("frames 5");
    // The revive may take some frames after the ad closes, so up to 150 more are allowed before
    // CheckRevive judges the status.
    for (int i = 0; i < 30 && after.at("status") != 0; ++i) after = m_pipe.Do("frames 5");
    CheckRevive(atEnd, after);
    ++m_result.revives;
    // The revived state becomes the current one, so the next PlayMove can go straight on.
    m_state = after;
    return true;
  }
  // Without an offer panel at all the game has no continue offers; with one, it must show while
  // lives are left.
  if (offer.value("found", false) && lifeBefore >= 1) Mismatch("no continue offer with " + std::to_string(lifeBefore) + " lives left", s);
  CheckEndScreen();
  return false;
}

void BotPlayer::PlayToEnd() {
  // Each round plays until an end and then handles it; a revive starts another round, and the
  // game-over screen leaves the loop.
  for (;;) {
    while (PlayMove()) {
    }
    if (m_state.at("status") != 2) Mismatch("the game stopped without ending", m_state);
    if (!FinishEnd()) return;
  }
}

}  // namespace Tilora::Bot
