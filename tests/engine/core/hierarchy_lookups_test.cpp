// Lookups up the hierarchy with and without inactive objects, components that require others on their
// object, and an Awake that switches its own object off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
class Marker : public Component {};

// Records its hooks into a shared list.
class Hooked : public Component {
public:
    std::vector<std::string>* events = nullptr;
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Note(const char* hook) {
        if (events) events->push_back(std::string(TypeName().substr(TypeName().rfind(':') + 1)) + "." + hook);
    }
};
std::vector<std::string> gEvents;
class Needed : public Hooked {
public:
    Needed() { events = &gEvents; }
};
class Needy : public Hooked {
public:
    Needy() { events = &gEvents; }
    void RequiredComponents(std::vector<RequiredComponent>& out) const override {
        out.push_back(Require<Needed>());
    }
};
// Requires what Needy requires and Marker too.
class Needier : public Needy {
public:
    void RequiredComponents(std::vector<RequiredComponent>& out) const override {
        Needy::RequiredComponents(out);
        out.push_back(Require<Marker>());
    }
};
class Ping;
class Pong : public Component {
public:
    void RequiredComponents(std::vector<RequiredComponent>& out) const override;
};
class Ping : public Component {
public:
    void RequiredComponents(std::vector<RequiredComponent>& out) const override {
        out.push_back(Require<Pong>());
    }
};
void Pong::RequiredComponents(std::vector<RequiredComponent>& out) const { out.push_back(Require<Ping>()); }

// Switches its object off in Awake, as a component that hides itself at creation does.
class HidesAtAwake : public Component {
public:
    int enables = 0, awakes = 0;
    bool hide = true;
    void Awake() override {
        ++awakes;
        if (hide) gameObject()->SetActive(false);
    }
    void OnEnable() override { ++enables; }
};
}  // namespace

class HierarchyTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        gEvents.clear();
    }
};

TEST_F(HierarchyTest, ComponentsInParentTakeInactiveObjectsOnlyWhenAsked) {
    // root (active) > middle (inactive) > leaf (active itself, inactive in the hierarchy)
    auto* root = GameObject::Create("Root");
    auto* middle = GameObject::Create("Middle", root->transform());
    auto* leaf = GameObject::Create("Leaf", middle->transform());
    auto* onRoot = root->AddComponent<Marker>();
    auto* onMiddle = middle->AddComponent<Marker>();
    auto* onLeaf = leaf->AddComponent<Marker>();
    auto* second = leaf->AddComponent<Marker>();
    middle->SetActive(false);

    struct Case {
        const char* what;
        GameObject* from;
        bool includeInactive;
        std::vector<Marker*> expected;
    };
    const Case cases[] = {
        {"leaf, active only", leaf, false, {onRoot}},
        {"leaf, inactive too: own components first, then up", leaf, true, {onLeaf, second, onMiddle, onRoot}},
        {"middle, inactive too", middle, true, {onMiddle, onRoot}},
        {"root", root, false, {onRoot}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.from->GetComponentsInParent<Marker>(c.includeInactive), c.expected);
    }
    // The component form asks its object.
    EXPECT_EQ(onLeaf->GetComponentsInParent<Marker>(true).size(), 4u);
    middle->SetActive(true);
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(),
              (std::vector<Marker*>{onLeaf, second, onMiddle, onRoot}));
    // A destroyed component is not found.
    DestroyImmediate(onMiddle);
    EXPECT_EQ(leaf->GetComponentsInParent<Marker>(), (std::vector<Marker*>{onLeaf, second, onRoot}));
}

TEST_F(HierarchyTest, RequiredComponentIsAddedFirstAndOnlyWhenMissing) {
    auto* bare = GameObject::Create("Bare");
    auto* needy = bare->AddComponent<Needy>();
    ASSERT_EQ(bare->components().size(), 3u);  // transform, the required one, the component
    EXPECT_TRUE(dynamic_cast<Needed*>(bare->components()[1].get()));
    EXPECT_EQ(bare->components()[2].get(), needy);
    // The required one is awake and enabled before the component that needs it.
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"Needed.Awake", "Needed.OnEnable", "Needy.Awake", "Needy.OnEnable"}));

    auto* equipped = GameObject::Create("Equipped");
    auto* own = equipped->AddComponent<Needed>();
    equipped->AddComponent<Needy>();
    EXPECT_EQ(equipped->GetComponents<Needed>(), std::vector<Needed*>{own});

    // A derived type's requirements add to its base's.
    auto* derived = GameObject::Create("Derived");
    derived->AddComponent<Needier>();
    EXPECT_TRUE(derived->GetComponent<Marker>());
    EXPECT_EQ(derived->GetComponents<Needed>().size(), 1u);
}

TEST_F(HierarchyTest, RequirementsThatRequireEachOtherStopWithAnError) {
    auto* go = GameObject::Create("Loop");
    go->AddComponent<Ping>();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "require each other without end"));
    EXPECT_LE(go->components().size(), 20u);
}

TEST_F(HierarchyTest, AwakeThatHidesItsObjectLeavesOnEnableForTheNextActivation) {
    auto* go = GameObject::Create("Hider");
    auto* hider = go->AddComponent<HidesAtAwake>();
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(hider->enables, 0);
    go->SetActive(true);
    EXPECT_EQ(hider->enables, 1);
    EXPECT_EQ(hider->awakes, 1);

    // The same through an activation walk: built inactive under a parent, then activated.
    auto* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("Child", parent->transform());
    auto* inner = child->AddComponent<HidesAtAwake>();
    parent->SetActive(true);
    EXPECT_EQ(inner->awakes, 1);
    EXPECT_EQ(inner->enables, 0);
    EXPECT_FALSE(child->activeInHierarchy());
    inner->hide = false;
    child->SetActive(true);
    EXPECT_EQ(inner->enables, 1);
    child->SetActive(false);
    child->SetActive(true);
    EXPECT_EQ(inner->enables, 2);
}
