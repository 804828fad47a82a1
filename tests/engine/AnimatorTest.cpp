// The animator through the headless app: states, events, parameters, reset, enable, time scale.
#include "engine/anim/Animator.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <map>

using namespace Tilora::Engine;

namespace {

// Counts the messages its node receives; optionally switches the node off on one of them.
class MessageLog : public Component {
 public:
  // Reading a message that never came gives 0, since the map creates missing entries as zero.
  std::map<std::string, int> counts;
  // The message on which the node switches itself off.
  std::string switchOffOn;
  bool OnMessage(const std::string& method) override {
    ++counts[method];
    // Runs inside the delivery of the message, so the animator sees its own node go inactive while
    // it is still sending an event.
    if (method == switchOffOn) node()->SetActive(false);
    return true;
  }
};

class AnimatorTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("AnimatorTest", [](Scene&) {});
  }
  Node* Spawn(const std::string& path) { return Template::Load(path)->Instantiate(); }
  // Fills the four pointers below, which are null until then, so a test must call it before using
  // them. The frame at the end leaves the panel settled in its default state.
  Node* SpawnPanel() {
    panel = Spawn("AnimTest/Panel");
    anim = panel->GetComponent<Animator>();
    log = panel->AddComponent<MessageLog>();
    child = panel->FindChild("child");
    Frames(1);
    return panel;
  }
  Node* panel = nullptr;
  Node* child = nullptr;
  Animator* anim = nullptr;
  MessageLog* log = nullptr;
};

// Frames run at 60 a second, so 15 frames are 0.25 s, half of Pop's 0.5 s, and the scale has gone
// half the way from 0 to 1.
TEST_F(AnimatorTest, PlayRestartsAStateFromTimeZeroAndPosesAtOnce) {
  SpawnPanel();
  EXPECT_EQ(anim->currentState(), "Idle") << "the default state is entered on enable";
  ASSERT_TRUE(anim->Play("Pop"));
  EXPECT_FLOAT_EQ(panel->localScale().x, 0.f) << "no frame at the old pose";
  Frames(15);
  EXPECT_NEAR(panel->localScale().x, 0.5f, 1e-3f);
  EXPECT_NEAR(panel->localScale().y, 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(panel->localScale().z, 1.f) << "two values leave z alone";
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-3f);
  EXPECT_TRUE(anim->IsPlaying("Pop"));

  // Playing the state that is already running starts it over instead of being ignored.
  ASSERT_TRUE(anim->Play("Pop"));
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.f);
  EXPECT_FLOAT_EQ(panel->localScale().x, 0.f);

  // An unknown name is reported by the return value alone; the running state is left as it was.
  EXPECT_FALSE(anim->Play("NoSuchState"));
  EXPECT_EQ(anim->currentState(), "Pop");
}

// Pop ends at frame 30. The checks at frames 28 and 32 leave two frames on either side, so that
// rounding in the summed frame times cannot decide the result.
TEST_F(AnimatorTest, EndEventFiresOnceThenTheNextStateRestoresWhatItDoesNotKey) {
  SpawnPanel();
  anim->Play("Pop");
  Frames(28);
  EXPECT_EQ(log->counts["onAnimationDone"], 0);
  Frames(4);
  EXPECT_EQ(log->counts["onAnimationDone"], 1);
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_FLOAT_EQ(panel->localScale().x, 1.f) << "Idle does not key scale: back to rest";
  // A further second in Idle shows that the event does not repeat.
  Frames(60);
  EXPECT_EQ(log->counts["onAnimationDone"], 1);
}

TEST_F(AnimatorTest, LoopingClipSendsItsEventEveryLap) {
  SpawnPanel();
  anim->Play("Wink");
  Frames(60);  // 1 s of a 0.5 s loop with an event at 0.25
  // The event falls at 0.25 s in the first lap and at 0.75 s in the second.
  EXPECT_EQ(log->counts["onWink"], 2);
  EXPECT_TRUE(anim->IsPlaying());
  // The value counts whole laps and does not wrap to 0: 1 s over a 0.5 s clip gives 2.
  EXPECT_NEAR(anim->normalizedTime(), 2.f, 1e-3f);
}

TEST_F(AnimatorTest, ReleasedByItsOwnEventItRestartsWhenSwitchedOnAgain) {
  // The pooled floating-score pattern: the end event switches the object off, the pool
  // switches it on again later.
  Node* n = Spawn("AnimTest/Fade");
  auto* own = n->AddComponent<MessageLog>();
  own->switchOffOn = "onAnimationDone";
  auto* sprite = n->GetComponent<SpriteRenderer>();
  // Longer than the clip, so the end event has come and switched the node off. The checks after it
  // show that the final pose was still applied.
  Frames(40);
  EXPECT_FALSE(n->activeSelf());
  EXPECT_EQ(own->counts["onAnimationDone"], 1);
  EXPECT_NEAR(sprite->drawnAlpha(), 0.f, 1e-4f);
  EXPECT_NEAR(n->localPosition().y, 1.f, 1e-4f);

  // No frame runs between this and the next checks. Without an immediate pose, a reused object
  // would appear for a moment with the faded look of its last use.
  n->SetActive(true);
  EXPECT_FLOAT_EQ(sprite->drawnAlpha(), 1.f) << "the default state is posed at once on enable";
  EXPECT_FLOAT_EQ(n->localPosition().y, 0.f);
  Frames(40);
  EXPECT_FALSE(n->activeSelf());
  // The count runs over both uses: one event for each.
  EXPECT_EQ(own->counts["onAnimationDone"], 2);
}

TEST_F(AnimatorTest, StateExtendsASharedClipResource) {
  SpawnPanel();
  anim->Play("Spin");  // the clip's 0.5 s at the state's speed 2
  // 6 frames are 0.1 s, which speed 2 makes 0.2 s of the clip, or 40 percent of it.
  Frames(6);
  EXPECT_NEAR(child->localRotation(), 72.f, 0.05f);
  // At double speed the clip lasts 0.25 s, or 15 frames; this brings the total to 16, just past
  // the end.
  Frames(10);
  EXPECT_EQ(log->counts["onSpun"], 1);
  EXPECT_EQ(anim->currentState(), "Idle");
}

// The expected angle is 90 degrees times 0.25 s times the parameter: 22.5 at 1, 45 at 2, 67.5 at
// 3.
TEST_F(AnimatorTest, SpeedParameterMultipliesTheStateSpeed) {
  SpawnPanel();
  struct Case {
    const char* label;
    // When false, the parameter keeps the value its definition declares and the value field is not
    // used.
    bool set;
    float value;
    float rotationAfterQuarterSecond;  // Shake turns 90 degrees a second at speed 1
  };
  const Case cases[] = {{"declared value 1", false, 0.f, 22.5f},
                        {"2", true, 2.f, 45.f},
                        {"3", true, 3.f, 67.5f},
                        {"0 holds the pose", true, 0.f, 0.f}};
  for (const Case& c : cases) {
    // Puts the parameter back to its declared value; without this a case would inherit the number
    // set by the one before.
    anim->ResetToDefault();
    if (c.set) anim->SetFloat("animSpeed", c.value);
    anim->Play("Shake");
    Frames(15);
    EXPECT_NEAR(panel->localRotation(), c.rotationAfterQuarterSecond, 0.05f) << c.label;
  }
  // A change while the state runs applies from the next frame on.
  anim->SetFloat("animSpeed", 1.f);
  anim->Play("Shake");
  Frames(15);
  // The angle already reached is kept, and only later frames turn faster: 22.5 degrees, then 10
  // frames at speed 3 add 270 / 6 = 45.
  anim->SetFloat("animSpeed", 3.f);
  EXPECT_FLOAT_EQ(anim->GetFloat("animSpeed"), 3.f);
  Frames(10);
  EXPECT_NEAR(panel->localRotation(), 22.5f + 45.f, 0.05f);
  // Reading a name that was not set gives 0 and raises no error.
  EXPECT_FLOAT_EQ(anim->GetFloat("neverSet"), 0.f);
}

TEST_F(AnimatorTest, ResetToDefaultRestoresRestPoseStateAndParameters) {
  SpawnPanel();
  anim->SetFloat("animSpeed", 3.f);
  anim->Play("Slide");
  Frames(30);
  EXPECT_NEAR(child->localPosition().x, 2.f, 1e-3f) << "relative keys add to the rest position (1, 2)";
  EXPECT_NEAR(child->localPosition().y, 2.f, 1e-3f);

  // Takes effect at once, with no frame needed: the state, its time, the child's position and the
  // parameter are all checked straight away.
  anim->ResetToDefault();
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.f);
  EXPECT_FLOAT_EQ(child->localPosition().x, 1.f);
  EXPECT_FLOAT_EQ(anim->GetFloat("animSpeed"), 1.f);

  anim->Play("Hide");
  Frames(40);
  // Makes sure that there is something to undo; otherwise the check after the reset would prove
  // nothing.
  ASSERT_FALSE(child->activeSelf());
  anim->ResetToDefault();
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(panel->GetComponent<SpriteRenderer>()->color(), (Color{1, 1, 1, 1}));
}

// At 15 frames the colour is already partly changed while the child is still fully on; it goes off
// in one step by frame 31.
TEST_F(AnimatorTest, ActiveIsSteppedAndColourInterpolated) {
  SpawnPanel();
  auto* sprite = panel->GetComponent<SpriteRenderer>();
  anim->Play("Hide");
  Frames(15);
  EXPECT_TRUE(child->activeSelf());
  Color c = sprite->color();
  EXPECT_NEAR(c.r, 0.75f, 1e-3f);
  EXPECT_NEAR(c.b, 0.25f, 1e-3f);
  EXPECT_FLOAT_EQ(c.a, 1.f) << "three values leave alpha alone";
  Frames(16);
  EXPECT_FALSE(child->activeSelf());
  anim->Play("Slide");
  EXPECT_TRUE(child->activeSelf()) << "Slide does not key it: back to rest";
  EXPECT_EQ(sprite->color(), (Color{1, 1, 1, 1}));
}

// The track belongs to the panel's animator but drives a node two levels down. The alpha is 0 in
// the middle of the 0.5 s lap and back at 1 when the lap ends.
TEST_F(AnimatorTest, AlphaTrackReachesADescendantByPath) {
  SpawnPanel();
  auto* leaf = child->FindChild("leaf")->GetComponent<SpriteRenderer>();
  anim->Play("Wink");
  Frames(15);
  EXPECT_NEAR(leaf->drawnAlpha(), 0.f, 1e-3f);
  Frames(15);
  EXPECT_NEAR(leaf->drawnAlpha(), 1.f, 1e-3f);
}

TEST_F(AnimatorTest, OutBackOvershootsAndSettles) {
  SpawnPanel();
  anim->Play("Bounce");
  float peak = 0.f;
  // Looks at every frame, because the overshoot comes and goes before the end and a single check
  // at the end would miss it.
  for (int i = 0; i < 70; ++i) {
    Frames(1);
    peak = std::max(peak, panel->localScale().x);
  }
  // A curve that merely rose to 1 would not pass this.
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(panel->localScale().x, 1.f);
  EXPECT_FLOAT_EQ(panel->localScale().y, 1.f) << "one value scales both axes";
  EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(AnimatorTest, DisabledAnimatorHoldsItsPose) {
  SpawnPanel();
  anim->Play("Slide");
  // Half way through Slide, the child has moved 0.5 from its rest x of 1.
  Frames(15);
  Vec3 held = child->localPosition();
  EXPECT_NEAR(held.x, 1.5f, 1e-3f);
  // The pose and the time stay at 0.25 s however many frames pass, and nothing returns to rest.
  anim->SetEnabled(false);
  EXPECT_FALSE(anim->IsPlaying());
  Frames(30);
  EXPECT_EQ(child->localPosition(), held);
  EXPECT_NEAR(anim->stateTime(), 0.25f, 1e-4f);
  // Switching on again does not resume Slide from where it was held.
  anim->SetEnabled(true);
  EXPECT_EQ(anim->currentState(), "Idle") << "enabling enters the default state";
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesScaledAnimatorsButNotUnscaledOnes) {
  SpawnPanel();
  Node* bar = Spawn("AnimTest/PauseBar");
  auto* barAnim = bar->GetComponent<Animator>();
  Frames(1);
  anim->Play("Pop");
  // Set after Play, so Pop is already posed at time 0 and has to stay there.
  Time::SetTimeScale(0.f);
  barAnim->Play("ShowSettings");
  Frames(60);
  EXPECT_FLOAT_EQ(anim->stateTime(), 0.f);
  EXPECT_FLOAT_EQ(panel->localScale().x, 0.f);
  EXPECT_EQ(log->counts["onAnimationDone"], 0);
  EXPECT_NEAR(bar->localPosition().y, 2.f, 1e-4f) << "the pause bar animates while the game is paused";

  Time::SetTimeScale(1.f);
  // Pop still has its full 30 frames to run, since none of the paused second was counted; 31 take
  // it just past its end.
  Frames(31);
  EXPECT_EQ(log->counts["onAnimationDone"], 1);
}

TEST_F(AnimatorTest, BrokenDefinitionsFailAtLoad) {
  // One fault each, in order: an unknown property, a position with one value, keys of unequal
  // length, no keys, an unknown ease, a relative scale, a next state and a default state that do
  // not exist, and an unknown update mode.
  const char* broken[] = {
      R"({"states": {"A": {"tracks": [{"property": "size", "keys": [[0, 1]]}]}}})",
      R"({"states": {"A": {"tracks": [{"property": "position", "keys": [[0, 1]]}]}}})",
      R"({"states": {"A": {"tracks": [{"property": "rotation", "keys": [[0, 1], [1, 2, 3]]}]}}})",
      R"({"states": {"A": {"tracks": [{"property": "alpha", "keys": []}]}}})",
      R"({"states": {"A": {"tracks": [{"property": "alpha", "ease": "bouncy", "keys": [[0, 1]]}]}}})",
      R"({"states": {"A": {"tracks": [{"property": "scale", "relative": true, "keys": [[0, 1]]}]}}})",
      R"({"states": {"A": {"next": "B"}}})",
      R"({"default": "B", "states": {"A": {}}})",
      R"({"updateMode": "fast"})",
  };
  for (const char* text : broken) {
    // The animator has no node here, so the faults must be found by Load itself, before anything
    // is bound.
    Animator a;
    EXPECT_THROW(a.Load(nlohmann::json::parse(text)), std::exception) << text;
  }
}

// The animator binds its tracks when it is first switched on in the scene.
TEST_F(AnimatorTest, MissingTargetFailsWhenTheAnimatorFirstWakes) {
  auto n = std::make_unique<Node>("Lonely");
  auto* a = n->AddComponent<Animator>();
  // Load accepts this, because whether the path exists can be told only against a node tree.
  a->Load(nlohmann::json::parse(
      R"({"default": "A", "states": {"A": {"tracks": [{"path": "nope", "property": "rotation", "keys": [[0, 1]]}]}}})"));
  try {
    // The tree takes ownership of the node. Joining it and running a frame are both inside the
    // try, so the error may come from either.
    scene().root()->AddChild(std::move(n));
    Frames(1);
    FAIL() << "expected an error naming the path";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"nope\""), std::string::npos) << e.what();
  }
}

}  // namespace
