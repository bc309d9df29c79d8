// Fixture of the resources tests: packages written by the real writer into the sandbox, a location service
// the test fills in, and frames that step the resources module the way the launcher does.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_package_writer.h"
#include "framework/core/game_frame_entry.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/resources/i_bundle_services.h"
#include "framework/resources/resources_module.h"
#include "framework/settings/app_setting.h"
#include "tests/support/player_fixture.h"

// Answers from a table; records every name asked. A name maps to a local path, a remote URL or both.
class TableBundleServices : public GameFramework::IBundleServices {
public:
    struct Entry {
        std::string localPath;
        std::string remoteURL;
        bool encrypted = false;
        // Local only once the file is there (a package fetched on demand).
        bool localWhenFileExists = false;
    };
    std::map<std::string, Entry> entries;
    std::vector<std::string> asked;

    bool CheckContentIntegrity(const std::string&) override { return true; }
    GameFramework::BundleAssetInfo GetAssetBundleInfo(const std::string& name) override {
        asked.push_back(name);
        auto it = entries.find(name);
        if (it == entries.end()) return {name, ""};
        return {name, it->second.localPath, it->second.remoteURL, 1, it->second.encrypted};
    }
    GameFramework::RawAssetInfo GetRawAssetInfo(const std::string& name) override { return {name, ""}; }
    bool CheckHaveLocalAsset(const std::string& name) override {
        auto it = entries.find(name);
        if (it == entries.end()) return false;
        if (it->second.localWhenFileExists) return std::filesystem::exists(it->second.localPath);
        return it->second.remoteURL.empty();
    }
};

class ResourcesTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        GameFramework::AppSetting::MineGameName("demo");
        services = std::make_shared<TableBundleServices>();
        module = GameFramework::GameFrameEntry::GetModule<GameFramework::ResourcesModule>();
        GameFramework::GameFrameEntry::Initialize(module, nullptr);
        module->bundleServices = services;
        GameFramework::GameFrameEntry::Start();
    }

    // Writes a package with one text entry per asset under the sandbox's "packages" folder and maps name to
    // it; prefix bytes (an encrypted package's 512) come first.
    std::string AddPackage(const std::string& name, const std::vector<std::string>& assets = {"main.bytes"},
                           std::string_view prefix = {}) {
        Engine::AssetPackageWriter writer(name);
        for (const auto& asset : assets) writer.AddText(asset, "text of " + asset);
        return AddPackage(name, writer, prefix);
    }
    std::string AddPackage(const std::string& name, const Engine::AssetPackageWriter& writer,
                           std::string_view prefix = {}) {
        const auto path = sandbox / "packages" / (std::to_string(services->entries.size()) + ".pkg");
        std::string error;
        EXPECT_TRUE(writer.Write(path, prefix, &error)) << error;
        services->entries[name] = {path.string(), "", !prefix.empty(), false};
        return path.string();
    }

    // Writes the game's manifest package "demo" listing these packages and loads it, so that packages load
    // with their dependencies.
    void LoadManifest(const std::vector<Engine::AssetBundleManifest::Bundle>& bundles) {
        Engine::AssetPackageWriter manifest("demo");
        manifest.AddManifest(bundles);
        AddPackage("demo", manifest);
        auto op = GameFramework::AssetBundleManager::LoadManifest("demo");
        ASSERT_TRUE(FramesUntil([&] { return op->isDone(); }));
        ASSERT_TRUE(GameFramework::AssetBundleManager::AssetBundleManifestObject());
    }

    // One frame of the launcher: the module's step, then the engine's frame.
    void Frame() {
        GameFramework::GameFrameEntry::ResourcesModuleUpdate(1.0f / 60, 1.0f / 60);
        Step();
    }
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 100) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    std::shared_ptr<TableBundleServices> services;
    std::shared_ptr<GameFramework::ResourcesModule> module;
};
