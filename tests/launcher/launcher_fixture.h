// Fixture of the launcher's tests: a scripted device host, the game "demo" on Android, a 1080 x 1920 screen,
// the launcher's built-in resources packed by the project's packer from launcher/resources, and the
// launcher scene's screens object built from its data.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/object_tree.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/local_file.h"
#include "engine/core/screen.h"
#include "engine/device/device_host.h"
#include "engine/ui/rect_transform.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "launcher/h_manager.h"
#include "launcher/launcher_component_types.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

class LauncherTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        host = TestSupport::ScriptedDeviceHost::Install();
        GameFramework::AppSetting::MineGameName("demo");
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        Engine::Screen::SetResolution(1080, 1920);
        HotGameStart::RegisterLauncherComponentTypes();
    }

    static std::filesystem::path LauncherResources() {
        return std::filesystem::path(HGAME_SOURCE_DIR) / "launcher/resources";
    }
    static nlohmann::json ReadJson(const std::filesystem::path& file) {
        auto text = Engine::ReadFile(file);
        EXPECT_TRUE(text) << file;
        return nlohmann::json::parse(text.value_or("null"));
    }

    // The packer's description of the app's data: the launcher's built-in resources (their entries as
    // launcher/resources/resources.json lists them, files relative to that folder).
    nlohmann::json Description() const {
        return {{"game", "demo"},
                {"packageName", "com.example.demo"},
                {"versionName", "1.0.0"},
                {"packages", nlohmann::json::array()},
                {"resources", ReadJson(LauncherResources() / "resources.json")}};
    }
    // Packs the app's data folder from description (Description() when null), sources in source.
    void PackData(nlohmann::json description = nullptr, std::filesystem::path source = LauncherResources()) {
        if (description.is_null()) description = Description();
        const auto d = ContentPacker::ParseDescription(description, sandbox);
        ContentPacker::Pack(d, {source, dataPath, {}, std::nullopt});
    }

    // Moves the app's data to a fresh folder and restarts the player on it (the built-in resources are opened
    // afresh from there); the world starts empty.
    void MoveDataTo(const std::filesystem::path& folder) {
        dataPath = folder;
        std::filesystem::create_directories(dataPath);
        options.dataPath = dataPath;
        RestartPlayer();
    }

    // A release build (the host's debug flag off) or a test build, with the SDK bridge started.
    void StartBridge(bool release) {
        host->Answer(VaroSDK::HostSDK::GameActHelper::kClassName, "isDebugVersion", !release);
        VaroSDK::VaroSDKManager::InitSDK();
    }

    // The screens part of the launcher scene, made from launcher/resources/HGameStart.scene.json with the
    // built-in resources' assets.
    HotGameStart::HManager* BuildLauncherScene() {
        const auto package = Engine::Resources::Package();
        Engine::ObjectTree::BuildScene(ReadJson(LauncherResources() / "HGameStart.scene.json"),
                                       package ? package->Resolver() : Engine::ObjectTree::AssetResolver{},
                                       "HGameStart");
        return HotGameStart::HManager::Instance();
    }

    std::vector<Engine::JavaCall> CallsOf(std::string_view method) const {
        std::vector<Engine::JavaCall> out;
        for (const auto& c : host->Calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // The bodies of the new analytics events of one class that reached the host.
    std::vector<std::string> Reports(std::string_view eventKey) const {
        std::vector<std::string> out;
        for (const auto& c : CallsOf("onNewEvent"))
            if (c.args.size() == 2 && std::get<std::string>(c.args[0]) == eventKey)
                out.push_back(std::get<std::string>(c.args[1]));
        return out;
    }
    // Index of the first log line holding fragment at or after from; -1 when none.
    int LineOf(std::string_view fragment, int from = 0) const {
        const auto& lines = log->Lines();
        for (int i = from; i < static_cast<int>(lines.size()); ++i)
            if (lines[static_cast<std::size_t>(i)].text.find(fragment) != std::string::npos) return i;
        return -1;
    }

    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
};
