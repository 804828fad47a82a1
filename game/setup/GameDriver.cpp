/*
 * Runs text commands against the live game and reports its state as JSON. Drag plays a move
 * through simulated touches and engine frames, so a move takes the same path as a player's finger,
 * while Record and Board hand over to the play manager and the board client. A refused command
 * throws std::runtime_error with the reason; a command with nothing to tell returns an empty
 * string. PlayState and HomeState add their keys to a caller's object and add nothing outside
 * their own scene. Running a frame can end the game, so Drag looks up its pointers again after its
 * waiting and touch-down frames.
 */
#include "game/setup/GameDriver.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "engine/base/LocalDate.h"
#include "engine/platform/Driver.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/common/Const.h"
#include "game/common/DailyChallenge.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/home/BasePopup.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupCalendar.h"
#include "game/home/PopupManager.h"
#include "game/play/BlockController.h"
#include "game/play/DailyManager.h"
#include "game/play/GridManager.h"
#include "game/play/KeyboardController.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "game/play/TouchController.h"
#include "game/online/BoardClient.h"
#include "game/stats/StatsStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace Tilora::Game::Common {

using namespace Tilora::Engine;
using Play::BlockController;
using Play::PlayManager;
using Play::PuzzleController;
using Play::PuzzleManager;
using Play::TouchController;

namespace {

// Null outside the play scene, and also inside it until both the manager and its tray exist, so a
// caller can tell "no game" from "not ready" only by checking the scene itself.
PuzzleManager* LiveTray() {
  if (SceneManager::ActiveSceneName() != Const::SCENE_PLAY) return nullptr;
  PlayManager* play = PlayManager::Instance();
  return play ? play->PuzzleManager() : nullptr;
}

// World centre of grid cell (col, row), extrapolated past the edges.
Vec3 CellCentre(const Play::GridManager& grid, int col, int row) {
  // The list is indexed column first. The steps to the right and upward neighbours of cell (0, 0)
  // serve as axes, so the board needs at least two columns and two rows. Cell (3, 2) is c00 + 3 *
  // dx + 2 * dy, and column -1 lies one step left of the board.
  const auto& cells = grid.ListBlock();
  Vec3 c00 = cells[0][0]->node()->position();
  Vec3 dx = cells[1][0]->node()->position() - c00;
  Vec3 dy = cells[0][1]->node()->position() - c00;
  Vec3 c = c00 + dx * static_cast<float>(col) + dy * static_cast<float>(row);
  c.z = 0.f;
  return c;
}

}  // namespace

// Moves one tray piece by touch: checks the arguments, waits until the piece can be picked up,
// presses, slides and releases. Success means the finger was released, not that the piece was
// placed; a caller learns that from the state.
std::string GameDriver::Drag(const std::vector<std::string>& a) {
  if (a.size() != 3) throw std::runtime_error("drag needs SLOT COL ROW");
  // The upper bound is the number of tray positions, not of pieces now in the tray; a valid slot
  // without a piece is refused further down.
  const auto slot = static_cast<int>(Driver::WholeNumber(a, 0, 0, static_cast<long long>(GameConfig::PUZZLE_POSITIONS.size()) - 1, "SLOT"));
  // Cells off the grid are allowed, within a reach that keeps every pixel finite.
  const auto col = static_cast<int>(Driver::WholeNumber(a, 1, -1000, 1000, "COL"));
  const auto row = static_cast<int>(Driver::WholeNumber(a, 2, -1000, 1000, "ROW"));
  PuzzleManager* tray = LiveTray();
  if (!tray && SceneManager::ActiveSceneName() == Const::SCENE_PLAY && PlayManager::Instance()) {
    Driver::RunFrames(1);  // the scene has not had its first frame yet: the tray comes with it
    tray = LiveTray();
  }
  if (!tray) throw std::runtime_error("not in a game");
  PlayManager* play = PlayManager::Instance();

  // Pieces are looked up by their index in the list, so a slot at or past its end counts as empty.
  if (static_cast<std::size_t>(slot) >= tray->ListPuzzles().size())
    throw std::runtime_error("slot " + std::to_string(slot) + " is empty");
  PuzzleController* piece = tray->ListPuzzles()[static_cast<std::size_t>(slot)];
  Node* root = piece->node();
  // The first child is the block that is touched and aimed, so everything below relies on there
  // being one.
  if (root->childCount() == 0) throw std::runtime_error("slot " + std::to_string(slot) + " has a piece with no blocks");

  // A player waits for a clearing to end (touch-downs are ignored meanwhile), for the camera to
  // settle from a combo shake, and for the piece to come clear of a neighbour sliding past it;
  // so does the command, for at most ten seconds. Paused or over, nothing is waited for.
  Node* camNode = Camera::main() ? Camera::main()->node() : nullptr;
  const int pieceMask = LayerMask::GetMask(Common::Const::SORTING_LAYER_PUZZLE);
  // Running out of tries is no error here: the loop just ends, and the checks after it decide
  // whether the piece can be lifted.
  for (int i = 0; i < 600 && play->GameStatus() == Common::GameState::IS_PLAYING; ++i) {
    // The camera rests at a local position of exactly zero; any offset would shift the pixels that
    // the touch points are computed from.
    const bool shaking = camNode && camNode->localPosition() != Vec3{};
    bool sliding = false;
    for (PuzzleController* p : tray->ListPuzzles()) sliding = sliding || p->IsSliding();
    // An overlap counts as passing only while some piece slides. With all pieces at rest, waiting
    // would not uncover this one, so the loop ends and the overlap is refused below.
    const bool covered = sliding && piece->IsSelectable() &&
                         Physics2D::OverlapPoint(root->GetChild(0)->position().xy(), pieceMask) != piece->Collider();
    if (!play->IsPlayEffect() && !shaking && !covered) break;
    Driver::RunFrames(1);
    // The frame may have replaced the scene, so the old pointers are only compared here, before
    // anything is read through them.
    if (PlayManager::Instance() != play || LiveTray() != tray) throw std::runtime_error("the game ended");
    // Looked up by address for the same reason: a piece that has left the list must not be
    // dereferenced in the next round.
    if (std::find(tray->ListPuzzles().begin(), tray->ListPuzzles().end(), piece) == tray->ListPuzzles().end())
      throw std::runtime_error("the piece of slot " + std::to_string(slot) + " left the tray");
  }

  // A finger lifts nothing while the game is paused or over, nor a greyed piece (it fits nowhere).
  const std::string which = "the piece of slot " + std::to_string(slot);
  // Checked after the wait, because the loop also ends as soon as the status stops being
  // IS_PLAYING.
  if (play->GameStatus() == Common::GameState::IS_PAUSED) throw std::runtime_error("the game is paused");
  if (play->GameStatus() == Common::GameState::IS_GAME_OVER) throw std::runtime_error("the game is over");
  if (!piece->IsSelectable()) throw std::runtime_error(which + " fits nowhere and cannot be lifted");
  // Asked again since the loop may have stopped at its limit or without waiting at all; a touch
  // here would pick up the other piece.
  if (Physics2D::OverlapPoint(root->GetChild(0)->position().xy(), pieceMask) != piece->Collider())
    throw std::runtime_error(which + " lies under another piece");

  // Lift: touch the piece's first block, and make sure that is the piece the finger holds.
  Vec2 start = Driver::WorldToScreenTopLeft(root->GetChild(0)->position());
  Driver::TouchDown(start);
  Driver::RunFrames(1);
  // The finger is lifted before throwing, so that no touch stays down for the commands that
  // follow.
  if (PlayManager::Instance() != play) {
    Driver::TouchUp();
    throw std::runtime_error("the game ended");
  }
  const TouchController* touch = play->TouchController();
  // The piece is cast to the interface first because a base class may sit at another address
  // inside the object; both sides then compare as the same type.
  if (!touch || touch->PuzzleListener() != static_cast<const Interface::IPuzzle*>(piece)) {
    Driver::TouchUp();
    Driver::RunFrames(1);
    throw std::runtime_error(which + " was not lifted");
  }

  // Where the finger must be for the first block to lie over the cell's centre.
  Vec2 end = Driver::WorldToScreenTopLeft(piece->FingerFor(CellCentre(*play->GridManager(), col, row)));

  // The finger travels in six equal moves with a frame after each, so the drag is seen on its way.
  // From x = 100 to 400 it visits 150, 200, 250, 300, 350 and 400; the last move has t = 1 and
  // lands on the target.
  constexpr int kSteps = 6;
  for (int i = 1; i <= kSteps; ++i) {
    float t = static_cast<float>(i) / kSteps;
    Driver::TouchMove({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t});
    Driver::RunFrames(1);
  }
  // The release needs a frame of its own for the game to handle the drop before the command
  // returns.
  Driver::TouchUp();
  Driver::RunFrames(1);
  return std::string();
}

// Unlike a drag, this runs no frame to bring up the tray: before the tray exists it refuses.
std::string GameDriver::Record(const std::vector<std::string>& args) {
  if (!args.empty()) throw std::runtime_error("record takes no arguments");
  PlayManager* play = SceneManager::ActiveSceneName() == Const::SCENE_PLAY ? PlayManager::Instance() : nullptr;
  if (!play || !play->PuzzleManager()) throw std::runtime_error("not in a game");
  return play->RecordText();
}

// The first word picks the action, and no word at all returns the client's description. Actions
// that reach into a game check the scene themselves; the others work from any scene.
std::string GameDriver::Board(Online::BoardClient* board, const std::vector<std::string>& args) {
  if (!board) throw std::runtime_error("this run has no board client");
  const std::string what = args.empty() ? "" : args[0];
  if (what.empty()) return board->Describe();
  if (what == "wait") {
    // Answers come from the network in real time, while headless frames take none: frames run,
    // a little apart, until the client has nothing under way or due now.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    board->Update();
    while (!board->Settled()) {
      // The limit is measured on the steady clock, so a change of the system time neither shortens
      // nor stretches it.
      if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the board client is still busy after 15 s");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Driver::RunFrames(1);
      board->Update();  // also where no scene runs it
    }
    return std::string();
  }
  if (what == "optin") {
    board->SetOptedIn(Driver::WholeNumber(args, 1, 0, 1, "board optin") == 1);
    return std::string();
  }
  if (what == "name") {
    const std::string& rest = Driver::RestOfLine();
    std::string why;
    // The name is cut from the raw line so that spaces inside it survive. Index 4 is just past the
    // word "name", and the blanks after it are skipped: "name  Ada B" gives "Ada B". A bare "name"
    // passes an empty text, which SetName accepts or refuses with a reason.
    if (!board->SetName(rest.size() > 4 ? rest.substr(rest.find_first_not_of(' ', 4)) : "", &why)) throw std::runtime_error(why);
    return std::string();
  }
  if (what == "offer") {
    PlayManager* play = SceneManager::ActiveSceneName() == Const::SCENE_PLAY ? PlayManager::Instance() : nullptr;
    if (!play || !play->Daily()) throw std::runtime_error("not in a daily game");
    if (play->GameStatus() != GameState::IS_GAME_OVER) throw std::runtime_error("the daily game has not ended");
    // The date is that of the game being played, not today's, so a game of another day is offered
    // under its own day.
    board->OfferRecord(DailyChallenge::DateText(play->Daily()->Day()), play->RecordText());
    return std::string();
  }
  if (what == "request") {
    // The parse only validates; the client receives the text as typed. The count is tested first,
    // which keeps args[1] in range.
    if (args.size() != 2 || !LocalDate::Parse(args[1])) throw std::runtime_error("board request takes a day as YYYY-MM-DD");
    board->RequestBoard(args[1]);
    return std::string();
  }
  throw std::runtime_error("board takes nothing, wait, optin 0|1, name TEXT, offer or request YYYY-MM-DD");
}

namespace {

// Writes one element per tray position, null where there is no piece, so an index in "tray" is the
// SLOT that drag takes.
void TrayState(nlohmann::json& state) {
  PlayManager* play = PlayManager::Instance();
  PuzzleManager* tray = play ? play->PuzzleManager() : nullptr;
  const Interface::IPuzzle* held = play && play->TouchController() ? play->TouchController()->PuzzleListener() : nullptr;
  // A touch takes precedence; the keyboard's piece is asked for only when no finger holds one.
  if (!held && play && play->KeyboardController()) held = play->KeyboardController()->Held();
  nlohmann::json slots = nlohmann::json::array();
  // Static, so that the reference below can bind to an empty list without a copy or a temporary.
  static const std::vector<PuzzleController*> none;
  const auto& list = tray ? tray->ListPuzzles() : none;  // before the scene's first frame: no tray yet
  for (std::size_t i = 0; i < GameConfig::PUZZLE_POSITIONS.size(); ++i) {
    if (i >= list.size()) {
      slots.push_back(nullptr);
      continue;
    }
    const PuzzleController* p = list[i];
    nlohmann::json blocks = nlohmann::json::array();
    for (const auto& b : p->ListBlock()) blocks.push_back({b.x, b.y});
    slots.push_back({{"level", p->LevelId()},
                     {"id", p->PuzzleId()},
                     {"color", static_cast<int>(p->PuzzleType())},
                     {"angle", p->Angle()},
                     {"blocks", blocks},
                     {"selectable", p->IsSelectable()},
                     {"held", held == static_cast<const Interface::IPuzzle*>(p)}});
  }
  state["tray"] = slots;
}

// Placed blocks come from the rules' board and drag ghosts from the grid on screen, since a ghost
// is not yet part of the game. Empty cells are left out, so a reader needs "size" to know the
// board.
void GameFields(nlohmann::json& state, const PlayManager& play) {
  const Rules::GameState& game = play.Game();
  state["mode"] = static_cast<int>(GameManager::Instance()->GameMod());
  state["status"] = static_cast<int>(play.GameStatus());
  state["level"] = static_cast<int>(game.level);
  state["life"] = game.life;
  state["effect"] = play.IsPlayEffect();
  // The game's board, with the ghosts of a piece being dragged over it.
  nlohmann::json cells = nlohmann::json::array();
  const int size = game.board.Size();
  const auto* grid = play.GridManager();
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y) {
      const Rules::Cell& c = game.board.At(x, y);
      if (c.status == BlockState::IS_CHECKED) {
        int count = 0;
        // Rounded up, so a time item reads 0 only once no ticks remain: 61 ticks give 2, 60 give 1
        // and 1 gives 1.
        if (c.type == BlockType::TIME) count = static_cast<int>(std::ceil(Rules::TicksToSeconds(c.remainingTicks)));
        else if (c.type == BlockType::BOMB) count = c.cooldownBomb;
        cells.push_back({x, y, static_cast<int>(c.status), static_cast<int>(c.color), static_cast<int>(c.type), count});
      } else if (grid && x < static_cast<int>(grid->ListBlock().size())) {
        // Ghosts carry type 0 and count 0, whatever the dragged piece holds.
        const BlockController* cell = grid->ListBlock()[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        if (cell->Status() == BlockState::IS_CHECKING)
          cells.push_back({x, y, static_cast<int>(cell->Status()), static_cast<int>(cell->Color()), 0, 0});
      }
    }
  state["grid"] = {{"size", size}, {"cells", cells}};
  state["counters"] = {game.counters.rocketMoveCount, game.counters.otherMoveCount};
  // Null means the mode shows no clock, which keeps it apart from a clock that stands at 0.
  if (play.TimebarManager())
    state["time"] = Rules::TicksToSeconds(game.clock);
  else
    state["time"] = nullptr;
}

// The number a label shows, or the fallback when it shows none.
int LabelNumber(const Text* label, int fallback) {
  if (!label) return fallback;
  try {
    // std::stoi throws on text without a leading number and on one too large for an int; both end
    // in the fallback. Text after the digits is ignored.
    return std::stoi(label->text());
  } catch (const std::exception&) {
    return fallback;
  }
}

void ScoreFields(nlohmann::json& state, const Play::ScoreManager& score) {
  state["score"] = score.TotalScore();
  state["shown"] = score.IScore();
  // What the best label shows: the stored best until the counting score passes it.
  state["best"] = LabelNumber(score.TxtBestScore(), score.BestScore());
  state["timeScale"] = Time::timeScale();
}

// Shared by the play and home states so that both write the same keys. The streaks belong to the
// player as a whole and do not depend on `day`.
nlohmann::json DailyFields(int day, int piecesLeft, const std::array<int, 3>& targets, int stars) {
  const Rules::Streaks streaks = DailyChallenge::Streaks();
  return {{"date", DailyChallenge::DateText(day)}, {"piecesLeft", piecesLeft}, {"targets", targets},
          {"stars", stars},  {"streak", streaks.current},                     {"bestStreak", streaks.best}};
}

}  // namespace

void GameDriver::PlayState(nlohmann::json& state) {
  if (SceneManager::ActiveSceneName() != Const::SCENE_PLAY) return;
  // Written before the manager is checked, so "tray" is present throughout the play scene, if only
  // as nulls.
  TrayState(state);
  const PlayManager* play = PlayManager::Instance();
  if (!play) return;
  GameFields(state, *play);
  if (const Play::ScoreManager* score = play->ScoreManager()) ScoreFields(state, *score);
  // The day's game: the stars its score reaches so far (those earned, once it has ended).
  if (const Play::DailyManager* daily = play->Daily(); daily && play->ScoreManager()) {
    const int stars = daily->ResultShown() ? daily->StarsEarned() : Rules::StarsFor(play->ScoreManager()->TotalScore(), daily->Targets());
    state["daily"] = DailyFields(daily->Day(), daily->PiecesLeft(), daily->Targets(), stars);
    // Must follow the assignment of "daily", which would otherwise replace it. The array is there
    // even when no pieces are to come, and each entry is level, id, colour and angle.
    auto& deck = state["daily"]["deck"] = nlohmann::json::array();
    for (const Rules::PieceChoice& p : daily->ToCome()) deck.push_back({p.levelId, p.puzzleId, static_cast<int>(p.color), p.angle});
  }
}

void GameDriver::HomeState(nlohmann::json& state) {
  if (SceneManager::ActiveSceneName() != Const::SCENE_HOME) return;
  const Home::BasePopup* visible = nullptr;
  if (Home::HomeManager* home = Home::HomeManager::Instance(); home && home->popupManager) visible = home->popupManager->Visible();
  // The key is always written in the home scene, with null for no visible popup.
  state["popup"] = visible ? nlohmann::json(visible->getPopupPath()) : nlohmann::json(nullptr);
  if (visible && visible->Key() == PopupKey::STATS) state["stats"] = Stats::StatsStore::ShownJson();
  // The calendar: its chosen day, with that day's best stars.
  if (const auto* calendar = dynamic_cast<const Home::PopupCalendar*>(visible)) {
    const int day = calendar->SelectedDay();
    // These values come from what is saved for the chosen day, not from a running game, so there
    // is no "deck" here.
    state["daily"] = DailyFields(day, DailyChallenge::SavedPiecesLeft(day), GameManager::Instance()->Daily().Targets(day),
                                 DailyChallenge::Stars(day));
  }
}

}  // namespace Tilora::Game::Common
