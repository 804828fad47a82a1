// Buttons through the driver's taps and clicks, find, and a screenshot of what was drawn.
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "support/HeadlessApp.h"
#include "tests/engine/TestComponents.h"

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

using namespace Tilora::Engine;

namespace {

class UiDriverTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Tilora::Testing::RegisterTestComponents();
    Boot("UiTest", [](Scene& s) {
      s.CreateNode("Main Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
      Template::Load("Test/ButtonScreen")->Instantiate(nullptr);
    });
    Frames(1);
  }
  int Clicks() { return scene().Find("btnGo")->GetComponent<Tilora::Testing::ClickCounter>()->clicks; }
};

TEST_F(UiDriverTest, ClickReachesTheButtonAndFindReportsItsPlace) {
  auto found = nlohmann::json::parse(Driver("find btnGo"));
  EXPECT_TRUE(found["found"].get<bool>());
  EXPECT_TRUE(found["active"].get<bool>());
  // 200 × 120 canvas units, 200 below the centre, at 1.28 pixels per canvas unit.
  EXPECT_NEAR(found["x"].get<double>(), 360.0, 0.6);
  EXPECT_NEAR(found["y"].get<double>(), 640.0 + 256.0, 0.6);
  EXPECT_NEAR(found["w"].get<double>(), 256.0, 0.6);
  EXPECT_NEAR(found["h"].get<double>(), 153.6, 0.6);
  EXPECT_EQ(nlohmann::json::parse(Driver("find txtGo"))["text"], "GO");
  Driver("click btnGo");
  EXPECT_EQ(Clicks(), 1);
  // A press that slides off the button before release is no click.
  Driver("down 360 896");
  Driver("move 100 100");
  Driver("up");
  EXPECT_EQ(Clicks(), 1);
  Driver("tap 360 896");
  EXPECT_EQ(Clicks(), 2);
}

TEST_F(UiDriverTest, CoveredOrMissingButtonsAreErrors) {
  EXPECT_NE(Driver("click btnUnder", true).find("error: "), std::string::npos);
  EXPECT_NE(Driver("click btnNothing", true).find("error: no active button"), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(Driver("find nothing"))["found"], false);
  EXPECT_NE(Driver("frames x", true).find("error: "), std::string::npos);
  EXPECT_NE(Driver("bogus", true).find("error: unknown command"), std::string::npos);
}

TEST_F(UiDriverTest, ScreenshotShowsWhatWasDrawn) {
  auto file = dataDir / "shot.png";
  std::filesystem::create_directories(dataDir);
  Driver("screen " + file.string());
  SDL_Surface* raw = IMG_Load(file.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  EXPECT_EQ(s->w, 720);
  EXPECT_EQ(s->h, 1280);
  auto pixel = [&](int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * s->w + x], s->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  EXPECT_EQ(pixel(360, 640 - 256), (std::array<int, 3>{0, 0, 255})) << "the blue cover";
  auto onButton = pixel(250, 896);  // red square left of the label
  EXPECT_GT(onButton[0], 200);
  EXPECT_LT(onButton[2], 40);
  EXPECT_EQ(pixel(10, 10), (std::array<int, 3>{0, 0, 0})) << "the camera's background";
  SDL_FreeSurface(s);
}

}  // namespace

namespace {

class SeeThroughTest : public Tilora::Testing::HeadlessApp {};

// Opaque art is copied without blending for speed; drawn see-through it must still blend.
TEST_F(SeeThroughTest, OpaqueSpriteDrawnHalfTransparentBlendsWithWhatIsBelow) {
  Boot("SeeThrough", [](Scene& s) {
    s.CreateNode("Main Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    Node* n = s.CreateNode("Half");
    n->SetLocalScale({20, 20, 1});
    auto* sr = n->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Load("Test/Square"));
    sr->SetColor({1, 1, 1, 0.5f});
  });
  Frames(1);
  auto file = dataDir / "half.png";
  Driver("screen " + file.string());
  SDL_Surface* raw = IMG_Load(file.c_str());
  ASSERT_NE(raw, nullptr);
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  Uint8 r, g, b;
  SDL_GetRGB(static_cast<Uint32*>(s->pixels)[640 * s->w + 360], s->format, &r, &g, &b);
  EXPECT_NEAR(r, 128, 3);
  EXPECT_NEAR(b, 128, 3);
  SDL_FreeSurface(s);
}

}  // namespace
