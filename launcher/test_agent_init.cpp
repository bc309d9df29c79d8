// The after-first-scene start-up hook.
#include "launcher/test_agent_init.h"

#include "engine/core/game_object.h"
#include "engine/core/startup_hooks.h"
#include "engine/device/ui_automation_agent.h"
#include "framework/sdk/sdk_tool_manager.h"

namespace HotGameStart {
namespace {
const bool kHook = Engine::StartupHooks::Register(Engine::StartupHookTime::AfterSceneLoad,
                                                  &TestAgentInit::InitializeTestAgent,
                                                  "HotGameStart.TestAgentInit.InitializeTestAgent");
}  // namespace

void TestAgentInit::InitializeTestAgent() {
    if (!VaroSDK::SDKToolManager::IsAutoTestStatic()) return;
    // An agent of the first scene has set the flag in its creation already.
    if (Engine::UIAutomationAgent::IsCreated()) return;
    auto* agent = Engine::GameObject::Create(Engine::UIAutomationAgent::kClassName);
    agent->AddComponent<Engine::UIAutomationAgent>();
}

}  // namespace HotGameStart
