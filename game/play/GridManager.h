// The board on screen: builds and lays out the grid of cells over its panel, shows the game's
// board (the rules core's), previews a dragged piece and the lines it would complete, greys the
// pieces that fit nowhere, and shows what each move did: the cells breaking in the order the
// clearing reaches them, rockets, the combo banner, items and bombs.
#pragma once

#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/common/Block.h"
#include "game/common/Enums.h"
#include "game/model/RBlock.h"
#include "game/rules/Board.h"
#include "game/rules/Game.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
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

  // The board's item lists as the rules core keeps them, as cells: the filled cells without an
  // item (in the order a new item picks from), the time items, the bombs.
  Cells ListFilledBlockEmpty() const;
  Cells ListBlockTime() const;
  Cells ListBlockBomb() const;

  // Restores saved cells on the game's board and shows them; records outside the grid or with an
  // unknown colour are skipped.
  void LoadGrid(const std::vector<Model::RBlock>& listDataBlock);
  // Every cell shows the game's board as it stands (a restored game, a new one, a revive).
  void ShowBoard();
  // A cell of the game's board set by hand (tests, the day's start): filled in `color` with
  // `type` (a time item's seconds, a bomb's moves), and shown.
  void SetCell(Common::Block at, Common::BlockColor color, Common::BlockType type = Common::BlockType::NONE, float seconds = 0.f,
               int bombMoves = 0);

  // Placement and lines (the preview of a dragged piece; the move itself is the rules core's).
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
  // Ghosts become filled blocks of the game's board (a board set up by hand; a drop places its
  // blocks through the rules core's move).
  void FillBlock(const Cells& listFillBlock);
  // The game's filled cells as bit rows, one bit a column (a board of up to 32 × 32).
  using FilledRows = Rules::FilledRows;
  FilledRows Filled() const;
  // Whether the piece fits with its first block on some cell; greys it or not accordingly. The
  // tray tests its pieces against one reading of the board.
  bool CheckPuzzleOnGrid(PuzzleController* puzzle);
  bool CheckPuzzleOnGrid(PuzzleController* puzzle, const FilledRows& filled);
  // The same test on plain offsets, with no look changed.
  bool FitsAnywhere(const std::vector<Common::Block>& offsets) const;
  static bool FitsIn(const FilledRows& filled, const std::vector<Common::Block>& offsets);

  // Shows what a move of the rules core did once its blocks are shown filled: the lines break
  // cell by cell in the order the clearing reached them (rockets flying off as they are met), the
  // combo banner shows for two lines or more, and when the clearing has run its course the end
  // of the move shows (EndOfMoveShown). Without lines the end shows at once.
  void ShowMove(const Rules::MoveResult& move);
  // A clearing still on screen is shown to its end at once (the next move is about to be shown).
  void FinishShowingMove();
  // The end-of-move step run on the game as it stands (a board set up by hand) and shown.
  void EndOfMove();

  // Items.
  void GenerateItem();
  bool GenerateRocketItem();
  bool GenerateTimeItem();
  bool GenerateBombItem();
  // Puts an item of `type` on entry `index` of the item-less filled cells and shows it.
  void PlaceItem(int index, Common::BlockType type);
  // Time mode, each frame of play: the time items show the seconds the game's clock left them,
  // and those that ran out go.
  void CountDownAllTimeItem();
  // The rocket leaving the cell `id` at `position`: its effect and its sound.
  void LaunchRocket(Engine::Vec3 position, Common::Block id);
  void GenerateTextCombo(int lines);

 private:
  // The lines under way of a move being shown: its events from the first cell not yet broken,
  // and the time since the drop.
  struct Clearing {
    Rules::MoveResult move;
    std::size_t next = 0;
    float clock = 0.f;
  };
  bool GenerateItemOf(Common::BlockType type);
  Engine::Routine RunClearing();
  // Breaks the cells due by the clearing's clock; true once the clearing has run its course.
  bool AdvanceClearing();
  // The end of a move on screen: the clearing flag off, the items placed, the bombs counted down
  // (a blast shown), the pieces greyed or not, and the game's end when the move ended it.
  void EndOfMoveShown(const Rules::MoveResult& move);
  // A cell shows the game's cell.
  void ShowCell(BlockController* cell, const Rules::Cell& c);
  // The emptiness of a cell on screen (ghosts count as filled), as the preview asks it; the
  // cells of coordinates.
  std::function<bool(int, int)> IsEmpty() const;
  Cells CellsOf(const std::vector<Common::Block>& ids) const;
  Rules::GameState& Game() const;

  PlayManager* controller = nullptr;
  Engine::Node* grid = nullptr;
  std::vector<std::vector<BlockController*>> listBlock;
  Engine::Vec2 maxLimit;
  Engine::Vec2 minLimit;
  float gridScale = 1.f;
  Engine::Vec2 blockScale{1.f, 1.f};
  Engine::Template::Ptr templateComboBonus;
  Engine::Template::Ptr templateRocket;
  Engine::Template::Ptr templateBombEffect;
  std::optional<Clearing> clearing;
  Engine::RoutineId clearingRoutine = 0;
};

}  // namespace Tilora::Game::Play
