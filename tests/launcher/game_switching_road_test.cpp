// The game's code switching through a hub scene that comes from a package: into one game, to a second game
// whose packages the version module's service locates, back to the menu scene, to the host's home, and to a
// game of another engine, with the framework started for each game and shut down at each hub entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_package.h"
#include "engine/core/component_registry.h"
#include "engine/core/statics.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/resources/resources_module.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"
#include "tests/launcher/hub_fixture.h"

using namespace GameFramework;
using HotGameStart::GameFrameworkLoad;

namespace {
constexpr const char* kHubPackage = "scene/gameframeworkload.pelmor.pelmor3d";

nlohmann::json HubScenePackage() {
    const nlohmann::json scene = {
        {"roots", {{{"name", "GameFrameworkLoad"}, {"components", {{{"type", "GameFrameworkLoad"}}}}}}}};
    return {{"name", kHubPackage},
            {"entries",
             {{{"name", "Scenes/GameFrameworkLoad.scene"}, {"type", "Scene"}, {"text", scene.dump()}}}}};
}
}  // namespace

class GameSwitchingRoadTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        HotGameStart::RegisterHubComponentTypes();
        // The hub comes from the app's content, not from code.
        PackGame("demo", nlohmann::json::array({HubScenePackage()}));
        Engine::SceneManager::UnregisterScene(GameFrameworkLoad::kSceneName);
        hubPackage = Engine::AssetPackage::LoadFromFile(PackedFile("demo", kHubPackage).string());
        ASSERT_TRUE(hubPackage);
        ASSERT_TRUE(Engine::SceneManager::HasScene(GameFrameworkLoad::kSceneName));
        Engine::SceneManager::RegisterScene("GameMenu", [] { Engine::GameObject::Create("GameMenu-root"); });
        host->AnswerWith(VaroSDK::HostSDK::GameActHelper::kClassName, "getGameHomePageEngineStatic",
                         [this](const Engine::JavaArgs&) { return Engine::JavaValue{gameHome}; });
        // The games' code: on leaving, it saves and lets its packages go, so the next game's packages of the
        // same names are opened from that game's folder.
        MsgDispatcher::AddEventListener(
            "ReadyExitGame", MsgDispatcher::EventHandler(this, "ReadyExitGame", [](const MsgArgs&) {
                Journal().Add("ReadyExitGame " + AppSetting::MineGameName());
                if (auto resources = GameFrameEntry::HaveModule<ResourcesModule>())
                    resources->UnloadAllAssetBundle();
            }));
        VaroSDK::VaroSDKManager::InitSDK();
        Engine::GameObject::Create("Launcher-root");
    }
    std::vector<std::string> HostCalls(std::string_view method) const {
        std::vector<std::string> out;
        for (const auto& call : CallsOf(method)) out.push_back(Engine::ToString(call));
        return out;
    }
    bool WaitForScene(const std::string& scene) {
        return StepUntilReal([&] { return Engine::SceneManager::ActiveSceneName() == scene; });
    }

    std::shared_ptr<Engine::AssetPackage> hubPackage;
    int gameHome = 1;
};

TEST_F(GameSwitchingRoadTest, TheGameSwitchesThroughThePackagedHubToAGameAMenuAndTheHostsPages) {
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered("GameFrameworkLoad"));

    // Into the first game, naming the menu scene for later.
    GameFrameEntry::StartGame("demo", "GameMenu");
    ASSERT_TRUE(WaitForMainScene("demo"));
    EXPECT_EQ(AppSetting::MineGameName(), "demo");
    EXPECT_TRUE(GameFrameEntry::IsStarted());

    // To the second game: its own packages, located by its own list.
    GameFrameEntry::StartGame("second", "");
    ASSERT_TRUE(WaitForMainScene("second"));
    EXPECT_EQ(AppSetting::MineGameName(), "second");
    EXPECT_FALSE(Engine::GameObject::Find("demo-main"));
    EXPECT_TRUE(log->Contains("StreamingABFiles" + AppSetting::StreamingAssetsURL() + "ABFiles.txt"));
    EXPECT_NE(AppSetting::StreamingAssetsURL().find("/second/"), std::string::npos);
    EXPECT_EQ(Journal().Count("ReadyExitGame demo"), 1);
    EXPECT_EQ(GameFrameEntry::GameMenuSceneName, "GameMenu")
        << "an empty menu scene name keeps the earlier one";

    // Back to the menu: the game home is an engine game, so the menu scene loads.
    GameFrameEntry::BackToGameGameMenu();
    ASSERT_TRUE(WaitForScene("GameMenu"));
    EXPECT_TRUE(Engine::GameObject::Find("GameMenu-root"));
    EXPECT_EQ(GlobalData::MineAppName, "0");
    EXPECT_TRUE(GameFrameEntry::GetAllModule().empty()) << "the hub shut the second game's modules down";

    // Back to the device's own game home.
    gameHome = 0;
    GameFrameEntry::BackToGameGameMenu();
    ASSERT_TRUE(StepUntilReal([&] { return !CallsOf("goUnionGameHomeStatic").empty(); }));
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), GameFrameworkLoad::kSceneName);
    EXPECT_EQ(GlobalData::MineAppName, "-1");

    // A game of another engine: this is the first hub entry without a game, so the hub waits for the host;
    // on the next such entry the host shows its collection page for that game.
    GameFrameEntry::StartOtherEngineGame(2, "puzzle");
    StepFrames(5);
    EXPECT_FALSE(GameFrameworkLoad::IsFirstEnterLoadScene);
    EXPECT_TRUE(HostCalls("showUnionGameStatic").empty());
    GameFrameEntry::StartOtherEngineGame(2, "puzzle");
    StepFrames(5);
    EXPECT_EQ(HostCalls("showUnionGameStatic"),
              (std::vector<std::string>{std::string(VaroSDK::HostSDK::GameActHelper::kClassName) +
                                        ".showUnionGameStatic(2, \"puzzle\")"}));

    // From the collection page the host starts a game again.
    HostStartsGame("demo");
    ASSERT_TRUE(WaitForMainScene("demo"));
    EXPECT_EQ(Journal().Count(std::string("scene ") + GameFrameworkLoad::kMainSceneName), 3);
    EXPECT_EQ(Journal().Count("进入到GameFrameworkLoad场景"), 6);
}

// Games whose code lets nothing go on leaving: the hub's shutdown takes the old game's holds with it, so each
// game is served its own packages and what is loaded stays the same over many switches.
TEST_F(GameSwitchingRoadTest, FiftySwitchesLeaveNoPackagesBehind) {
    MsgDispatcher::RemoveEventListener(
        "ReadyExitGame", MsgDispatcher::EventHandler(this, "ReadyExitGame", [](const MsgArgs&) {}));
    std::vector<std::size_t> loaded;
    for (int i = 0; i < 50; ++i) {
        const std::string game = i % 2 ? "second" : "demo";
        GameFrameEntry::StartGame(game, "GameMenu");
        ASSERT_TRUE(WaitForMainScene(game)) << "switch " << i << " to " << game;
        loaded.push_back(Engine::AssetPackage::GetAllLoadedAssetPackages().size());
    }
    EXPECT_EQ(loaded.front(), loaded.back());
    EXPECT_EQ(*std::max_element(loaded.begin(), loaded.end()), loaded.front());
}
