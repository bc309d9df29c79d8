// The app's start-up hooks as the engine runs them around the first scene: the bridge, the framework's host
// and the two settings before it; the UI-automation agent after it, in a test run the host announces.
#include <gtest/gtest.h>

#include <regex>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/startup_hooks.h"
#include "engine/device/ui_automation_agent.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/settings/app_setting.h"
#include "launcher/app_info.h"
#include "launcher/h_manager.h"
#include "launcher/test_agent_init.h"
#include "tests/launcher/launcher_fixture.h"

using Engine::UIAutomationAgent;
using GameFramework::AppSetting;
using GameFramework::EReleasePlatform;

class StartUpHooksTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        PackData();
        // The launcher scene as the app's build names it first.
        Engine::SceneManager::RegisterScene("HGameStart", [this] { BuildLauncherScene(); });
    }
    // A fresh player that boots the launcher scene, and its first frame.
    void Boot() {
        options.firstScene = "HGameStart";
        RestartPlayer();
        Step();
    }
    static int Agents() {
        int n = 0;
        for (auto* go : Engine::World::Current().AllObjects())
            if (go->GetComponent<UIAutomationAgent>()) ++n;
        return n;
    }
};

TEST_F(StartUpHooksTest, TheHooksAreRegisteredWithTheEngineForTheirMoments) {
    const auto before = Engine::StartupHooks::Names(Engine::StartupHookTime::BeforeSceneLoad);
    const auto after = Engine::StartupHooks::Names(Engine::StartupHookTime::AfterSceneLoad);
    EXPECT_NE(std::find(before.begin(), before.end(), "HotGameStart.APPInfo.InitializeApp"), before.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "HotGameStart.TestAgentInit.InitializeTestAgent"),
              after.end());
    EXPECT_EQ(HotGameStart::APPInfo::releasePlatform(), EReleasePlatform::RPGoogle);
}

TEST_F(StartUpHooksTest, InitializeAppPreparesTheBridgeTheHostAndTheSettingsBeforeTheFirstScene) {
    Boot();
    const int initApp = LineOf("InitAppInfo");
    const int sdk = LineOf("初始化SDK");
    const int hostInit = LineOf("初始化GameFrameWorkMono");
    const int releaseAB = LineOf("IsReleaseAB");
    ASSERT_GE(initApp, 0);
    EXPECT_LT(initApp, sdk);
    EXPECT_LT(sdk, hostInit);
    EXPECT_LT(hostInit, releaseAB);
    // Before the host is up the tagged log has no main thread, so no frame number; afterwards it has one.
    EXPECT_TRUE(std::regex_search(log->Lines()[static_cast<std::size_t>(initApp)].text,
                                  std::regex(R"(^\[\d\d:\d\d:\d\d:\d\d\d-\])")));
    EXPECT_TRUE(std::regex_search(log->Lines()[static_cast<std::size_t>(releaseAB)].text,
                                  std::regex(R"(^\[\d\d:\d\d:\d\d:\d\d\d-\d+\])")));
    EXPECT_EQ(AppSetting::EPlatformType, EReleasePlatform::RPGoogle);
    EXPECT_TRUE(AppSetting::IsReleaseAB);
    // The bridge and the host are kept across the first scene's load; the scene's screens object is there.
    EXPECT_TRUE(Engine::GameObject::Find("VaroSDKManager"));
    ASSERT_TRUE(GameFramework::GameFrameWorkMono::Instance());
    EXPECT_TRUE(GameFramework::GameFrameWorkMono::Instance()->IsInitialized);
    EXPECT_TRUE(HotGameStart::HManager::Instance());
    EXPECT_TRUE(VaroSDK::SDKToolManager::Instance());
}

TEST_F(StartUpHooksTest, TheTestAgentExistsExactlyWhenTheHostAnnouncesATestRun) {
    struct Case {
        const char* what;
        bool testRun;
        bool ignoreSdk;
        bool sceneHasAgent;
        int agents;
    };
    const Case cases[] = {
        {"a normal run", false, false, false, 0},
        {"a bridge that ignores the SDK", true, true, false, 0},
        {"a test run", true, false, false, 1},
        {"a test run whose first scene holds an agent", true, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        AppSetting::IsIgnoreSDK = c.ignoreSdk;
        host->Answer(VaroSDK::HostSDK::GameActHelper::kClassName, "IsAutoTestStatic", c.testRun);
        if (c.sceneHasAgent)
            Engine::SceneManager::RegisterScene("HGameStart", [this] {
                BuildLauncherScene();
                Engine::GameObject::Create("SceneAgent")
                    ->AddComponent(Engine::ComponentRegistry::Create(UIAutomationAgent::kClassName));
            });
        Boot();
        EXPECT_EQ(Agents(), c.agents);
        // The hook made no second agent that then had to remove itself.
        EXPECT_FALSE(log->Contains("an agent is already running"));
        if (c.agents == 1 && !c.sceneHasAgent) {
            auto* agent = Engine::GameObject::Find(UIAutomationAgent::kClassName);
            ASSERT_TRUE(agent);
            EXPECT_TRUE(agent->keptAcrossLoads());
        }
        // The agent outlives the next scene load, and no second one comes.
        Engine::SceneManager::RegisterScene("Next", [] {});
        Engine::SceneManager::LoadScene("Next");
        StepFrames(2);
        EXPECT_EQ(Agents(), c.agents);
    }
}
