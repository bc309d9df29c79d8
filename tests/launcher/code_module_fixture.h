// Fixture of the code-module tests: the game module built beside the tests, its metadata blobs, and the
// package "Data/XRD" packed, signed and loaded the way the start chain loads it (version, asset-package and
// resources modules, then the resources helper).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/code_module_loader.h"
#include "engine/core/local_file.h"
#include "framework/core/game_frame_entry.h"
#include "framework/resources/assetbundle_module.h"
#include "framework/resources/res_load_helper.h"
#include "framework/resources/resources_module.h"
#include "framework/resources/version_mondule.h"
#include "launcher/ato_setting.h"
#include "launcher/code_module_load.h"
#include "tests/launcher/launcher_fixture.h"
#include "tools/code_signing.h"

class CodeModuleTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        source = sandbox / "src";
        keyFile = sandbox / "keys/code.pem";
        std::filesystem::create_directories(keyFile.parent_path());
        publicKey = ContentPacker::SigningKey::Generate(keyFile, sandbox / "keys/code.pub");
        module = ReadBinary(HGAME_TEST_GAME_MODULE);
        // The blobs of ATOSetting, in their order, each describing its own module.
        for (const auto& name : HotGameStart::ATOSetting::AOTMetaAssemblyABNames())
            blobs[name] = Engine::CodeModuleLoader::MakeAotMetadata("module." + name, "metadata of " + name);
    }

    static std::string ReadBinary(const std::filesystem::path& file) {
        auto bytes = Engine::ReadFile(file);
        EXPECT_TRUE(bytes) << file;
        return bytes.value_or("");
    }

    // The app's data with "Data/XRD" built from blobs and module (signed unless sign is false) and the
    // project settings with the signing key's public key.
    void PackXrd(bool sign = true) {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& [name, bytes] : blobs) {
            TestSupport::WriteTestFile(source / "xrd" / name, bytes);
            entries.push_back({{"name", name}, {"file", "xrd/" + name}});
        }
        TestSupport::WriteTestFile(source / "xrd/acs.bytes", module);
        entries.push_back({{"name", "acs.bytes"}, {"file", "xrd/acs.bytes"}, {"sign", sign}});
        auto d = Description();
        d.erase("resources");
        d["signing"] = {{"privateKey", "keys/code.pem"}};
        d["packages"] = {{{"name", "data/xrd.pelmor3d"}, {"entries", entries}}};
        d["projectSettings"] = nlohmann::json::object();
        d["app"] = {{"version", 1}, {"packages", {"data/xrd.pelmor3d"}}};
        d["gameManifest"] = {"app"};
        std::filesystem::remove_all(dataPath);
        PackData(d, source);
    }
    // The package file of "Data/XRD" in the app's data.
    std::filesystem::path XrdFile() const {
        return dataPath / "assets/Android/demo" / ContentPacker::DerivedStoredName("data/xrd.pelmor3d");
    }

    // The core modules as the start chain brings them up, then the package through the resources helper.
    std::shared_ptr<GameFramework::ResourcesInfo> LoadXrd() {
        using namespace GameFramework;
        bool ready = false;
        GameFrameEntry::Initialize(GameFrameEntry::GetModule<VersionMondule>(), [&] {
            GameFrameEntry::Initialize(GameFrameEntry::GetModule<AssetbundleModule>(), [&] {
                GameFrameEntry::Initialize(GameFrameEntry::GetModule<ResourcesModule>(),
                                           [&] { ready = true; });
            });
        });
        EXPECT_TRUE(StepUntilReal([&] { return ready; }));
        GameFrameEntry::Start();
        std::shared_ptr<ResourcesInfo> info;
        bool done = false;
        ResLoadHelper::LoadAsset(HotGameStart::CodeModuleLoad::kPackagePath,
                                 [&](const std::shared_ptr<ResourcesInfo>& i) {
                                     info = i;
                                     done = true;
                                 });
        EXPECT_TRUE(StepUntilReal([&] {
            GameFrameEntry::ResourcesModuleUpdate(0, 0);
            return done;
        }));
        return info;
    }

    std::filesystem::path source, keyFile;
    std::string publicKey, module;
    std::map<std::string, std::string> blobs;
};
