// The continue offer and the ads around the end of a game, headless through the driver: two
// offers per game, the rewarded video that revives with three single blocks (saved at once), the
// toast without network for ads that need it, a video not loaded yet, closing before the reward,
// the listener registry, a Time-mode revive, the interstitial after the game-over screen, one end
// spending one offer, events after the play scene has gone, pauses while an offer or an ad is up,
// and the home screen's native ad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/PanelFade.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/AdsSdkOffline.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/CanvasNativeAds.h"
#include "game/ads/HouseAds.h"
#include "game/common/Const.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/model/GameDataModel.h"
#include "game/setup/GameSetup.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleController.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "game/play/TouchController.h"
#include "support/PlayApp.h"

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::GameManager;
using Common::GameMod;
using Common::GameState;
using nlohmann::json;

// Counts what the rewarded video tells it, and whether a reload was on its way by then.
struct SpyListener : Ads::Admob::IAdInterface {
  std::vector<std::string> calls;
  bool reloadingAtClose = false;
  void onRewardedVideo() override { calls.push_back("rewarded"); }
  void onAdClosed() override {
    calls.push_back("closed");
    reloadingAtClose = AdsSdkOffline::Current()->RewardedLoading();
  }
};

class ContinueTest : public Testing::PlayApp {
 protected:
  static PopupManager* popups() { return play()->PopupManager(); }
  static Ads::Admob* admob() { return Ads::AdManager::Instance()->AdmobHandler(); }
  json State() { return json::parse(Driver("state")); }
  bool Active(const std::string& name) { return json::parse(Driver("find " + name))["active"].get<bool>(); }
  // Shown and not on its way out.
  bool OfferUp() { return PanelFade::IsShown(popups()->PanelContinue()); }
  bool ScreenUp() { return popups()->PanelGameOver()->activeInHierarchy(); }

  // A no-move end, then the 2.4 s to the offer or the screen.
  void EndAndWait() {
    EndByNoMove();
    Frames(kToOffer);
  }
};

TEST_F(ContinueTest, TwoOffersPerGameThenTheEndGoesStraightToTheScreen) {
  StartGame();
  Frames(60);  // the first video and interstitial have loaded
  for (int life : {1, 0}) {
    SCOPED_TRACE(life);
    EndByNoMove();
    Frames(kToOffer - 1);
    EXPECT_FALSE(OfferUp());
    EXPECT_EQ(State()["life"], life + 1);
    Frames(1);
    EXPECT_TRUE(OfferUp());
    EXPECT_FALSE(ScreenUp());
    EXPECT_EQ(State()["life"], life);
    WatchWholeVideo();
    EXPECT_FALSE(OfferUp());
    EXPECT_EQ(State()["status"], 0);
  }
  EndAndWait();
  EXPECT_FALSE(OfferUp());
  EXPECT_TRUE(ScreenUp());
  EXPECT_EQ(State()["life"], 0);
}

TEST_F(ContinueTest, ReviveDealsThreeSingleBlocksAndKeepsTheRest) {
  StartGame();
  Frames(60);
  play()->ScoreManager()->LoadScore(320);
  play()->SetGameLevel(Common::GameLevel::EASY);
  EndAndWait();
  const json before = State();
  ASSERT_TRUE(OfferUp());
  WatchWholeVideo();
  const json after = State();
  EXPECT_EQ(after["status"], 0);
  EXPECT_EQ(after["grid"], before["grid"]);
  EXPECT_EQ(after["score"], 320);
  EXPECT_EQ(after["level"], 1);
  EXPECT_EQ(after["life"], 1);
  ASSERT_EQ(after["tray"].size(), 3u);
  for (const json& piece : after["tray"]) {
    ASSERT_FALSE(piece.is_null());
    EXPECT_EQ(piece["blocks"], json::array({json::array({0, 0})}));
  }
  // The revived game is saved at once, in play again with the life it has left.
  const auto saved = Model::GameDataModel::FromJson(Prefs::GetString(play()->PrefKeySaveGame()));
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->gameOver);
  EXPECT_EQ(saved->life, 1);
  EXPECT_EQ(saved->totalScore, 320);
  ASSERT_EQ(saved->listPuzzle.size(), 3u);
  for (const auto& piece : saved->listPuzzle) EXPECT_EQ(piece.levelId, 0);
}

TEST_F(ContinueTest, DecliningShowsTheScreenAtOnceAndTheInterstitialFollows) {
  StartGame();
  Frames(60);
  play()->SetPrefBestScore(500);
  play()->ScoreManager()->LoadScore(730);
  EndAndWait();
  Driver("click btnClose");
  EXPECT_FALSE(OfferUp());
  EXPECT_TRUE(ScreenUp());
  EXPECT_TRUE(popups()->PopupNewRecord()->activeSelf());
  EXPECT_EQ(json::parse(Driver("prefs"))["0best_score"], 730);
  // The interstitial loaded at start follows over the screen once its opening has played; its
  // close button is always there.
  EXPECT_TRUE(State()["ad"].is_null());
  Driver("wait 1.6");
  EXPECT_EQ(State()["ad"], "interstitial");
  EXPECT_TRUE(Active("btnCloseAd"));
  EXPECT_FALSE(Driver("click btnReplay", true).empty());  // covered by the ad
  Driver("click btnCloseAd");
  EXPECT_TRUE(State()["ad"].is_null());
  EXPECT_TRUE(ScreenUp());
}

// A provider whose ads come over the network, in place of the house ads for one test.
struct NetworkAds : AdsSdkOffline {
  bool NeedsNetwork() const override { return true; }
};
struct NetworkAdsInstalled {
  NetworkAdsInstalled() { AdsSdk::Install(std::make_unique<NetworkAds>()); }
  ~NetworkAdsInstalled() {
    App::Instance().Shutdown();
    AdsSdk::Install(std::make_unique<AdsSdkOffline>());
  }
};

TEST_F(ContinueTest, WithoutNetworkOnlyAdsThatNeedItShowTheToast) {
  // The house ads need no network: the video shows.
  StartGame();
  Frames(60);
  EndAndWait();
  Driver("net 0");
  Driver("click btnWatchVideo");
  EXPECT_EQ(State()["ad"], "rewarded");
  EXPECT_TRUE(State()["toast"].is_null());
  App::Instance().Shutdown();

  // Ads that come over the network: the toast, and the offer stays.
  NetworkAdsInstalled networkAds;
  StartGame();
  Frames(60);
  EndAndWait();
  Driver("net 0");
  Driver("click btnWatchVideo");
  json s = State();
  EXPECT_EQ(s["toast"], "No Internet Connection!");
  EXPECT_TRUE(s["ad"].is_null());
  EXPECT_TRUE(OfferUp());
  EXPECT_EQ(admob()->Listener(PopupManager::REVIVE_KEY), nullptr);
  Driver("net 1");
  Driver("click btnWatchVideo");
  EXPECT_EQ(State()["ad"], "rewarded");
}

TEST_F(ContinueTest, AVideoNotLoadedYetIsAskedForAndTheNextPressShowsIt) {
  StartGame();
  Driver("ads 0");  // the load asked for at start fails
  Frames(60);
  EndAndWait();
  Driver("ads 1");
  Driver("click btnWatchVideo");
  EXPECT_TRUE(State()["ad"].is_null());
  EXPECT_TRUE(OfferUp());
  EXPECT_TRUE(AdsSdkOffline::Current()->RewardedLoading());
  Frames(AdsSdkOffline::LOAD_FRAMES);
  Driver("click btnWatchVideo");
  EXPECT_EQ(State()["ad"], "rewarded");
}

TEST_F(ContinueTest, ClosingBeforeTheRewardKeepsTheOfferAndTheNextVideoRevives) {
  StartGame();
  Frames(60);
  EndAndWait();
  Driver("click btnWatchVideo");
  Driver("wait 4.5");
  Driver("click btnCloseAd");
  Frames(2);
  EXPECT_TRUE(OfferUp());
  EXPECT_EQ(State()["status"], 2);
  EXPECT_FALSE(popups()->IsRewarded());
  Frames(AdsSdkOffline::LOAD_FRAMES);  // the video reloaded after its close
  WatchWholeVideo();
  EXPECT_FALSE(OfferUp());
  EXPECT_EQ(State()["status"], 0);
}

TEST_F(ContinueTest, EventsGoOnceEachToTheLatestRegistrationAfterTheReload) {
  StartGame();
  Frames(60);
  SpyListener first, second, other;
  admob()->RegisterAdmobListener("revive", &first);
  admob()->RegisterAdmobListener("revive", &second);
  ASSERT_TRUE(Ads::AdManager::Instance()->ShowRewardedAd());
  Driver("wait 5");
  // Delivered from the provider's tick, not from inside the close.
  AdsSdkOffline::Current()->CloseScreen();
  EXPECT_TRUE(second.calls.empty());
  Frames(1);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_EQ(second.calls, (std::vector<std::string>{"rewarded", "closed"}));
  EXPECT_TRUE(second.reloadingAtClose);
  // A new key takes every later event; a video closed early sends only the close.
  admob()->RegisterAdmobListener("other", &other);
  Frames(AdsSdkOffline::LOAD_FRAMES);
  ASSERT_TRUE(Ads::AdManager::Instance()->ShowRewardedAd());
  Driver("click btnCloseAd");
  Frames(3);
  EXPECT_EQ(other.calls, (std::vector<std::string>{"closed"}));
  EXPECT_EQ(second.calls.size(), 2u);
  admob()->unregisterAdmobListener("revive");
  admob()->unregisterAdmobListener("other");
}

TEST_F(ContinueTest, TimeModeReviveFillsTheClockAndItRunsAgain) {
  StartGame(GameMod::Time);
  Frames(60);
  play()->TimebarManager()->SetRemainingTime(0.2f);
  Frames(20);  // the clock runs out
  ASSERT_EQ(State()["status"], 2);
  Frames(kToOffer);
  ASSERT_TRUE(OfferUp());
  EXPECT_EQ(popups()->TxtReason()->text(), "Time Up !!!");
  WatchWholeVideo();
  json s = State();
  EXPECT_EQ(s["status"], 0);
  EXPECT_NEAR(s["time"].get<double>(), GameConfig::GAME_TIME, 0.1);
  EXPECT_TRUE(play()->TimebarManager()->AnimatorHourglass()->enabled());
  Frames(60);
  EXPECT_NEAR(State()["time"].get<double>(), GameConfig::GAME_TIME - 1.0, 0.1);
}

TEST_F(ContinueTest, OneEndSpendsOneOfferWhateverElseEndsTheSameMove) {
  StartGame(GameMod::Bomb);
  Frames(60);
  GridManager::Cells all;
  for (const auto& col : grid()->ListBlock())
    for (auto* b : col) all.push_back(b);
  grid()->VirtualFill(all, Common::BlockColor::RED);
  grid()->FillBlock(all);
  // Two bombs blast on this move, and nothing is left in the tray to place.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(grid()->GenerateBombItem());
    auto* bomb = grid()->ListBlockBomb().back();
    grid()->SetCell(bomb->Id(), bomb->Color(), Common::BlockType::BOMB, 0.f, 1);
  }
  tray()->RemoveAllOldPuzzles();
  grid()->EndOfMove();
  ASSERT_EQ(State()["status"], 2);
  Frames(kToOffer);
  EXPECT_TRUE(OfferUp());
  EXPECT_EQ(State()["life"], 1);
  EXPECT_EQ(popups()->TxtReason()->text(), "Bomb Blast !!!");
  Frames(kToOffer);  // no second sequence follows
  EXPECT_TRUE(OfferUp());
  EXPECT_FALSE(ScreenUp());
  EXPECT_EQ(State()["life"], 1);
}

TEST_F(ContinueTest, AReviveLetsGoOfAHeldPieceBeforeThePiecesGo) {
  StartGame();
  Frames(60);
  const json piece = json::parse(Driver("find " + tray()->ListPuzzles()[0]->node()->name()));
  Driver("down " + std::to_string(piece["x"].get<double>()) + " " + std::to_string(piece["y"].get<double>()));
  Driver("move 300 500");
  ASSERT_NE(touch()->PuzzleListener(), nullptr);
  popups()->SetReason(GameConfig::NO_MOVE);
  play()->StartRoutine(popups()->ShowGameOverReason());
  Frames(kToOffer);
  ASSERT_TRUE(OfferUp());
  WatchWholeVideo();
  EXPECT_EQ(touch()->PuzzleListener(), nullptr);
  EXPECT_FALSE(touch()->IsDragging());
  // The next touch reaches none of the pieces that went.
  Driver("tap 360 300");
  Frames(30);
  const json s = State();
  EXPECT_EQ(s["status"], 0);
  for (const json& p : s["tray"]) EXPECT_EQ(p["blocks"].size(), 1u);
}

TEST_F(ContinueTest, AVideoThatEndsAfterThePlaySceneHasGoneReachesNoOne) {
  StartGame();
  Frames(60);
  EndAndWait();
  Driver("click btnWatchVideo");
  Driver("wait 5");
  SceneManager::LoadScene("HomeScene");  // as a home press during the ad would
  Frames(2);
  ASSERT_EQ(PlayManager::Instance(), nullptr);
  EXPECT_EQ(admob()->Listener(PopupManager::REVIVE_KEY), nullptr);
  Driver("click btnCloseAd");
  Frames(3);
  EXPECT_EQ(State()["scene"], "HomeScene");
  EXPECT_TRUE(State()["ad"].is_null());
}

TEST_F(ContinueTest, APauseDuringTheOfferOrTheVideoChangesNothingButThePause) {
  StartGame();
  Frames(60);
  EndAndWait();
  const json offer = State();
  for (const char* line : {"pause", "focus 0", "frames 120", "focus 1", "resume"}) Driver(line);
  json s = State();
  EXPECT_TRUE(OfferUp());
  EXPECT_EQ(s["status"], offer["status"]);
  EXPECT_EQ(s["life"], offer["life"]);
  EXPECT_EQ(s["tray"], offer["tray"]);
  EXPECT_EQ(s["timeScale"], 1);
  // The pause writes the game as ended, its offer still to come.
  const auto saved = Model::GameDataModel::FromJson(Prefs::GetString(play()->PrefKeySaveGame()));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->gameOver);
  EXPECT_EQ(saved->reason, "No Move !!!");
  EXPECT_EQ(saved->life, 2);
  // The video holds its countdown while the app is paused.
  Driver("click btnWatchVideo");
  Driver("wait 2");
  const float left = AdsSdkOffline::Current()->RewardRemaining();
  for (const char* line : {"pause", "focus 0", "wait 10", "focus 1", "resume"}) Driver(line);
  EXPECT_EQ(State()["ad"], "rewarded");
  EXPECT_FLOAT_EQ(AdsSdkOffline::Current()->RewardRemaining(), left);
  Driver("wait 3.1");
  Driver("click btnCloseAd");
  Frames(2);
  EXPECT_EQ(State()["status"], 0);
}

TEST_F(ContinueTest, OneAdsObjectAndOneNativePanelAcrossScenes) {
  GameManager::DestroyInstance();
  Common::GameSetup::Register();
  Boot("HomeScene");
  Frames(AdsSdkOffline::LOAD_FRAMES + 2);
  Ads::AdManager* ads = Ads::AdManager::Instance();
  CanvasNativeAds* native = CanvasNativeAds::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(native, nullptr);
  EXPECT_TRUE(native->PanelNativeAd()->activeInHierarchy());
  const json headline = json::parse(Driver("find txtAdHeadLine"));
  EXPECT_EQ(headline["text"], "Tilora Classic");
  // Shown once: asking again without a new ad changes nothing.
  native->onShowNativeAd();
  EXPECT_FALSE(native->IsNativeLoaded());
  // Its headline starts the mode it advertises; the panel is not drawn outside the home screen.
  GameManager::Instance()->SetGameMod(GameMod::Bomb);
  Driver("click ColliderNativeAd");
  Frames(1);
  EXPECT_EQ(State()["scene"], "PlayScene");
  EXPECT_EQ(State()["mode"], 0);
  EXPECT_FALSE(native->PanelNativeAd()->activeInHierarchy());
  EXPECT_TRUE(State()["opened"].is_null());
  // With the home screen gone, a house ad's tap starts nothing.
  EXPECT_EQ(Ads::HouseAds::Launcher(), nullptr);
  Ads::HouseAds::StartMode(GameMod::Time);
  Frames(1);
  EXPECT_EQ(State()["scene"], "PlayScene");
  EXPECT_EQ(State()["mode"], 0);
  SceneManager::LoadScene("HomeScene");
  Frames(2);
  EXPECT_EQ(Ads::AdManager::Instance(), ads);
  EXPECT_EQ(CanvasNativeAds::Instance(), native);
  EXPECT_TRUE(native->PanelNativeAd()->activeInHierarchy());
  int managers = 0, panels = 0;
  for (auto& n : SceneManager::PersistentRoot()->children()) {
    managers += n->name() == Ads::AdManager::NODE_NAME;
    panels += n->name() == CanvasNativeAds::NODE_NAME;
  }
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(SceneManager::ActiveScene()->root()->FindChild(Ads::AdManager::NODE_NAME), nullptr);
}

}  // namespace
}  // namespace Tilora::Game::Play
