// The autoplay bot: plays one game through the driver with a greedy choice of drop (bombs nearest
// to blasting defused first, most lines, then most contact with filled cells and walls, then fewest holes), checks every settled move
// against its rules model, takes the continue offers (watching the rewarded ad to its end) and
// plays on to the game-over screen.
#pragma once

#include "DriverPipe.h"
#include "RulesModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace Tilora::Bot {

// The game did something the rules model did not expect; the message says what, with the board.
struct ModelMismatch : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct GameResult {
  int mode = 0;
  std::uint64_t seed = 0;
  int moves = 0;
  int score = 0;
  int lines = 0;
  int revives = 0;
  std::string reason;  // the last end's banner text
  double seconds = 0;
};

struct BotOptions {
  bool revive = true;     // take the continue offers
  int maxMoves = 20000;   // a game longer than this is a fault
  // Called at the moments of an end worth a picture: "offer", "rewarded" (mid-countdown),
  // "gameover", "interstitial".
  std::function<void(const std::string& moment)> onMoment;
  // Called right after a drop is made, before its clearing has run, with the lines it completes.
  std::function<void(int lines)> onDropped;
  // Called just before a drag is sent, with the slot and the cell the first block goes to.
  std::function<void(int slot, int x, int y)> onDrag;
  // Called with the settled state after every checked move.
  std::function<void(const nlohmann::json& state)> onSettled;
  // Nonzero: choose uniformly among the drops that fit, from the bot's own stream seeded with
  // this, instead of greedily.
  std::uint64_t randomPolicy = 0;
  // Seconds of play the bot waits before each drag (Time mode's clock and time items run).
  double thinkSeconds = 0;
};

const char* ModeName(int mode);
std::optional<int> ModeFromName(const std::string& name);

class BotPlayer {
 public:
  // `state` is the game's state now (a play scene that has run its first frames).
  BotPlayer(DriverPipe& pipe, nlohmann::json state, BotOptions options = {});

  // One move: choose, drag, wait for it to settle, check it. False when the game is over instead
  // (the end-of-game sequence has started, or no piece can be dropped).
  bool PlayMove();
  // From the end of a game: the reason banner, then the continue offer (taken or declined) or the
  // game-over screen, which is checked. True when a revive put the game back into play.
  bool FinishEnd();
  // From a game restored at its continue offer (saved at its end): the offer taken or declined,
  // as FinishEnd does. True when a revive put the game back into play.
  bool ResumeAtOffer();
  // Plays on to the game-over screen.
  void PlayToEnd();

  const GameResult& result() const { return m_result; }
  const nlohmann::json& state() const { return m_state; }
  // The state is re-read from the game (after commands sent by someone else, like the soak).
  void Refresh();
  // Adopts a state the caller has read (it must be settled and playing).
  void Adopt(nlohmann::json state) { m_state = std::move(state); }
  void SetSeed(std::uint64_t seed) { m_result.seed = seed; }
  // Seconds (rounded up) of the time items the last move cleared: they fly to the clock and land
  // a moment later, and a save made meanwhile already counts them.
  int LastMoveTimeBonus() const { return m_lastTimeBonus; }
  // The best score this game has to beat: the one stored when it began (read from `prefs`), as
  // its first end stores its own score.
  void SetStoredBest(int best) { m_storedBest = best; }

 private:
  struct Move {
    int slot = -1, x = 0, y = 0;
    int lines = 0, contact = 0, holes = 0, danger = 0;
  };
  std::optional<Move> Choose() const;
  nlohmann::json Settle(nlohmann::json state);
  void CheckMove(const nlohmann::json& before, const Move& move, const DropOutcome& drop, const nlohmann::json& after);
  void CheckEndScreen();
  void CheckRevive(const nlohmann::json& atEnd, const nlohmann::json& after);
  // The offer (or the game-over screen) once it is due, `lifeBefore` the lives at the end.
  bool TakeOffer(const nlohmann::json& atEnd, int lifeBefore);
  void Watch();
  [[noreturn]] void Mismatch(const std::string& what, const nlohmann::json& state) const;

  DriverPipe& m_pipe;
  nlohmann::json m_state;
  mutable std::uint64_t m_randomState = 0;
  BotOptions m_options;
  GameResult m_result;
  std::string m_expectedReason;
  int m_storedBest = -1;
  int m_lastTimeBonus = 0;
};

}  // namespace Tilora::Bot
