// The board: builds and lays out the grid of cells over its panel, places a piece's blocks, finds
// and clears complete rows and columns cell by cell, tests whether a piece fits anywhere, runs
// the end-of-move step, and keeps the item bookkeeping (lists, rockets).
#pragma once

#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/common/Block.h"
#include "game/common/Enums.h"
#include "game/model/RBlock.h"
#include "game/rules/Board.h"

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <vector>

namespace Tilora::Engine {
class Node;
}

namespace Tilora::Game::Play {

class PlayManager;
class BlockController;
class PuzzleController;

class GridManager {
 public:
  using Cells = std::vector<BlockController*>;
  using Lines = std::vector<std::vector<BlockController*>>;

  // Builds the grid under `mainView`: 10 × 10 in Classic, 8 × 8 otherwise, sized to the view.
  GridManager(Engine::Node* mainView, PlayManager* controller);
  GridManager(const GridManager&) = delete;
  GridManager& operator=(const GridManager&) = delete;

  // The cells, indexed [x][y] (x = column from the left, y = row from the bottom).
  const std::vector<std::vector<BlockController*>>& ListBlock() const { return listBlock; }
  // World corners of the panel, and the scales chosen at construction.
  Engine::Vec2 MaxLimit() const { return maxLimit; }
  Engine::Vec2 MinLimit() const { return minLimit; }
  float GridScale() const { return gridScale; }
  Engine::Vec2 BlockScale() const { return blockScale; }
  Engine::Node* Grid() const { return grid; }
  Engine::Template::Ptr TemplateBombEffect() const { return templateBombEffect; }
  void SetTemplateBombEffect(Engine::Template::Ptr t) { templateBombEffect = std::move(t); }

  const Cells& ListFilledBlockEmpty() const { return listFilledBlockEmpty; }
  const Cells& ListBlockTime() const { return listBlockTime; }
  const Cells& ListBlockBomb() const { return listBlockBomb; }
  void AddListFilledBlockEmpty(BlockController* block);
  void RemoveListFilledBlockEmpty(BlockController* block);
  void RemoveListBlockTime(BlockController* block);
  void RemoveListBlockBomb(BlockController* block);

  // Applies saved cells to a fresh grid; records outside the grid or with an unknown colour are
  // skipped.
  void LoadGrid(const std::vector<Model::RBlock>& listDataBlock);

  // Placement and lines.
  // The cells a piece covers with its first block on the cell `targetBlockInGrid`, shown as
  // ghosts of `color`; empty (nothing shown) when a block is off the grid or on a filled cell.
  Cells GetFillBlocks(Engine::Node* targetBlockInGrid, const std::vector<Common::Block>& listBlockInPuzzle,
                      Common::BlockColor color);
  void VirtualFill(const Cells& listFillBlock, Common::BlockColor color);
  // Complete rows and columns through the cells (ghosts count as filled), each cell's row before
  // its column, each line once.
  Lines GetDeleteLines(const Cells& listVirtualFillBlock);
  std::optional<Cells> GetRowBlock(int row) const;
  std::optional<Cells> GetColumnBlock(int column) const;
  // Ghosts become filled and join the item-less filled cells.
  void FillBlock(const Cells& listFillBlock);
  // Starts clearing the lines (first cells at once), shows the combo banner for two or more,
  // empties `listDeleteLines` and returns the line score.
  int DeleteBlock(Lines& listDeleteLines);
  // Clears one line cell by cell, 0.03 s apart.
  Engine::Routine onDeleteBlock(Cells line);
  void GenerateTextCombo(const Lines& listDeleteLines);
  // The filled cells as bit rows, one bit a column (a board of up to 32 × 32).
  using FilledRows = Rules::FilledRows;
  FilledRows Filled() const;
  // Whether the piece fits with its first block on some cell; greys it or not accordingly. The
  // tray tests its pieces against one reading of the board.
  bool CheckPuzzleOnGrid(PuzzleController* puzzle);
  bool CheckPuzzleOnGrid(PuzzleController* puzzle, const FilledRows& filled);
  // The same test on plain offsets, with no look changed.
  bool FitsAnywhere(const std::vector<Common::Block>& offsets) const;
  static bool FitsIn(const FilledRows& filled, const std::vector<Common::Block>& offsets);

  // The rest of a drop once its cells are filled: the lines it completed are cleared and the
  // end-of-move step runs when the clearing has ended, or at once when there are none. Returns
  // the line score.
  int SettleMove(Lines& listDeleteLines);
  // What follows every move once its clearing has ended: the clearing flag off, item pacing, and
  // the no-move test.
  void EndOfMove();

  // Items.
  void GenerateItem();
  bool GenerateRocketItem();
  bool GenerateTimeItem();
  bool GenerateBombItem();
  // Puts an item of `type` on entry `index` of the item-less filled cells.
  void PlaceItem(int index, Common::BlockType type);
  void CountDownAllTimeItem();
  void CountDownAllBombItem();
  void LaunchRocket(Engine::Vec3 position, Common::Block id);
  void onRocketClearBlock(Common::Block blockRocket);
  Engine::Routine onRocketDeleteLine(Cells listBlocks, std::function<void()> onComplete);
  void onChecketDone();

  // What the clearing under way will still empty: every filled cell its line and rocket routines
  // have yet to reach, with the row and column of each rocket among them (it launches when
  // reached); and the seconds of the time items in those cells, bound for the clock.
  struct PendingClear {
    std::set<const BlockController*> cells;
    std::vector<float> timeBonus;
  };
  PendingClear CellsStillToClear() const;

  int MaxChildRocket() const { return maxChildRocket; }
  int ChildRocket() const { return childRocket; }
  // Line routines of the clearing still running (the end-of-move step waits for them).
  int RunningLines() const { return runningLines; }

 private:
  bool GenerateItemOf(Common::BlockType type);
  // The emptiness of a cell, as the rules core asks it; the cells of coordinates.
  std::function<bool(int, int)> IsEmpty() const;
  Cells CellsOf(const std::vector<Common::Block>& ids) const;
  void OnLineDone();
  // Every line and rocket routine of the clearing has ended (or none ran).
  bool ClearingEnded() const { return runningLines == 0 && childRocket == maxChildRocket; }
  void EndOfMoveIfCleared();
  // Clears `cells` in order, the filled ones only, cell k at `step` × k seconds from the start;
  // `onDone` runs after the wait that follows the last cell (at once for none). The one stepped
  // clearing of lines and rocket directions.
  Engine::Routine ClearStepwise(Cells cells, float step, std::function<void()> onDone);

  // The cells of a running line or rocket routine, and the index of the next one it clears.
  struct ClearPath {
    Cells cells;
    std::size_t next = 0;
  };

  PlayManager* controller = nullptr;
  Engine::Node* grid = nullptr;
  std::vector<std::vector<BlockController*>> listBlock;
  Engine::Vec2 maxLimit;
  Engine::Vec2 minLimit;
  float gridScale = 1.f;
  Engine::Vec2 blockScale{1.f, 1.f};
  Cells listFilledBlockEmpty;
  Cells listBlockTime;
  Cells listBlockBomb;
  Engine::Template::Ptr templateComboBonus;
  Engine::Template::Ptr templateRocket;
  Engine::Template::Ptr templateBombEffect;
  int maxChildRocket = 0;
  int childRocket = 0;
  // Line routines of the clearing still running.
  int runningLines = 0;
  // The running line and rocket routines (a routine drops its own entry when it ends).
  std::list<ClearPath> clearPaths;
};

}  // namespace Tilora::Game::Play
