// A button's hit area: a finger a little off a small button's drawing still presses it (its hit
// area grows to the least touch size about its centre, the drawing stays), the nearer of two
// close buttons takes a tap between them, one drawn under the finger wins over a neighbour's
// grown area, and what is drawn above the grown area keeps its touches.
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/HeadlessApp.h"

#include <memory>

using namespace Tilora::Engine;

namespace {

class HitAreaTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("HitAreaTest", [this](Scene& s) {
      s.CreateNode("Main Camera")->AddComponent<Camera>();
      canvas = s.CreateNode("Canvas");
      canvas->AddComponent<Canvas>();
      Box("card", {0, 0}, {440, 440});  // a popup's card: blocks what lies below it
      left = Box("left", {-20, 0}, {30, 30})->AddComponent<Button>();
      right = Box("right", {20, 0}, {30, 30})->AddComponent<Button>();
      lone = Box("lone", {0, 150}, {30, 30})->AddComponent<Button>();
      Box("above", {0, 120}, {100, 20});  // drawn after the lone button, over its grown area
    });
    Frames(1);
  }
  Node* Box(const char* name, Vec2 at, Vec2 size) {
    Node* n = canvas->AddChild(std::make_unique<Node>(name));
    n->SetLocalPosition({at.x, at.y, 0});
    n->AddComponent<RectTransform>()->size = size;
    n->AddComponent<Image>();
    return n;
  }
  // What a finger at (x, y) canvas units from the canvas's centre presses.
  Button* At(float x, float y) const {
    const float k = canvas->lossyScale().x;
    const Vec3 c = canvas->position();
    return EventSystem::TouchTargetAt(Camera::main()->WorldToScreenPoint({c.x + x * k, c.y + y * k, 0}).xy());
  }
  Node* canvas = nullptr;
  Button *left = nullptr, *right = nullptr, *lone = nullptr;
};

TEST_F(HitAreaTest, ASmallButtonIsReachedPastItsDrawingAndNoFurther) {
  const float half = Button::kMinTouchUnits / 2;
  const Bounds hit = lone->hitBounds(), drawn = lone->targetGraphic()->bounds();
  EXPECT_NEAR(hit.size().x / drawn.size().x, Button::kMinTouchUnits / 30.f, 1e-3f) << "grown to the least touch size";
  EXPECT_EQ(At(0, 150), lone);
  EXPECT_EQ(At(half - 2, 150), lone) << "off its drawing, inside its hit area";
  EXPECT_EQ(At(0, 150 + half - 2), lone);
  EXPECT_EQ(At(half + 3, 150), nullptr) << "past its hit area the card takes the touch";
  EXPECT_EQ(At(0, 125), nullptr) << "what is drawn over the grown area keeps its touches";
}

TEST_F(HitAreaTest, BetweenTwoCloseButtonsTheNearerOrTheOneDrawnThereTakesTheTap) {
  EXPECT_EQ(At(-2, 0), left) << "nearer the left one";
  EXPECT_EQ(At(2, 0), right) << "nearer the right one";
  EXPECT_EQ(At(-8, 0), left) << "on the left one's drawing, inside the right one's hit area";
  EXPECT_EQ(At(8, 0), right);
  EXPECT_EQ(At(50, 0), right) << "past the right one's drawing, inside its hit area";
}

}  // namespace
