// The bot's rules model, whose every answer decides whether the bot calls a move of the game
// wrong: drops, lines and rocket chains, the fit test at walls and blocks, levels by score; and
// the bot stopping at a game that breaks a rule.
#include <gtest/gtest.h>

#include "BotPlayer.h"
#include "DriverPipe.h"
#include "RulesModel.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Tilora::Bot;

namespace {

// The first string is the top row, y = n - 1, so the drawing reads as the board looks. Fewer than
// n rows leave the lower part empty: the single row of the "no line" case is y = 7 of 8. Each
// string needs at least n characters.
Board FromRows(int n, const std::vector<std::string>& rowsTopFirst) {
  // '.' empty, a digit a filled cell of that colour, 'R' a filled cell carrying a rocket.
  Board b(n);
  for (int r = 0; r < static_cast<int>(rowsTopFirst.size()); ++r) {
    const int y = n - 1 - r;
    for (int x = 0; x < n; ++x) {
      char c = rowsTopFirst[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)];
      if (c == '.') continue;
      // A rocket cell gets colour 0, as its letter leaves no room for a digit.
      b.at(x, y) = Cell{kFilled, c == 'R' ? 0 : c - '0', c == 'R' ? kRocket : kNoItem, 0};
    }
  }
  return b;
}

// The blocks are offsets from (0, 0), growing right or up, so the drop position is the bar's left
// or lower end.
Piece Bar(int length, bool vertical, int color = 3) {
  Piece p;
  p.color = color;
  for (int i = 0; i < length; ++i) p.blocks.emplace_back(vertical ? 0 : i, vertical ? i : 0);
  return p;
}

}  // namespace

TEST(BotModel, DropsScoreTheirBlocksAndLines) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    Piece piece;
    int x, y;
    int lines, score, cleared, rockets;
  };
  // Scores are the blocks placed plus the line score: 1 + 10 for one line, 1 + 100 for two. The
  // crossing clears 8 + 8 - 1 = 15 cells. In the last case the row's 8 cells include the rocket at
  // (2, 0), whose column holds one more at (2, 7), whose row holds the block at (7, 7): 10 cells,
  // 2 rockets and still one line.
  const std::vector<Case> cases = {
      {"no line", {"........"}, Bar(3, false), 0, 0, 0, 3, 0, 0},
      {"one row", {"........", "........", "........", "........", "........", "........", "........", "111.1111"}, Bar(1, false), 3, 0, 1, 11, 8, 0},
      {"a row and a column crossing, their shared cell cleared once",
       {"...2....", "...2....", "...2....", "...2....", "...2....", "...2....", "...2....", "111.1111"}, Bar(1, false), 3, 0, 2, 101, 15, 0},
      {"a rocket in the row empties its column too, scoring nothing more",
       {"..3.....", "..3.....", "........", "........", "........", "........", "........", "11R.1111"}, Bar(1, false), 3, 0, 1, 11, 10, 1},
      {"a rocket set off by a rocket",
       {"..R....3", "........", "........", "........", "........", "........", "........", "11R.1111"}, Bar(1, false), 3, 0, 1, 11, 10, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Board board = FromRows(8, c.rows);
    // Drop is tried only where the piece fits, so a badly drawn case stops here and not as a
    // confusing score.
    ASSERT_TRUE(Rules::Fits(board, c.piece.blocks, c.x, c.y));
    const DropOutcome d = Rules::Drop(board, c.piece, c.x, c.y);
    EXPECT_EQ(d.lines, c.lines);
    EXPECT_EQ(d.score, c.score);
    EXPECT_EQ(d.cleared, c.cleared);
    EXPECT_EQ(d.rockets, c.rockets);
    // Ties the returned board to the reported count: in the crossing case 14 filled cells plus 1
    // placed less 15 cleared leaves 0.
    EXPECT_EQ(d.board.FilledCount(), board.FilledCount() + static_cast<int>(c.piece.blocks.size()) - c.cleared);
  }
  EXPECT_EQ(Rules::LineScore(6), 900);
  EXPECT_EQ(Rules::LineScore(7), 900) << "more lines than the table score as its last entry";
}

TEST(BotModel, FitTestStopsAtWallsAndFilledCells) {
  // Column 0 and the top row are filled, which leaves a 7 by 7 hole at x 1 to 7, y 0 to 6. A bar
  // of 7 just fits in it; started at x = 2 it would reach x = 8, outside the board.
  const Board board = FromRows(8, {"11111111", "1.......", "1.......", "1.......", "1.......", "1.......", "1.......", "1......."});
  EXPECT_TRUE(Rules::Fits(board, Bar(7, false).blocks, 1, 0));
  EXPECT_FALSE(Rules::Fits(board, Bar(8, false).blocks, 0, 0)) << "on a filled cell";
  EXPECT_FALSE(Rules::Fits(board, Bar(7, false).blocks, 2, 0)) << "past the right wall";
  EXPECT_FALSE(Rules::Fits(board, Bar(2, true).blocks, 3, -1)) << "below the grid";
  EXPECT_TRUE(Rules::FitsAnywhere(board, Bar(7, true).blocks));
  EXPECT_FALSE(Rules::FitsAnywhere(board, Bar(8, true).blocks));
}

TEST(BotModel, LevelRisesPastEachThreshold) {
  // The pairs sit on both sides of each threshold, so a comparison that let 250 itself rise a
  // level would fail.
  const std::vector<std::pair<int, int>> table = {{0, 0}, {250, 0}, {251, 1}, {500, 1}, {501, 2}, {750, 2}, {751, 3}, {1000, 3}, {1001, 4}, {99999, 4}};
  for (auto [score, level] : table) EXPECT_EQ(Rules::LevelFor(score), level) << "score " << score;
}

// A stand-in game that answers every `state` with a fixture, the first one before the drop and
// the second after it: the bot must stop at the move that breaks a rule.
class BotAgainstFixture : public ::testing::Test {
 protected:
  // The process id keeps test programs running at the same time out of each other's folder. Tests
  // within one process share the name, but TearDown removes the folder after each.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tilora-bot-test-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Game(const std::string& before, const std::string& after) {
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the script can be run.
    std::ofstream(dir / "before.json") << before << "\n";
    std::ofstream(dir / "after.json") << after << "\n";
    const auto script = dir / "game.sh";
    std::ofstream(script) << "#!/bin/sh\nn=0\nwhile read -r cmd; do\n  case \"$cmd\" in\n    state) if [ $n -eq 0 ]; then cat '"
                          << (dir / "before.json").string() << "'; else cat '" << (dir / "after.json").string()
                          << "'; fi ;;\n    drag*) n=1 ;;\n  esac\ndone\n";
    // A newly written file is not executable, and the script has to be started as a program.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
  }
  // Builds the state on one line, as the script answers a command with one line of JSON. Only the
  // values a test varies are parameters; the second counter stays 0. Each cell entry starts with
  // its x and y.
  static std::string State(int score, const std::string& cells, const std::string& tray, int rocketCounter) {
    return R"({"scene":"PlayScene","mode":0,"status":0,"level":0,"life":2,"effect":false,"score":)" + std::to_string(score) +
           R"(,"grid":{"size":10,"cells":[)" + cells + R"(]},"tray":[)" + tray + R"(],"counters":[)" + std::to_string(rocketCounter) +
           R"(,0],"time":null,"ad":null})";
  }
  static std::string Single(int color) {
    return R"({"level":0,"id":0,"color":)" + std::to_string(color) + R"(,"angle":0,"blocks":[[0,0]],"selectable":true,"held":false})";
  }
};

TEST_F(BotAgainstFixture, AcceptsARightMoveAndStopsAtAWrongScore) {
  const std::string tray = Single(1) + "," + Single(2) + "," + Single(3);
  const std::string before = State(0, "", tray, 0);
  // The bot's first choice on an empty board: slot 0 into the corner (0, 0), most wall contact.
  const std::string trayAfter = Single(2) + "," + Single(3) + "," + Single(4);
  {
    // The right outcome of dropping one block: score 1, slot 0 taken out with the other pieces
    // moved up, a new piece last, and the rocket counter gone from 0 to 1.
    DriverPipe pipe(Game(before, State(1, "[0,0,2,1,0,0]", trayAfter, 1)), {});
    // This State() comes before any drag, so the bot starts from the first fixture.
    BotPlayer bot(pipe, pipe.State());
    EXPECT_TRUE(bot.PlayMove());
    EXPECT_EQ(bot.result().moves, 1);
  }
  // Differs from the accepted move in the score alone, so the mismatch can only come from there.
  DriverPipe pipe(Game(before, State(2, "[0,0,2,1,0,0]", trayAfter, 1)), {});
  BotPlayer bot(pipe, pipe.State());
  try {
    bot.PlayMove();
    FAIL() << "a drop of one block scoring 2 passed";
  } catch (const ModelMismatch& e) {
    EXPECT_NE(std::string(e.what()).find("scores 2, expected 1"), std::string::npos) << e.what();
  }
}

TEST_F(BotAgainstFixture, StopsAtACellNoDropFilledAndAShiftedTray) {
  const std::string tray = Single(1) + "," + Single(2) + "," + Single(3);
  const std::string before = State(0, "", tray, 0);
  struct Case {
    const char* what;
    std::string after;
    const char* message;
  };
  // Each case breaks one thing and keeps the score right at 1. In the second, slot 0 holds the
  // piece of colour 3 where closing up would bring colour 2.
  const std::vector<Case> cases = {
      {"an extra cell", State(1, "[0,0,2,1,0,0],[5,5,2,1,0,0]", Single(2) + "," + Single(3) + "," + Single(4), 1), "cell (5,5) is filled"},
      {"the tray not closed up", State(1, "[0,0,2,1,0,0]", Single(3) + "," + Single(2) + "," + Single(4), 1), "slot 0 holds"},
      {"a rocket counter that did not count", State(1, "[0,0,2,1,0,0]", Single(2) + "," + Single(3) + "," + Single(4), 0), "rocket counter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DriverPipe pipe(Game(before, c.after), {});
    BotPlayer bot(pipe, pipe.State());
    try {
      bot.PlayMove();
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "passed";
    } catch (const ModelMismatch& e) {
      // The message is checked too, so a stop for some other reason does not count as a pass.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}
