// The mode table as the game reads it: every row a mode of its own, named by `--play`, started
// from its home button and played by its row: board size, countdown bar, item and its pacing,
// best score and save keys, mode tag.
#include "engine/core/Node.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/ModeTable.h"
#include "game/common/TransformUtils.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "support/PlayApp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

using Tilora::Engine::Node;
using Tilora::Engine::Prefs;
using Tilora::Game::Common::BlockType;
using Tilora::Game::Common::GameManager;
using Tilora::Game::Common::ModeRules;
using Tilora::Game::Common::ModeTable;
using Tilora::Game::Utils::TransformUtils;
using nlohmann::json;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(ModeTable, EveryRowIsAModeOfItsOwnWithItsOwnKeysButtonAndName) {
  // A row copied without changing a key would make two modes share a saved game or a best score.
  std::set<int> modes;
  std::set<std::string> names, saves, bests, buttons;
  for (const ModeRules& row : ModeTable::All()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(modes.insert(static_cast<int>(row.mode)).second);
    EXPECT_TRUE(names.insert(Lower(row.name)).second);
    EXPECT_TRUE(saves.insert(row.saveKey).second);
    EXPECT_TRUE(bests.insert(row.bestScoreKey).second);
    EXPECT_TRUE(buttons.insert(row.homeButton).second);
    EXPECT_EQ(&ModeTable::Of(row.mode), &row);
    EXPECT_EQ(ModeTable::Named(Lower(row.name)), &row);
    EXPECT_GT(row.gridSize, 0);
    EXPECT_EQ(row.item == BlockType::NONE, row.itemMoves == 0) << "an item comes with its pacing";
  }
  EXPECT_EQ(ModeTable::Named("Classic"), nullptr) << "names are taken in lower case only";
  EXPECT_EQ(ModeTable::Named(""), nullptr);
  EXPECT_EQ(&ModeTable::Of(static_cast<Tilora::Game::Common::GameMod>(99)), &ModeTable::All().front());
}

class ModeTableTest : public Tilora::Testing::PlayApp {
 protected:
  // The home screen with `prefs` stored, and a fresh app-wide state.
  void StartHome(const json& prefs) {
    GameManager::DestroyInstance();
    Tilora::Game::Common::GameSetup::Register();
    std::filesystem::create_directories(dataDir);
    std::ofstream(dataDir / "prefs.json") << prefs.dump();
    Boot("HomeScene");
    Frames(1);
  }
  json State() { return json::parse(Driver("state")); }
};

TEST_F(ModeTableTest, EveryRowStartsFromItsHomeButtonAndPlaysByItsRow) {
  for (const ModeRules& row : ModeTable::All()) {
    SCOPED_TRACE(row.name);
    StartHome({{row.bestScoreKey, 1234}});
    Node* button = TransformUtils::GetTransformRecursive(scene().root(), row.homeButton);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(TransformUtils::GetTextRecursive(button, "txtBest")->text(), "Best 1,234");

    Driver(std::string("click ") + row.homeButton);
    Frames(1);
    const json state = State();
    ASSERT_EQ(state["scene"], "PlayScene");
    EXPECT_EQ(state["mode"], static_cast<int>(row.mode));
    EXPECT_EQ(state["grid"]["size"], row.gridSize);
    EXPECT_EQ(state["best"], 1234);
    EXPECT_EQ(state["time"].is_null(), !row.countdown);
    EXPECT_EQ(TransformUtils::GetTextRecursive(play()->ScoreManager()->ModeTag(), "txtMode")->text(), row.name);

    // The move that reaches the item's pacing places the mode's item on the one filled cell.
    auto* cell = grid()->ListBlock()[0][0];
    grid()->VirtualFill({cell}, Tilora::Game::Common::BlockColor::BLUE);
    grid()->FillBlock({cell});
    tray()->SetOtherMoveCount(std::max(row.itemMoves - 1, 0));
    grid()->EndOfMove();
    EXPECT_EQ(cell->Type(), row.item);
    EXPECT_EQ(tray()->OtherMoveCount(), 0);

    // Leaving the app saves under the mode's own key.
    Driver("pause");
    EXPECT_NE(Prefs::GetString(row.saveKey, ""), "");
    TearDown();
    SetUp();
  }
}

}  // namespace
