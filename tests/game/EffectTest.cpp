// The board's feedback effects on their real templates: the combo banner's camera shake, the
// floating score label and the rocket effect, each handing itself back to the object pool.
#include "engine/anim/ParticleSystem.h"
#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/setup/GameSetup.h"
#include "game/play/FadingScore.h"
#include "game/play/RocketController.h"
#include "game/play/ScoreManager.h"
#include "game/play/TextComboController.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Tilora::Game::Play {
namespace {

using namespace Tilora::Engine;

// A bare stage: the camera under its holder and a screen canvas, nothing of the play scene.
class EffectTest : public Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Common::GameSetup::Register();
    // The camera hangs at its holder's origin, so its rest pose is local zero and the depth of -10
    // stays on the holder. Any shake can then be read straight off the camera's local position.
    Boot("EffectStage", [](Scene& scene) {
      Node* holder = scene.CreateNode("CameraHolder");
      holder->SetLocalPosition({0.f, 0.f, -10.f});
      scene.CreateNode("Main Camera", holder)->AddComponent<Camera>();
      scene.CreateNode("Canvas")->AddComponent<Canvas>();
    });
    // Both lookups need the scene that Boot has just built, so they come after it.
    camera = Camera::main()->node();
    canvas = scene().Find("Canvas");
  }

  // Distance from the rest pose, measured in the holder's space; it is zero exactly when the
  // camera is not displaced.
  float CameraOffset() const {
    Vec3 p = camera->localPosition();
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  }

  // Plain pointers into the booted scene, which owns the nodes; they are set again for each test
  // in SetUp.
  Node* camera = nullptr;
  Node* canvas = nullptr;
};

TEST_F(EffectTest, ComboBannerShakesTheCameraForThreeTenthsOfASecondThenHoldsItAtRest) {
  auto banner = Template::Load("Play/Grid/sprCombo");
  ObjectPool::Preload(banner, 1);
  Node* node = ObjectPool::Spawn(banner, {0.f, 1.5f, 0.f});
  auto* combo = node->GetComponent<TextComboController>();
  ASSERT_NE(combo, nullptr);
  // Read before a frame has run, so the full duration must already be in place when Spawn returns.
  EXPECT_FLOAT_EQ(combo->ShakeDuration(), 0.3f);

  // The shake fades with the time it has left, which bounds the offset. With frames of 1/60 s,
  // frame 6 leaves 0.3 - 0.1 = 0.2, so the camera may be at most 0.2 away. The small slack absorbs
  // float rounding.
  float maxOffset = 0.f;
  for (int frame = 1; frame < 18; ++frame) {
    Frames(1);
    float left = 0.3f - frame / 60.f;
    EXPECT_LE(CameraOffset(), left + 1e-5f) << "frame " << frame;
    EXPECT_LE(std::fabs(camera->localRotation()), 0.1f);
    maxOffset = std::max(maxOffset, CameraOffset());
  }
  // The upper bounds alone would also pass for a camera that never moved.
  EXPECT_GT(maxOffset, 0.01f) << "the camera did shake";
  EXPECT_EQ(camera->parent()->position().z, -10.f) << "only the camera moves, not its holder";

  // The 18th frame completes 18/60 = 0.3 s. From there the pose must be exactly zero, not merely
  // close, or each combo would leave the camera slightly displaced.
  for (int frame = 18; frame < 80; ++frame) {
    Frames(1);
    ASSERT_EQ(camera->localPosition(), (Vec3{0.f, 0.f, 0.f})) << "frame " << frame;
    ASSERT_EQ(camera->localRotation(), 0.f);
  }
  EXPECT_TRUE(node->activeSelf()) << "the banner outlives its shake";
  // 79 frames (1.32 s) have run so far; 20 more make 99, or 1.65 s, which is past the end of the
  // animation.
  Frames(20);  // the banner's animation lasts 1.5 s
  EXPECT_FALSE(node->activeSelf());
  // One copy was preloaded and one is free again, so the spawn took that copy and did not make a
  // second.
  EXPECT_EQ(ObjectPool::FreeCount(banner), 1);

  // Handed out again, the same copy shakes anew.
  EXPECT_EQ(ObjectPool::Spawn(banner, {0.f, 1.5f, 0.f}), node);
  EXPECT_FLOAT_EQ(combo->ShakeDuration(), 0.3f);
  Frames(1);
  EXPECT_GT(CameraOffset(), 0.f);
}

TEST_F(EffectTest, ComboBannerKeepsTheCameraStillWhileTimeStandsStill) {
  auto banner = Template::Load("Play/Grid/sprCombo");
  Node* node = ObjectPool::Spawn(banner, {0.f, 1.5f, 0.f});

  // Three frames are 0.05 s, well inside the shake, so the clock stops while the camera may be off
  // its rest pose.
  Frames(3);
  Vec3 pose = camera->localPosition();
  float shakeLeft = node->GetComponent<TextComboController>()->ShakeDuration();
  // Frames keep running at scale zero. The exact comparisons below demand that the pose neither
  // drifts, jitters anew nor snaps back to rest.
  Time::SetTimeScale(0.f);
  Frames(30);
  EXPECT_EQ(camera->localPosition(), pose);
  EXPECT_EQ(node->GetComponent<TextComboController>()->ShakeDuration(), shakeLeft);
  EXPECT_TRUE(node->activeSelf());
  // Only 0.05 s of the 1.5 s animation was used before the stop, so about 87 frames remain and 100
  // see it through.
  Time::SetTimeScale(1.f);
  Frames(100);
  EXPECT_EQ(camera->localPosition(), (Vec3{0.f, 0.f, 0.f}));
  EXPECT_FALSE(node->activeSelf());
}

TEST_F(EffectTest, ComboBannerShowsTheSpriteItIsGiven) {
  Node* node = ObjectPool::Spawn(Template::Load("Play/Grid/sprCombo"), {0.f, 1.5f, 0.f});
  auto great = Sprite::Load("Cool text/2");
  // The sprite is given to the controller but read from the renderer on the same node, so the
  // controller has to pass it on.
  node->GetComponent<TextComboController>()->SetSprite(great);
  EXPECT_EQ(node->GetComponent<SpriteRenderer>()->sprite(), great);
}

TEST_F(EffectTest, FloatingScoreShowsItsTextAndReturnsItselfToThePool) {
  auto label = Template::Load("Play/Grid/FadedScore");
  ObjectPool::Preload(label, 1, canvas);
  Node* node = ObjectPool::Spawn(label, {1.f, -2.f, 0.f});
  auto* fading = node->GetComponent<FadingScore>();
  ASSERT_NE(fading, nullptr);
  // SetParent hands back the same component so that calls can be chained.
  EXPECT_EQ(fading->SetParent(canvas), fading);
  fading->SetText("+130");
  EXPECT_EQ(fading->TxtScore()->text(), "+130");
  // Checked after the move under the canvas: the label must still stand at the world position it
  // was spawned at.
  EXPECT_NEAR(node->position().x, 1.f, 1e-4f);
  EXPECT_NEAR(node->position().y, -2.f, 1e-4f);

  Frames(30);
  EXPECT_TRUE(node->activeSelf()) << "still floating half way";
  // 30 + 31 = 61 frames, just over the one second.
  Frames(31);  // the animation lasts one second
  EXPECT_FALSE(node->activeSelf());
  EXPECT_EQ(ObjectPool::FreeCount(label), 1);
  EXPECT_EQ(ObjectPool::Spawn(label, {0.f, 0.f, 0.f}), node) << "the same copy is reused";
}

TEST_F(EffectTest, FloatingScoreKeepsItsLocalPlacementWhenReparented) {
  Node* other = scene().CreateNode("other");
  other->SetLocalPosition({3.f, 4.f, 0.f});
  other->SetLocalScale({2.f, 2.f, 1.f});
  Node* node = ObjectPool::Spawn(Template::Load("Play/Grid/FadedScore"), {0.5f, 0.25f, 0.f});
  // Taken before the move. Keeping the local placement means the world position changes: a local x
  // of 0.5 ends up at 3 + 2 * 0.5 = 4 under the shifted and doubled parent.
  Vec3 local = node->localPosition();
  node->GetComponent<FadingScore>()->SetParent(other);
  EXPECT_EQ(node->parent(), other);
  EXPECT_EQ(node->localPosition(), local);
  EXPECT_NEAR(node->position().x, 3.f + 2.f * local.x, 1e-4f);
}

TEST_F(EffectTest, RocketEffectReleasesItsRootWhenItsParticlesStop) {
  // A short burst on the root, with a longer child system that the root waits for.
  nlohmann::json j = {
      {"name", "RocketFx"},
      {"components",
       {{{"type", "ParticleSystem"}, {"sprite", "Fx/Spark"}, {"duration", 0.1}, {"startLifetime", 0.2},
         {"emission", {{"rate", 0}, {"bursts", {{0, 4}}}}}, {"stopAction", "Callback"}},
        {{"type", "RocketController"}}}},
      {"children",
       {{{"name", "trail"},
         {"components",
          {{{"type", "ParticleSystem"}, {"sprite", "Fx/Flame"}, {"duration", 0.1}, {"startLifetime", 0.5},
            {"emission", {{"rate", 0}, {"bursts", {{0, 4}}}}}}}}}}}};
  auto rocket = std::make_shared<const Template>("Test/RocketFx", j);
  Node* node = ObjectPool::Spawn(rocket, {0.f, 0.f, 0.f});
  // The template gives the controller no root, yet after the spawn it must point at its own node,
  // the one it later releases.
  ASSERT_EQ(node->GetComponent<::RocketController>()->root, node);
  Frames(20);  // 0.33 s: the root's own particles are gone, the trail's are not
  EXPECT_TRUE(node->activeSelf());
  // 45 frames in all are 0.75 s, beyond the 0.5 s lifetime of the trail's particles, so nothing
  // holds the root back any longer.
  Frames(25);
  EXPECT_FALSE(node->activeSelf());
  EXPECT_FALSE(ObjectPool::IsSpawned(node));
  // Nothing was preloaded here; the single free copy is the one the spawn created.
  EXPECT_EQ(ObjectPool::FreeCount(rocket), 1);
}

}  // namespace
}  // namespace Tilora::Game::Play
