// What the headless driver knows of the game: the `drag` command and the game's fields of
// `state`. GameSetup registers them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace Tilora::Game::Online {
class BoardClient;
}

namespace Tilora::Game::Common {

class GameDriver {
 public:
  // `drag SLOT COL ROW`: lifts the tray piece of a slot and lets it go with its first block over
  // grid cell (COL, ROW), waiting first, as a player does, for a clearing, a camera shake or a
  // sliding neighbour to end.
  static std::string Drag(const std::vector<std::string>& args);
  // `record`: the game record of the game in the play scene (in progress, or ended while its
  // card shows) as its one line of JSON.
  static std::string Record(const std::vector<std::string>& args);
  // `board`: the online board's client as one line of JSON (whether a player key exists, never
  // the key); `board wait` runs frames until nothing is under way or due (at most 15 s of the
  // clock); `board optin 0|1`; `board name TEXT`; `board offer` hands the client the ended
  // daily game's record; `board request YYYY-MM-DD` reads a day's board.
  static std::string Board(Online::BoardClient* board, const std::vector<std::string>& args);
  // In the play scene: tray; with a game: mode, status, level, life, effect, grid, counters, time;
  // with its score bar: score, shown, best, timeScale; in the day's game: daily.
  static void PlayState(nlohmann::json& state);
  // In the home scene: popup; with the statistics popup shown, stats; daily while the calendar is
  // shown.
  static void HomeState(nlohmann::json& state);
};

}  // namespace Tilora::Game::Common
