// The start chain's code-module load over the patched package "Data/XRD": every metadata blob in order, then
// the game's module, loaded only once its signature checks out against the project settings' key; any
// missing part is a failed load that a retry can complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/component_registry.h"
#include "framework/files/code_signature.h"
#include "framework/settings/project_settings.h"
#include "tests/launcher/code_module_fixture.h"

using Engine::CodeModuleLoader;
using HotGameStart::CodeModuleLoad;

class CodeModuleLoadTest : public CodeModuleTest {
protected:
    bool ModuleRan() const { return Engine::ComponentRegistry::IsRegistered("TestGame.Spinner"); }
    // Rewrites the project settings' key in the app's data.
    void SetSettingsKey(const std::string& key) {
        GameFramework::ProjectSettings settings;
        settings.CodeSigningPublicKey = key;
        TestSupport::WriteTestFile(dataPath / "assets/Android/ProjectSettings.json", settings.ToJson());
    }
};

TEST_F(CodeModuleLoadTest, BlobsInOrderThenTheVerifiedModuleThenSuccess) {
    PackXrd();
    const auto info = LoadXrd();
    ASSERT_TRUE(info);
    EXPECT_EQ(CodeModuleLoad::PublicKey(), publicKey) << "the key comes from the project settings";
    log->Clear();
    ASSERT_TRUE(CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey()));
    EXPECT_TRUE(ModuleRan());

    // The log: the package, six metadata lines in the order of ATOSetting, then the module line.
    int at = LineOf("GameStart:DLL AB资源包加载完成：data/xrd.pelmor3d (AssetPackage)");
    ASSERT_GE(at, 0);
    for (const char* name : {"aaa1", "aaa2", "aaa3", "aaa4", "aaa5", "ggg"}) {
        const int line = LineOf(std::string("LoadAotMetadata:") + name + ". mode:SuperSet ret:Ok", at);
        EXPECT_GT(line, at) << name;
        at = std::max(at, line);
    }
    EXPECT_GT(LineOf("HotUpdateModuleLoaded", at), at);
    ASSERT_EQ(CodeModuleLoader::LoadedMetadata().size(), 6u);
    EXPECT_EQ(CodeModuleLoader::LoadedMetadata()[5].module, "module.ggg.bytes");
    EXPECT_EQ(CodeModuleLoader::LoadedModules(), std::vector<std::string>{"acs"});

    // Done is done: a later pass loads nothing again.
    EXPECT_TRUE(CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey()));
    EXPECT_EQ(CodeModuleLoader::LoadedModules().size(), 1u);
}

TEST_F(CodeModuleLoadTest, ARefusedMetadataBlobIsLoggedAndTheModuleStillLoads) {
    blobs["aaa2.bytes"] = "not a metadata blob";
    PackXrd();
    const auto info = LoadXrd();
    ASSERT_TRUE(CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey()));
    EXPECT_TRUE(log->Contains("LoadAotMetadata:aaa2. mode:SuperSet ret:BadFormat"));
    EXPECT_TRUE(log->Contains("LoadAotMetadata:aaa3. mode:SuperSet ret:Ok"));
    EXPECT_TRUE(ModuleRan());
}

TEST_F(CodeModuleLoadTest, AModuleThatIsNotTheSignedOneNeverRuns) {
    enum class Spoil { ChangedAfterSigning, OtherPublisher, NoKey, NoSettings };
    struct Case {
        const char* what;
        Spoil spoil;
        const char* error;
    };
    const Case cases[] = {
        {"a module changed after signing", Spoil::ChangedAfterSigning,
         "the signature of the code module acs does not verify"},
        {"a key of another publisher", Spoil::OtherPublisher,
         "the signature of the code module acs does not verify"},
        {"no key in the project settings", Spoil::NoKey, "no code-signing key in the project settings"},
        {"no project settings at all", Spoil::NoSettings, "no code-signing key in the project settings"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        PackXrd();
        switch (c.spoil) {
            case Spoil::ChangedAfterSigning: {
                // One byte of the module's code, in the package file as a download would bring it.
                std::string bytes = ReadBinary(XrdFile());
                const auto at = bytes.find(module.substr(0, 64));
                ASSERT_NE(at, std::string::npos);
                bytes[at + module.size() / 2] ^= 0x20;
                TestSupport::WriteTestFile(XrdFile(), bytes);
                break;
            }
            case Spoil::OtherPublisher:
                SetSettingsKey(ContentPacker::SigningKey::Generate(sandbox / "keys/other.pem",
                                                                   sandbox / "keys/other.pub"));
                break;
            case Spoil::NoKey: SetSettingsKey(""); break;
            case Spoil::NoSettings:
                std::filesystem::remove(dataPath / "assets/Android/ProjectSettings.json");
                break;
        }
        const auto info = LoadXrd();
        ASSERT_TRUE(info);
        EXPECT_FALSE(CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey()));
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, c.error));
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "the game is not entered"));
        EXPECT_FALSE(ModuleRan());
        EXPECT_TRUE(CodeModuleLoader::LoadedModules().empty());
    }
}

TEST_F(CodeModuleLoadTest, AnUnsignedModuleIsRefused) {
    PackXrd(/*sign=*/false);
    const auto info = LoadXrd();
    EXPECT_FALSE(CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey()));
    EXPECT_TRUE(
        log->Contains(Engine::LogLevel::Error, "the code module acs carries no signature acs.bytes.sig"));
    EXPECT_FALSE(ModuleRan());
}

TEST_F(CodeModuleLoadTest, AMissingPackageOrBlobIsAFailedLoadBeforeAnyCodeRuns) {
    EXPECT_FALSE(CodeModuleLoad::LoadDLLOver(nullptr, publicKey));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "GameStart:the package Data/XRD did not load"));
    EXPECT_TRUE(log->Contains("GameStart:DLL AB资源包加载完成："));

    blobs.erase("aaa4.bytes");
    PackXrd();
    const auto info = LoadXrd();
    EXPECT_FALSE(CodeModuleLoad::LoadDLLOver(info, CodeModuleLoad::PublicKey()));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "GameStart:Data/XRD holds no metadata blob aaa4"));
    EXPECT_FALSE(ModuleRan());
}

TEST_F(CodeModuleLoadTest, ARetryAfterAFailedLoadCompletesIt) {
    PackXrd();
    const auto info = LoadXrd();
    const std::string wrong(64, '0');
    EXPECT_FALSE(CodeModuleLoad::LoadDLLOver(info, wrong));
    EXPECT_FALSE(ModuleRan());
    // The blobs are already recorded: the retry says so and goes on to the module.
    ASSERT_TRUE(CodeModuleLoad::LoadDLLOver(info, publicKey));
    EXPECT_TRUE(log->Contains("LoadAotMetadata:aaa1. mode:SuperSet ret:AlreadyLoaded"));
    EXPECT_TRUE(ModuleRan());
}
