// The player's frame order, hooks, routines, deferred destruction and scene loads.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// Null outside this fixture's tests, so hooks and routines running then record nothing instead of
// writing to a dead vector.
std::vector<std::string>* g_trace = nullptr;
void Trace(std::string s) {
    if (g_trace) g_trace->push_back(std::move(s));
}

class Probe : public Component {
public:
    void Awake() override { Trace(name() + ".Awake"); }
    void OnEnable() override { Trace(name() + ".OnEnable"); }
    void Start() override { Trace(name() + ".Start"); }
    void Update() override { Trace(name() + ".Update"); }
    void LateUpdate() override { Trace(name() + ".LateUpdate"); }
    void OnDisable() override { Trace(name() + ".OnDisable"); }
    void OnDestroy() override { Trace(name() + ".OnDestroy"); }
};

class Thrower : public Component {
public:
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};

// The name is taken by value because the coroutine frame must own it across both waits; a
// reference to the caller's temporary would dangle after the first.
Routine TwoSteps(std::string who) {
    Trace(who + ".routine0");
    co_await NextFrame();
    Trace(who + ".routine1");
    co_await WaitForEndOfFrame();
    Trace(who + ".routineEnd");
}
}  // namespace

class FrameLoopTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        g_trace = &trace;
    }
    void TearDown() override {
        // The pointer is cleared last: a hook run by the base teardown still finds trace alive,
        // and nothing reaches the vector once the fixture is gone.
        PlayerTest::TearDown();
        g_trace = nullptr;
    }
    std::vector<std::string> trace;
};

TEST_F(FrameLoopTest, HooksRoutinesAndDestroyRunInFrameOrder) {
    auto* a = GameObject::Create("A")->AddComponent<Probe>();
    // AddComponent runs Awake and OnEnable before it returns; Start waits for the first frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    trace.clear();
    a->StartCoroutine(TwoSteps("A"));
    // StartCoroutine runs the body up to its first co_await at once.
    EXPECT_EQ(trace, (std::vector<std::string>{"A.routine0"}));
    trace.clear();

    Step();
    // One step shows both waits: NextFrame resumes between Update and LateUpdate,
    // WaitForEndOfFrame after the LateUpdate of that same frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"A.Start", "A.Update", "A.routine1", "A.LateUpdate",
                                               "A.routineEnd"}));
    trace.clear();

    Ref<Probe> ref = a;
    Destroy(a->gameObject());
    EXPECT_TRUE(ref);  // deferred to the end of the frame
    Step();
    // The doomed object still gets its updates for the frame, without a second Start, and is
    // disabled before it is destroyed.
    EXPECT_EQ(trace, (std::vector<std::string>{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(FrameLoopTest, SceneLoadAtNextFrameKeepsOnlyObjectsKeptAcrossLoads) {
    SceneManager::RegisterScene("Next", [] { GameObject::Create("FromScene")->AddComponent<Probe>(); });
    GameObject::Create("Plain");
    auto* kept = GameObject::Create("Kept");
    DontDestroyOnLoad(kept);
    auto op = SceneManager::LoadScene("Next");
    ASSERT_TRUE(op);
    EXPECT_NE(GameObject::Find("Plain"), nullptr);
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(GameObject::Find("Plain"), nullptr);
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    EXPECT_NE(GameObject::Find("FromScene"), nullptr);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
    // An object the load creates gets Start and both updates in the frame of the load. Plain and
    // Kept carry no Probe, so they leave no trace.
    EXPECT_EQ(trace, (std::vector<std::string>{"FromScene.Awake", "FromScene.OnEnable", "FromScene.Start",
                                               "FromScene.Update", "FromScene.LateUpdate"}));
}

TEST_F(FrameLoopTest, ExceptionInHookIsLoggedAndFrameGoesOn) {
    auto* t = GameObject::Create("T")->AddComponent<Thrower>();
    GameObject::Create("After")->AddComponent<Probe>();
    StepFrames(2);
    // Two calls in two frames: throwing does not disable the component.
    EXPECT_EQ(t->updates, 2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "After.Update"), 2);
}

TEST_F(FrameLoopTest, DeactivationEndsRoutinesAndFindByPath) {
    auto* root = GameObject::Create("UICanvas");
    auto* child = GameObject::Create("UIRoot", root->transform());
    auto* p = child->AddComponent<Probe>();
    p->StartCoroutine(TwoSteps("C"));
    EXPECT_EQ(GameObject::Find("UICanvas/UIRoot"), child);
    // Deactivating the parent also ends the routine on the child, which was waiting at NextFrame.
    root->SetActive(false);
    EXPECT_EQ(GameObject::Find("UICanvas/UIRoot"), nullptr);
    EXPECT_FALSE(child->activeInHierarchy());
    StepFrames(2);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "C.routine1"), 0);
    root->SetActive(true);
    // OnEnable comes from inside SetActive, as no frame has been stepped since.
    EXPECT_EQ(trace.back(), "UIRoot.OnEnable");
}

namespace {
Routine WaitsForASharedValue(std::shared_ptr<int> value, bool* resumed) {
    // The lambda refers to the parameter held in the coroutine frame, which stays alive while
    // suspended, so the condition adds no owner. A use count of 1 after resuming confirms it.
    co_await WaitUntil([&value] { return *value > 0; });
    *resumed = value.use_count() == 1;
}
}  // namespace

TEST_F(FrameLoopTest, ConditionCapturingALocalByReferenceKeepsItsOwnership) {
    auto* c = GameObject::Create("C")->AddComponent<Probe>();
    auto value = std::make_shared<int>(0);
    bool resumed = false;
    c->StartCoroutine(WaitsForASharedValue(value, &resumed));
    Step();
    *value = 1;
    value.reset();  // the routine's copy is now the only owner
    StepFrames(2);
    EXPECT_TRUE(resumed);
}
