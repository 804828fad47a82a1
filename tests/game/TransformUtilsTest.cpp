// The lookup order of named nodes and the single click handler of SetAction.
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/common/ExtensionMethod.h"
#include "game/common/TransformUtils.h"

#include <gtest/gtest.h>

using Tilora::Engine::Node;
using Tilora::Game::Utils::TransformUtils;

namespace {

// The parent takes ownership through the unique_ptr, so the returned pointer is only borrowed and
// is good while the tree lives.
Node* Add(Node* parent, const std::string& name) { return parent->AddChild(std::make_unique<Node>(name)); }

TEST(TransformUtilsTest, SearchesTwoLevelsBeforeGoingDeeper) {
  Node root("root");
  Node* first = Add(&root, "first");
  Node* second = Add(&root, "second");
  Node* deepUnderFirst = Add(Add(first, "a"), "target");  // great-grandchild under the first child
  Node* grandUnderSecond = Add(second, "target");          // grandchild under the second child
  // The target under "first" is three levels down and the one under "second" two, so the shallower
  // wins although its branch comes later.
  EXPECT_EQ(TransformUtils::GetTransformRecursive(&root, "target"), grandUnderSecond);
  Node* direct = Add(&root, "target");
  EXPECT_EQ(TransformUtils::GetTransformRecursive(&root, "target"), direct) << "a direct child wins";
  // Counted from "first", the same node is only a grandchild.
  EXPECT_EQ(TransformUtils::GetTransformRecursive(first, "target"), deepUnderFirst);
  EXPECT_EQ(TransformUtils::GetTransformRecursive(&root, "missing"), nullptr);
  EXPECT_EQ(TransformUtils::GetObjectRecursive(&root, "missing"), nullptr);
}

TEST(TransformUtilsTest, DeeperSearchGoesDepthFirstFromEachGrandchildInTurn) {
  Node root("root");
  Node* c = Add(&root, "c");
  Node* g1 = Add(c, "g1");
  Node* g2 = Add(c, "g2");
  // This target lies five levels below the root and the one under g2 four, so a search by level
  // throughout would pick the other; g1's whole subtree must be exhausted before g2's.
  Node* deepUnderG1 = Add(Add(Add(g1, "x"), "y"), "target");
  Add(Add(g2, "z"), "target");
  EXPECT_EQ(TransformUtils::GetTransformRecursive(&root, "target"), deepUnderG1);
  // With two names the search for "target" is confined to g2, and the parent "z" tells its target
  // from the one under "y".
  EXPECT_EQ(TransformUtils::GetTransformRecursive(&root, "g2", "target")->parent()->name(), "z");
}

TEST(TransformUtilsTest, SetActionLeavesExactlyOneHandler) {
  Node n("btn");
  auto* b = n.AddComponent<Tilora::Engine::Button>();
  int first = 0, second = 0;
  b->AddListener([&] { ++first; });
  ExtensionMethod::SetAction(b, [&] { ++first; });
  ExtensionMethod::SetAction(b, [&] { ++second; });
  b->Invoke();
  // Zero shows that both the listener from AddListener and the earlier SetAction handler are gone.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(b->listenerCount(), 1u);
}

}  // namespace
