// Component lookups up the hierarchy: nearest first, and what inactive objects and disabled components count.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
class Marker : public Component {};
}  // namespace

class ComponentLookupTest : public TestSupport::PlayerTest {};

TEST_F(ComponentLookupTest, ComponentsInParentGoNearestFirstAndSkipInactiveObjectsUnlessAsked) {
    auto* root = GameObject::Create("Root");
    auto* middle = GameObject::Create("Middle", root->transform());
    auto* leaf = GameObject::Create("Leaf", middle->transform());
    auto* atRoot = root->AddComponent<Marker>();
    auto* atMiddleA = middle->AddComponent<Marker>();
    auto* atMiddleB = middle->AddComponent<Marker>();
    auto* atLeaf = leaf->AddComponent<Marker>();
    atMiddleB->SetEnabled(false);  // disabled components still count

    using List = std::vector<Marker*>;
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(), (List{atLeaf, atMiddleA, atMiddleB, atRoot}));
    EXPECT_EQ(atLeaf->GetComponentsInParent<Marker>(), (List{atLeaf, atMiddleA, atMiddleB, atRoot}));

    middle->SetActive(false);  // the middle and the leaf are inactive now, the root is not
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(), (List{atRoot}));
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(true), (List{atLeaf, atMiddleA, atMiddleB, atRoot}));

    root->SetActive(false);
    EXPECT_TRUE(leaf->GetComponentsInParent<Marker>().empty());
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(true).size(), 4u);

    DestroyImmediate(atMiddleA);
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(true), (List{atLeaf, atMiddleB, atRoot}));
}
