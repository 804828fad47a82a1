// The point hit test: layers, disabled colliders and switched-off nodes.
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "support/HeadlessApp.h"

using namespace Tilora::Engine;

namespace {

// Puts box colliders on named layers and checks which of them the point test returns as layer,
// enabled state, node state and parent change. Box places the node by its local position, so a
// parent set later still moves and scales it.
class PhysicsTest : public Tilora::Testing::HeadlessApp {
 protected:
  void SetUp() override {
    HeadlessApp::SetUp();
    Boot("PhysicsTest", [](Scene&) {});
  }
  BoxCollider2D* Box(const std::string& layer, Vec3 pos, Vec2 size) {
    Node* n = scene().CreateNode(layer + "Box");
    n->SetLayer(layer);
    n->SetLocalPosition(pos);
    auto* c = n->AddComponent<BoxCollider2D>();
    c->size = size;
    return c;
  }
};

TEST_F(PhysicsTest, FindsTheColliderOfTheAskedLayerOnly) {
  auto* block = Box("Block", {0, 0, 0}, {1, 1});
  // Both boxes share a centre, so at a point inside both only the layer decides. (0.9, 0.9) is
  // within the puzzle's half-size of 1 but beyond the block's 0.5.
  auto* puzzle = Box("Puzzle", {0, 0, 0}, {2, 2});
  EXPECT_EQ(Physics2D::OverlapPoint({0.4f, 0.4f}, LayerMask::GetMask("Block")), block);
  EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.9f}, LayerMask::GetMask("Puzzle")), puzzle);
  EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0.9f}, LayerMask::GetMask("Block")), nullptr) << "outside the block's box";
  EXPECT_EQ(Physics2D::OverlapPoint({0.f, 0.f}, LayerMask::GetMask("Nothing")), nullptr);
}

TEST_F(PhysicsTest, DisabledCollidersAndSwitchedOffNodesAreNeverFound) {
  auto* c = Box("Block", {0, 0, 0}, {1, 1});
  c->SetEnabled(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, LayerMask::GetMask("Block")), nullptr);
  c->SetEnabled(true);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, LayerMask::GetMask("Block")), c);
  c->node()->SetActive(false);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, LayerMask::GetMask("Block")), nullptr);
}

TEST_F(PhysicsTest, BoundsFollowTheNodesScaleAndParent) {
  auto* c = Box("Block", {2, 0, 0}, {1, 1});
  Node* parent = scene().CreateNode("Parent");
  parent->SetLocalScale({2, 3, 1});
  // With false the local position is kept, so the parent scales it: centre 2 × 2 = 4 and width 2
  // give x from 3 to 5, and the height becomes 3.
  c->node()->SetParent(parent, false);
  Bounds b = c->bounds();
  EXPECT_NEAR(b.min.x, 3.f, 1e-4);
  EXPECT_NEAR(b.max.x, 5.f, 1e-4);
  EXPECT_NEAR(b.size().y, 3.f, 1e-4);
  EXPECT_EQ(Physics2D::OverlapPoint({4.9f, 1.4f}, LayerMask::GetMask("Block")), c);
}

}  // namespace
