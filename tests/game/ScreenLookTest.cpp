// The screens as they are drawn, read back from rendered frames: weighted labels solid inside
// their glyphs; popups and ad screens that fade in and out as a whole, texts and buttons with them;
// the interstitial only once the game-over card's opening has played.
#include "engine/anim/PanelFade.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/Text.h"
#include "game/common/Const.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/TransformUtils.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/ScoreManager.h"
#include "support/DrawnFrame.h"
#include "support/PlayApp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using nlohmann::json;
using Testing::DrawnFrame;
using Testing::Rgb8;

constexpr int kToOffer = 144;  // frames from a no-move end to the offer or the game-over card

class ScreenLookTest : public Testing::PlayApp {
 protected:
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool active = false;
  };
  // The screen box (pixels, origin top-left) of the node named `name` drawn on top, as it is now.
  Box Find(const std::string& name) {
    const json j = json::parse(Driver("find " + name));
    Box b;
    b.active = j["active"].get<bool>();
    if (!b.active) return b;
    const float x = j["x"], y = j["y"], w = j["w"], h = j["h"];
    b.x0 = static_cast<int>(std::floor(x - w / 2)), b.y0 = static_cast<int>(std::floor(y - h / 2));
    b.x1 = static_cast<int>(std::ceil(x + w / 2)), b.y1 = static_cast<int>(std::ceil(y + h / 2));
    return b;
  }
  // The runs of `rgb` across the middle of the glyphs of the label named `name`, in a fresh frame.
  DrawnFrame::Runs LabelRuns(const std::string& name, Rgb8 rgb) {
    const Box b = Find(name);
    EXPECT_TRUE(b.active) << name;
    return b.active ? DrawnFrame().AcrossTheMiddle(rgb, b.x0, b.y0, b.x1, b.y1) : DrawnFrame::Runs{};
  }
  // How white the white label `name` is drawn now: the least channel of its whitest pixel, among
  // the pixels of its box that were not white in `before`. 255 where it is drawn opaque; less
  // while it fades in or out; 0 when it is not there.
  int PeakWhite(const std::string& name, const DrawnFrame& before) {
    const Box b = Find(name);
    if (!b.active) return 0;
    const DrawnFrame now;
    int peak = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, now.height()); ++y)
      for (int x = std::max(b.x0, 0); x < std::min(b.x1, now.width()); ++x) {
        const Rgb8 was = before.At(x, y);
        if (std::min({was.r, was.g, was.b}) >= 200) continue;
        const Rgb8 c = now.At(x, y);
        peak = std::max(peak, static_cast<int>(std::min({c.r, c.g, c.b})));
      }
    return peak;
  }
  // PeakWhite frame by frame, starting with the frame drawn now.
  std::vector<int> FadeTrace(const std::string& name, const DrawnFrame& before, int frames) {
    std::vector<int> trace;
    for (int f = 0; f < frames; ++f, Frames(1)) trace.push_back(PeakWhite(name, before));
    return trace;
  }
  // A label fading in from the frame drawn now (its first, nearly clear, which is the ground for
  // the next ones): blended in the frames after it, opaque once it has come in.
  void ExpectFadeIn(const std::string& name, const std::string& what) {
    const DrawnFrame first;
    for (int f = 1; f <= 2; ++f) {
      Frames(1);
      EXPECT_LT(PeakWhite(name, first), 235) << what << ", frame " << f << ": drawn opaque while it fades in";
    }
    Frames(38);
    EXPECT_GE(PeakWhite(name, first), 245) << what << ": drawn whole once it is in";
  }
  void BootHome() {
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register();
    Boot("HomeScene");
    Driver("wait 1");  // the native ad has come in
  }
  static Play::PopupManager* popups() { return play()->PopupManager(); }
  // Watches a panel go, frame by frame: it fades out when a frame draws its label neither whole
  // nor gone and it ends switched off (rather than going in one frame).
  struct FadeOut {
    Node* root;
    Text* label;
    bool between = false;
    FadeOut(Node* r, const char* name)
        : root(r), label(Utils::TransformUtils::GetTransformRecursive(r, name)->GetComponent<Text>()) {}
    void Sample() {
      const float a = root->activeInHierarchy() ? label->drawnAlpha() : 0.f;
      between = between || (a > 0.1f && a < 0.9f);
    }
    bool Faded() const { return between && !root->activeSelf(); }
  };
};

// The score and the best score of a new game both read "0": one run of their fill colour per
// stroke of the glyph, where a hollow glyph shows two (its contour) with the outline's dark between.
TEST_F(ScreenLookTest, TheScoreBarsWeightedNumbersAreSolid) {
  StartGame();
  Frames(30);
  struct Case {
    const char* label;
    Rgb8 fill;
  };
  for (const Case& c : {Case{"txtScore", {255, 255, 255}}, Case{"txtBestScore", {0xFF, 0xC8, 0x3D}}}) {
    ASSERT_EQ(json::parse(Driver(std::string("find ") + c.label))["text"], "0") << c.label;
    EXPECT_EQ(LabelRuns(c.label, c.fill).count, 2) << c.label;
  }
}

// A score counting up and its "+N" popping in and out draw from glyphs made once: frame by frame
// the label's text and size change, and once the glyphs of a first count and pop are made, a
// second one draws every frame without rasterising a glyph.
TEST_F(ScreenLookTest, ACountingScoreAndItsPoppingPointsRasteriseNoGlyphsFrameByFrame) {
  StartGame();
  Frames(30);
  auto countAndPop = [this] {
    const auto before = GlyphAtlas::rasterised();
    play()->ScoreManager()->GenerateScore({0.f, 0.f, 0.f}, 250);
    for (int f = 0; f < 120; ++f) {
      Frames(1);
      std::string error;
      EXPECT_TRUE(App::Instance().RenderFrameOffscreen(error)) << error;
    }
    EXPECT_EQ(json::parse(Driver("find txtScore"))["text"], std::to_string(play()->ScoreManager()->TotalScore()));
    return GlyphAtlas::rasterised() - before;
  };
  EXPECT_GT(countAndPop(), 0u) << "the first count makes its glyphs";
  EXPECT_EQ(countAndPop(), 0u) << "the second draws from them";
}

// The settings and rating popups fade in and out whole: their titles are blended while they come
// in and while they go (not a card drawn opaque that shrinks and vanishes in one frame).
TEST_F(ScreenLookTest, HomePopupsFadeInAndOutAsAWhole) {
  BootHome();
  for (const char* opener : {"btnSetting", "btnRate"}) {
    SCOPED_TRACE(opener);
    const DrawnFrame before;
    Driver(std::string("click ") + opener);
    ExpectFadeIn("txtTitle", opener);
    Driver("click btnClose");
    EXPECT_EQ(json::parse(Driver("state"))["popup"], nullptr) << "closed from the press on";
    const std::vector<int> out = FadeTrace("txtTitle", before, 20);
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int w) { return w > 40 && w < 235; })) << "blended on its way out";
    EXPECT_FALSE(Find(opener == std::string("btnSetting") ? "PopupSetting" : "PopupRating").active) << "gone once it has faded";
  }
}

// The continue offer, the rewarded ad over it, the pause panel and the interstitial over the
// new-record card come in whole, their labels blended with them; they fade out as they go.
TEST_F(ScreenLookTest, TheOfferAndTheAdScreensFadeInAndOutAsAWhole) {
  StartGame();
  Frames(60);  // the first video and interstitial have loaded
  play()->SetPrefBestScore(10);
  play()->ScoreManager()->LoadScore(300);
  EndByNoMove();
  Frames(kToOffer);
  ASSERT_TRUE(popups()->PanelContinue()->activeInHierarchy());
  ExpectFadeIn("txtTitle", "the offer's title");

  Driver("click btnWatchVideo");
  ASSERT_EQ(json::parse(Driver("state"))["ad"], "rewarded");
  ExpectFadeIn("txtCountdown", "the rewarded ad's countdown");
  Driver("wait 5");
  Node* adScreen = Utils::TransformUtils::GetTransformRecursive(SceneManager::PersistentRoot(), "AdScreen");
  ASSERT_NE(adScreen, nullptr);
  Driver("click btnCloseAd");
  EXPECT_TRUE(json::parse(Driver("state"))["ad"].is_null()) << "closed from the press on";
  FadeOut ad(adScreen, "txtRewardState"), offer(popups()->PanelContinue(), "txtTitle");
  for (int f = 0; f < 20; ++f, Frames(1)) ad.Sample(), offer.Sample();
  EXPECT_TRUE(ad.Faded()) << "the ad screen fades out";
  EXPECT_TRUE(offer.Faded()) << "the offer fades out as the game comes back";
  ASSERT_EQ(json::parse(Driver("state"))["status"], 0);

  // The pause panel comes in and goes the same way.
  Driver("click btnPause");
  ExpectFadeIn("txtTitle", "the pause panel's title");
  Driver("click btnPause");
  FadeOut pause(play()->ScoreManager()->PanelPause(), "txtTitle");
  for (int f = 0; f < 20; ++f, Frames(1)) pause.Sample();
  EXPECT_TRUE(pause.Faded()) << "the pause panel fades out as the game resumes";

  // The end after the revive: declined, so the new-record card; its interstitial fades in.
  EndByNoMove();
  Frames(kToOffer);
  Driver("click btnClose");
  for (int f = 0; f < 200 && json::parse(Driver("state"))["ad"].is_null(); ++f) Frames(1);
  ASSERT_EQ(json::parse(Driver("state"))["ad"], "interstitial");
  ExpectFadeIn("txtHeadline", "the interstitial's headline");
}

// The interstitial waits for the new-record card's opening: never over its first second, then
// once for the card shown, and not again within the ads' cap over the next card.
TEST_F(ScreenLookTest, TheInterstitialFollowsTheCardsOpeningOncePerCardWithinTheCap) {
  StartGame();
  Frames(60);  // the interstitial has loaded
  play()->SetPrefBestScore(10);
  play()->ScoreManager()->LoadScore(300);
  play()->SetLife(0);
  EndByNoMove();
  Frames(kToOffer);
  ASSERT_TRUE(popups()->PopupNewRecord()->activeInHierarchy());
  const int opening = static_cast<int>(std::lround(Common::Const::delayShowInterstitial * 60.f));
  EXPECT_GE(opening, 60) << "never over the card's first second";
  for (int f = 0; f < opening - 1; ++f) {
    ASSERT_TRUE(json::parse(Driver("state"))["ad"].is_null()) << "frame " << f << " of the card";
    Frames(1);
  }
  EXPECT_NEAR(popups()->PopupNewRecord()->localScale().x, 1.f, 1e-3f) << "the card's opening has played";
  Frames(2);
  EXPECT_EQ(json::parse(Driver("state"))["ad"], "interstitial");
  Driver("click btnCloseAd");
  Driver("wait 3");
  EXPECT_TRUE(json::parse(Driver("state"))["ad"].is_null()) << "one interstitial for the card";

  // A replay that ends at once: its game-over card comes within the cap, so no interstitial.
  Driver("click btnReplay");
  Frames(2);
  play()->SetLife(0);
  EndByNoMove();
  Frames(kToOffer);
  ASSERT_TRUE(popups()->PopupGameOver()->activeInHierarchy());
  Driver("wait 3");
  EXPECT_TRUE(json::parse(Driver("state"))["ad"].is_null()) << "capped";
}

// The home screen's native ad card comes in blended, not in one frame.
TEST_F(ScreenLookTest, TheNativeAdCardFadesIn) {
  Common::GameManager::DestroyInstance();
  Common::GameSetup::Register();
  Boot("HomeScene");
  for (int f = 0; f < 120 && !Find("txtAdHeadLine").active; ++f) Frames(1);
  ASSERT_TRUE(Find("txtAdHeadLine").active) << "the native ad never came";
  ExpectFadeIn("txtAdHeadLine", "the native ad's headline");
}

}  // namespace
}  // namespace Tilora::Game::Play
