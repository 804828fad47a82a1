// Scene nodes, notices, routines, templates and the object pool through the headless app.
#include "engine/assets/ObjectPool.h"
#include "engine/assets/Template.h"
#include "engine/core/Node.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "support/HeadlessApp.h"
#include "tests/engine/TestComponents.h"

#include <cmath>

using namespace Tilora::Engine;
using Tilora::Testing::ProbeLog;

namespace {

class CoreTest : public Tilora::Testing::HeadlessApp {
 protected:
  // The components are registered before a test loads templates that name them, and the log, which
  // is shared between tests, is emptied.
  void SetUp() override {
    HeadlessApp::SetUp();
    Tilora::Testing::RegisterTestComponents();
    ProbeLog().clear();
    Boot("CoreTest", [](Scene&) {});
  }
};

// A component whose routine records the frame of each step.
class Stepper : public Component {
 public:
  std::vector<long long> frames;
  // Records three steps: at the start, after the wait, and one frame later. The size of `frames`
  // thus tells how far the routine has come.
  Routine Steps(float wait) {
    frames.push_back(Time::frameCount());
    co_await WaitForSeconds(wait);
    frames.push_back(Time::frameCount());
    co_await NextFrame();
    frames.push_back(Time::frameCount());
  }
};

TEST_F(CoreTest, RoutineRunsFirstStepAtOnceAndWaitsInScaledTime) {
  auto* s = scene().CreateNode("S")->AddComponent<Stepper>();
  long long start = Time::frameCount();
  s->StartRoutine(s->Steps(0.3f));
  ASSERT_EQ(s->frames.size(), 1u);  // first step inside the start call
  EXPECT_EQ(s->frames[0], start);
  Frames(17);
  EXPECT_EQ(s->frames.size(), 1u) << "0.3 s is 18 frames of 1/60 s";
  Frames(1);
  ASSERT_EQ(s->frames.size(), 2u);
  EXPECT_EQ(s->frames[1], start + 18);
  Frames(1);
  ASSERT_EQ(s->frames.size(), 3u);
  EXPECT_EQ(s->frames[2], start + 19);
}

// The 120 frames at scale 0 must count for nothing: the 0.1 s wait still needs its full 6 frames
// afterwards.
TEST_F(CoreTest, TimeScaleZeroFreezesWaitsAndOneResumesThem) {
  auto* s = scene().CreateNode("S")->AddComponent<Stepper>();
  s->StartRoutine(s->Steps(0.1f));
  Time::SetTimeScale(0.f);
  Frames(120);
  EXPECT_EQ(s->frames.size(), 1u);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.f);
  Time::SetTimeScale(1.f);
  Frames(6);
  EXPECT_EQ(s->frames.size(), 2u);
}

TEST_F(CoreTest, RoutineStopsWhenStoppedOrItsNodeIsSwitchedOff) {
  Node* n = scene().CreateNode("S");
  auto* s = n->AddComponent<Stepper>();
  RoutineId id = s->StartRoutine(s->Steps(0.05f));
  s->StopRoutine(id);
  Frames(10);
  EXPECT_EQ(s->frames.size(), 1u);
  s->StartRoutine(s->Steps(0.05f));
  n->SetActive(false);
  Frames(10);
  // Starting runs the first step at once, so each of the two starts adds one entry. A third would
  // mean that a stopped routine had gone on.
  EXPECT_EQ(s->frames.size(), 2u) << "only the first step of the second routine";
  EXPECT_EQ(RoutineScheduler::Instance().Count(), 0u);
}

TEST_F(CoreTest, AwaitingARoutineResumesWhenItEnds) {
  // Run waits on Child, whose first step already runs inside StartRoutine. The log shows how the
  // two interleave.
  struct Parent : Component {
    std::vector<std::string> log;
    Routine Child() {
      log.push_back("child-start");
      co_await WaitForSeconds(0.05f);
      log.push_back("child-end");
    }
    Routine Run() {
      co_await Child();
      log.push_back("parent-after");
    }
  };
  auto* p = scene().CreateNode("P")->AddComponent<Parent>();
  p->StartRoutine(p->Run());
  EXPECT_EQ(p->log, std::vector<std::string>{"child-start"});
  // The wait of 0.05 s is 3 frames, so 5 leave some to spare.
  Frames(5);
  EXPECT_EQ(p->log.size(), 3u);
  EXPECT_EQ(p->log.back(), "parent-after");
  // Stopping the outer routine stops the one it waits on.
  p->log.clear();
  RoutineId outer = p->StartRoutine(p->Run());
  p->StopRoutine(outer);
  Frames(5);
  // Neither "child-end" nor "parent-after" appears, so the inner routine was stopped along with
  // the outer one.
  EXPECT_EQ(p->log, std::vector<std::string>{"child-start"});
}

// A burst of starts and stops with no frame between (focus notices sent back to back) frees the
// stopped routines as it goes, and every id still answers for its own routine.
TEST_F(CoreTest, RoutinesStoppedInABurstAreFreedBeforeTheNextFrame) {
  // Static because a local struct cannot use the function's ordinary variables.
  static int alive = 0;
  struct Counted {
    Counted() { ++alive; }
    ~Counted() { --alive; }
  };
  struct Slider : Component {
    Routine Slide() {
      // Lives in the coroutine's own frame, so `alive` drops when that frame is destroyed, not
      // merely when the routine is marked as stopped.
      Counted c;
      co_await WaitForSeconds(1.f);
    }
  };
  auto* s = scene().CreateNode("S")->AddComponent<Slider>();
  std::vector<RoutineId> ids;
  for (int i = 0; i < 5000; ++i) {
    ids.push_back(s->StartRoutine(s->Slide()));
    s->StopRoutine(ids.back());
  }
  RoutineId last = s->StartRoutine(s->Slide());
  // Some stopped routines may still await freeing, so the limit is loose, but far below the 5000
  // started.
  EXPECT_LT(alive, 1000) << "stopped routines pile up until a frame";
  // If an old id were given out again, it would answer for the routine still running and fail
  // here.
  for (RoutineId id : ids) ASSERT_FALSE(RoutineScheduler::Instance().IsRunning(id));
  EXPECT_TRUE(RoutineScheduler::Instance().IsRunning(last));
  // A frame clears what is left of the stopped ones. The last routine has used 1/60 s of its one
  // second and remains.
  Frames(1);
  EXPECT_EQ(alive, 1);
  s->StopRoutine(last);
  Frames(1);
  EXPECT_EQ(alive, 0);
}

// A node gets awake and enable before its child does, while start waits for the next frame. The
// hidden child hears nothing until it is switched on.
TEST_F(CoreTest, TemplateNoticesComeInOrderAndInactiveChildrenWait) {
  auto t = Template::Load("Test/Probe");
  Node* n = t->Instantiate(nullptr);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"root:awake", "root:enable", "child:awake", "child:enable"}));
  EXPECT_EQ(n->localPosition(), (Vec3{1, 2, 0}));
  Frames(1);
  EXPECT_EQ(ProbeLog().back(), "child:start");
  ProbeLog().clear();
  n->FindChild("Hidden")->SetActive(true);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"hidden:awake", "hidden:enable"}));
  ProbeLog().clear();
  n->Destroy();
  EXPECT_TRUE(ProbeLog().empty()) << "destroy is deferred to the end of the frame";
  Frames(1);
  EXPECT_EQ(ProbeLog().size(), 6u);  // three disables and three destroys
}

TEST_F(CoreTest, FolderListsInFileNameOrderAndNestedTemplatesApplyOverrides) {
  auto all = Template::LoadFolder("Test/Folder");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->path(), "Test/Folder/a_first");
  EXPECT_EQ(all[1]->path(), "Test/Folder/b_second");
  EXPECT_EQ(all[2]->path(), "Test/Folder/c_third");
  // The third template places another one inside itself; the position checked below comes from the
  // outer template's override.
  Node* third = all[2]->Instantiate(nullptr);
  Node* nested = third->FindChild("Nested");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->localPosition(), (Vec3{3, 0, 0}));
}

TEST_F(CoreTest, BrokenTemplateFailsAtLoadNamingItsPath) {
  try {
    Template::Load("Test/Broken");
    // FAIL returns from the test, so a load that succeeds is reported here and never reaches the
    // checks in the handler.
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Test/Broken"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("NoSuchComponent"), std::string::npos);
  }
  EXPECT_THROW(Template::Load("Test/Missing"), std::runtime_error);
}

TEST_F(CoreTest, PoolReusesTakenBackCopyAsLeftAndSendsEnableAgain) {
  auto t = Template::Load("Test/Probe");
  Node* parent = scene().CreateNode("PoolParent");
  // The parent given here is also where spawned copies are found, as the check on a->parent()
  // shows.
  ObjectPool::Preload(t, 1, parent);
  EXPECT_TRUE(ProbeLog().empty()) << "preloaded copies are created switched off";
  Node* a = ObjectPool::Spawn(t, {4, 5, 0}, 0.f);
  EXPECT_EQ(a->parent(), parent);
  EXPECT_EQ(a->position(), (Vec3{4, 5, 0}));
  a->SetLocalScale({7, 7, 1});  // changed while out
  ObjectPool::Despawn(a);
  EXPECT_FALSE(a->activeSelf());
  ProbeLog().clear();
  // The single free copy is the one just returned, so the pool has to give back the same node,
  // moved to the new position but with its changed scale.
  Node* b = ObjectPool::Spawn(t, {-1, 0, 0}, 0.f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->localScale(), (Vec3{7, 7, 1})) << "reused as it was left";
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"root:enable", "child:enable"})) << "no second awake";
  Node* c = ObjectPool::Spawn(t, {0, 0, 0}, 0.f);
  EXPECT_NE(c, b) << "no free copy: a new one";
  // A destroyed copy leaves its pool: it is never handed out again.
  ObjectPool::Despawn(c);
  c->Destroy();
  Frames(1);
  // b is still out and c was destroyed, so no copy is free.
  EXPECT_EQ(ObjectPool::FreeCount(t), 0);
  ObjectPool::ForgetAll();
  ObjectPool::Despawn(b);  // a copy no pool knows is destroyed
  Frames(1);
}

TEST_F(CoreTest, PoolNeverHandsOutACopyFreedAtTheEndOfTheFrame) {
  auto t = Template::Load("Test/Probe");
  Node* parent = scene().CreateNode("PoolParent");
  ObjectPool::Preload(t, 1, parent);
  parent->Destroy();  // takes the free copy with it at the end of the frame
  // The free copy still exists but is due to die with its parent. Handing it out would leave the
  // caller a node that vanishes this frame, so a new one is made, under the scene's root.
  Node* n = ObjectPool::Spawn(t, {0, 0, 0}, 0.f);
  EXPECT_FALSE(n->destroyPending());
  Frames(1);
  EXPECT_TRUE(n->activeInHierarchy());
  EXPECT_EQ(n->parent(), scene().root());
}

// As its scene goes, a component destroys nodes it looks after (an effect it spawned, a
// surviving helper).
struct DestroysOnTeardown : Component {
  std::vector<Node*> others;
  void OnDisable() override {
    for (Node* n : others) n->Destroy();
  }
};

TEST_F(CoreTest, DestroysAskedForWhileTheSceneUnloadsLeaveNothingDangling) {
  SceneManager::Register("CoreTestNext", [](Scene& s) { s.CreateNode("Fresh"); });
  Node* keeper = scene().CreateNode("Keeper");
  Node* survivor = scene().CreateNode("Survivor");
  SceneManager::DontDestroyOnLoad(survivor);
  // One node goes with the scene and the other outlives it, so the destroys asked for during
  // unloading cover both cases.
  keeper->AddComponent<DestroysOnTeardown>()->others = {scene().CreateNode("Effect"), survivor};
  // The change of scene takes place in the next frame, which is why a frame runs before the name
  // is checked.
  SceneManager::LoadScene("CoreTestNext");
  Frames(1);
  ASSERT_EQ(SceneManager::ActiveSceneName(), "CoreTestNext");
  Frames(2);  // the effect went with its scene: it is not freed a second time
  EXPECT_EQ(SceneManager::PersistentRoot()->FindChild("Survivor"), nullptr) << "a surviving node's destroy still happens";
  EXPECT_NE(scene().Find("Fresh"), nullptr);
}

TEST_F(CoreTest, SetParentKeepsWorldPlacementOrLocalPlacement) {
  Node* p = scene().CreateNode("P");
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalScale({2, 2, 1});
  p->SetLocalRotation(90.f);
  Node* a = scene().CreateNode("A");
  a->SetLocalPosition({1, 1, 0});
  // Keeping the world placement means working out a new local one: to stay at (1, 1) under this
  // parent, the local position becomes (0.5, 4.5) and the scale one half.
  a->SetParent(p, true);
  EXPECT_NEAR(a->position().x, 1.f, 1e-4);
  EXPECT_NEAR(a->position().y, 1.f, 1e-4);
  EXPECT_NEAR(a->lossyScale().x, 1.f, 1e-4);
  Node* b = scene().CreateNode("B");
  b->SetLocalPosition({1, 0, 0});
  b->SetParent(p, false);
  EXPECT_EQ(b->localPosition(), (Vec3{1, 0, 0}));
  EXPECT_NEAR(b->position().x, 10.f, 1e-4);  // (1,0) scaled by 2 and turned 90 degrees
  EXPECT_NEAR(b->position().y, 2.f, 1e-4);
  EXPECT_EQ(p->GetChild(0), a);
  EXPECT_EQ(p->GetChild(1), b);
}

TEST_F(CoreTest, PauseNoticeReachesActiveComponentsOnly) {
  Node* n = Template::Load("Test/Probe")->Instantiate(nullptr);
  n->FindChild("Child")->SetActive(false);
  // Creating the copy and switching off its child have both written to the log; clearing it leaves
  // just what the pause sends.
  ProbeLog().clear();
  Driver("pause");
  EXPECT_EQ(ProbeLog(), std::vector<std::string>{"root:paused"});
}

}  // namespace
