// The version module's branches (the app's list over HTTP, plain and enciphered, the cache, the asset-pack
// types, the errors that never call back) and the asset-package module loading the game's manifest.
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/text_asset.h"
#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "engine/core/upcall.h"
#include "framework/core/game_frame_entry.h"
#include "framework/files/file_crypto.h"
#include "framework/files/file_manager.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/resources/assetbundle_module.h"
#include "framework/resources/i_store_asset_packs.h"
#include "framework/resources/manifest_bundle_services.h"
#include "framework/resources/res_load_helper.h"
#include "framework/resources/resources_module.h"
#include "framework/resources/version_mondule.h"
#include "framework/settings/app_setting.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using Engine::LogLevel;

namespace {
// The device's store asset packs as the SDK bridge would find them.
struct ScriptedAssetPacks final : IStoreAssetPacks {
    std::string PackFolder(const std::string& moduleName) override { return answer(moduleName); }
    std::function<std::string(const std::string&)> answer;
    Engine::UpcallBinding<IStoreAssetPacks> binding = Engine::Upcall<IStoreAssetPacks>::Install(*this);
};

const std::string kList =
    "7|2024\n"
    "demo|m1|0123|10\n"
    "data/xrd.pelmor3d|x1|4567|20|9\n"
    "common/a.pelmor3d|a1|89ab|30\n";
}  // namespace

class VersionMonduleTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        AppSetting::MineGameName("demo");
    }
    // Serves the app's list from the loopback server instead of the app's own folder.
    void ServeFromServer(const std::string& body) {
        AppSetting::EPlatformType = EReleasePlatform::RPWebGL_DY;
        AppSetting::Webgl_dy_RemoteURL = server.Url("cdn");
        server.AddFile("cdn/Android/demo/ABFiles.txt", body);
    }
    void SetPackType(GPAssetPackType type) {
        GameFrameEntry::GameInfos =
            std::map<std::string, GameInfo>{{"demo", GameInfo{1, "demo", type, "demopack"}}};
    }
    std::shared_ptr<VersionMondule> InitVersion() {
        auto version = GameFrameEntry::GetModule<VersionMondule>();
        GameFrameEntry::Initialize(version, [this] { ++callbacks; });
        return version;
    }
    std::shared_ptr<IBundleServices> Installed() {
        return GameFrameEntry::GetModule<ResourcesModule>()->bundleServices;
    }
    // Steps until the log holds text, then a second more, so that a late callback would show.
    void StepPast(std::string_view text) {
        EXPECT_TRUE(StepUntilReal([&] { return log->Contains(text); })) << text;
        StepFrames(60);
    }

    TestSupport::ContentServer server;
    int callbacks = 0;
};

TEST_F(VersionMonduleTest, TheAppListInstallsTheBuiltInServicePlainOrEnciphered) {
    struct Case {
        bool release;
        std::string label;
    };
    for (const Case& c : {Case{false, "ABFileStreaming测试："}, Case{true, "ABFileStreaming正式："}}) {
        SCOPED_TRACE(c.label);
        Engine::Statics::ResetAll();
        RestartPlayer();
        log->Clear();
        callbacks = 0;
        AppSetting::MineGameName("demo");
        AppSetting::IsReleaseAB = c.release;
        ServeFromServer(c.release ? FileCrypto::EncryptText(kList) : kList);

        auto version = InitVersion();
        ASSERT_TRUE(StepUntilReal([&] { return callbacks > 0; }));
        EXPECT_EQ(callbacks, 1);
        EXPECT_TRUE(version->IsInit);
        EXPECT_TRUE(log->Contains(LogLevel::Info,
                                  "StreamingABFiles" + server.Url("cdn") + "/Android/demo/ABFiles.txt"));
        EXPECT_TRUE(log->Contains(LogLevel::Info, c.label + kList));
        EXPECT_TRUE(log->Contains("初始化VersionMondule完成"));

        auto services = Installed();
        ASSERT_TRUE(services);
        const auto info = services->GetAssetBundleInfo("data/xrd.pelmor3d");
        EXPECT_EQ(info.LocalPath(), AppSetting::ABStreamingAssetsPath() + "x1");
        EXPECT_EQ(info.RemoteURL(), "");
        EXPECT_EQ(info.Version(), 9);
        EXPECT_FALSE(info.IsEncrypAB);
        EXPECT_EQ(services->GetAssetBundleInfo("common/a.pelmor3d").Version(), 7);
        const auto raw = services->GetRawAssetInfo("common/a.pelmor3d");
        EXPECT_EQ(raw.LocalPath(), AppSetting::ABStreamingAssetsPath() + "a1");
        EXPECT_TRUE(raw.IsInAPP());
        EXPECT_TRUE(services->CheckHaveLocalAsset("data/xrd.pelmor3d"));
        EXPECT_FALSE(services->CheckHaveLocalAsset("Data/XRD.pelmor3d"));
        EXPECT_TRUE(services->CheckContentIntegrity("anything"));
        EXPECT_EQ(services->GetAssetBundleInfo("nope").LocalPath(), "");
        EXPECT_EQ(services->GetRawAssetInfo("nope").LocalPath(), "");
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "Not found element in patch manifest : nope"));

        // A second initialisation calls back at once.
        GameFrameEntry::Initialize(version, [this] { ++callbacks; });
        EXPECT_EQ(callbacks, 2);
    }
}

TEST_F(VersionMonduleTest, ACachedServiceIsInstalledAgainWithoutARequest) {
    ServeFromServer(kList);
    InitVersion();
    ASSERT_TRUE(StepUntilReal([&] { return callbacks > 0; }));
    auto first = Installed();
    GameFrameEntry::Shutdown();

    InitVersion();
    ASSERT_TRUE(StepUntilReal([&] { return callbacks > 1; }));
    EXPECT_EQ(Installed(), first);
    EXPECT_EQ(server.RequestCount("cdn/Android/demo/ABFiles.txt"), 1);
}

TEST_F(VersionMonduleTest, AnUnreadableAppListIsLoggedAndNeverCallsBack) {
    struct Case {
        std::string name;
        std::function<void(TestSupport::ContentServer&)> arrange;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"404",
         [](TestSupport::ContentServer& s) { s.SetFault("cdn/Android/demo/ABFiles.txt", {.status = 404}); },
         "加载ABFileStreaming错误：The requested URL returned error: 404"},
        {"malformed",
         [](TestSupport::ContentServer& s) { s.AddFile("cdn/Android/demo/ABFiles.txt", "seven|x\n"); },
         "加载ABFileStreaming错误：Manifest line 1"},
        {"not enciphered",
         [](TestSupport::ContentServer& s) {
             AppSetting::IsReleaseAB = true;
             s.AddFile("cdn/Android/demo/ABFiles.txt", "7|2024\nplain text, not enciphered\n");
         },
         "加载ABFileStreaming错误：enciphered text is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Statics::ResetAll();
        RestartPlayer();
        log->Clear();
        AppSetting::MineGameName("demo");
        ServeFromServer(kList);
        c.arrange(server);
        callbacks = 0;
        auto version = InitVersion();
        StepPast(c.error);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error));
        EXPECT_EQ(callbacks, 0);
        EXPECT_FALSE(version->IsInit);
        EXPECT_FALSE(Installed());
        server.ClearFaults();
    }
}

TEST_F(VersionMonduleTest, AnAssetPackListInstallsThePackServiceOverItsFolder) {
    const std::string folder = (sandbox / "packs/demopack").string();
    ASSERT_TRUE(FileManager::Instance().SaveFileByEncrypt(folder + "/ABFiles.txt", kList));
    std::vector<std::string> askedFor;
    ScriptedAssetPacks packs;
    packs.answer = [&](const std::string& moduleName) {
        askedFor.push_back(moduleName);
        return folder;
    };
    struct Case {
        GPAssetPackType type;
        std::string line;
    };
    for (const Case& c : {Case{GPAssetPackType::Ondemand, "开始读取abfile文件Ondemand:"},
                          Case{GPAssetPackType::InstallTime, "开始加载谷歌分包资源abfile文件:"},
                          Case{GPAssetPackType::FastFollow, "开始加载谷歌分包资源abfile文件:"}}) {
        SCOPED_TRACE(c.line);
        GameFrameEntry::Shutdown();
        log->Clear();
        callbacks = 0;
        SetPackType(c.type);
        InitVersion();
        StepFrames(15);  // a quarter of a second: still waiting
        EXPECT_TRUE(log->Contains("资源进行了谷歌资源分包"));
        EXPECT_TRUE(askedFor.empty());
        ASSERT_TRUE(StepUntilReal([&] { return callbacks > 0; }));
        EXPECT_EQ(askedFor, std::vector<std::string>{"demopack"});
        askedFor.clear();
        EXPECT_TRUE(log->Contains(c.line + folder + "/ABFiles.txt"));

        auto services = std::dynamic_pointer_cast<AssetPackBundleServices>(Installed());
        ASSERT_TRUE(services);
        EXPECT_EQ(services->GetAssetBundleInfo("data/xrd.pelmor3d").LocalPath(), folder + "/x1");
        EXPECT_FALSE(services->GetRawAssetInfo("data/xrd.pelmor3d").IsInAPP());
        EXPECT_EQ(services->GetAssetBundleInfo("nope").LocalPath(), "");
        EXPECT_TRUE(services->CheckHaveLocalAsset("nope"));
        EXPECT_TRUE(services->CheckContentIntegrity("nope"));
    }
    EXPECT_TRUE(VersionMondule::CachedServices().empty()) << "only the app's own list is cached";
}

TEST_F(VersionMonduleTest, AMissingOrEmptyAssetPackIsLoggedAndNeverCallsBack) {
    const std::string folder = (sandbox / "packs/demopack").string();
    struct Case {
        GPAssetPackType type;
        std::string answer;
        std::string error;
    };
    const std::vector<Case> cases = {
        {GPAssetPackType::Ondemand, "", "谷歌资源未下载完成"},
        {GPAssetPackType::Ondemand, folder, "谷歌资源abfile文件为空"},
        {GPAssetPackType::FastFollow, folder, "加载谷歌资源abfile错误：Couldn't open file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        GameFrameEntry::Shutdown();
        callbacks = 0;
        SetPackType(c.type);
        ScriptedAssetPacks packs;
        packs.answer = [&](const std::string&) { return c.answer; };
        auto version = InitVersion();
        StepPast(c.error);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error));
        EXPECT_EQ(callbacks, 0);
        EXPECT_FALSE(version->IsInit);
    }
}

TEST_F(VersionMonduleTest, TheModulesChainIntoLoadingTheGamesManifestAndPackages) {
    // The app's own folder, read through its jar URL like on a device.
    const auto folder = dataPath / "assets/Android/demo";
    TestSupport::WriteTestFile(folder / "ABFiles.txt", kList);
    Engine::AssetPackageWriter manifest("demo");
    manifest.AddManifest({{"data/xrd.pelmor3d", {"common/a.pelmor3d"}}});
    ASSERT_TRUE(manifest.Write(folder / "m1"));
    Engine::AssetPackageWriter xrd("data/xrd.pelmor3d");
    xrd.AddText("aaa1.bytes", "code blob");
    ASSERT_TRUE(xrd.Write(folder / "x1"));
    ASSERT_TRUE(Engine::AssetPackageWriter("common/a.pelmor3d").AddText("shared", "s").Write(folder / "a1"));

    bool resourcesReady = false;
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<VersionMondule>(), [&] {
        GameFrameEntry::Initialize(GameFrameEntry::GetModule<AssetbundleModule>(), [&] {
            GameFrameEntry::Initialize(GameFrameEntry::GetModule<ResourcesModule>(),
                                       [&] { resourcesReady = true; });
        });
    });
    ASSERT_TRUE(StepUntilReal([&] { return resourcesReady; }));
    EXPECT_TRUE(log->Contains("AssetbundleModule初始化完成"));
    ASSERT_TRUE(AssetBundleManager::AssetBundleManifestObject());
    EXPECT_EQ(AssetBundleManager::AssetBundleManifestObject()->GetDirectDependencies("data/xrd.pelmor3d"),
              std::vector<std::string>{"common/a.pelmor3d"});

    GameFrameEntry::Start();
    std::shared_ptr<ResourcesInfo> info;
    bool called = false;
    ResLoadHelper::LoadAsset("Data/XRD", [&](const std::shared_ptr<ResourcesInfo>& i) {
        info = i;
        called = true;
    });
    ASSERT_TRUE(StepUntilReal([&] {
        GameFrameEntry::ResourcesModuleUpdate(0, 0);
        return called;
    }));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->LoadAsset<Engine::TextAsset>("aaa1")->text(), "code blob");
    EXPECT_TRUE(AssetBundleManager::GetLoadedAssetBundle("common/a.pelmor3d"));
}

TEST_F(VersionMonduleTest, TheAssetPackageModuleGoesOnWithoutAManifest) {
    auto resources = GameFrameEntry::GetModule<ResourcesModule>();
    resources->bundleServices = std::make_shared<AppBundleServices>(PatchManifest("1|x\n"));
    bool ready = false;
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<AssetbundleModule>(), [&] { ready = true; });
    ASSERT_TRUE(StepUntilReal([&] { return ready; }));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "demo的Manifest文件加载失败"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "[demo]本地资源未找到 offset=0"));
    EXPECT_FALSE(AssetBundleManager::AssetBundleManifestObject());
}
