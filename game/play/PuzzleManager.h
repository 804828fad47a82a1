// The tray below the grid: deals pieces by difficulty, rebuilds a saved tray, closes up after a
// piece is placed, answers whether any piece still fits, and keeps the item move counters.
#pragma once

#include "engine/core/Math.h"
#include "game/common/Enums.h"
#include "game/play/IPuzzleManager.h"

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
  std::int32_t RocketMoveCount() const { return rocketMoveCount; }
  void SetRocketMoveCount(std::int32_t v) { rocketMoveCount = v; }
  std::int32_t OtherMoveCount() const { return otherMoveCount; }
  void SetOtherMoveCount(std::int32_t v) { otherMoveCount = v; }
  Engine::Node* PuzzleTaskbar() const { return puzzleTaskbar; }

  void GenerateAllPuzzles(bool isSingleBlock) override;
  void GeneratePuzzle(Engine::Vec3 puzzlePosition, bool isSingleBlock) override;
  void SetUpPuzzle(Engine::Node* puzzle, Engine::Vec3 puzzlePosition, std::int32_t levelId, std::int32_t puzzleId,
                   Common::BlockColor puzzleType, std::int32_t angle);
  void RemovePuzzleController(PuzzleController* puzzle) override;
  bool onCheckAllPuzzles() override;
  void RemoveAllOldPuzzles() override;
  // Rebuilds a saved tray. Records naming a template that does not exist are skipped, and at
  // most one record per slot is used.
  void LoadPuzzles(const std::vector<Model::RPuzzle>& listDataPuzzle) override;

 private:
  PlayManager* controller = nullptr;
  Engine::Node* puzzleTaskbar = nullptr;
  std::vector<PuzzleController*> listPuzzles;
  std::int32_t rocketMoveCount = 0;
  std::int32_t otherMoveCount = 0;
};

}  // namespace Tilora::Game::Play
