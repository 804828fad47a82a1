// What a player has done in one mode: the games counted, the best and the last scores, the
// lines cleared, the longest combo and the time played, and the game in progress so far. Kept
// as one compact JSON text under the mode's own key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tilora::Game::Stats {

// One game's figures.
struct GameFigures {
  std::int64_t score = 0;
  std::int64_t lines = 0;
  std::int64_t longestCombo = 0;  // the most lines one move cleared
  double seconds = 0.0;           // time in play (not paused, not over)
  bool operator==(const GameFigures&) const = default;
};

// The game in progress: its figures so far, and whether it counts as played already (a game
// left for the home screen does; its figures then follow it until it ends).
struct OpenGame {
  GameFigures figures;
  bool counted = false;
  bool operator==(const OpenGame&) const = default;
};

class ModeStats {
 public:
  static constexpr std::size_t LAST_KEPT = 50;
  static constexpr std::size_t AVERAGE_OF = 20;

  // Counts one game: the newest of the last scores (the oldest goes past LAST_KEPT).
  void Add(const GameFigures& game);

  std::int64_t Games() const { return games; }
  std::int64_t Best() const { return best; }
  std::int64_t Lines() const { return lines; }
  std::int64_t LongestCombo() const { return longestCombo; }
  std::int64_t Seconds() const { return seconds; }
  // Oldest first, at most LAST_KEPT.
  const std::vector<std::int64_t>& Last() const { return last; }
  // The average of the last AVERAGE_OF scores (of all, when fewer), rounded; 0 with none.
  std::int64_t Average() const;
  bool Empty() const { return games == 0; }

  // What the statistics show: these, and the game in progress when it counts already.
  ModeStats Shown() const;
  // Every figure gone; a game in progress is still followed, but no longer counts until it ends.
  void Reset();

  std::optional<OpenGame> open;

  std::string ToJson() const;
  // The record `text` holds. No text, or text that is not such a record (a figure missing,
  // negative or not a whole number), reads as no statistics.
  static ModeStats FromJson(const std::string& text);
  // The record `text` holds, or none when it is not one (empty text included).
  static std::optional<ModeStats> Parse(const std::string& text);

  bool operator==(const ModeStats&) const = default;

 private:
  std::int64_t games = 0;
  std::int64_t best = 0;
  std::int64_t lines = 0;
  std::int64_t longestCombo = 0;
  std::int64_t seconds = 0;
  std::vector<std::int64_t> last;
};

}  // namespace Tilora::Game::Stats
