// The UI-automation agent stand-in: the first agent records its creation and stays across scene loads; a
// later one removes itself.
#include <gtest/gtest.h>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/device/ui_automation_agent.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

class UIAutomationAgentTest : public TestSupport::PlayerTest {};

TEST_F(UIAutomationAgentTest, TheFirstAgentStaysAcrossLoadsAndASecondRemovesItself) {
    EXPECT_FALSE(UIAutomationAgent::IsCreated());
    auto* first = GameObject::Create("Agent1");
    first->AddComponent<UIAutomationAgent>();
    EXPECT_TRUE(UIAutomationAgent::IsCreated());

    // A scene that carries its own agent, made from data.
    SceneManager::RegisterScene("Next", [] {
        auto* go = GameObject::Create("Agent2");
        go->AddComponent(ComponentRegistry::Create(UIAutomationAgent::kClassName));
    });
    SceneManager::LoadScene("Next");
    Step();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "UIAutomationAgent: an agent is already running"));
    EXPECT_TRUE(GameObject::Find("Agent1")) << "kept across the load";
    EXPECT_FALSE(GameObject::Find("Agent2"));
    EXPECT_EQ(UIAutomationAgent::CreatedCount(), 1);
}
