// The tray below the grid: shows the game's pieces (the rules core's tray) in their slots, a new
// piece entering after each move, closes up after a piece is placed, and greys the pieces that
// fit nowhere.
#pragma once

#include "engine/core/Math.h"
#include "game/common/Enums.h"
#include "game/play/IPuzzleManager.h"
#include "game/rules/RandomStream.h"

#include <cstdint>
#include <vector>

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Game::Play {

class PlayManager;
class PuzzleController;

class PuzzleManager : public Interface::IPuzzleManager {
 public:
  // Builds the tray under `mainView`, halfway between the grid and the bottom margin, at the
  // grid's scale. Needs the grid to exist.
  PuzzleManager(Engine::Node* mainView, PlayManager* controller);
  ~PuzzleManager() override = default;
  PuzzleManager(const PuzzleManager&) = delete;
  PuzzleManager& operator=(const PuzzleManager&) = delete;

  // The pieces in slot order (element i sits in slot i).
  const std::vector<PuzzleController*>& ListPuzzles() const { return listPuzzles; }
  // The game's move counters (the rules core's).
  std::int32_t RocketMoveCount() const;
  void SetRocketMoveCount(std::int32_t v);
  std::int32_t OtherMoveCount() const;
  void SetOtherMoveCount(std::int32_t v);
  Engine::Node* PuzzleTaskbar() const { return puzzleTaskbar; }

  // Deal into the game's tray (the day's game: the deck's next piece) and show the new pieces.
  void GenerateAllPuzzles(bool isSingleBlock) override;
  void GeneratePuzzle(Engine::Vec3 puzzlePosition, bool isSingleBlock) override;
  // The tray shows the game's pieces: entering from the right and sliding to their slots (a new
  // game, a revive), or standing in them at once (a restored game).
  void ShowTray(bool entering);
  // The piece a move dealt into the last slot enters.
  void ShowDealt();
  void SetUpPuzzle(Engine::Node* puzzle, Engine::Vec3 puzzlePosition, std::int32_t levelId, std::int32_t puzzleId,
                   Common::BlockColor puzzleType, std::int32_t angle);
  // A placed piece leaves the tray on screen; the rest slide one slot left.
  void RemovePuzzleController(PuzzleController* puzzle) override;
  bool onCheckAllPuzzles() override;
  // The game's tray empties and its pieces go.
  void RemoveAllOldPuzzles() override;
  // Rebuilds a saved tray. Records naming a template that does not exist are skipped, and at
  // most one record per slot is used.
  void LoadPuzzles(const std::vector<Model::RPuzzle>& listDataPuzzle) override;

 private:
  // Deals one piece into the game's tray from `stream` and shows it entering, bound for `puzzlePosition`.
  void Deal(Engine::Vec3 puzzlePosition, bool isSingleBlock, Rules::RandomStream& stream);
  // Spawns the piece of the game's tray slot `slot` at the tray's `from` (local), bound for `home`.
  void SpawnPiece(std::size_t slot, Engine::Vec3 from, Engine::Vec3 home);

  PlayManager* controller = nullptr;
  Engine::Node* puzzleTaskbar = nullptr;
  std::vector<PuzzleController*> listPuzzles;
};

}  // namespace Tilora::Game::Play
