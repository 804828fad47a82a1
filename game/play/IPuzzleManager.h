// How a piece talks back to its tray: deal, take a placed piece out, and ask whether any
// tray piece still fits.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace Tilora::Game::Play {
class PuzzleController;
}
namespace Tilora::Game::Model {
struct RPuzzle;
}

namespace Tilora::Game::Interface {

class IPuzzleManager {
 public:
  virtual ~IPuzzleManager() = default;
  virtual void GenerateAllPuzzles(bool isSingleBlock) = 0;
  virtual void GeneratePuzzle(Engine::Vec3 puzzlePosition, bool isSingleBlock) = 0;
  virtual void RemovePuzzleController(Play::PuzzleController* puzzle) = 0;
  virtual bool onCheckAllPuzzles() = 0;
  virtual void RemoveAllOldPuzzles() = 0;
  virtual void LoadPuzzles(const std::vector<Model::RPuzzle>& listDataPuzzle) = 0;
};

}  // namespace Tilora::Game::Interface
