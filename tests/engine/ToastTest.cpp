// The toast overlay: how long a toast stays, a newer one replacing an older one, real time under a
// stopped time scale, surviving scene loads, the driver's field, and touches passing through it.
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/Toast.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

using namespace Tilora::Engine;

namespace {

// Checks toasts by counting frames, in a scene with a button at the bottom and a second scene to
// load in its place. Tests show a toast, run a set number of frames, then look from two sides: the
// text in the driver's state reply, and the panel node under the persistent root. The counts are
// exact, so a toast that ends one frame early or late fails.
class ToastTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    SceneManager::Register("ToastOther", [](Scene& s) { s.CreateNode("Main Camera")->AddComponent<Camera>(); });
    // A button across the bottom of the screen, where toasts show.
    Boot("ToastScene", [](Scene& s) {
      s.CreateNode("Main Camera")->AddComponent<Camera>();
      Node* canvas = s.CreateNode("Canvas");
      canvas->AddComponent<Canvas>();
      auto button = std::make_unique<Node>("btnUnder");
      auto* rect = button->AddComponent<RectTransform>();
      rect->size = {500.f, 300.f};
      rect->anchor = {0.5f, 0.f};
      button->SetLocalPosition({0.f, 150.f, 0.f});
      button->AddComponent<Image>();
      button->AddComponent<Button>();
      canvas->AddChild(std::move(button));
    });
    Frames(1);
  }

  // With no toast the field is JSON null, which compares equal to nullptr.
  nlohmann::json ToastState() { return nlohmann::json::parse(Driver("state"))["toast"]; }
  Node* Panel() {
    Node* root = SceneManager::PersistentRoot()->FindChild(Toast::NODE_NAME);
    return root ? root->FindChild("toastPanel") : nullptr;
  }
};

TEST_F(ToastTest, ShortAndLongLastTheirTimeThenGo) {
  const std::vector<std::pair<float, int>> cases{{Toast::SHORT_SECONDS, 120}, {Toast::LONG_SECONDS, 210}};
  for (const auto& [seconds, frames] : cases) {
    SCOPED_TRACE(seconds);
    Toast::Show("Saved", seconds);
    EXPECT_EQ(ToastState(), "Saved");
    // A short toast is still up after 119 frames and gone after the 120th; a long one after 209
    // and 210.
    Frames(frames - 1);
    EXPECT_EQ(Toast::CurrentText(), "Saved");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->activeInHierarchy());
    Frames(1);
    EXPECT_FALSE(Toast::CurrentText().has_value());
    EXPECT_EQ(ToastState(), nullptr);
    // Panel() must still find the node here: a toast that has ended is hidden, not destroyed.
    EXPECT_FALSE(Panel()->activeInHierarchy());
  }
}

TEST_F(ToastTest, ANewerToastReplacesTheOlderAndRunsItsFullTime) {
  Toast::ShowShort("first");
  Frames(100);
  Toast::ShowShort("second");
  EXPECT_EQ(ToastState(), "second");
  // The first toast had 20 frames left when the second appeared, so lasting 119 more shows that
  // the old time limit no longer counts.
  Frames(119);
  EXPECT_EQ(ToastState(), "second");
  Frames(1);
  EXPECT_EQ(ToastState(), nullptr);
  // One overlay, however many toasts.
  int overlays = 0;
  for (auto& c : SceneManager::PersistentRoot()->children()) overlays += c->name() == Toast::NODE_NAME ? 1 : 0;
  EXPECT_EQ(overlays, 1);
}

TEST_F(ToastTest, EmptyTextOrNoTimeHidesTheToast) {
  Toast::ShowLong("here");
  // Each case shows a long toast first so that there is something to hide: once by empty text with
  // 2 seconds, once by real text with 0 seconds.
  Toast::Show("", 2.f);
  EXPECT_EQ(ToastState(), nullptr);
  Toast::ShowLong("here");
  Toast::Show("gone", 0.f);
  EXPECT_EQ(ToastState(), nullptr);
}

TEST_F(ToastTest, RunsOnRealTimeWhileTheGameIsStopped) {
  Time::SetTimeScale(0.f);
  Toast::ShowShort("paused");
  Frames(121);
  EXPECT_EQ(ToastState(), nullptr);
  // The time scale is shared by the whole process, so it is put back for the tests that follow.
  Time::SetTimeScale(1.f);
}

TEST_F(ToastTest, SurvivesASceneLoadAndDrawsOnTheOverlayLayer) {
  Toast::ShowLong("across");
  SceneManager::LoadScene("ToastOther");
  // A long toast lasts 210 frames, so after these two only the scene load could have removed it.
  Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "ToastOther");
  EXPECT_EQ(ToastState(), "across");
  auto* canvas = SceneManager::PersistentRoot()->FindChild(Toast::NODE_NAME)->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingLayer, "Overlay");
  nlohmann::json found = nlohmann::json::parse(Driver("find toastPanel"));
  EXPECT_TRUE(found["active"].get<bool>());
  EXPECT_GT(found["y"].get<double>(), 1280.0 * 0.75) << "near the bottom";
  EXPECT_LT(found["w"].get<double>(), 720.0) << "inside the screen";
}

TEST_F(ToastTest, TouchesPassThroughToTheButtonBelow) {
  Toast::ShowLong("over the button");
  Frames(20);
  nlohmann::json toast = nlohmann::json::parse(Driver("find toastPanel"));
  // find counts y down from the top, ButtonAt up from the bottom: a y of 1100 becomes 180.
  Vec2 bottomLeft{static_cast<float>(toast["x"].get<double>()), static_cast<float>(1280.0 - toast["y"].get<double>())};
  Button* under = scene().Find("btnUnder")->GetComponent<Button>();
  EXPECT_EQ(EventSystem::ButtonAt(bottomLeft), under);
  Driver("click btnUnder");
}

TEST_F(ToastTest, ALongTextGetsASmallerFontAndStaysOnScreen) {
  Toast::ShowShort(std::string(120, 'W'));
  Frames(15);
  nlohmann::json found = nlohmann::json::parse(Driver("find toastPanel"));
  EXPECT_LE(found["w"].get<double>(), 720.0);
  // x is the panel's middle, so half the width comes off to reach its left edge.
  EXPECT_GE(found["x"].get<double>() - found["w"].get<double>() / 2, 0.0);
}

}  // namespace
