// Fixture of the start-chain tests: the launcher's built-in resources, the code package "Data/XRD" (the
// metadata blobs and the test game's signed module) and the main scene packed by the project's packer into
// the app's data and a server tree published on the loopback content server, the device host answering with
// that server's root, and the launcher scene that the player boots first.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/code_module_loader.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "launcher/ato_setting.h"
#include "launcher/code_module_load.h"
#include "launcher/game_start.h"
#include "launcher/h_net_error_ui.h"
#include "launcher/launcher_scene.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/support/content_server.h"
#include "tools/code_signing.h"

class GameStartTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        source = sandbox / "src";
        server = sandbox / "server";
        std::filesystem::create_directories(sandbox / "keys");
        publicKey = ContentPacker::SigningKey::Generate(sandbox / "keys/code.pem", sandbox / "keys/code.pub");
        WriteSources();
        description = MakeDescription("app-3/Release/demo/Android", "");
        http = std::make_unique<TestSupport::ContentServer>(server);
        PrepareApp();
    }

    // What the app sets up before its launcher scene: the device's answers, a release build, the scene.
    void PrepareApp() {
        using VaroSDK::HostSDK::GameActHelper;
        host->Answer(GameActHelper::kClassName, "getPackageName", Engine::JavaString("com.example.demo"));
        host->Answer(GameActHelper::kClassName, "getVersionName", Engine::JavaString("1.0.0"));
        host->Answer(GameActHelper::kClassName, "getGameCDNDomainStatic", Engine::JavaString(Root()));
        SetRelease(true);
        HotGameStart::RegisterLauncherScene(ReadJson(LauncherResources() / "HGameStart.scene.json"), "demo");
        Engine::SceneManager::AddSceneLoaded([this](const std::string& name) { scenes.push_back(name); });
    }

    // The content server's root as the host hands it out: without a final "/".
    std::string Root() const {
        auto url = http->Url("");
        url.pop_back();
        return url;
    }
    void TearDown() override {
        if (HasFailure() && std::getenv("HGAME_DUMP_LOG"))
            for (const auto& l : log->Lines()) std::cerr << l.text << "\n";
        LauncherTest::TearDown();
    }
    void SetRelease(bool release) {
        host->Answer(VaroSDK::HostSDK::GameActHelper::kClassName, "isDebugVersion", !release);
    }

    // The launcher's resources, the blobs, the test game's module and the main scene that uses its component.
    void WriteSources() {
        std::filesystem::copy(LauncherResources(), source, std::filesystem::copy_options::recursive);
        for (const auto& name : HotGameStart::ATOSetting::AOTMetaAssemblyABNames())
            TestSupport::WriteTestFile(source / "xrd" / name, Engine::CodeModuleLoader::MakeAotMetadata(
                                                                  "module." + name, "metadata of " + name));
        auto module = Engine::ReadFile(HGAME_TEST_GAME_MODULE);
        ASSERT_TRUE(module);
        TestSupport::WriteTestFile(source / "xrd/acs.bytes", *module);
        TestSupport::WriteTestFile(
            source / "main.scene.json",
            R"({"roots": [{"name": "GameRoot", "components": [{"type": "TestGame.Spinner"}]}]})");
    }

    // The app ships the code package and the main scene; the server's core patch carries them again and the
    // common patch one text entry.
    nlohmann::json MakeDescription(const std::string& versionRoot, const std::string& cdnRoot) const {
        nlohmann::json xrd = nlohmann::json::array();
        for (const auto& name : HotGameStart::ATOSetting::AOTMetaAssemblyABNames())
            xrd.push_back({{"name", name}, {"file", "xrd/" + name}});
        xrd.push_back({{"name", "acs.bytes"}, {"file", "xrd/acs.bytes"}, {"sign", true}});
        auto d = Description();
        d["versionRoot"] = versionRoot;
        d["cdnRoot"] = cdnRoot;
        d["signing"] = {{"privateKey", "keys/code.pem"}};
        d["projectSettings"] = nlohmann::json::object();
        d["packages"] = {
            {{"name", "data/xrd.pelmor3d"}, {"entries", xrd}},
            {{"name", "scene/minegamemain.pelmor.pelmor3d"},
             {"entries",
              {{{"name", "Scenes/MineGameMain.scene"}, {"type", "Scene"}, {"file", "main.scene.json"}}}}},
            {{"name", "ui/common.pelmor3d"}, {"entries", {{{"name", "readme"}, {"text", "shared art"}}}}}};
        d["app"] = {{"version", 1},
                    {"packages", {"data/xrd.pelmor3d", "scene/minegamemain.pelmor.pelmor3d"}}};
        d["core"] = {{"version", 7},
                     {"url", "core/"},
                     {"packages", {"data/xrd.pelmor3d", "scene/minegamemain.pelmor.pelmor3d"}}};
        d["common"] = {{"version", 3}, {"url", "common/"}, {"packages", {"ui/common.pelmor3d"}}};
        d["gameManifest"] = {"app", "core"};
        d["versionInfo"] = {{"ClientVersion", "120"}};
        return d;
    }

    void Publish() {
        // The app reads its own and the core manifests enciphered (AppSetting::IsReleaseAB).
        description["encipherManifests"] = true;
        // Keys are found relative to the description's folder: the sandbox.
        const auto d = ContentPacker::ParseDescription(description, sandbox);
        ContentPacker::Pack(d, {source, dataPath, server, std::nullopt});
    }
    std::string VersionPath() const {
        return description["versionRoot"].get<std::string>() + "/com.example.demo/1.0.0/AppVersionInfo.txt";
    }

    // A fresh player that boots the launcher scene.
    void Boot() {
        options.firstScene = HotGameStart::GameStart::kSceneName;
        RestartPlayer();
    }
    // The app started again on the same sandbox and server: what the last start kept in memory is gone.
    void StartAgain() {
        scenes.clear();
        log->Clear();
        Engine::Statics::ResetAll();
        host = TestSupport::ScriptedDeviceHost::Install();
        PrepareApp();
        Boot();
    }
    bool Entered(int times = 1) const {
        int n = 0;
        for (const auto& s : scenes) n += s == "MineGameMain";
        return n >= times;
    }
    bool WaitForGame(int times = 1) {
        return StepUntilReal([&] { return Entered(times); }, 20);
    }
    static HotGameStart::HNetErrorUI* Dialog() {
        for (auto* go : Engine::World::Current().AllObjects())
            if (auto* d = go->GetComponent<HotGameStart::HNetErrorUI>(); d && !go->IsDestroyed()) return d;
        return nullptr;
    }
    int Count(std::string_view fragment) const {
        int n = 0;
        for (const auto& line : log->Lines()) n += line.text.find(fragment) != std::string::npos;
        return n;
    }

    std::filesystem::path source, server;
    std::string publicKey;
    nlohmann::json description;
    std::unique_ptr<TestSupport::ContentServer> http;
    std::vector<std::string> scenes;
};
