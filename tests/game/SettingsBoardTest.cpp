// The daily board's row in the home screen's settings popup, with the real board client over a
// transport the test answers: with no board the popup is as it always was (and a page's popup
// grows the row once its origin says it has a board); the switch leaves the board, so a queued
// game stays home, and joins it again (asking a name the first time); Rename stores a new name
// and shows it, and a name the board would refuse says why and keeps the old one.
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameManager.h"
#include "game/home/HomeManager.h"
#include "game/home/PopupManager.h"
#include "game/home/PopupSetting.h"
#include "game/online/BoardClient.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"
#include "support/ScriptedBoard.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using namespace Tilora;
using Game::Common::GameManager;
using Game::Home::PopupSetting;
using nlohmann::json;

constexpr const char* kToday = "2027-01-03";
// A day's record as the client keeps it; with no scorer set, the client sends it as it is.
constexpr const char* kRecord = R"({"mode":"daily","day":"2027-01-03","moves":[[0,1,2]]})";

class SettingsBoardTest : public Testing::PlayApp {
 protected:
  // The home screen with `client` (none: no board), the settings popup open.
  void OpenSettings(Game::Online::BoardClient* client) {
    GameManager::DestroyInstance();
    Game::Common::GameSetup::Register(client);
    Boot("HomeScene");
    Driver(std::string("date ") + kToday);
    Driver("frames 1");
    Driver("click btnSetting");
    Driver("wait 0.8");
  }
  static PopupSetting* Settings() {
    return dynamic_cast<PopupSetting*>(Game::Home::HomeManager::Instance()->popupManager->Get(PopupKey::SETTING));
  }
  float CardHeight() { return Settings()->Root()->FindChild("card")->GetComponent<Engine::RectTransform>()->size.y; }
  json Find(const std::string& name) { return json::parse(Driver("find " + name)); }
  bool Shown(const std::string& name) { return Find(name).value("active", false); }
  std::string TextOf(const std::string& name) { return Find(name).value("text", std::string()); }
  bool Typing() { return json::parse(Driver("state"))["typing"].is_string(); }
  // A player already on the board as `name`.
  void Joined(const std::string& name) {
    ASSERT_TRUE(board->client->SetName(name, nullptr));
    board->client->SetOptedIn(true);
    Driver("frames 1");
  }
  Testing::ScriptedTransport& Transport() { return *board->transport; }
  double seconds = 100;  // the client's clock, where a test turns it
  std::unique_ptr<Testing::ScriptedBoard> board = std::make_unique<Testing::ScriptedBoard>();
};

TEST_F(SettingsBoardTest, WithNoBoardThePopupIsAsItWasAndWithOneItGrowsItsRow) {
  OpenSettings(nullptr);
  const float plainHeight = CardHeight();
  const json privacy = Find("btnPrivacy"), music = Find("btnMusic");
  EXPECT_FALSE(Shown("btnBoard"));
  EXPECT_FALSE(Shown("btnRename"));
  TearDown();
  SetUp();

  // A desktop with a board: the row, and the card taller by it; the switches move up and the
  // buttons below move down, so nothing lies over the row.
  OpenSettings(board->client.get());
  EXPECT_EQ(CardHeight(), plainHeight + PopupSetting::BOARD_ROW_HEIGHT);
  EXPECT_TRUE(Shown("btnBoard"));
  EXPECT_TRUE(Shown("btnRename"));
  EXPECT_EQ(TextOf("txtBoardName"), "Not joined");
  const json row = Find("btnBoard");
  EXPECT_LT(Find("btnMusic")["y"].get<float>(), music["y"].get<float>()) << "the switches move up";
  EXPECT_GT(Find("btnPrivacy")["y"].get<float>(), privacy["y"].get<float>()) << "the buttons move down";
  EXPECT_GT(row["y"].get<float>(), Find("btnMusic")["y"].get<float>());
  EXPECT_LT(row["y"].get<float>(), Find("btnPrivacy")["y"].get<float>());
}

TEST_F(SettingsBoardTest, APagesPopupGrowsTheRowOnceItsOriginSaysItHasABoard) {
  Game::Online::BoardSettings settings;
  settings.pageOrigin = true;
  Testing::ScriptedTransport* transport = nullptr;
  Game::Online::BoardClient client(
      [&transport] {
        auto t = std::make_unique<Testing::ScriptedTransport>();
        transport = t.get();
        return t;
      },
      settings);
  OpenSettings(&client);
  const float plainHeight = CardHeight();
  EXPECT_FALSE(Shown("btnBoard")) << "no board until the origin answers";
  ASSERT_NE(transport, nullptr);
  transport->Answer("/api/health", 200, R"({"ok":true,"db":"sqlite"})");
  Driver("frames 2");
  EXPECT_TRUE(Shown("btnBoard"));
  EXPECT_EQ(CardHeight(), plainHeight + PopupSetting::BOARD_ROW_HEIGHT);
  TearDown();
  SetUp();
}

TEST_F(SettingsBoardTest, LeavingKeepsAQueuedGameHomeAndJoiningAgainSendsIt) {
  // The client looks at the network again a second after it found none: its clock is turned here.
  board = std::make_unique<Testing::ScriptedBoard>([this] { return seconds; });
  OpenSettings(board->client.get());
  Joined("Ana");
  EXPECT_EQ(TextOf("txtBoardName"), "Ana");
  // Offline, the day's game waits in the store.
  Driver("net 0");
  board->client->OfferRecord(kToday, kRecord);
  Driver("frames 2");
  ASSERT_EQ(board->client->SubmissionFor(kToday)->state, Game::Online::Submission::State::Queued);

  Driver("click btnBoard");
  EXPECT_FALSE(board->client->OptedIn());
  EXPECT_EQ(TextOf("txtBoardName"), "Not joined");
  EXPECT_EQ(json::parse(Driver("prefs"))[Game::Online::BoardClient::PREF_OPTED_IN], 0) << "stored";
  Driver("net 1");
  seconds += 5;
  Driver("frames 2");
  EXPECT_EQ(Transport().Open("/games"), 0) << "a player who left sends nothing";
  EXPECT_EQ(board->client->SubmissionFor(kToday)->state, Game::Online::Submission::State::Queued);

  // Back on: the name is kept, no prompt, and the game goes.
  Driver("click btnBoard");
  EXPECT_FALSE(Typing());
  EXPECT_TRUE(board->client->OptedIn());
  EXPECT_EQ(TextOf("txtBoardName"), "Ana");
  Driver("frames 2");
  EXPECT_EQ(Transport().Open("/games"), 1);
  EXPECT_NE(Transport().sent.back().body.find("Ana"), std::string::npos) << "under the player's name";
}

TEST_F(SettingsBoardTest, TheSwitchAsksANameTheFirstTimeAndCancellingJoinsNothing) {
  OpenSettings(board->client.get());
  Driver("click btnBoard");
  Driver("wait 0.5");
  ASSERT_TRUE(Typing()) << "the name prompt";
  Driver("key Escape");
  EXPECT_FALSE(Typing());
  EXPECT_FALSE(board->client->OptedIn());
  EXPECT_TRUE(Shown("btnClose")) << "Escape cancelled the prompt, not the settings";

  Driver("click btnBoard");
  Driver("wait 0.5");
  Driver("click btnOK");  // the name offered
  EXPECT_TRUE(board->client->OptedIn());
  EXPECT_EQ(board->client->Name().rfind("Player ", 0), 0u);
  EXPECT_EQ(TextOf("txtBoardName"), board->client->Name());
}

TEST_F(SettingsBoardTest, RenameStoresANewNameAndARefusedOneSaysWhyAndKeepsTheOld) {
  OpenSettings(board->client.get());
  Joined("Ana");
  Driver("click btnRename");
  Driver("wait 0.5");
  ASSERT_TRUE(Typing());
  EXPECT_EQ(json::parse(Driver("state"))["typing"], "Ana") << "the prompt starts from the name";

  // Refused: the prompt's reason, the prompt stays, the old name stands.
  Driver("type <b>");
  Driver("click btnOK");
  EXPECT_FALSE(TextOf("txtWhy").empty());
  EXPECT_TRUE(Typing());
  EXPECT_EQ(board->client->Name(), "Ana");
  EXPECT_EQ(TextOf("txtBoardName"), "Ana");
  Driver("click btnCancel");
  EXPECT_FALSE(Typing());
  EXPECT_EQ(board->client->Name(), "Ana");

  Driver("click btnRename");
  Driver("wait 0.5");
  for (int i = 0; i < 3; ++i) Driver("key Backspace");
  Driver("type Zoë");
  Driver("click btnOK");
  EXPECT_FALSE(Typing());
  EXPECT_EQ(board->client->Name(), "Zoë");
  EXPECT_EQ(json::parse(Driver("prefs"))[Game::Online::BoardClient::PREF_NAME], "Zoë");
  EXPECT_EQ(TextOf("txtBoardName"), "Zoë");
  EXPECT_TRUE(board->client->OptedIn()) << "a new name keeps the player on the board";

  // The longest name of the widest letters still fits its place.
  Driver("click btnRename");
  Driver("wait 0.5");
  for (int i = 0; i < 3; ++i) Driver("key Backspace");
  Driver("type WWWWWWWWWWWWWWWW");
  Driver("click btnOK");
  EXPECT_EQ(TextOf("txtBoardName"), "WWWWWWWWWWWWWWWW");
  Engine::Node* name = Settings()->Root()->FindChild("card")->FindChild("boardRow")->FindChild("txtBoardName");
  EXPECT_LE(name->GetComponent<Engine::Text>()->TextWidth(), name->GetComponent<Engine::RectTransform>()->size.x);
}

}  // namespace
