// Particle effects through the headless app: bursts, rate, stop actions, children, time scale,
// the visual random stream and drawing.
#include "engine/anim/ParticleSystem.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "support/HeadlessApp.h"

#include <nlohmann/json.hpp>

#include <SDL.h>

#include <array>
#include <cmath>
#include <vector>

using namespace Tilora::Engine;

namespace {

// Spawns effects from the FxTest templates into an empty scene, steps the app frame by frame and
// compares particles, play state and stop messages with what the templates define. SpawnSystem can
// put a StopLog on the system's own node, where it counts the stopped message, so a test can tell
// one notice from none or two. A frame lasts 1/60 s, and the frame limits in the tests follow from
// the particles' lives at that step. Changes to a system's settings are made before the frame that
// emits, since a particle takes its values at birth.
class StopLog : public Component {
 public:
  int stopped = 0;
  bool OnMessage(const std::string& method) override {
    if (method == ParticleSystem::kStoppedMessage) ++stopped;
    return true;
  }
};

class ParticleSystemTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    // The name matters: the seed test loads this scene again by it to begin each run empty.
    Boot("ParticleSystemTest", [](Scene&) {});
  }
  Node* Spawn(const std::string& path) { return Template::Load(path)->Instantiate(); }
  ParticleSystem* SpawnSystem(const std::string& path, StopLog** log = nullptr) {
    Node* n = Spawn(path);
    if (log) *log = n->AddComponent<StopLog>();
    return n->GetComponent<ParticleSystem>();
  }
};

TEST_F(ParticleSystemTest, BurstEmitsExactlyItsCountFromTheShapeInWorldSpace) {
  ParticleSystem* ps = SpawnSystem("FxTest/Burst");
  EXPECT_TRUE(ps->isPlaying()) << "plays when switched on";
  // Switching on starts the cycle, but the burst at 0 s is emitted by the first frame, which
  // leaves room to change settings in between.
  EXPECT_EQ(ps->particleCount(), 0);
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 12);
  const Vec2 centre{3.f, -2.f};
  for (const auto& p : ps->particles()) {
    Vec2 off = p.position - centre;
    EXPECT_LE(off.Length(), 0.2f + 1e-4f);
    // The dot product of offset and velocity is not negative when a particle moves away from the
    // centre; the slack covers one born almost on it, where the product is near 0.
    EXPECT_GE(off.x * p.velocity.x + off.y * p.velocity.y, -1e-5f) << "a circle emits outward";
    EXPECT_GE(p.size, 0.2f);
    EXPECT_LE(p.size, 0.4f);
  }
  // World space: moving the emitter does not carry living particles along.
  auto before = std::vector<ParticleSystem::Particle>(ps->particles().begin(), ps->particles().end());
  // Moves the emitter 8 units left and 2 up, far more than a particle travels in one frame, so any
  // carrying along would show.
  ps->node()->SetLocalPosition({-5.f, 0.f, 0.f});
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 12);
  for (std::size_t i = 0; i < before.size(); ++i) {
    Vec2 expect = before[i].position + before[i].velocity * (1.f / 60.f);
    EXPECT_NEAR(ps->particles()[i].position.x, expect.x, 1e-4f);
    EXPECT_NEAR(ps->particles()[i].position.y, expect.y, 1e-4f);
  }
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    ASSERT_LE(ps->particleCount(), 12) << "no second burst within the cycle";
  }
}

TEST_F(ParticleSystemTest, BurstIsCappedByMaxParticles) {
  ParticleSystem* ps = SpawnSystem("FxTest/Burst");
  // Replaces the burst before it fires: 50 are asked for, the template's limit lets 32 through,
  // and the rest are dropped.
  ps->emission().bursts = {{0.f, 50}};
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 32);
}

TEST_F(ParticleSystemTest, DisableStopActionSwitchesOffAfterTheLastParticleAndNotifiesOnce) {
  StopLog* log = nullptr;
  ParticleSystem* ps = SpawnSystem("FxTest/Burst", &log);
  Node* n = ps->node();
  int frames = 0;
  // The frame count ends the loop if the node never switches off.
  while (n->activeSelf() && frames < 120) {
    Frames(1);
    ++frames;
    if (n->activeSelf()) {
      // The last particle's death and the switching off must fall in the same frame, so an active
      // node without particles is never seen here.
      ASSERT_GT(ps->particleCount(), 0) << "switched on only while particles live, frame " << frames;
      EXPECT_EQ(log->stopped, 0);
    }
  }
  EXPECT_FALSE(n->activeSelf());
  // 0.6 s at 60 frames a second is 36 frames, and one more for the frame that emits.
  EXPECT_LE(frames, 37) << "the longest life is 0.6 s";
  EXPECT_EQ(log->stopped, 1);
  EXPECT_TRUE(ps->isStopped());
  Frames(30);
  EXPECT_EQ(log->stopped, 1);

  // Switched on again (the grid cell's break effect), it plays anew in the colour set meanwhile.
  ps->main().startColor = {1.f, 0.f, 0.f, 1.f};
  n->SetActive(true);
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 12);
  for (const auto& p : ps->particles()) EXPECT_EQ(p.color, (Color{1.f, 0.f, 0.f, 1.f}));
  // Longer than the 37 frames a whole play may take, so the second stop is complete.
  Frames(60);
  EXPECT_FALSE(n->activeSelf());
  EXPECT_EQ(log->stopped, 2);
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndLivingParticlesFinish) {
  StopLog* log = nullptr;
  ParticleSystem* ps = SpawnSystem("FxTest/Stream", &log);
  Frames(30);
  // After 30 frames, 0.5 s have passed and about 30 particles were born, the oldest just reaching
  // the end of its life; the bounds leave room for rounding at both ends.
  EXPECT_GE(ps->particleCount(), 25) << "60 a second living 0.5 s";
  EXPECT_LE(ps->particleCount(), 31);
  for (const auto& p : ps->particles())
    EXPECT_LE(p.velocity.y, 2.f - 4.f * p.age + 1e-3f) << "gravity pulls down";

  // Stopping has two stages: emission ends at once, while isPlaying stays true and the message
  // waits until the last particle is gone.
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  int last = ps->particleCount();
  int frames = 0;
  while (ps->isPlaying() && frames < 60) {
    Frames(1);
    ++frames;
    ASSERT_LE(ps->particleCount(), last);
    last = ps->particleCount();
  }
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  // The youngest particle is born about when Stop is called and lives 0.5 s, so 30 frames and one
  // to spare.
  EXPECT_LE(frames, 31);
  EXPECT_EQ(log->stopped, 1);
  EXPECT_TRUE(ps->node()->activeSelf()) << "Callback only notifies";

  ps->Play();
  Frames(10);
  EXPECT_GT(ps->particleCount(), 0) << "Play after a stop starts a new cycle";
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesTheSystem) {
  StopLog* log = nullptr;
  ParticleSystem* ps = SpawnSystem("FxTest/Stream", &log);
  Frames(20);
  auto before = std::vector<ParticleSystem::Particle>(ps->particles().begin(), ps->particles().end());
  float cycle = ps->time();
  Time::SetTimeScale(0.f);
  // Stop is called while frozen on purpose: with no time passing no particle can die, so the
  // system must stay playing and send no message.
  ps->Stop();
  Frames(60);
  ASSERT_EQ(ps->particleCount(), static_cast<int>(before.size()));
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Compared exactly, without a tolerance, since a frozen frame may not move or age anything.
    EXPECT_EQ(ps->particles()[i].position, before[i].position);
    EXPECT_EQ(ps->particles()[i].age, before[i].age);
  }
  EXPECT_EQ(ps->time(), cycle);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(log->stopped, 0);

  Time::SetTimeScale(1.f);
  // 40 frames are about 0.67 s, enough for every particle of 0.5 s to die once time runs again.
  Frames(40);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(log->stopped, 1);
}

TEST_F(ParticleSystemTest, PlayOnAParentPlaysItsChildrenAndItStopsAfterThem) {
  StopLog* log = nullptr;
  ParticleSystem* bomb = SpawnSystem("FxTest/Bomb", &log);
  std::vector<ParticleSystem*> parts;
  for (const char* name : {"effectWire", "effectLight"}) parts.push_back(bomb->node()->FindChild(name)->GetComponent<ParticleSystem>());
  // This one sits a level deeper, so the test also shows that Play, Stop and Clear reach past
  // direct children.
  parts.push_back(bomb->node()->FindChild("group")->FindChild("effectBlast")->GetComponent<ParticleSystem>());
  Frames(5);
  EXPECT_TRUE(bomb->isStopped()) << "playOnEnable false";
  for (auto* p : parts) EXPECT_EQ(p->particleCount(), 0);

  bomb->Play();
  Frames(1);
  EXPECT_EQ(bomb->particleCount(), 3);
  for (auto* p : parts) EXPECT_EQ(p->particleCount(), 5);
  // By frame 21 the parent's own 3 particles are dead, yet it counts as playing and holds back its
  // message until the children are done.
  Frames(20);
  EXPECT_EQ(bomb->particleCount(), 0);
  EXPECT_TRUE(bomb->isPlaying()) << "its children still play";
  EXPECT_EQ(log->stopped, 0);
  Frames(60);
  EXPECT_TRUE(bomb->isStopped());
  EXPECT_EQ(log->stopped, 1);

  bomb->Play();
  Frames(1);
  bomb->Stop();
  for (auto* p : parts) EXPECT_FALSE(p->isEmitting());
  // Unlike Stop, which lets living particles finish, Clear removes them at once, without a frame
  // in between.
  bomb->Clear();
  for (auto* p : parts) EXPECT_EQ(p->particleCount(), 0);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndTheGamesSeedsAreUntouched) {
  auto run = [&](bool withParticles, std::vector<Vec2>& positions) {
    // Loading comes before seeding, so that no system of an earlier run is left to draw from the
    // freshly seeded streams.
    SceneManager::LoadSceneNow("ParticleSystemTest");
    Random::Seed(42);
    ParticleSystem* ps = withParticles ? SpawnSystem("FxTest/Stream") : nullptr;
    Frames(12);
    if (ps)
      for (const auto& p : ps->particles()) positions.push_back(p.position);
    return Random::NextGameSeed();
  };
  std::vector<Vec2> a, b, none;
  const std::uint64_t drawA = run(true, a);
  const std::uint64_t drawB = run(true, b);
  const std::uint64_t drawNone = run(false, none);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_EQ(drawA, drawB);
  // The first game seed after Seed(42) is 42 itself, so a single draw by the particles from that
  // stream would change it.
  EXPECT_EQ(drawA, 42u);
  EXPECT_EQ(drawA, drawNone) << "particles draw from the visual stream only";
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnTintedWithTheirStartColour) {
  // A software renderer draws into this surface in memory, so the pixels can be read without a
  // window.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  scene().CreateNode("Main Camera")->AddComponent<Camera>();  // 10 units high: 20 px a unit

  ParticleSystem* ps = SpawnSystem("FxTest/Burst");
  ps->node()->SetLocalPosition({0.f, 0.f, 0.f});
  ps->main().startSpeed = {0.f, 0.f};
  // 3 units are 60 px, and with no speed the particles stay within 0.2 units (4 px) of the centre,
  // so they cover pixel (100, 100) and stay far from (5, 5).
  ps->main().startSize = {3.f, 3.f};
  ps->main().startColor = {1.f, 0.2f, 0.2f, 1.f};
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 12);
  ASSERT_TRUE(Renderer::DrawFrame(renderer, 200, 200));
  auto pixel = [&](int x, int y) {
    // The pitch is a row's length in bytes and may include padding; divided by 4 bytes a pixel it
    // gives the step from row to row.
    Uint32 v = static_cast<Uint32*>(surface->pixels)[y * (surface->pitch / 4) + x];
    Uint8 r, g, b;
    SDL_GetRGB(v, surface->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  auto centre = pixel(100, 100);
  auto corner = pixel(5, 5);
  EXPECT_GT(centre[0], corner[0] + 100) << "red particles over the centre";
  EXPECT_LT(centre[1], centre[0] / 2);
  // The order matters: textures belong to the renderer, so they go before it, and the surface it
  // draws into goes last.
  Sprite::ReleaseTextures();
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

TEST_F(ParticleSystemTest, BrokenDefinitionsFailAtLoad) {
  // Each text is valid JSON with one fault, so the exception comes from Load and not from the
  // parser: no sprite, an unknown sprite, stop action or shape, a burst without its count, a range
  // of three values, and room for no particles.
  const char* broken[] = {
      R"({"duration": 1})",
      R"({"sprite": "Fx/NoSuchSprite"})",
      R"({"sprite": "Fx/Spark", "stopAction": "Destroy"})",
      R"({"sprite": "Fx/Spark", "shape": {"type": "sphere"}})",
      R"({"sprite": "Fx/Spark", "emission": {"bursts": [[0]]}})",
      R"({"sprite": "Fx/Spark", "startSize": [1, 2, 3]})",
      R"({"sprite": "Fx/Spark", "maxParticles": 0})",
  };
  for (const char* text : broken) {
    ParticleSystem ps;
    EXPECT_THROW(ps.Load(nlohmann::json::parse(text)), std::exception) << text;
  }
}

}  // namespace
