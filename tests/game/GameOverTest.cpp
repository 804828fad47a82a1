// The game-over screen of the play scene, headless: the new-record rule and the stored best, the
// screen's timing after a no-move end, and its replay and home buttons.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioManager.h"
#include "game/common/GameConfig.h"
#include "game/common/GameManager.h"
#include "game/setup/GameSetup.h"
#include "game/common/TransformUtils.h"
#include "game/play/BlockController.h"
#include "game/play/GridManager.h"
#include "game/play/PlayManager.h"
#include "game/play/PopupManager.h"
#include "game/play/PuzzleManager.h"
#include "game/play/ScoreManager.h"
#include "game/play/TimebarManager.h"
#include "support/PlayApp.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;
using Common::BlockColor;
using Common::GameManager;
using Common::GameMod;
using Common::GameState;
using nlohmann::json;

class GameOverTest : public Testing::PlayApp {
 protected:
  static PopupManager* popups() { return play()->PopupManager(); }
  static std::string Label(const char* name) {
    return Utils::TransformUtils::GetTextRecursive(popups()->PanelGameOver(), name)->text();
  }
};

TEST_F(GameOverTest, NewRecordOnlyWhenTheTotalBeatsTheStoredBest) {
  StartGame();
  auto* audio = GameManager::InstanceAudio();
  struct Case {
    int stored, total;
    bool record;
  };
  for (Case c : {Case{0, 120, true}, Case{0, 0, false}, Case{500, 500, false}, Case{500, 499, false},
                 Case{500, 730, true}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " / " + std::to_string(c.total));
    play()->SetPrefBestScore(c.stored);
    play()->ScoreManager()->LoadScore(c.total);
    popups()->ShowPopupGameOver();
    EXPECT_TRUE(popups()->PanelGameOver()->activeInHierarchy());
    EXPECT_EQ(popups()->PopupNewRecord()->activeSelf(), c.record);
    EXPECT_EQ(popups()->PopupGameOver()->activeSelf(), !c.record);
    EXPECT_EQ(Sounding(audio->clipNewRecord), c.record);
    EXPECT_EQ(Sounding(audio->clipGameOver), !c.record);
    const int best = c.record ? c.total : c.stored;
    EXPECT_EQ(play()->PrefBestScore(), best);
    if (c.record) {
      EXPECT_EQ(Label("txtNewScore"), std::to_string(c.total));
    } else {
      EXPECT_EQ(Label("txtScore"), std::to_string(c.total));
      EXPECT_EQ(Label("txtBestScore"), std::to_string(best));
    }
    // The stop silences both jingles before the next case.
    popups()->StopSound();
    Frames(1);
    EXPECT_FALSE(Sounding(audio->clipNewRecord));
    EXPECT_FALSE(Sounding(audio->clipGameOver));
  }
  // The best is stored under the mode's own key.
  EXPECT_EQ(json::parse(Driver("prefs"))["0best_score"], 730);
}

TEST_F(GameOverTest, ScreenFollowsTheBannerAndReplayDealsANewGameWithMusic) {
  StartGame();
  auto* audio = GameManager::InstanceAudio();
  audio->playGameMusic();
  play()->ScoreManager()->LoadScore(40);
  play()->SetLife(0);  // no continue left: the screen follows the banner
  EndByNoMove();
  Frames(72 + 71);
  EXPECT_FALSE(popups()->PanelGameOver()->activeInHierarchy());
  EXPECT_TRUE(popups()->PanelGameOverReason()->activeInHierarchy());
  EXPECT_TRUE(Sounding(audio->musicGamePlay));
  Frames(1);  // 2.4 s after the trigger
  EXPECT_TRUE(popups()->PanelGameOver()->activeInHierarchy());
  EXPECT_FALSE(popups()->PanelGameOverReason()->activeInHierarchy());
  EXPECT_TRUE(popups()->PopupNewRecord()->activeSelf());
  EXPECT_EQ(json::parse(Driver("find txtReason"))["text"], "No Move !!!");
  EXPECT_FALSE(Sounding(audio->musicGamePlay));
  // The interstitial that follows the screen's opening closes; then the screen takes the touch,
  // not the board or the bar.
  Driver("wait 1.6");
  Driver("click btnCloseAd");
  Driver("click btnReplay");
  Frames(1);
  const json s = json::parse(Driver("state"));
  EXPECT_EQ(s["scene"], "PlayScene");
  EXPECT_EQ(s["status"], 0);
  EXPECT_EQ(s["score"], 0);
  EXPECT_TRUE(s["grid"]["cells"].empty());
  EXPECT_FALSE(popups()->PanelGameOver()->activeSelf());
  EXPECT_TRUE(Sounding(audio->musicGamePlay));
  EXPECT_FALSE(Sounding(audio->clipNewRecord));
}

// The screen opens once: from its first drawn frame the backdrop is dimmed and the popup is
// already scaling in, and it grows steadily to full size without starting over.
TEST_F(GameOverTest, ScreenOpensOnceWithTheBackdropDimmedFromItsFirstFrame) {
  StartGame();
  play()->SetLife(0);
  EndByNoMove();
  Node* panel = popups()->PanelGameOver();
  Frames(72);
  // The banner's ribbon stands whole on the screen.
  const Bounds ribbon = panel->parent()->FindChild("PanelGameOverReason")->FindChild("banner")
                            ->GetComponent<RectTransform>()->worldBounds();
  EXPECT_GE(ribbon.min.x, -play()->CamWidth() * 0.5f);
  EXPECT_LE(ribbon.max.x, play()->CamWidth() * 0.5f);
  for (int f = 0; f < 80 && !panel->activeInHierarchy(); ++f) Frames(1);
  ASSERT_TRUE(panel->activeInHierarchy());
  Node* popup = popups()->PopupNewRecord()->activeSelf() ? popups()->PopupNewRecord() : popups()->PopupGameOver();
  auto* dim = panel->FindChild("imgDim")->GetComponent<Graphic>();
  float last = popup->localScale().x;
  EXPECT_LT(last, 1.f) << "the first frame shows the start of the scale-in, not the whole popup";
  for (int f = 0; f < 40; ++f) {
    ASSERT_TRUE(panel->activeInHierarchy());
    EXPECT_GT(dim->drawnAlpha(), 0.3f) << "frame " << f;
    EXPECT_GE(popup->localScale().x, last - 0.05f) << "frame " << f << ": the popup starts over";
    last = popup->localScale().x;
    Frames(1);
  }
  EXPECT_NEAR(last, 1.f, 1e-3f);
}

// Both looks of the screen leave room to breathe: the buttons are clear tap targets apart from
// each other and inside the card, and the reason line stands clear of the title and the crown.
TEST_F(GameOverTest, PopupsKeepTheirButtonsApartInsideTheCardAndTheReasonClear) {
  float gap = 0.f;  // six of the canvas's pixels, in world units
  auto box = [](Node* node) { return node->GetComponent<RectTransform>()->worldBounds(); };
  auto apart = [&gap](const Bounds& a, const Bounds& b) {
    return a.max.x + gap <= b.min.x || b.max.x + gap <= a.min.x || a.max.y + gap <= b.min.y ||
           b.max.y + gap <= a.min.y;
  };
  StartGame();
  for (bool record : {false, true}) {
    SCOPED_TRACE(record ? "new record" : "game over");
    play()->SetPrefBestScore(record ? 0 : 900);
    play()->ScoreManager()->LoadScore(record ? 1234 : 40);
    popups()->ShowPopupGameOver();
    Frames(60);  // the scale-in is over
    Node* panel = popups()->PanelGameOver();
    Node* popup = record ? popups()->PopupNewRecord() : popups()->PopupGameOver();
    ASSERT_TRUE(popup->activeInHierarchy());
    Node* reason = Utils::TransformUtils::GetTransformRecursive(panel, "txtReason");
    const Bounds card = box(popup);
    gap = 6.f * card.size().x / popup->GetComponent<RectTransform>()->size.x;
    std::vector<std::pair<std::string, Bounds>> buttons;
    for (const char* name : {"btnReplay", "btnHome", "btnShare", "btnRate"})
      buttons.emplace_back(name, box(Utils::TransformUtils::GetTransformRecursive(panel, name)));
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Bounds& b = buttons[i].second;
      EXPECT_TRUE(b.min.x >= card.min.x + gap && b.max.x <= card.max.x - gap &&
                  b.min.y >= card.min.y + gap && b.max.y <= card.max.y - gap)
          << buttons[i].first << " reaches the card's edge";
      for (size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_TRUE(apart(b, buttons[j].second)) << buttons[i].first << " touches " << buttons[j].first;
    }
    std::vector<Node*> above{popup->FindChild("txtTitle")};
    if (record) {
      Node* rays = popup->FindChild("imgRays");
      rays->SetLocalRotation(0.f);  // the glow is a disc spinning about its centre: measure it upright
      above.push_back(rays);
      above.push_back(popup->FindChild("imgCrown"));
    }
    for (Node* n : above) EXPECT_TRUE(apart(box(reason), box(n))) << "the reason runs into " << n->name();
    popups()->StopSound();
    panel->SetActive(false);
  }
}

TEST_F(GameOverTest, HomeButtonLoadsTheHomeScene) {
  StartGame();
  play()->SetPrefBestScore(900);
  play()->SetLife(0);
  EndByNoMove();
  Frames(144 + 96);  // the screen, then the interstitial after its opening
  ASSERT_TRUE(popups()->PopupGameOver()->activeSelf());
  Driver("click btnCloseAd");
  Driver("click btnHome");
  Frames(1);
  EXPECT_EQ(json::parse(Driver("state"))["scene"], "HomeScene");
  EXPECT_EQ(PlayManager::Instance(), nullptr);
  EXPECT_FALSE(Sounding(GameManager::InstanceAudio()->clipGameOver));
}

// The mean brightness (gamma-encoded luma, 0 to 1) of the play screen as drawn now, where the
// popups' own cards and banner do not cover it: the board and bars under the dims.
float ScreenBrightness() {
  std::string error;
  EXPECT_TRUE(App::Instance().RenderFrameOffscreen(error)) << error;
  const SDL_Surface* frame = App::Instance().offscreen();
  PopupManager* popups = PlayManager::Instance()->PopupManager();
  std::vector<std::array<int, 4>> covered;  // x0, y0, x1, y1 in pixels from the top left
  for (Node* n : {popups->PanelGameOverReason()->FindChild("banner"), popups->PanelContinue()->FindChild("card"),
                  popups->PopupGameOver(), popups->PopupNewRecord(), popups->PanelGameOver()->FindChild("content")}) {
    if (!n || !n->activeInHierarchy()) continue;
    const Bounds b = n->GetComponent<RectTransform>()->worldBounds();
    const Vec3 lo = Camera::main()->WorldToScreenPoint({b.min.x, b.min.y, 0.f});
    const Vec3 hi = Camera::main()->WorldToScreenPoint({b.max.x, b.max.y, 0.f});
    covered.push_back({static_cast<int>(lo.x), frame->h - static_cast<int>(hi.y), static_cast<int>(hi.x) + 1,
                       frame->h - static_cast<int>(lo.y) + 1});
  }
  double sum = 0.0;
  long n = 0;
  for (int y = 0; y < frame->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(frame->pixels) + static_cast<std::ptrdiff_t>(y) * frame->pitch;
    for (int x = 0; x < frame->w; ++x) {
      if (std::any_of(covered.begin(), covered.end(),
                      [x, y](const auto& r) { return x >= r[0] && y >= r[1] && x < r[2] && y < r[3]; }))
        continue;
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(pixel, frame->format, &r, &g, &b);
      sum += (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255.0;
      ++n;
    }
  }
  return n ? static_cast<float>(sum / static_cast<double>(n)) : 0.f;
}

// From the end of a game to the game-over card the play screen only darkens, never flashes
// brighter: each dim takes over from the one before at the level it has, for every reason,
// through the banner, the continue offer and its close.
TEST_F(GameOverTest, TheBoardNeverFlashesBrighterFromTheEndToTheCard) {
  for (GameMod mode : {GameMod::Classic, GameMod::Time, GameMod::Bomb}) {
    SCOPED_TRACE(static_cast<int>(mode));
    StartGame(mode, 360, 640);
    Driver("ads 0");  // no interstitial over the card
    // A board the last move has left full, its landing settled: the end is all that moves.
    GridManager::Cells all;
    for (const auto& col : grid()->ListBlock())
      for (auto* b : col)
        if ((b->Id().x + b->Id().y) % 3) all.push_back(b);
    grid()->VirtualFill(all, BlockColor::BLUE);
    grid()->FillBlock(all);
    Frames(60);
    const char* reason = EndTheGame(mode);
    ASSERT_EQ(play()->GameStatus(), GameState::IS_GAME_OVER);
    Frames(30);  // the losing move's own flash (a bomb's blast) is over; the dims start at 1.2 s
    float last = ScreenBrightness();
    const float start = last;
    auto watch = [&](int frames, const char* stage) {
      for (int f = 0; f < frames; ++f) {
        Frames(1);
        const float now = ScreenBrightness();
        EXPECT_LE(now - last, 0.03f) << stage << ", frame " << f << ": " << last << " -> " << now;
        last = now;
      }
    };
    watch(kToOffer - 30 + 20, "to the offer");
    ASSERT_TRUE(popups()->PanelContinue()->activeInHierarchy());
    EXPECT_EQ(popups()->TxtReason()->text(), reason);
    EXPECT_LT(last, start - 0.03f) << "the offer dims the board";
    Driver("click btnClose");
    EXPECT_LE(ScreenBrightness() - last, 0.03f) << "the card takes over the offer's dim";
    last = ScreenBrightness();
    watch(40, "the card opening");
    EXPECT_TRUE(popups()->PanelGameOver()->activeInHierarchy());
    App::Instance().Shutdown();
  }
}

// The data folder goes while the game runs (a file takes its place): the first save that fails
// says so in a toast, and the card says the game was not saved; a folder that takes writes
// again clears the card's line.
TEST_F(GameOverTest, AGameThatCannotBeSavedSaysSoInAToastAndOnTheCard) {
  StartGame();
  Frames(1);
  EXPECT_TRUE(json::parse(Driver("state"))["toast"].is_null());
  popups()->ShowPopupGameOver();
  EXPECT_EQ(Label("txtNotSaved"), "");
  SceneManager::LoadSceneNow("PlayScene");
  Frames(1);

  Prefs::Flush();  // nothing on its way into the folder as it goes
  std::filesystem::remove_all(dataDir);
  { std::ofstream(dataDir) << "not a folder"; }
  Driver("pause");
  Driver("resume");
  Prefs::Flush();
  Frames(1);
  EXPECT_EQ(json::parse(Driver("state"))["toast"], "Not saved: the data folder cannot be written");
  popups()->ShowPopupGameOver();
  EXPECT_EQ(Label("txtNotSaved"), "Not saved: the data folder cannot be written");
  EXPECT_TRUE(Utils::TransformUtils::GetTextRecursive(popups()->PanelGameOver(), "txtNotSaved")->node()->activeInHierarchy());

  Prefs::Flush();
  std::filesystem::remove(dataDir);
  SceneManager::LoadSceneNow("PlayScene");
  Frames(1);
  Driver("pause");
  Driver("resume");
  Prefs::Flush();
  popups()->ShowPopupGameOver();
  EXPECT_EQ(Label("txtNotSaved"), "");
}

}  // namespace
}  // namespace Tilora::Game::Play
