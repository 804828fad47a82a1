// Every screen whole on every phone shape: the home screen, its popups, the play screen, the
// pause panel, the continue offer, the ad screens and the end cards, each laid out inside the
// screen's safe area with a margin, no two buttons drawn over each other, every button's hit
// area at least 44 points where a phone is smallest, and a landscape phone's board side by side
// with its tray, cells large enough to play.
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Image.h"
#include "game/common/TransformUtils.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/common/GameManager.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/ScoreManager.h"
#include "game/setup/GameSetup.h"
#include "support/DrawnFrame.h"
#include "support/PlayApp.h"
#include "support/ScreenFit.h"
#include "support/ScriptedBoard.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using nlohmann::json;
using Testing::ScreenFit;

// A screen in device pixels, its safe-area insets (top, right, bottom, left) in pixels, and the
// least a button's hit area must be on each side there, pixels (0: not checked).
struct Shape {
  const char* name;
  int w, h;
  Screen::Insets insets{};
  float leastTarget = 0.f;
};

// From 9:21 to 4:3, portrait and landscape; the notched phone at pixel ratio 3 with its insets
// (47 points at the top, 34 at the bottom; on its side, 47 at each side and 21 at the bottom).
const Shape kShapes[] = {
    {"390x844", 390, 844},
    {"412x915", 412, 915},
    {"430x932", 430, 932},
    {"360x800", 360, 800},
    {"360x640 at ratio 2, 44 points a target", 720, 1280, {}, 88.f},
    {"375x667", 375, 667},
    {"1080x2520 (9:21)", 1080, 2520},
    {"768x1024", 768, 1024},
    {"1024x768", 1024, 768},
    {"844x390", 844, 390},
    {"1280x720", 1280, 720},
    {"1170x2532 notched", 1170, 2532, {141.f, 0.f, 102.f, 0.f}},
    {"1170x1992 notched, a browser's page on it", 1170, 1992, {141.f, 0.f, 102.f, 0.f}},
    {"2532x1170 notched, on its side", 2532, 1170, {0.f, 141.f, 63.f, 141.f}},
};

class ScreenShapeTest : public Testing::PlayApp {
 protected:
  void BootHome(const Shape& s) {
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register();
    shape = s;
    Boot("HomeScene", nullptr, s.w, s.h, [in = s.insets] { Screen::SetSafeArea(in); });
    Driver("wait 1");  // the native ad has come in
  }
  void Again() {
    TearDown();
    SetUp();
  }
  // Everything drawn lies inside the safe area, a margin in from its edges, and no two buttons a
  // finger can press are drawn over each other.
  void ExpectWhole(const std::string& screen) {
    SCOPED_TRACE(std::string(shape.name) + ", " + screen);
    const float margin = 0.01f * static_cast<float>(std::min(shape.w, shape.h));
    for (const std::string& line : ScreenFit::Outside(ScreenFit::SafeArea(), margin)) ADD_FAILURE() << "outside the safe area: " << line;
    for (const std::string& line : ScreenFit::OverlappingButtons()) ADD_FAILURE() << line;
    if (ScreenFit::Graphics().empty()) ADD_FAILURE() << "nothing drawn";
    if (shape.leastTarget > 0.f)
      for (const std::string& line : ScreenFit::SmallTargets(shape.leastTarget)) ADD_FAILURE() << "too small to tap: " << line;
  }
  // A popup opened from the home screen, looked at once it has come in, and closed.
  void Popup(const char* opener, const char* name, const char* closer = "btnClose") {
    Driver(std::string("click ") + opener);
    Driver("wait 0.8");
    ExpectWhole(name);
    Driver(std::string("click ") + closer);
    Driver("wait 0.5");
  }
  // The board and the tray, world sprites, lie inside the safe area too.
  void ExpectBoardWhole() {
    const Testing::PixelBox safe = ScreenFit::SafeArea();
    for (const char* name : {"PanelGrid", "PanelPuzzleTaskbar"}) {
      const Bounds b = Testing::DrawnFrame::Box(name);
      EXPECT_GE(b.min.x, safe.x0) << shape.name << ", " << name;
      EXPECT_GE(b.min.y, safe.y0) << shape.name << ", " << name;
      EXPECT_LE(b.max.x, safe.x1) << shape.name << ", " << name;
      EXPECT_LE(b.max.y, safe.y1) << shape.name << ", " << name;
    }
  }
  Shape shape{};
};

TEST_F(ScreenShapeTest, TheHomeScreenAndItsPopupsFitEveryShape) {
  for (const Shape& s : kShapes) {
    BootHome(s);
    ExpectWhole("home");
    Popup("btnSetting", "settings");
    Popup("btnRate", "rating");
    Popup("btnStats", "statistics");
    Driver("click btnStats");
    Driver("wait 0.8");
    Popup("btnReset", "statistics' reset question", "btnCancel");
    Driver("click btnClose");
    Driver("wait 0.5");
    Popup("btnDaily", "calendar");
    Again();
  }
}

TEST_F(ScreenShapeTest, ThePlayScreenItsPanelsTheOfferTheAdsAndTheCardsFitEveryShape) {
  for (const Shape& s : kShapes) {
    BootHome(s);
    Driver("click btnClassic");
    Driver("wait 1");
    ExpectWhole("play");
    ExpectBoardWhole();
    Driver("click btnPause");
    Driver("wait 0.6");
    ExpectWhole("pause panel");
    Driver("click btnResume");
    Driver("wait 0.5");

    play()->SetPrefBestScore(10);
    play()->ScoreManager()->LoadScore(300);
    EndByNoMove();
    Frames(kToOffer);
    Driver("wait 0.8");
    ExpectWhole("continue offer");
    Driver("click btnWatchVideo");
    Driver("wait 1.5");
    ASSERT_EQ(json::parse(Driver("state"))["ad"], "rewarded") << s.name;
    ExpectWhole("rewarded ad");
    Driver("wait 4");
    ExpectWhole("rewarded ad, reward earned");
    Driver("click btnCloseAd");
    Driver("wait 1");

    EndByNoMove();
    Frames(kToOffer);
    Driver("wait 0.5");
    Driver("click btnClose");
    for (int f = 0; f < 300 && json::parse(Driver("state"))["ad"].is_null(); ++f) Frames(1);
    Driver("wait 0.8");
    ASSERT_EQ(json::parse(Driver("state"))["ad"], "interstitial") << s.name;
    ExpectWhole("interstitial");
    Driver("click btnCloseAd");
    Driver("wait 0.5");
    ExpectWhole("new-record card");

    Driver("click btnReplay");
    Driver("wait 0.5");
    play()->SetLife(0);
    EndByNoMove();
    Frames(kToOffer);
    Driver("wait 1.6");
    ExpectWhole("game-over card");
    Again();
  }
}

TEST_F(ScreenShapeTest, TheDaysResultCardFitsEveryShape) {
  for (const Shape& s : kShapes) {
    BootHome(s);
    Driver("date 2026-12-25");
    Driver("click btnDaily");
    Driver("wait 0.5");
    Driver("click btnPlayDaily");
    Driver("wait 1");
    ExpectWhole("the day's game");
    ExpectBoardWhole();
    play()->ScoreManager()->LoadScore(120);
    EndByNoMove();
    Driver("wait 4");
    ExpectWhole("the day's result card");
    Again();
  }
}

// With a board server: the card grown for today's board before the player joins and with the
// rank and rows, the name popup, and the whole board's popup.
TEST_F(ScreenShapeTest, TheDaysBoardTheNamePopupAndTheWholeBoardFitEveryShape) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back(i % 3 ? "Player " + std::to_string(i) : "WWWWWWWWWWWWWWWW");
  for (const Shape& s : kShapes) {
    Testing::ScriptedBoard board;
    Common::GameManager::DestroyInstance();
    Common::GameSetup::Register(board.client.get());
    shape = s;
    Boot("HomeScene", nullptr, s.w, s.h, [in = s.insets] { Screen::SetSafeArea(in); });
    Driver("wait 1");
    Driver("date 2027-01-03");
    Driver("click btnDaily");
    Driver("wait 0.5");
    Driver("click btnPlayDaily");
    Driver("wait 1");
    play()->ScoreManager()->LoadScore(120);
    EndByNoMove();
    Driver("wait 4");
    ExpectWhole("the day's card with its board, not joined");
    Driver("click btnJoinBoard");
    Driver("wait 0.8");
    ExpectWhole("the name popup");
    Driver("click btnOK");
    Driver("frames 2");
    board.transport->Answer("/games", 200, R"({"score":120,"rank":2,"players":340,"beat":0.73,"best":120})");
    Driver("frames 2");
    board.transport->Answer("/2027-01-03/board", 200, Testing::BoardAnswer("2027-01-03", 340, names, 2, 0.73));
    Driver("frames 2");
    ExpectWhole("the day's card with its rank and rows");
    Driver("click btnBoardTop");
    Driver("wait 0.8");
    ExpectWhole("the whole board");
    Driver("click btnClose");
    Driver("wait 0.5");
    TearDown();
    SetUp();
  }
}

// A phone on its side, 390 points high: the board at the left, its tray and score bar beside it,
// Classic's cells (the smallest board's) at least 32 points; portrait keeps the tray below.
TEST_F(ScreenShapeTest, ALandscapePhonePlaysSideBySideWithCellsLargeEnoughToPlay) {
  struct Case {
    Shape shape;
    bool sideBySide;
    float leastCell;  // pixels
  };
  const Case cases[] = {{{"844x390", 844, 390}, true, 32.f},
                        {{"2532x1170 notched, on its side", 2532, 1170, {0.f, 141.f, 63.f, 141.f}}, true, 96.f},
                        {{"390x844", 390, 844}, false, 32.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.name);
    BootHome(c.shape);
    Driver("click btnClassic");
    Driver("wait 0.5");
    const auto& cells = grid()->ListBlock();
    auto centre = [](const BlockController* b) { return Camera::main()->WorldToScreenPoint(b->node()->position()); };
    const float pitch = centre(cells[1][0]).x - centre(cells[0][0]).x;
    EXPECT_GE(pitch, c.leastCell) << "a cell's side, pixels";
    const Bounds board = Testing::DrawnFrame::Box("PanelGrid"), tray = Testing::DrawnFrame::Box("PanelPuzzleTaskbar");
    const Bounds bar = Testing::DrawnFrame::Box("PanelScoreTaskbar");
    if (c.sideBySide) {
      EXPECT_GT(tray.min.x, board.max.x) << "the tray beside the board";
      EXPECT_GT(bar.min.x, board.max.x) << "the score bar beside the board";
      EXPECT_LT(bar.max.y, tray.min.y) << "the score bar above the tray";
    } else {
      EXPECT_GT(tray.min.y, board.max.y) << "the tray below the board";
    }
    Again();
  }
}

// The ad screen's backdrop (its decorative blocks) keeps its own shape on every screen and still
// covers it: in landscape it is cut, never stretched.
TEST_F(ScreenShapeTest, TheAdScreensBackdropKeepsItsShapeAndCoversTheScreen) {
  for (const Shape& s : {Shape{"844x390", 844, 390}, Shape{"390x844", 390, 844}, Shape{"1024x768", 1024, 768}}) {
    SCOPED_TRACE(s.name);
    BootHome(s);
    Driver("click btnClassic");
    Driver("wait 1");
    EndByNoMove();
    Frames(kToOffer);
    Driver("wait 0.5");
    Driver("click btnWatchVideo");
    Driver("wait 1");
    ASSERT_EQ(json::parse(Driver("state"))["ad"], "rewarded");
    Node* backdrop = Utils::TransformUtils::GetTransformRecursive(SceneManager::PersistentRoot(), "imgBackdrop");
    ASSERT_NE(backdrop, nullptr);
    const auto* image = backdrop->GetComponent<Image>();
    ASSERT_TRUE(image && image->sprite());
    const Bounds drawn = TransformBounds(backdrop->LocalToWorld(), image->drawnRect());
    const Vec2 art = image->sprite()->pixelSize();
    EXPECT_NEAR(drawn.size().x / drawn.size().y, art.x / art.y, 0.01f) << "drawn at the art's own aspect";
    const Vec3 lo = Camera::main()->ScreenToWorldPoint({0, 0, 0});
    const Vec3 hi = Camera::main()->ScreenToWorldPoint({static_cast<float>(s.w), static_cast<float>(s.h), 0});
    EXPECT_LE(drawn.min.x, lo.x + 1e-3f);
    EXPECT_LE(drawn.min.y, lo.y + 1e-3f);
    EXPECT_GE(drawn.max.x, hi.x - 1e-3f);
    EXPECT_GE(drawn.max.y, hi.y - 1e-3f);
    Again();
  }
}

}  // namespace
}  // namespace Tilora::Game::Play
