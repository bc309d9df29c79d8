// The app's built-in scenes from its built-in resources package: the packed hub scene and game menu carry a
// game switch and the way back to the menu; a scene that cannot be read, a package that lost a scene and a
// data folder without the package build nothing and say why.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/resources.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/resources/resources_module.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "launcher/built_in_scenes.h"
#include "tests/launcher/hub_fixture.h"

using namespace GameFramework;
using HotGameStart::GameFrameworkLoad;

namespace {
nlohmann::json HubScene() {
    return {{"roots",
             {{{"name", "GameFrameworkLoad"}, {"components", {{{"type", "GameFrameworkLoad"}}}}},
              {{"name", "HubBackdrop"}}}}};
}
nlohmann::json MenuScene() { return {{"roots", {{{"name", "GameMenu-title"}}}}}; }
}  // namespace

class BuiltInScenesTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        HotGameStart::RegisterHubComponentTypes();
        // Only the data's hub counts here.
        Engine::SceneManager::UnregisterScene(GameFrameworkLoad::kSceneName);
    }
    // Packs the app's built-in resources with the packer, beside a game of its own.
    void PackResources(const nlohmann::json& entries) {
        const nlohmann::json description = {
            {"game", "apphome"},
            {"packageName", "com.example.hub"},
            {"versionName", "1.0.0"},
            {"packages",
             {{{"name", "ui/readme.pelmor3d"}, {"entries", {{{"name", "readme"}, {"text", "x"}}}}}}},
            {"app", {{"version", 1}, {"packages", {"ui/readme.pelmor3d"}}}},
            {"resources", {{"entries", entries}}},
        };
        const auto d = ContentPacker::ParseDescription(description, sandbox);
        ContentPacker::Pack(d, {sandbox / "src", dataPath, {}, std::nullopt});
    }
    static nlohmann::json SceneEntry(const std::string& name, const nlohmann::json& scene) {
        return {{"name", name}, {"type", "Scene"}, {"text", scene.dump()}};
    }
};

TEST_F(BuiltInScenesTest, ThePackedHubAndMenuCarryTheSwitchesOfTheGamesCode) {
    PackResources({{{"name", "readme"}, {"text", "not a scene"}},
                   SceneEntry("Scenes/GameFrameworkLoad.scene", HubScene()),
                   SceneEntry("Scenes/GameMenu.scene", MenuScene())});
    EXPECT_EQ(HotGameStart::RegisterBuiltInScenes(),
              (std::vector<std::string>{GameFrameworkLoad::kSceneName, "GameMenu"}));
    ASSERT_TRUE(Engine::SceneManager::HasScene(GameFrameworkLoad::kSceneName));
    EXPECT_FALSE(Engine::SceneManager::HasScene("readme"));

    host->AnswerWith(VaroSDK::HostSDK::GameActHelper::kClassName, "getGameHomePageEngineStatic",
                     [](const Engine::JavaArgs&) { return Engine::JavaValue{1}; });
    // The games' code lets its packages go when it leaves, so the next game's scene package is its own.
    MsgDispatcher::AddEventListener("ReadyExitGame",
                                    MsgDispatcher::EventHandler(this, "ReadyExitGame", [](const MsgArgs&) {
                                        if (auto resources = GameFrameEntry::HaveModule<ResourcesModule>())
                                            resources->UnloadAllAssetBundle();
                                    }));
    VaroSDK::VaroSDKManager::InitSDK();

    GameFrameEntry::StartGame("demo", "GameMenu");
    ASSERT_TRUE(WaitForMainScene("demo"));
    EXPECT_EQ(Journal().Count("scene GameFrameworkLoad"), 1);
    GameFrameEntry::StartGame("second", "");
    ASSERT_TRUE(WaitForMainScene("second"));
    EXPECT_FALSE(Engine::GameObject::Find("demo-main"));

    GameFrameEntry::BackToGameGameMenu();
    ASSERT_TRUE(StepUntilReal([] { return Engine::SceneManager::ActiveSceneName() == "GameMenu"; }));
    EXPECT_TRUE(Engine::GameObject::Find("GameMenu-title"));
    EXPECT_EQ(Journal().Count("scene GameFrameworkLoad"), 3);
    EXPECT_EQ(Journal().Count("进入到GameFrameworkLoad场景"), 3)
        << "each hub came from the data, with its component";
}

TEST_F(BuiltInScenesTest, ScenesThatCannotBeBuiltSayWhyAndBuildNothing) {
    // No built-in resources at all.
    EXPECT_TRUE(HotGameStart::RegisterBuiltInScenes().empty());
    EXPECT_FALSE(Engine::SceneManager::HasScene("GameMenu"));

    // A scene whose bytes are no JSON object (the packer refuses such a file; a damaged app data may hold
    // it).
    const auto file = dataPath / Engine::Resources::kPackageFileName;
    Engine::AssetPackageWriter writer;
    writer.Add("Scenes/Broken.scene", "Scene", "{not json").Add("Scenes/List.scene", "Scene", "[1]");
    writer.AddScene("Scenes/GameMenu.scene", MenuScene());
    ASSERT_TRUE(writer.Write(file));
    EXPECT_EQ(HotGameStart::RegisterBuiltInScenes(),
              (std::vector<std::string>{"Broken", "List", "GameMenu"}));
    for (const char* name : {"Broken", "List"}) {
        SCOPED_TRACE(name);
        log->Clear();
        Engine::SceneManager::LoadScene(name);
        Step();
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, std::string("BuiltInScenes: the scene '") + name +
                                                               "' in " + file.string() +
                                                               " is not a JSON object"));
        EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), name);
    }

    // The data changed under the app (another data path): the menu is gone from it.
    const auto other = sandbox / "other-data";
    std::filesystem::create_directories(other);
    Engine::AssetPackageWriter without;
    without.AddScene("Scenes/Elsewhere.scene", MenuScene());
    ASSERT_TRUE(without.Write(other / Engine::Resources::kPackageFileName));
    Engine::Application::SetDataPath(other.string());
    log->Clear();
    Engine::SceneManager::LoadScene("GameMenu");
    Step();
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error,
                              "BuiltInScenes: the built-in resources no longer hold the scene 'GameMenu'"));
    EXPECT_FALSE(Engine::GameObject::Find("GameMenu-title"));
}
