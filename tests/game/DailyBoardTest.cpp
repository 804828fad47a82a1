// "Today's board" on the daily result card, in the real app with the real board client over a
// transport the test answers: no server leaves the card as it was; joining asks a name (refused
// names say why) and sends the day's record; the card walks from sending to the rank and share
// the server gave, or says the board refused the game or that it waits offline; the whole top
// 100 pages by ten with a tab for the day before; long names are cut to their column; the keys
// and a controller confirm and cancel the name.
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/GameManager.h"
#include "game/common/TransformUtils.h"
#include "game/online/BoardClient.h"
#include "game/play/DailyBoardPanel.h"
#include "game/play/DailyManager.h"
#include "game/play/PlayManager.h"
#include "game/play/ScoreManager.h"
#include "game/setup/GameSetup.h"
#include "support/PlayApp.h"
#include "support/ScriptedBoard.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using namespace Tilora;
using Game::Common::GameManager;
using Game::Utils::TransformUtils;
using nlohmann::json;

constexpr const char* kToday = "2027-01-03";
constexpr const char* kYesterday = "2027-01-02";
const std::string kWideName = "WWWWWWWWWWWWWWWW";  // the longest name, of the widest letters

class DailyBoardTest : public Testing::PlayApp {
 protected:
  // The day's card on 2027-01-03 with `client` (none: no board at all), its game ended with no
  // piece that fits.
  void ToTheCard(Game::Online::BoardClient* client) {
    GameManager::DestroyInstance();
    Game::Common::GameSetup::Register(client);
    Boot("HomeScene");
    Driver(std::string("date ") + kToday);
    Driver("frames 1");
    Driver("click btnDaily");
    Driver("wait 0.5");
    Driver("click btnPlayDaily");
    Driver("wait 1");
    play()->ScoreManager()->LoadScore(120);
    EndByNoMove();
    Driver("wait 4");
    ASSERT_TRUE(play()->Daily()->ResultShown());
  }
  Engine::Node* Card() { return play()->Daily()->Result(); }
  std::string TextOf(const std::string& name) {
    json j = json::parse(Driver("find " + name));
    return j.value("active", false) ? j.value("text", std::string()) : std::string("(not shown)");
  }
  bool Shown(const std::string& name) { return json::parse(Driver("find " + name)).value("active", false); }
  json State() { return json::parse(Driver("state")); }
  // The card's section after its boards were asked: today's answered with `answer`.
  void AnswerToday(const std::string& answer) {
    Transport().Answer(std::string("/api/daily/") + kToday + "/board", 200, answer);
    Driver("frames 2");
  }
  // Joins the board with the name offered (the first time, through the name popup).
  void Join() {
    Driver("click btnJoinBoard");
    Driver("wait 0.5");
    ASSERT_TRUE(State()["typing"].is_string()) << "the name popup is being typed into";
    Driver("click btnOK");
    Driver("frames 2");
  }
  Testing::ScriptedTransport& Transport() { return *board->transport; }
  std::unique_ptr<Testing::ScriptedBoard> board = std::make_unique<Testing::ScriptedBoard>();
};

TEST_F(DailyBoardTest, WithNoServerTheCardIsAsItWasAndTheBoardIsNotThere) {
  // No client at all, and a client with no server set: the same card, no section, nothing asked.
  Game::Online::BoardSettings settings;
  auto noServer = std::make_unique<Game::Online::BoardClient>([] { return std::unique_ptr<Engine::HttpTransport>(); }, settings);
  for (Game::Online::BoardClient* client : {static_cast<Game::Online::BoardClient*>(nullptr), noServer.get()}) {
    SCOPED_TRACE(client ? "a client with no server" : "no client");
    ToTheCard(client);
    EXPECT_FALSE(Shown("txtBoardTitle"));
    EXPECT_FALSE(Shown("btnBoardTop"));
    Engine::Node* popup = TransformUtils::GetTransformRecursive(Card(), "PopupDaily");
    EXPECT_EQ(popup->GetComponent<Engine::RectTransform>()->size.y, 760.f) << "the card keeps its size";
    EXPECT_EQ(TransformUtils::GetTransformRecursive(Card(), "btnReplay")->localPosition().y, -262.f) << "and its buttons";
    TearDown();
    SetUp();
  }
}

TEST_F(DailyBoardTest, JoiningAsksANameSendsTheDaysGameAndShowsTheRankTheServerGave) {
  ToTheCard(board->client.get());
  EXPECT_EQ(TextOf("txtBoardTitle"), "TODAY'S BOARD");
  EXPECT_TRUE(Shown("btnJoinBoard")) << "nothing goes on the board before the player asks";
  EXPECT_EQ(Transport().Open("/games"), 0);
  ASSERT_EQ(Transport().Open(std::string("/api/daily/") + kToday + "/board"), 1);
  EXPECT_EQ(Transport().Open(std::string("/api/daily/") + kYesterday + "/board"), 1);
  AnswerToday(Testing::BoardAnswer(kToday, 3, {"Ana", "Olu", kWideName}));

  Driver("click btnJoinBoard");
  Driver("wait 0.5");
  const std::string offered = State()["typing"].get<std::string>();
  EXPECT_EQ(offered.rfind("Player ", 0), 0u) << "a name is offered: " << offered;
  // A name the board would refuse is refused here, with the reason, and the popup stays.
  Driver("type <b>");
  Driver("click btnOK");
  EXPECT_FALSE(TextOf("txtWhy").empty());
  EXPECT_TRUE(State()["typing"].is_string());
  EXPECT_FALSE(board->client->OptedIn());
  for (int i = 0; i < 3; ++i) Driver("key Backspace");
  Driver("type Zoë");
  Driver("click btnOK");
  Driver("frames 2");
  EXPECT_TRUE(State()["typing"].is_null()) << "the popup and its field are gone";
  EXPECT_EQ(board->client->Name(), offered + "Zoë");

  // The day's record goes, once the player has joined.
  Driver("frames 2");
  EXPECT_EQ(TextOf("txtBoardLine"), "Sending\u2026");
  EXPECT_TRUE(Shown("imgSpinner"));
  const Engine::HttpRequest sent = Transport().Answer(std::string("/api/daily/") + kToday + "/games", 200,
                                                           R"({"score":120,"rank":2,"players":3,"beat":0.5,"best":120})");
  const json body = json::parse(sent.body);
  EXPECT_EQ(body["name"], offered + "Zoë");
  EXPECT_EQ(json::parse(body["record"].is_string() ? body["record"].get<std::string>() : body["record"].dump()),
            json::parse(Driver("record")))
      << "the record the driver prints";
  Driver("frames 2");
  EXPECT_EQ(TextOf("txtBoardTitle"), "TODAY'S BOARD  \u00B7  #2 of 3");
  EXPECT_EQ(TextOf("txtBoardLine"), "Better than 50 % of today's players");
  EXPECT_FALSE(Shown("imgSpinner"));

  // The day's rows are asked again, now with the player among them, whose row is lit.
  AnswerToday(Testing::BoardAnswer(kToday, 3, {"Ana", offered + "Zoë", kWideName}, 2, 0.5));
  std::vector<std::string> names;
  std::vector<bool> lit;
  for (const auto& row : TransformUtils::GetTransformRecursive(Card(), "boardRows")->children()) {
    names.push_back(TransformUtils::GetTextRecursive(row.get(), "txtName")->text());
    lit.push_back(TransformUtils::GetTransformRecursive(row.get(), "imgYou")->activeSelf());
  }
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "Ana");
  EXPECT_EQ(lit, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(names[1], offered + "Zoë");
  ASSERT_GT(names[2].size(), 3u);
  EXPECT_EQ(names[2].substr(names[2].size() - 3), "\u2026") << "a name too wide for its column is cut: " << names[2];
  EXPECT_EQ(kWideName.rfind(names[2].substr(0, names[2].size() - 3), 0), 0u);
  const Engine::Text* cut = TransformUtils::GetTextRecursive(TransformUtils::GetTransformRecursive(Card(), "boardRows")->GetChild(2), "txtName");
  EXPECT_LE(cut->TextWidth(), cut->node()->GetComponent<Engine::RectTransform>()->size.x) << "and fits its column";
}

// What the card says when the game is not on the board (yet).
TEST_F(DailyBoardTest, TheCardSaysWhyAGameIsNotOnTheBoard) {
  struct Case {
    const char* what;
    int status;
    const char* body;
    const char* line;
    const char* note;
  };
  const Case cases[] = {
      {"refused", 422, R"({"error":"Move 3 does not fit on the board."})", "Not on the board", "Move 3 does not fit on the board."},
      {"offline", 0, "", "Offline", "Your score goes on the board once you are back online."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToTheCard(board->client.get());
    Join();
    Transport().Answer(std::string("/api/daily/") + kToday + "/games", c.status, c.body);
    Driver("frames 2");
    EXPECT_EQ(TextOf("txtBoardLine"), c.line);
    EXPECT_EQ(TextOf("txtBoardNote1") + (TextOf("txtBoardNote2").empty() ? "" : " " + TextOf("txtBoardNote2")), c.note);
    EXPECT_FALSE(Shown("btnJoinBoard"));
    TearDown();
    SetUp();
    board = std::make_unique<Testing::ScriptedBoard>();
  }
}

TEST_F(DailyBoardTest, TheWholeBoardPagesByTenWithATabForTheDayBefore) {
  ToTheCard(board->client.get());
  std::vector<std::string> names;
  for (int i = 0; i < 25; ++i) names.push_back("P" + std::to_string(i + 1));
  AnswerToday(Testing::BoardAnswer(kToday, 340, names));
  Driver("click btnBoardTop");
  Driver("wait 0.5");
  EXPECT_EQ(TextOf("txtTitle"), "Today's board");
  EXPECT_EQ(TextOf("txtPage"), "1 \u2013 10 of 25");
  EXPECT_FALSE(Shown("btnPrev"));
  Driver("click btnNext");
  Driver("click btnNext");
  EXPECT_EQ(TextOf("txtPage"), "21 \u2013 25 of 25");
  EXPECT_FALSE(Shown("btnNext"));
  int rows = 0;
  // The popup's rows, under the canvas beside the card.
  for (const auto& row : TransformUtils::GetTransformRecursive(Card()->parent(), "rows")->children())
    if (row->activeSelf()) {
      EXPECT_EQ(TransformUtils::GetTextRecursive(row.get(), "txtRank")->text(), std::to_string(21 + rows));
      ++rows;
    }
  EXPECT_EQ(rows, 5);

  Driver("click btnTabYesterday");
  EXPECT_EQ(TextOf("txtTitle"), "Yesterday's board");
  EXPECT_EQ(TextOf("txtStatus"), "Loading\u2026");
  Transport().Answer(std::string("/api/daily/") + kYesterday + "/board", 200, Testing::BoardAnswer(kYesterday, 0, {}));
  Driver("frames 2");
  EXPECT_EQ(TextOf("txtStatus"), "No games on this day yet");
  EXPECT_EQ(TextOf("txtPage"), "");
  // Escape closes it, as Back does.
  Driver("key Escape");
  EXPECT_FALSE(play()->Daily()->Board()->BoardOpen());
  EXPECT_TRUE(play()->Daily()->ResultShown());
}

TEST_F(DailyBoardTest, TheNameIsConfirmedAndCancelledFromTheKeysAndAController) {
  ToTheCard(board->client.get());
  Driver("click btnJoinBoard");
  Driver("wait 0.5");
  // Typing keys are the field's: M types, it does not turn the music off.
  const json before = State()["audio"];
  Driver("key M");
  EXPECT_EQ(State()["audio"]["musicDb"], before["musicDb"]);
  Driver("key Escape");
  EXPECT_TRUE(State()["typing"].is_null());
  EXPECT_FALSE(play()->Daily()->Board()->PromptOpen());
  EXPECT_FALSE(board->client->OptedIn()) << "cancelled: nothing goes on the board";
  EXPECT_TRUE(board->client->Name().empty());

  Driver("click btnJoinBoard");
  Driver("wait 0.5");
  Driver("pad a");  // a controller takes the name offered
  EXPECT_FALSE(play()->Daily()->Board()->PromptOpen());
  EXPECT_TRUE(board->client->OptedIn());
  EXPECT_EQ(board->client->Name().rfind("Player ", 0), 0u);
}

TEST(DailyBoardText, TheShareLineSaysTheShareOfTheDaysPlayersBeaten) {
  using Game::Play::DailyBoardPanel;
  EXPECT_EQ(DailyBoardPanel::ShareLine(0.7312, 340, true), "Better than 73 % of today's players");
  EXPECT_EQ(DailyBoardPanel::ShareLine(0.012, 340, false), "Better than 1 % of the day's players");
  EXPECT_EQ(DailyBoardPanel::ShareLine(0.996, 340, true), "Better than 99 % of today's players");
  EXPECT_EQ(DailyBoardPanel::ShareLine(1, 340, true), "Ahead of every other player today");
  EXPECT_EQ(DailyBoardPanel::ShareLine(1.5, 2, false), "Ahead of every other player that day") << "a share out of range is held in";
  EXPECT_EQ(DailyBoardPanel::ShareLine(0, 1, true), "The first on today's board");
}

}  // namespace
