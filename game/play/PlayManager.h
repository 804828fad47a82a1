// Controller of the play scene: the hub every part of a game in progress reaches through
// `Instance()`. Holds the shared state (status, level, lives, clearing flag, visible area, sprite
// tables, block colours), creates the managers when the scene starts and runs the frame loop.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "game/common/Block.h"
#include "game/common/BlockPalette.h"
#include "game/common/Enums.h"
#include "game/rules/Game.h"
#include "game/rules/Record.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Tilora::Engine {
class Node;
class Scene;
}  // namespace Tilora::Engine

class TimebarManager;

namespace Tilora::Game::Stats {
class GameTally;
}

namespace Tilora::Game::Online {
class BoardClient;
}

namespace Tilora::Game::Play {

class GridManager;
class PuzzleManager;
class ScoreManager;
class PopupManager;
class TouchController;
class KeyboardController;
class PuzzleController;
class DailyManager;

class PlayManager : public Engine::Component {
 public:
  PlayManager();
  ~PlayManager() override;

  // The live controller of the play scene (nullptr when none is loaded).
  static PlayManager* Instance();

  // Engine notices: created (Awake), scene start (Start), each frame, app pause.
  void Awake() override;
  void Start() override;
  void Update() override;
  // Records an end begun in the frame and writes the game when the frame asked for it (after the
  // frame's routines, so a move's score and its end-of-move step are in).
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  // In Time mode a focus loss pauses the game, so a player who switches away loses no time.
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

  // A new game: lives back to full and three new pieces.
  void InstantiateGame();
  // Restores the mode's saved game (true when there was one; a record that cannot be a game of
  // this mode is discarded). The text stays stored until the game ends or is replayed.
  bool LoadGame();
  // Writes the game (the rules core's state) under the mode's key. A game that has ended is
  // written, marked as ended, only while its continue offer is to come; once it is over for good
  // nothing is written.
  void SaveGame();
  // The game is written at the end of the frame (once the frame's routines have run).
  void SaveAtEndOfFrame() { saveAfterMove = true; }
  // The end of a move has been shown.
  void MoveSettled() { SaveAtEndOfFrame(); }

  // The game in progress: the rules core's state, which every move, continue, revive and frame of
  // Time's clock goes through. The managers show it.
  Rules::GameState& Game() { return game; }
  const Rules::GameState& Game() const { return game; }
  // The move of the tray piece `piece` (in `slot`) with its first block on `anchor`, made by the
  // rules core and then shown: the blocks land, the piece leaves the tray and the next enters,
  // the clearing runs, "+N" rises from `scoreAt` (world). False when the core refuses it.
  bool PlayMove(Play::PuzzleController* piece, std::size_t slot, Common::Block anchor, Engine::Vec3 scoreAt);

  // The game's record: its mode, seed (or day), versions and every move and revive so far, with
  // Time's ticks. Kept with the saved game; the last finished game of the mode keeps it under
  // PrefKeyLastRecord.
  const Rules::GameRecord& Record() const { return record; }
  // The record's one-line text, the ticks of play written in.
  std::string RecordText() const;
  // A revive taken: an entry of the record.
  void RecordRevive();
  // The game is over for good: its record is the mode's last finished game's.
  void KeepFinishedRecord();
  // Where the last finished game of the mode keeps its record.
  std::string PrefKeyLastRecord() const;

  // Shared state (the level and the lives are the game's).
  Common::GameState GameStatus() const { return gameStatus; }
  void SetGameStatus(Common::GameState s) { gameStatus = s; }
  Common::GameLevel GameLevel() const { return game.level; }
  void SetGameLevel(Common::GameLevel l) { game.level = l; }
  int Life() const { return game.life; }
  void SetLife(int l) { game.life = l; }
  bool IsPlayEffect() const { return isPlayEffect; }
  void SetIsPlayEffect(bool on) { isPlayEffect = on; }
  // The play area, in world units: the camera's view, at most 3:4 wide (see PlayArea).
  // Side by side, the width is the column's. Both keep inside the screen's safe area.
  float CamWidth() const { return camWidth; }
  float CamHeight() const { return camHeight; }
  // The play area's middle, world y: 0, or off the view's middle where the safe area's insets
  // at the top and the bottom differ.
  float PlayCentreY() const { return playCentreY; }

  // The play area of a screen of `screenWidth` × `screenHeight` pixels seen by a camera of
  // `orthographicSize`: the whole view on a portrait screen; on a wider one (square, landscape)
  // a centred portrait column of 3:4, so the board, bars and tray stay whole while the
  // background fills the sides. A pure function of the screen: call it again after a resize.
  static Engine::Vec2 PlayArea(int screenWidth, int screenHeight, float orthographicSize);
  static constexpr float kMaxPlayAspect = 0.75f;
  // A wide screen (a phone on its side, a wide window) plays side by side: the board at the
  // left as high as the safe area allows, and at its right a column as wide with the score bar
  // at the top, the tray and the mode's tag. World units; the camera is centred on the origin.
  struct SideBySideLayout {
    float boardSide = 0.f;    // the board panel's side
    float boardX = 0.f;       // the board's centre
    float columnX = 0.f;      // the column's centre
    float top = 0.f, bottom = 0.f;  // the safe area's top and bottom edges
  };
  // From an aspect of 3:2 on; otherwise none. `insets` in pixels.
  static std::optional<SideBySideLayout> SideBySide(int screenWidth, int screenHeight, float orthographicSize,
                                                    Engine::Screen::Insets insets);
  static constexpr float kSideBySideAspect = 1.5f;
  // The layout of this scene's screen when it plays side by side.
  const std::optional<SideBySideLayout>& SideLayout() const { return sideLayout; }
  // Shrinks a screen panel whose layout rectangle is wider than the play area, less a margin on
  // each side (the bars on a narrow screen).
  void FitToPlayWidth(Engine::Node* panel) const;

  // Managers (TimebarManager is nullptr outside Time mode).
  Play::GridManager* GridManager() const { return gridManager.get(); }
  Play::PuzzleManager* PuzzleManager() const { return puzzleManager.get(); }
  Play::ScoreManager* ScoreManager() const { return scoreManager.get(); }
  Play::PopupManager* PopupManager() const { return popupManager.get(); }
  ::TimebarManager* TimebarManager() const { return timebarManager.get(); }
  // The day's game (nullptr outside the Daily mode).
  Play::DailyManager* Daily() const { return dailyManager.get(); }
  // The draws of the game's next move (a board set up by hand, a piece dealt by hand); the game's
  // moves and revives draw their own (the day's game from the day's streams).
  Rules::RandomStream& ItemStream();
  Play::TouchController* TouchController() const { return m_touch; }
  Play::KeyboardController* KeyboardController() const { return m_keys; }
  // The figures of this game for the mode's statistics (from the scene's start).
  Stats::GameTally* Tally() const { return tally.get(); }

  // Sprite tables: block sprite by colour, item sprite by type, combo banner by combo type.
  std::map<Common::BlockColor, Engine::Sprite::Ptr>& DictBlockSprs() { return dictBlockSprs; }
  std::map<Common::BlockType, Engine::Sprite::Ptr>& DictBlockItems() { return dictBlockItems; }
  std::map<Common::ComboType, Engine::Sprite::Ptr>& DictComboSprs() { return dictComboSprs; }

  // Preference keys of the current mode: the saved game ("" for an unknown mode) and the best
  // score ("<mode>best_score", absent reads 0). Not cached. The day's game keeps both per day,
  // and its best score only ever rises.
  std::string PrefKeySaveGame() const;
  int PrefBestScore() const;
  void SetPrefBestScore(int score);

  // Block tints, in BlockColor order.
  Engine::Color Yellow() const { return palette.yellow; }
  void SetYellow(Engine::Color c) { palette.yellow = c; }
  Engine::Color Green() const { return palette.green; }
  void SetGreen(Engine::Color c) { palette.green = c; }
  Engine::Color Purple() const { return palette.purple; }
  void SetPurple(Engine::Color c) { palette.purple = c; }
  Engine::Color Blue() const { return palette.blue; }
  void SetBlue(Engine::Color c) { palette.blue = c; }
  Engine::Color Magenta() const { return palette.magenta; }
  void SetMagenta(Engine::Color c) { palette.magenta = c; }
  Engine::Color Red() const { return palette.red; }
  void SetRed(Engine::Color c) { palette.red = c; }

  // The scene's parents: world-space (grid, tray) and screen-space UI.
  Engine::Node* MainView() const { return mainView; }
  void SetMainView(Engine::Node* n) { mainView = n; }
  Engine::Node* MainCanvas() const { return mainCanvas; }
  void SetMainCanvas(Engine::Node* n) { mainCanvas = n; }
  // The online daily board's client, owned by the app's setup; nullptr in a run without one.
  Online::BoardClient* Board() const { return boardClient; }
  void SetBoard(Online::BoardClient* client) { boardClient = client; }

  // The level the score rule gives for a total (unchanged when the total is not above the first
  // threshold).
  static Common::GameLevel LevelForScore(int totalScore, Common::GameLevel current);

  // Adds the play scene's own objects ("mainView", the controller's node) to a scene that already
  // has its camera, background and "Canvas" (used as mainCanvas), with the board's client.
  static void BuildScene(Engine::Scene& scene, Online::BoardClient* board = nullptr);

 private:
  static inline PlayManager* s_instance = nullptr;

  Engine::Node* mainView = nullptr;
  Engine::Node* mainCanvas = nullptr;
  Online::BoardClient* boardClient = nullptr;
  Common::GameState gameStatus = Common::GameState::IS_PLAYING;
  Rules::GameState game;
  Rules::SeededStream itemStream{0};
  Rules::GameRecord record;
  std::unique_ptr<Play::GridManager> gridManager;
  std::unique_ptr<Play::PuzzleManager> puzzleManager;
  std::unique_ptr<Play::ScoreManager> scoreManager;
  std::unique_ptr<Play::PopupManager> popupManager;
  std::unique_ptr<::TimebarManager> timebarManager;
  std::unique_ptr<Stats::GameTally> tally;
  std::unique_ptr<Play::DailyManager> dailyManager;
  std::map<Common::BlockColor, Engine::Sprite::Ptr> dictBlockSprs;
  std::map<Common::BlockType, Engine::Sprite::Ptr> dictBlockItems;
  std::map<Common::ComboType, Engine::Sprite::Ptr> dictComboSprs;
  float camWidth = 0.f;
  std::optional<SideBySideLayout> sideLayout;
  float playCentreY = 0.f;
  float camHeight = 0.f;
  bool isPlayEffect = false;
  bool saveAfterMove = false;
  Common::BlockPalette palette;  // yellow, green, purple, blue, magenta, red; shown while the controller lives
  Play::TouchController* m_touch = nullptr;
  Play::KeyboardController* m_keys = nullptr;
};

}  // namespace Tilora::Game::Play
