// The patch manager as package-location service: each answer, its log lines, the local check that must
// agree with the answer, and the check that records a package fetched on demand.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "framework/core/game_frame_entry.h"
#include "framework/files/md5_utils.h"
#include "framework/resources/resources_module.h"
#include "framework/settings/app_setting.h"
#include "patch/patch_helper.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

using GameFramework::AppSetting;
using GameFramework::PatchManifest;

class BundleServicesTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        manager = PatchManager::Create("http://127.0.0.1:9/base", PatchProcess::V2);
        PatchHelper::OssBaseUrl = "http://cdn.test/";
        manager->RemoteVersion.CommonResURL = "common/";
        // The app ships x (v4), data/xrd (v5, as cached) and shared (same MD5 as the common entry), the flag
        // set in its header.
        manager->AppPatchManifest = std::make_shared<PatchManifest>(
            "1|app|1|1\nx|x_app|mx_app|10|4\nshared|shared_app|mshared|10|1\nonlyapp|oa|moa|10|1\ngamepkg|g|"
            "mg|1|1\ndata/xrd|xrd_app|mxrd_app|10|5\n");
        manager->CorePatchManifest = std::make_shared<PatchManifest>(
            "7|core\nx|x7|mx7|10|3\nhub|hub7|mhub|10|5\nlost|lost7|mlost|10|5\ndata/xrd|xrd7|mxrd|10|5\n");
        manager->CommonMainfest = std::make_shared<PatchManifest>(
            "3|common\nshared|shared_c|mshared|10|2\nart|art_c|mart|10|2\nfar|far_c|mfar|10|2\n");
        manager->PatchCache = std::make_shared<PatchCache>(PatchDefine::Path_PatchCashe());
        Cache("x", "x7", "mx7", 3, true);
        Cache("hub", "hub7", "mhub", 5, false);
        Cache("art", "art_c", "mart", 2, true);
        Cache("shared", "shared_c", "mshared", 2, true);
        Cache("data/xrd", "xrd7", "mxrd", 5, false);
        manager->PatchCache->SaveCache();
    }
    void TearDown() override {
        manager->DestroyAllFsm();
        SandboxTest::TearDown();
    }
    void Cache(const char* name, const char* stored, const char* md5, int version, bool encrypted) {
        GameFramework::PatchElement e;
        e.EName = name;
        e.ObfuscatorName = stored;
        e.MD5 = md5;
        e.Size = 10;
        e.Version = version;
        e.IsEncrypAB = encrypted;
        manager->PatchCache->AddRecords({e});
        TestSupport::WriteTestFile(packages + stored, "bytes");
    }
    std::string S(const char* stored) const { return AppSetting::ABStreamingAssetsPath() + stored; }
    std::shared_ptr<PatchManager> manager;
};

TEST_F(BundleServicesTest, EachSourceAnswersInItsOrderOfPreference) {
    struct Case {
        const char* name;
        std::string path, url;
        int version;
        bool encrypted;
        bool local;
    } cases[] = {
        // A cached core copy, unless the app ships a higher version.
        {"hub", packages + "hub7", "", 5, false, true},
        {"x", S("x_app"), "", 4, true, true},
        // Core, not cached, not in the app: never remote.
        {"lost", "", "", 0, false, false},
        // Common: the app's copy of the same content, then the cached copy, then the server.
        {"shared", S("shared_app"), "", 1, true, true},
        {"art", packages + "art_c", "", 2, true, true},
        {"far", packages + "far_c", "http://cdn.test/common/far_c", 2, false, false},
        // Neither manifest: the app's copy or nothing.
        {"onlyapp", S("oa"), "", 1, true, true},
        {"nowhere", "", "", 0, false, false},
        // Looked up in lower case; the app's copy of the same version is not preferred to the sandbox's.
        {"Data/XRD", packages + "xrd7", "", 5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = manager->GetAssetBundleInfo(c.name);
        EXPECT_EQ(info.LocalPath(), c.path);
        EXPECT_EQ(info.RemoteURL(), c.url);
        EXPECT_EQ(info.Version(), c.version);
        EXPECT_EQ(info.IsEncrypAB, c.encrypted);
        EXPECT_EQ(manager->CheckHaveLocalAsset(c.name), c.local) << "must agree with the answer";
    }
    EXPECT_TRUE(HasPatchLine("GetAssetBundleInfodata/xrd"));
    EXPECT_TRUE(HasPatchLine("PatchSystem:APP本地的资源比沙盒core缓存的大，优先用APP本地的"));
    EXPECT_TRUE(HasWarning("PatchSystem：核心资源 Not found element in patch manifest : lost"));
    EXPECT_TRUE(HasWarning("PatchSystem：Not found element in patch manifest : nowhere"));
    EXPECT_TRUE(HasPatchLine("PatchCacheBundleName:artPath" + packages + "art_cIsEncrypAB:True"));
    EXPECT_TRUE(HasPatchLine("remote" + packages + "far_cIsEncrypAB:False"));
}

TEST_F(BundleServicesTest, ACachedRecordCountsOnlyUnderTheExactMD5AndWithItsFile) {
    std::filesystem::remove(packages + "hub7");
    EXPECT_FALSE(manager->CheckHaveLocalAsset("hub"));
    EXPECT_EQ(manager->GetAssetBundleInfo("hub").LocalPath(), "");
    // The app ships an older version of a common package with other content: not local, fetched.
    manager->AppPatchManifest = std::make_shared<PatchManifest>("1|app|1\nfar|far_app|mold|10|1\n");
    EXPECT_FALSE(manager->CheckHaveLocalAsset("far")) << "the answer is the server's copy";
    EXPECT_FALSE(manager->GetAssetBundleInfo("far").RemoteURL().empty());
}

TEST_F(BundleServicesTest, TheGameManifestNameKeepsItsCaseOnlyInTheLocationAnswer) {
    AppSetting::MineGameName("Demo");
    manager->AppPatchManifest = std::make_shared<PatchManifest>("1|app\nDemo|D1|md|1|1\ndemo|d1|md2|1|1\n");
    EXPECT_EQ(manager->GetAssetBundleInfo("Demo").LocalPath(), S("D1"));
    EXPECT_EQ(manager->GetAssetBundleInfo("Demo").BundleName(), "Demo");
    EXPECT_EQ(manager->GetAssetBundleInfo("DEMO").LocalPath(), S("d1"));
    AppSetting::MineGameName("demo");
}

TEST_F(BundleServicesTest, RawAssetsComeFromTheCoreCacheOrTheAppNeverFromTheServer) {
    auto info = manager->GetRawAssetInfo("hub");
    EXPECT_EQ(info.LocalPath(), packages + "hub7");
    EXPECT_FALSE(info.IsInAPP());
    info = manager->GetRawAssetInfo("x");
    EXPECT_EQ(info.LocalPath(), S("x_app"));
    EXPECT_TRUE(info.IsInAPP()) << "the app's copy is answered with the app-relative form";
    info = manager->GetRawAssetInfo("far");
    EXPECT_EQ(info.LocalPath(), "");
    EXPECT_EQ(info.RemoteURL(), "");
    EXPECT_TRUE(info.IsInAPP());
    EXPECT_EQ(manager->GetRawAssetInfo("Data/XRD").LocalPath(), "") << "raw names are not lower-cased";
    EXPECT_EQ(manager->GetRawAssetInfo("data/xrd").LocalPath(), packages + "xrd7") << "not the app's, as new";
}

TEST_F(BundleServicesTest, MissingManifestsAreLoggedAndAnsweredShort) {
    manager->CorePatchManifest = nullptr;
    manager->CommonMainfest = nullptr;
    EXPECT_EQ(manager->GetAssetBundleInfo("onlyapp").LocalPath(), S("oa"));
    EXPECT_TRUE(log->Contains("m_PersistentPatchManifest==null"));
    EXPECT_TRUE(log->Contains("m_PicturePatchManifest==null"));
    manager->AppPatchManifest = nullptr;
    EXPECT_EQ(manager->GetAssetBundleInfo("onlyapp").LocalPath(), "");
    EXPECT_EQ(manager->GetRawAssetInfo("onlyapp").LocalPath(), "");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "PatchSystem:APP本地资源清单为null"));
    EXPECT_FALSE(manager->CheckHaveLocalAsset("onlyapp"));
}

TEST_F(BundleServicesTest, TheIntegrityCheckRecordsOnlyAMatchingDownload) {
    const std::string bytes = "the far package";
    const std::string md5 = GameFramework::MD5Utils::MD5String(bytes);
    manager->CommonMainfest = std::make_shared<PatchManifest>("3|common|1|1\nfar|far_c|" + md5 + "|15|2\n");
    EXPECT_FALSE(manager->CheckContentIntegrity("far")) << "no file yet";
    TestSupport::WriteTestFile(packages + "far_c", "wrong bytes");
    EXPECT_FALSE(manager->CheckContentIntegrity("far"));
    EXPECT_TRUE(HasWarning("PatchSystem：[far]文件校验失败"));
    EXPECT_FALSE(manager->PatchCache->ContainsKey(md5));
    TestSupport::WriteTestFile(packages + "far_c", bytes);
    EXPECT_TRUE(manager->CheckContentIntegrity("FAR"));
    ASSERT_TRUE(manager->PatchCache->Find(md5));
    EXPECT_TRUE(manager->PatchCache->Find(md5)->IsEncrypAB) << "the common manifest's flag";
    EXPECT_TRUE(HasPatchLine("PatchSystem：CommonPatch Cache download file : far : 2 :True"));
    EXPECT_TRUE(manager->CheckHaveLocalAsset("far"));
    EXPECT_EQ(PatchCache::LoadCache(PatchDefine::Path_PatchCashe())->Count(), 6u) << "saved";
    // An upper-case digest in the manifest is another text.
    std::string upper = md5;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    manager->CommonMainfest = std::make_shared<PatchManifest>("3|common\nfar|far_c|" + upper + "|15|2\n");
    EXPECT_FALSE(manager->CheckContentIntegrity("far"));
    EXPECT_FALSE(manager->CheckContentIntegrity("unknown"));
    EXPECT_TRUE(HasWarning("PatchSystem：Not found check content file in local patch manifest : unknown"));
}

}  // namespace
}  // namespace PatchTests

namespace PatchTests {
namespace {

TEST_F(BundleServicesTest, APackageFetchedOnDemandIsCheckedBeforeItIsRecordedOrLoaded) {
    std::filesystem::create_directories(sandbox / "srv");
    TestSupport::ContentServer http(sandbox / "srv");
    PatchHelper::OssBaseUrl = http.Url("cdn/");
    const std::string bytes = "the far package";
    const std::string md5 = GameFramework::MD5Utils::MD5String(bytes);
    manager->CommonMainfest = std::make_shared<PatchManifest>("3|common\nfar|far_c|" + md5 + "|15|2\n");
    const auto resources = GameFramework::GameFrameEntry::GetModule<GameFramework::ResourcesModule>();
    resources->bundleServices = manager;

    http.AddFile("cdn/common/far_c", "other bytes, same use");
    ASSERT_GE(resources->DownloadAsset("far", 0), 0);
    ASSERT_TRUE(StepUntilReal([&] { return log->Contains("does not match its manifest MD5"); }));
    EXPECT_FALSE(std::filesystem::exists(packages + "far_c")) << "the wrong file is deleted";
    EXPECT_FALSE(manager->PatchCache->ContainsKey(md5));
    EXPECT_FALSE(resources->CheckLocalAssetHave("far"));

    http.AddFile("cdn/common/far_c", bytes);
    ASSERT_GE(resources->DownloadAsset("far", 0), 0);
    ASSERT_TRUE(StepUntilReal([&] { return manager->PatchCache->ContainsKey(md5); }));
    EXPECT_TRUE(resources->CheckLocalAssetHave("far"));
    EXPECT_EQ(manager->GetAssetBundleInfo("far").RemoteURL(), "");
    resources->bundleServices = nullptr;
}

}  // namespace
}  // namespace PatchTests
