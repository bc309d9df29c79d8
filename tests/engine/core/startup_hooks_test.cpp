// Start-up hooks run around the first scene: before it is built, after its objects have had Awake and
// before any Start; once per player, only for a player that boots a first scene.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/startup_hooks.h"
#include "engine/core/statics.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// Registers plain functions as start-up hooks, boots a player with a first scene and compares the
// order of everything that ran. Hooks and Probe components all append to this one list, so its
// order is the order of execution. It is global because the hooks are plain function pointers and
// can't carry state. Hooks must be registered before Boot, and they run in the first Step after
// it.
std::vector<std::string> g_trace;

class Probe : public Component {
public:
    void Awake() override { g_trace.push_back(gameObject()->name() + ".Awake"); }
    void Start() override { g_trace.push_back(gameObject()->name() + ".Start"); }
};

// Records whether the scene exists yet, then makes one object that is kept across loads and one
// that is not.
void Before() {
    g_trace.push_back(std::string("before, scene object ") +
                      (GameObject::Find("SceneObject") ? "exists" : "absent"));
    // Made before the first scene: only what is kept across loads survives the scene's single-mode load.
    auto* kept = GameObject::Create("Kept");
    // Has to happen inside the hook, before the first scene's load clears away what is not kept.
    DontDestroyOnLoad(kept);
    kept->AddComponent<Probe>();
    GameObject::Create("Dropped");
}
void After() {
    g_trace.push_back(std::string("after, scene object ") +
                      (GameObject::Find("SceneObject") ? "exists" : "absent"));
}
void Throws() { throw std::runtime_error("hook failed"); }
}  // namespace

class StartupHooksTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The list outlives each test, so entries of the test before have to go.
        g_trace.clear();
        SceneManager::RegisterScene("First",
                                    [] { GameObject::Create("SceneObject")->AddComponent<Probe>(); });
    }
    // The first scene is an option read when a player starts, so it is set before the restart.
    // Hooks and scenes registered earlier still apply afterwards.
    void Boot() {
        options.firstScene = "First";
        RestartPlayer();
    }
};

TEST_F(StartupHooksTest, HooksRunAroundTheFirstSceneOnceAndBeforeAnyStart) {
    // The later hook is registered first, so the trace shows that the hook time decides and not
    // the order of registration.
    StartupHooks::Register(StartupHookTime::AfterSceneLoad, &After, "test.After");
    StartupHooks::Register(StartupHookTime::BeforeSceneLoad, &Before, "test.Before");
    // The same hook again changes nothing.
    StartupHooks::Register(StartupHookTime::BeforeSceneLoad, &Before, "test.Before");
    Boot();
    EXPECT_TRUE(g_trace.empty()) << "nothing runs before the first frame";
    Step();
    // Kept awakes inside the first hook, as adding a component to an active object awakes it at
    // once. Both Start calls wait until the second hook has run.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"before, scene object absent", "Kept.Awake", "SceneObject.Awake",
                                        "after, scene object exists", "Kept.Start", "SceneObject.Start"}));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    EXPECT_TRUE(GameObject::Find("Kept"));
    EXPECT_FALSE(GameObject::Find("Dropped"));
    StepFrames(3);
    EXPECT_EQ(g_trace.size(), 6u) << "the hooks run once per player";
}

TEST_F(StartupHooksTest, APlayerWithoutAFirstSceneRunsNoHook) {
    // Boot is not called here, so the player has no first scene for the hooks to run around.
    StartupHooks::Register(StartupHookTime::BeforeSceneLoad, &Before, "test.Before");
    StartupHooks::Register(StartupHookTime::AfterSceneLoad, &After, "test.After");
    StepFrames(2);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(StartupHooksTest, AThrowingHookIsLoggedAndTheOthersRun) {
    // Registered ahead of Before for the same hook time, so Before's entry in the trace shows that
    // the exception did not end the round.
    StartupHooks::Register(StartupHookTime::BeforeSceneLoad, &Throws, "test.Throws");
    StartupHooks::Register(StartupHookTime::BeforeSceneLoad, &Before, "test.Before");
    StartupHooks::Register(StartupHookTime::AfterSceneLoad, &After, "test.After");
    Boot();
    Step();
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Start-up hook test.Throws (BeforeSceneLoad) threw: hook failed"));
    // Stops the test here if the list is empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(g_trace.empty());
    EXPECT_EQ(g_trace.front(), "before, scene object absent");
    EXPECT_TRUE(GameObject::Find("SceneObject"));
}

TEST_F(StartupHooksTest, HooksRegisteredAfterStaticInitialisationGoWithTheNextReset) {
    // Taken first because the test program may already hold hooks from static initialisation; the
    // reset must return to this list, not to an empty one.
    const auto before = StartupHooks::Names(StartupHookTime::BeforeSceneLoad);
    StartupHooks::Register(StartupHookTime::BeforeSceneLoad, &Before, "test.Before");
    EXPECT_EQ(StartupHooks::Names(StartupHookTime::BeforeSceneLoad).size(), before.size() + 1);
    Statics::ResetAll();
    EXPECT_EQ(StartupHooks::Names(StartupHookTime::BeforeSceneLoad), before);
}
