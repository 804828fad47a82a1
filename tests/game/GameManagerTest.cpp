// The app-wide state: stored switches with their defaults and the exactly-1 rule, the mode in
// memory, and creation on first access with the audio and the four piece groups.
#include "engine/assets/Template.h"
#include "engine/prefs/Prefs.h"
#include "game/audio/AudioManager.h"
#include "game/common/BlockPrefs.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "engine/assets/Resources.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <fstream>

using Tilora::Engine::Prefs;
using Tilora::Game::Common::GameManager;
using Tilora::Game::Common::GameMod;

namespace {

// The manager is a single instance that can outlive a test. It is destroyed on both sides of each
// test so that its in-memory mode and loaded pieces do not leak into the next one, and each test
// sees it created on first access.
class GameManagerTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    GameManager::DestroyInstance();
    Tilora::Game::Common::GameSetup::Register();
  }
  void TearDown() override {
    // The manager goes first, while the app it was created in is still up.
    GameManager::DestroyInstance();
    HeadlessApp::TearDown();
  }
};

TEST_F(GameManagerTest, FreshStoreReadsMusicAndSoundOnNoStarsAndClassic) {
  Boot("EmptyForGameManager", [](Tilora::Engine::Scene&) {});
  GameManager* gm = GameManager::Instance();
  EXPECT_TRUE(gm->IsMusicOn());
  EXPECT_TRUE(gm->IsSoundOn());
  EXPECT_EQ(gm->StarCount(), 0);
  EXPECT_EQ(gm->GameMod(), GameMod::Classic);
  // The mode is changed before the store is inspected, so the empty store covers this write as
  // well as the default reads above.
  gm->SetGameMod(GameMod::Bomb);
  EXPECT_EQ(gm->GameMod(), GameMod::Bomb);
  EXPECT_TRUE(Prefs::All().empty()) << "the mode is not stored, and reads store nothing";
}

TEST_F(GameManagerTest, OnlyAStoredOneIsOnAndWritesStoreOneOrZero) {
  Boot("EmptyForGameManager", [](Tilora::Engine::Scene&) {});
  GameManager* gm = GameManager::Instance();
  // 2, -1 and 100 would all pass a plain non-zero test, yet must read as off.
  for (int stored : {2, 0, -1, 100}) {
    Prefs::SetInt("is_music_on", stored);
    Prefs::SetInt("is_sound_on", stored);
    EXPECT_FALSE(gm->IsMusicOn()) << stored;
    EXPECT_FALSE(gm->IsSoundOn()) << stored;
  }
  // The loop left 100 in the store, which reads as off, so the negation switches music on and
  // stores 1.
  gm->SetIsMusicOn(!gm->IsMusicOn());
  // The fallback of -9 is a value the setter does not write, so a missing key cannot pass for a
  // stored one.
  EXPECT_EQ(Prefs::GetInt("is_music_on", -9), 1);
  gm->SetIsSoundOn(false);
  EXPECT_EQ(Prefs::GetInt("is_sound_on", -9), 0);
  gm->SetStarCount(4);
  EXPECT_EQ(Prefs::GetInt("star_count", 0), 4);
  EXPECT_EQ(gm->StarCount(), 4);
  // Reads go to the store every time: nothing is cached.
  Prefs::SetInt("star_count", 2);
  EXPECT_EQ(gm->StarCount(), 2);
  // The old helpers read the same store.
  using Tilora::Game::Utils::BlockPrefs;
  // Asked with both fallbacks, an absent key must return whichever it was given.
  EXPECT_TRUE(BlockPrefs::GetBool("absent", true));
  EXPECT_FALSE(BlockPrefs::GetBool("absent", false));
  BlockPrefs::SetClassicHighScore(77);
  EXPECT_EQ(Prefs::GetInt("com.block.CLASSIC_HIGH_SCORE", 0), 77);
}

TEST_F(GameManagerTest, ReadingTheAudioFirstCreatesTheManagerWithClipsAndFourGroups) {
  Boot("EmptyForGameManager", [](Tilora::Engine::Scene&) {});
  // No manager exists at this point, so asking for the audio has to create it; the groups are read
  // from that same manager afterwards.
  auto* audio = GameManager::InstanceAudio();
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(audio->musicGamePlay, nullptr);
  const auto& groups = GameManager::Instance()->ListAllPuzzle();
  ASSERT_EQ(groups.size(), 4u);
  for (const auto& g : groups) EXPECT_FALSE(g.empty());
  // The span is rows plus columns, so a single block counts 1 + 1 = 2.
  EXPECT_EQ(GameManager::PieceSpan(*groups[0][0]), 2) << "template 0 of the first group is the one-block piece";
  for (const auto& g : groups)
    for (const auto& t : g) EXPECT_LE(GameManager::PieceSpan(*t), GameConfig::MAX_PIECE_SPAN) << t->path();
}

TEST_F(GameManagerTest, PieceSpanCountsRowsPlusColumns) {
  Boot("EmptyForGameManager", [](Tilora::Engine::Scene&) {});
  // A span of 7 is over the limit, which is why the load test further down reuses this piece.
  EXPECT_EQ(GameManager::PieceSpan(*Tilora::Engine::Template::Load("Test/WidePiece")), 7);
  // Without blocks there are no rows or columns to count, and the call throws instead of returning
  // a span.
  EXPECT_THROW(GameManager::PieceSpan(*Tilora::Engine::Template::Load("Test/Folder/a_first")), std::runtime_error)
      << "a piece without blocks";
}

}  // namespace

namespace {

// AddPieceTemplate must run before the first access to the manager, because the piece folders are
// read when it is created.
class GameManagerLoadTest : public GameManagerTest {
 protected:
  // An extra asset root whose piece folder adds one template to the real ones.
  void AddPieceTemplate(const std::string& folder, const std::string& file, const std::string& json) {
    std::filesystem::create_directories(extra_.path / "Resources" / folder);
    std::ofstream(extra_.path / "Resources" / folder / file) << json;
    // The file is written before the roots are switched, and the usual roots stay in the list so
    // that the real pieces are still found.
    Tilora::Engine::Resources::SetRoots({extra_.path, TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  }
  void TearDown() override {
    GameManagerTest::TearDown();
    // The roots are global: left as they were, later tests would still search this test's extra
    // folder.
    Tilora::Engine::Resources::SetRoots({TILORA_TEST_ASSETS, TILORA_SOURCE_ASSETS, TILORA_GEN_ASSETS});
  }
  Tilora::Testing::TempDir extra_;
};

TEST_F(GameManagerLoadTest, APieceSpanningMoreThanSixRowsAndColumnsFailsAtLoadNamingIt) {
  Boot("EmptyForGameManager", [](Tilora::Engine::Scene&) {});
  std::ifstream wide(std::string(TILORA_TEST_ASSETS) + "/Resources/Test/WidePiece.json");
  // The empty braces are a default iterator, which marks the end of the stream, so the whole file
  // is copied.
  AddPieceTemplate("Play/Puzzle/Level3", "zz_Wide.json", std::string(std::istreambuf_iterator<char>(wide), {}));
  try {
    // The first access in this test, so it creates the manager and loads the added piece with the
    // rest.
    GameManager::Instance();
    FAIL() << "a too wide piece was accepted";
  } catch (const std::runtime_error& e) {
    // The message must carry the resource path, folder included and extension left off, so that
    // whoever added the piece can find it.
    EXPECT_NE(std::string(e.what()).find("Play/Puzzle/Level3/zz_Wide"), std::string::npos) << e.what();
  }
}

}  // namespace
