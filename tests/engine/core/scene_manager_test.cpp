// Scene loads: several in one frame, loads asked for while one is applied, a registration gone before its
// frame, and registrations that shadow one another.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

// Registers scene builders, asks for loads and steps a frame to have them applied. LoadScene only
// queues and hands back an operation; the builder, the completion callbacks and the scene-loaded
// listeners run during a later Step. The tests therefore check state on both sides of each Step.
// The loaded list gathers the names passed to the listener, in order.
class SceneManagerTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        SceneManager::AddSceneLoaded([this](const std::string& name) { loaded.push_back(name); });
    }
    // A scene whose builder makes one root named after it.
    static void Register(const std::string& name) {
        // The builder runs on a later frame, when the caller's string may be gone, so it keeps its
        // own copy of the name.
        SceneManager::RegisterScene(name, [name] { GameObject::Create("Root" + name); });
    }
    std::vector<std::string> loaded;
};

TEST_F(SceneManagerTest, EveryLoadOfAFrameCompletesInOrderAndTheLastStays) {
    for (const char* name : {"A", "B", "C"}) Register(name);
    std::vector<std::string> completed;
    // Attaches the callback right after the request. The load can't finish before the next Step,
    // so no completion is missed.
    auto watch = [&](const std::shared_ptr<SceneLoadOperation>& op, std::string name) {
        EXPECT_TRUE(op);
        op->OnCompleted([&completed, name](AsyncOperation&) { completed.push_back(name); });
        return op;
    };
    auto a = watch(SceneManager::LoadScene("A"), "A");
    auto c = watch(SceneManager::LoadScene("C", LoadSceneMode::Additive), "C");
    auto b = watch(SceneManager::LoadScene("B"), "B");
    EXPECT_FALSE(a->isDone());
    Step();
    EXPECT_EQ(completed, (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "C", "B"}));
    // A and C count as applied although B's load then tore their objects down.
    EXPECT_TRUE(a->applied() && b->applied() && c->applied());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    // B's single load replaced what A and the additive C built.
    EXPECT_FALSE(GameObject::Find("RootA"));
    EXPECT_FALSE(GameObject::Find("RootC"));
    EXPECT_TRUE(GameObject::Find("RootB"));
}

TEST_F(SceneManagerTest, ALoadAskedForWhileOneIsAppliedWaitsForTheNextFrame) {
    Register("Next");
    std::shared_ptr<SceneLoadOperation> chained;
    // This builder runs while the load of First is being applied, so its own request arrives in
    // the middle of that step.
    SceneManager::RegisterScene("First", [&] { chained = SceneManager::LoadScene("Next"); });
    auto first = SceneManager::LoadScene("First");
    Step();
    EXPECT_TRUE(first->isDone());
    ASSERT_TRUE(chained);
    EXPECT_FALSE(chained->isDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
    Step();
    EXPECT_TRUE(chained->isDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Next");
}

TEST_F(SceneManagerTest, ALoadWhoseSceneWentBeforeItsFrameStillCompletes) {
    Register("Gone");
    GameObject::Create("Stays");
    // The scene is still registered here, so the request is accepted; only applying it fails.
    auto op = SceneManager::LoadScene("Gone");
    SceneManager::UnregisterScene("Gone");
    Step();
    EXPECT_TRUE(op->isDone());
    // Done and applied are separate: the operation completes so that a waiter is not left hanging,
    // and applied tells that no scene was built.
    EXPECT_FALSE(op->applied());
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "Scene 'Gone' was unregistered before its load could be applied"));
    EXPECT_TRUE(GameObject::Find("Stays")) << "nothing was torn down for it";
    EXPECT_TRUE(loaded.empty());
    // With no registration at the time of the request, the result is a null operation, not one
    // that fails later.
    EXPECT_FALSE(SceneManager::LoadScene("Gone"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene 'Gone' couldn't be loaded"));
}

TEST_F(SceneManagerTest, RemovingARegistrationBringsBackTheOneItShadowed) {
    std::string built;
    SceneManager::RegisterScene("S", [&] { built = "base"; });
    // Each registration returns its own id, which can be taken out without touching the others of
    // the same name.
    const int middle = SceneManager::RegisterScene("S", [&] { built = "middle"; });
    const int top = SceneManager::RegisterScene("S", [&] { built = "top"; });
    // Clears the text first so that a load that builds nothing returns an empty string and not the
    // previous result.
    auto load = [&] {
        built.clear();
        SceneManager::LoadScene("S");
        Step();
        return built;
    };
    EXPECT_EQ(load(), "top");
    SceneManager::RemoveRegistration(middle);  // from beneath: the top stays
    EXPECT_EQ(load(), "top");
    // The stack went from base, middle, top to base, top; taking the top away now uncovers base,
    // as middle is already gone.
    SceneManager::RemoveRegistration(top);
    EXPECT_EQ(load(), "base");
    SceneManager::RemoveRegistration(top);  // twice: nothing more goes
    SceneManager::RemoveRegistration(12345);
    EXPECT_EQ(load(), "base");
    // Works by name, without an id. Only base is left at this point, so the name is unknown
    // afterwards.
    SceneManager::UnregisterScene("S");
    EXPECT_FALSE(SceneManager::HasScene("S"));
}
