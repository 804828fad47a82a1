// A node's alpha fades it and everything under it as one, in drawn frames; a panel faded in and
// out through its "Show" and "Hide" states lets touches through from the moment it starts to go.
#include "engine/anim/Animator.h"
#include "engine/anim/PanelFade.h"
#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/DrawnFrame.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

using namespace Tilora::Engine;

namespace {

// Draws a white label inside a group inside a panel, over a blue label that is the panel's
// sibling, and judges fading by the red in the drawn pixels. Both labels are buttons as well, so
// the same scene shows which of them a touch reaches. Changes to alpha need a frame to pass before
// the pixels are read.
class GroupOpacityTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("GroupOpacityTest", [this](Scene& s) {
      s.CreateNode("Main Camera")->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
      Node* canvas = s.CreateNode("Canvas");
      canvas->AddComponent<Canvas>();
      below = Label(canvas, "below", "MMM");  // under the panel, drawn first, in blue
      below->node()->GetComponent<Text>()->SetColor({0, 0, 1, 1});
      panel = canvas->AddChild(std::make_unique<Node>("panel"));
      panel->AddComponent<RectTransform>()->stretch = true;
      group = panel->AddChild(std::make_unique<Node>("group"));
      group->AddComponent<RectTransform>()->stretch = true;
      Label(group, "label", "MW");  // white
    });
    Frames(1);
  }

  // The parent takes ownership of the new node. Both labels get the same size and the default
  // placement, so they cover each other and a single point tests both.
  static Button* Label(Node* parent, const char* name, const char* text) {
    auto* n = parent->AddChild(std::make_unique<Node>(name));
    n->AddComponent<RectTransform>()->size = {300, 200};
    auto* t = n->AddComponent<Text>();
    t->SetText(text);
    t->fontSize = 160;
    t->shadowColor.a = 0.f;
    return n->AddComponent<Button>();
  }

  // The red of the reddest pixel drawn: the white label's, over the black screen and the blue one.
  static int Brightest() {
    const Tilora::Testing::DrawnFrame f;
    int most = 0;
    for (const auto& p : f.pixels()) most = std::max(most, static_cast<int>(p.r));
    return most;
  }

  Button* below = nullptr;
  Node* panel = nullptr;
  Node* group = nullptr;
};

TEST_F(GroupOpacityTest, AlphaMultipliesDownTheTreeAndOneDrawsAsWithout) {
  // A copy that outlives the temporary frame, kept for the exact comparison at the end.
  const auto untouched = Tilora::Testing::DrawnFrame().pixels();
  ASSERT_EQ(Brightest(), 255);
  struct Case {
    float panel, group, label;
    int brightest;  // of 255
  };
  // The last number is the product of the three alphas times 255: 0.5 × 0.5 × 1 gives 63.75, so
  // 64. The tolerance of 3 below absorbs the rounding to 8 bits.
  const Case cases[] = {
      {0.5f, 1.f, 1.f, 128}, {1.f, 0.5f, 1.f, 128}, {0.5f, 0.5f, 1.f, 64}, {0.5f, 1.f, 0.5f, 64}, {0.f, 1.f, 1.f, 0},
  };
  Text* label = group->FindChild("label")->GetComponent<Text>();
  for (const Case& c : cases) {
    panel->SetAlpha(c.panel);
    group->SetAlpha(c.group);
    label->SetColor({1, 1, 1, c.label});
    Frames(1);
    EXPECT_NEAR(Brightest(), c.brightest, 3) << c.panel << " × " << c.group << " × " << c.label;
    // The alpha itself is not rounded to a pixel value, so it is held to a much tighter tolerance.
    EXPECT_NEAR(label->drawnAlpha(), c.panel * c.group * c.label, 1e-6f);
  }
  panel->SetAlpha(1.f);
  group->SetAlpha(1.f);
  label->SetColor({1, 1, 1, 1});
  Frames(1);
  // Compared inside EXPECT_TRUE, so a failure prints the message and not every pixel.
  EXPECT_TRUE(Tilora::Testing::DrawnFrame().pixels() == untouched) << "a tree at alpha 1 draws exactly as one never faded";
}

TEST_F(GroupOpacityTest, AnimatedAlphaFadesTheWholeSubtreeAndAHidingPanelKeepsItsTouches) {
  auto anim = std::make_unique<Animator>();
  anim->Load(nlohmann::json::parse(R"({"updateMode": "unscaled", "states": {
      "Show": {"length": 0.2, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 0], [0.2, 1]]}]},
      "Hide": {"length": 0.2, "tracks": [{"path": "", "property": "alpha", "keys": [[0, 1], [0.2, 0]]},
                                         {"path": "", "property": "active", "keys": [[0, 1], [0.2, 0]]}]}}})"));
  panel->AddComponent(std::move(anim));
  Button* label = group->FindChild("label")->GetComponent<Button>();
  const Vec2 centre{360.f, 640.f};  // pixels, origin bottom-left: both labels lie there
  PanelFade::Show(panel);
  // At 60 frames a second the 0.2 s state lasts 12 frames, so 6 bring alpha to about 0.5 and the
  // red to about 128, with room for a frame either way.
  Frames(6);
  EXPECT_GT(Brightest(), 60) << "half-way in, the label shows";
  EXPECT_LT(Brightest(), 200) << "half-way in, the label is blended, not opaque";
  EXPECT_EQ(EventSystem::TouchTargetAt(centre), label) << "a panel coming in takes touches at once";
  Frames(20);
  EXPECT_TRUE(PanelFade::IsShown(panel));

  PanelFade::Hide(panel);
  // No frame passes between Hide and these checks: the panel must count as hidden, and its label
  // stop taking touches, within the call itself.
  EXPECT_FALSE(PanelFade::IsShown(panel));
  EXPECT_EQ(EventSystem::TouchTargetAt(centre), nullptr) << "a panel on its way out keeps the touch, and does nothing with it";
  EXPECT_EQ(EventSystem::ButtonAt(centre), below) << "the keys' focus passes it by";
  Frames(6);
  ASSERT_TRUE(panel->activeSelf());
  EXPECT_NEAR(group->FindChild("label")->GetComponent<Text>()->drawnAlpha(), 0.5f, 0.05f) << "its label fades with it";
  // 13 frames since Hide, one more than its 12, so the key that sets active to 0 has been reached.
  Frames(7);
  EXPECT_FALSE(panel->activeSelf()) << "the Hide ends by switching it off";
  EXPECT_EQ(EventSystem::TouchTargetAt(centre), below) << "gone, the touch reaches what lies below";

  // The node is inactive here, so Show has to switch it on itself, again before any frame runs.
  PanelFade::Show(panel);
  EXPECT_TRUE(PanelFade::IsShown(panel));
  EXPECT_EQ(EventSystem::TouchTargetAt(centre), label) << "shown again, it takes touches again";
}

}  // namespace
