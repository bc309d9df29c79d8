// The resources module: package names, shared loaders, stepping, the load slots, encrypted and missing
// packages, scenes, on-demand downloads and the retry and wrong-kind cases.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_load_queue.h"
#include "engine/assets/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "framework/net/download_manager.h"
#include "framework/resources/asset_bundle_manager.h"
#include "framework/resources/manifest_bundle_services.h"
#include "framework/resources/res_load_helper.h"
#include "tests/framework/resources/resources_fixture.h"
#include "tests/support/content_server.h"

using namespace GameFramework;
using Engine::LogLevel;

namespace {
// Collects the answers of one or more load requests. A failed load pushes a null pointer, so the
// size tells how often the callback ran and the entry tells whether it succeeded. The handler
// keeps this object's address, so it must outlive the load and must not be moved.
struct Calls {
    std::vector<std::shared_ptr<ResourcesInfo>> infos;
    LoadAssetCompleteHandler Handler() {
        return [this](const std::shared_ptr<ResourcesInfo>& info) { infos.push_back(info); };
    }
};
}  // namespace

// An asset path is lowercased and gets ".pelmor3d". A scene path is also put under "scene/" and
// gets ".pelmor" first: "Levels/Boss" becomes "scene/levels/boss.pelmor.pelmor3d". The scene's own
// name is the last part of the path, in the caller's spelling.
TEST_F(ResourcesTest, PackageAndSceneNamesFollowThePathsTheCallerGives) {
    struct Case {
        std::string path;
        bool scene;
        std::string bundleName;
        std::string sceneName;
    };
    const std::vector<Case> cases = {
        {"Data/XRD", false, "data/xrd.pelmor3d", ""},
        {"MineGameMain", true, "scene/minegamemain.pelmor.pelmor3d", "MineGameMain"},
        {"Levels/Boss", true, "scene/levels/boss.pelmor.pelmor3d", "Boss"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The name list is emptied so that its front entry belongs to this case.
        services->asked.clear();
        std::shared_ptr<ResLoader> loader;
        if (c.scene) {
            auto scene = module->LoadScene(c.path, nullptr);
            ASSERT_TRUE(scene);
            EXPECT_EQ(scene->SceneName(), c.sceneName);
            loader = scene;
        } else {
            loader = module->LoadAsset(c.path, nullptr);
        }
        EXPECT_EQ(loader->BundleName(), c.bundleName);
        EXPECT_TRUE(services->asked.empty()) << "nothing is located before the module steps";
        // No package was added, so the load will fail. That does not matter here, because the
        // service records the name before it looks it up.
        Frame();
        ASSERT_FALSE(services->asked.empty());
        EXPECT_EQ(services->asked.front(), c.bundleName);
    }
    // This variant appends no extension but still lowercases the path.
    EXPECT_EQ(module->LoadAssetNoExtName("UI/Main.ab", nullptr)->BundleName(), "ui/main.ab");
}

TEST_F(ResourcesTest, TwoRequestsShareOneLoaderAndEachCallbackRunsOnce) {
    AddPackage("data/xrd.pelmor3d", {"aaa1.bytes", "ggg.bytes"});
    Calls first, second;
    // The two paths differ only in case and give the same package name, so the second request
    // joins the loader of the first instead of starting another.
    auto a = ResLoadHelper::LoadAsset("Data/XRD", first.Handler(), std::string("first"), 1);
    auto b = ResLoadHelper::LoadAsset("data/xrd", second.Handler(), std::string("second"), 2);
    EXPECT_EQ(a, b);
    ASSERT_TRUE(FramesUntil([&] { return !first.infos.empty(); }));
    ASSERT_EQ(first.infos.size(), 1u);
    ASSERT_EQ(second.infos.size(), 1u);
    auto info = first.infos.front();
    ASSERT_TRUE(info);
    EXPECT_EQ(info, second.infos.front());
    EXPECT_TRUE(info->isReady);
    EXPECT_EQ(info->bundleName, "data/xrd.pelmor3d");
    // Both callbacks get the same record, and it holds the arguments of the latest request:
    // "second" and 2, not "first" and 1. Index 2 is past the end and gives an empty value.
    EXPECT_EQ(info->GetArg<std::string>(0, ""), "second");
    EXPECT_EQ(info->GetArg<int>(1, 0), 2);
    EXPECT_FALSE(info->GetArg(2).has_value());
    ASSERT_TRUE(info->mainObject);
    // Asset names are used without their extension: "aaa1.bytes" is "aaa1" here, and "ggg" finds
    // "ggg.bytes" below.
    EXPECT_EQ(info->mainObject->name(), "aaa1");
    auto ggg = info->LoadAsset<Engine::TextAsset>("ggg");
    ASSERT_TRUE(ggg);
    EXPECT_EQ(ggg->text(), "text of ggg.bytes");
    EXPECT_EQ(module->GetBundleInfo("data/xrd.pelmor3d"), info);
    EXPECT_EQ(a->State(), LoadState::State_Complete);

    // A later request of a loaded package is answered at the next step, without loading again.
    Calls third;
    module->LoadAsset("Data/XRD", third.Handler(), std::string("third"));
    EXPECT_TRUE(third.infos.empty());
    // An unchanged number of lookups after the frame shows that the third request was answered
    // from the loaded record.
    const auto askedBefore = services->asked.size();
    Frame();
    ASSERT_EQ(third.infos.size(), 1u);
    EXPECT_EQ(third.infos.front(), info);
    // The record is shared, so the third request's argument now shows through it for the earlier
    // callers as well.
    EXPECT_EQ(info->GetArg<std::string>(0, ""), "third");
    EXPECT_EQ(services->asked.size(), askedBefore);
    EXPECT_EQ(first.infos.size(), 1u);

    // Unloaded, the record gives no more assets.
    info->refCount = 0;
    bool unloaded = false;
    info->onUnloaded = [&](ResourcesInfo&) { unloaded = true; };
    module->UnloadUnusedBundle();
    EXPECT_TRUE(unloaded);
    // The test still holds the record, but its package is gone: asking it for an asset gives null.
    // Both the module and the bundle manager have forgotten the name.
    EXPECT_FALSE(info->LoadAsset<Engine::TextAsset>("ggg"));
    EXPECT_FALSE(module->GetBundleInfo("data/xrd.pelmor3d"));
    EXPECT_FALSE(AssetBundleManager::GetLoadedAssetBundle("data/xrd.pelmor3d"));
}

TEST_F(ResourcesTest, NothingLoadsWithoutTheModuleStep) {
    AddPackage("data/xrd.pelmor3d");
    Calls calls;
    auto loader = module->LoadAsset("Data/XRD", calls.Handler());
    // These are engine frames alone. FramesUntil() below goes through Frame(), which steps the
    // module as well, and the same request is then served.
    StepFrames(30);
    EXPECT_TRUE(calls.infos.empty());
    EXPECT_EQ(loader->State(), LoadState::State_None);
    EXPECT_TRUE(services->asked.empty());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    EXPECT_TRUE(calls.infos.front());
}

TEST_F(ResourcesTest, ALoadStillReadingWhenTheAppEndsLeavesNothingBehind) {
    AddPackage("data/xrd.pelmor3d");
    Calls calls;
    // Held weakly, because a shared pointer in the test would itself keep the loader alive and
    // defeat the check at the end.
    std::weak_ptr<ResLoader> loader = module->LoadAsset("Data/XRD", calls.Handler());
    // The module is stepped without an engine frame after it, so the read is queued but cannot
    // complete.
    GameFrameEntry::ResourcesModuleUpdate(1.0f / 60, 1.0f / 60);
    ASSERT_FALSE(Engine::AssetLoadQueue::Idle()) << "the package's read is queued, not done";
    ASSERT_FALSE(loader.expired());

    // The app ends with the read in flight: the framework and the engine let go of all they hold, and
    // nothing is left that an operation which never completes would keep alive.
    module.reset();
    // The fixture's own module pointer is already released at this point. Otherwise the module,
    // and the loader through it, would survive the reset.
    Engine::Statics::ResetAll();
    // The loader is gone although its load never completed, so no cycle between loader, operation
    // and callback keeps it alive. Its callback is dropped without being run.
    EXPECT_TRUE(loader.expired());
    EXPECT_TRUE(calls.infos.empty());
}

TEST_F(ResourcesTest, AtMostAHundredLoadsRunAtOnceAndTheRestStartAsSlotsFree) {
    constexpr int kPackages = 150;
    for (int i = 0; i < kPackages; ++i) AddPackage("p" + std::to_string(i) + ".pelmor3d");
    std::vector<int> order;
    // Each callback stores its own index, so order lists the packages in the order they finish.
    for (int i = 0; i < kPackages; ++i)
        module->LoadAsset("P" + std::to_string(i), [&order, i](const std::shared_ptr<ResourcesInfo>& info) {
            EXPECT_TRUE(info);
            order.push_back(i);
        });
    // No engine frame follows, so no read can finish and the split is exact: 100 of the 150
    // loaders take a slot and 50 wait.
    GameFrameEntry::ResourcesModuleUpdate(0, 0);
    EXPECT_EQ(module->RunningLoaderCount(), 100u);
    EXPECT_EQ(module->WaitingLoaderCount(), 50u);
    EXPECT_EQ(module->FreeLoadSlots(), 0);
    std::size_t mostRunning = 0;
    ASSERT_TRUE(FramesUntil([&] {
        // Sampled before each frame. The first sample is already 100, so a maximum of 100 at the
        // end means that later starts never went over the limit.
        mostRunning = std::max(mostRunning, module->RunningLoaderCount());
        return order.size() == kPackages;
    }));
    EXPECT_EQ(mostRunning, 100u);
    EXPECT_EQ(module->FreeLoadSlots(), ResourcesModule::kMaxLoadSlots);
    // First in, first out: the first hundred finish before any of the rest.
    for (int k = 0; k < 100; ++k) EXPECT_LT(order[k], 100);
}

TEST_F(ResourcesTest, AnEncryptedPackageIsReadPastItsPrefix) {
    // Through the app's own location service: a header of four fields marks its packages encrypted.
    const std::string folder = (dataPath / "assets/Android/demo").string();
    Engine::AssetPackageWriter writer("data/xrd.pelmor3d");
    writer.AddText("aaa1.bytes", "blob");
    // The real package starts after BundleOffset filler bytes. Opened from byte 0, the file would
    // not begin with a package.
    ASSERT_TRUE(writer.Write(folder + "/f1", std::string(AppSetting::BundleOffset, '\x5a')));
    // Replaces the table service of the fixture. In the manifest row, the second field is the file
    // name, here the f1 written above.
    module->bundleServices =
        std::make_shared<AppBundleServices>(PatchManifest("3|data|x|y\ndata/xrd.pelmor3d|f1|0123|10\n"));
    Calls calls;
    module->LoadAsset("Data/XRD", calls.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    ASSERT_TRUE(calls.infos.front());
    // The offset is checked on its own, and the text below then proves that reading from there
    // gives the right content.
    EXPECT_EQ(calls.infos.front()->MyAssetBundle->offset(), 512u);
    EXPECT_EQ(calls.infos.front()->LoadAsset<Engine::TextAsset>("aaa1")->text(), "blob");
}

TEST_F(ResourcesTest, AMissingPackageWarnsAndAnswersEmpty) {
    // A header without rows: the service is installed but knows no package. With two header fields
    // instead of four the packages are not encrypted, which is why the warning below says
    // offset=0.
    module->bundleServices = std::make_shared<AppBundleServices>(PatchManifest("3|data\n"));
    Calls calls;
    auto loader = module->LoadAsset("Data/XRD", calls.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    ASSERT_EQ(calls.infos.size(), 1u);
    // The callback still runs, once, with a null record. Callers have to test it before use.
    EXPECT_FALSE(calls.infos.front());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Not found element in patch manifest : data/xrd.pelmor3d"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "[data/xrd.pelmor3d]本地资源未找到 offset=0"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Cant load AB : data/xrd.pelmor3d"));
    EXPECT_EQ(loader->State(), LoadState::State_Error);
    EXPECT_FALSE(module->GetBundleInfo("data/xrd.pelmor3d"));
    // A failed load must give its slot back too; if it did not, failures would use up the slots
    // and later loads would wait forever.
    EXPECT_EQ(module->FreeLoadSlots(), ResourcesModule::kMaxLoadSlots);
}

TEST_F(ResourcesTest, AFailedPackageIsTriedAgainByANewRequest) {
    Calls failed, retried;
    // The table has no entry for this package yet, so the first try fails.
    auto loader = module->LoadAsset("Data/XRD", failed.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !failed.infos.empty(); }));
    EXPECT_FALSE(failed.infos.front());

    AddPackage("data/xrd.pelmor3d");
    // The failed loader is reused, not replaced: the new request gets the same object, which
    // leaves its error state and loads again.
    EXPECT_EQ(module->LoadAsset("Data/XRD", retried.Handler()), loader);
    ASSERT_TRUE(FramesUntil([&] { return !retried.infos.empty(); }));
    EXPECT_TRUE(retried.infos.front());
    EXPECT_EQ(loader->State(), LoadState::State_Complete);
    // The callback of the failed request was let go after its answer, so the later success does
    // not reach it.
    EXPECT_EQ(failed.infos.size(), 1u);
}

TEST_F(ResourcesTest, ASceneLoadsFromItsPackageAndCallsBackOnceActive) {
    Engine::AssetPackageWriter writer("scene/minegamemain.pelmor.pelmor3d");
    // The extra braces around the name make "roots" a JSON array with one object in it; with one
    // pair less it would be a plain object.
    writer.AddScene("Scenes/MineGameMain.scene", {{"roots", {{{"name", "Hero"}}}}});
    AddPackage("scene/minegamemain.pelmor.pelmor3d", writer);
    // An object in the current scene, there to show whether the load replaces that scene.
    Engine::GameObject::Create("Launcher");
    Calls calls;
    std::vector<float> progress;
    ResLoadHelper::LoadScene("MineGameMain", calls.Handler(), false, [&](float p) { progress.push_back(p); });
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    ASSERT_EQ(calls.infos.size(), 1u);
    ASSERT_TRUE(calls.infos.front());
    // When the callback runs, the scene is already active and its objects exist. Its name is the
    // file name without folder and extension.
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "MineGameMain");
    EXPECT_TRUE(Engine::GameObject::Find("Hero"));
    EXPECT_FALSE(Engine::GameObject::Find("Launcher")) << "a single load replaces the current scene";
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);

    // Asked again, the scene is loaded again from the package already held.
    Calls again;
    // The true asks for the scene to be added to the current one, so the first Hero stays and a
    // second one joins it.
    module->LoadScene("MineGameMain", again.Handler(), true);
    ASSERT_TRUE(FramesUntil([&] { return !again.infos.empty(); }));
    EXPECT_TRUE(again.infos.front());
    int heroes = 0;
    // Find() returns a single object, so all objects of the world are walked to count the heroes.
    for (auto* object : player().world().AllObjects())
        if (object->name() == "Hero") ++heroes;
    EXPECT_EQ(heroes, 2) << "added to the current scene";
}

// Scenes whose packages open in the same frame are applied in the same frame: each loader completes, no
// load slot is lost, and the last one asked for is the active scene.
TEST_F(ResourcesTest, TwoScenesLoadedInOneFrameBothCallBack) {
    for (const char* scene : {"One", "Two"}) {
        const std::string bundle = ResourcesModule::SceneBundleNameOf(scene);
        Engine::AssetPackageWriter writer(bundle);
        writer.AddScene(std::string("Scenes/") + scene + ".scene",
                        {{"roots", {{{"name", std::string(scene) + "Root"}}}}});
        AddPackage(bundle, writer);
    }
    Calls one, two;
    module->LoadScene("One", one.Handler());
    module->LoadScene("Two", two.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !one.infos.empty() && !two.infos.empty(); }));
    EXPECT_TRUE(one.infos.front());
    EXPECT_TRUE(two.infos.front());
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "Two");
    EXPECT_TRUE(Engine::GameObject::Find("TwoRoot"));
    // The first scene reported success all the same: it was loaded, and then replaced by the
    // second.
    EXPECT_FALSE(Engine::GameObject::Find("OneRoot"));
    EXPECT_EQ(module->FreeLoadSlots(), ResourcesModule::kMaxLoadSlots);
    EXPECT_EQ(module->RunningLoaderCount(), 0u);
}

TEST_F(ResourcesTest, ASceneWhosePackageGoesBeforeItIsAppliedFails) {
    const std::string bundle = ResourcesModule::SceneBundleNameOf("Boss");
    Engine::AssetPackageWriter writer(bundle);
    writer.AddScene("Boss", {{"roots", {{{"name", "BossRoot"}}}}});
    AddPackage(bundle, writer);
    Calls calls;
    // Loading a scene takes two stages, opening its package and then applying the scene. This test
    // removes the package between the two.
    module->LoadScene("Boss", calls.Handler());
    // The frame the package opens in queues the scene; it goes before the next frame applies it.
    ASSERT_TRUE(FramesUntil([&] { return AssetBundleManager::GetLoadedAssetBundle(bundle) != nullptr; }));
    AssetBundleManager::UnloadAssetBundle(bundle, false);
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    // Losing the package ends in the ordinary failure path: a null record, the warning with the
    // package name, and the slot given back.
    EXPECT_FALSE(calls.infos.front());
    EXPECT_FALSE(Engine::GameObject::Find("BossRoot"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Cant load AB : " + bundle));
    EXPECT_EQ(module->FreeLoadSlots(), ResourcesModule::kMaxLoadSlots);
}

TEST_F(ResourcesTest, ASceneMissingFromItsPackageFails) {
    // The package itself opens, so the failure comes from looking for the scene inside it and not
    // from reading the file.
    AddPackage("scene/levels/boss.pelmor.pelmor3d");  // texts only
    Calls calls;
    module->LoadScene("Levels/Boss", calls.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    EXPECT_FALSE(calls.infos.front());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Cant load AB : scene/levels/boss.pelmor.pelmor3d"));
}

TEST_F(ResourcesTest, ASceneRequestOnAnAssetLoaderFailsThroughItsCallback) {
    AddPackage("scene/boss.pelmor.pelmor3d");
    // "Scene/Boss.pelmor" as an asset and "Boss" as a scene both give
    // "scene/boss.pelmor.pelmor3d", so the two requests meet at one name with different kinds of
    // loader.
    module->LoadAsset("Scene/Boss.pelmor", nullptr);
    Calls calls;
    // The refusal is immediate: LoadScene() returns null and has run the callback before it
    // returns, without a frame in between.
    EXPECT_FALSE(module->LoadScene("Boss", calls.Handler()));
    ASSERT_EQ(calls.infos.size(), 1u);
    EXPECT_FALSE(calls.infos.front());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "scene/boss.pelmor.pelmor3d] is being loaded as an asset"));
    // The asset load goes on unharmed.
    Calls asset;
    // This joins the asset loader started above and completes with it.
    module->LoadAsset("Scene/Boss.pelmor", asset.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !asset.infos.empty(); }));
    EXPECT_TRUE(asset.infos.front());
}

TEST_F(ResourcesTest, DependenciesFromTheManifestLoadFirstAndGoWithTheirPackage) {
    // The manifest is itself a package, named like the game. The chain is two deep: data/xrd needs
    // common/a, which needs common/b.
    Engine::AssetPackageWriter manifest("demo");
    manifest.AddManifest(
        {{"data/xrd.pelmor3d", {"common/a.pelmor3d"}}, {"common/a.pelmor3d", {"common/b.pelmor3d"}}});
    AddPackage("demo", manifest);
    AddPackage("data/xrd.pelmor3d");
    AddPackage("common/a.pelmor3d");
    AddPackage("common/b.pelmor3d");
    auto op = AssetBundleManager::LoadManifest("demo");
    ASSERT_TRUE(FramesUntil([&] { return op->isDone(); }));
    ASSERT_TRUE(AssetBundleManager::AssetBundleManifestObject());

    Calls calls;
    // Just the top package is requested. Both levels below it must be loaded along with it, and
    // must go again when everything is unloaded.
    module->LoadAsset("Data/XRD", calls.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    ASSERT_TRUE(calls.infos.front());
    EXPECT_TRUE(AssetBundleManager::GetLoadedAssetBundle("common/a.pelmor3d"));
    EXPECT_TRUE(AssetBundleManager::GetLoadedAssetBundle("common/b.pelmor3d"));
    module->UnloadAllAssetBundle();
    EXPECT_FALSE(AssetBundleManager::GetLoadedAssetBundle("data/xrd.pelmor3d"));
    EXPECT_FALSE(AssetBundleManager::GetLoadedAssetBundle("common/a.pelmor3d"));
    EXPECT_FALSE(AssetBundleManager::GetLoadedAssetBundle("common/b.pelmor3d"));
    EXPECT_TRUE(AssetBundleManager::GetLoadedAssetBundle("demo")) << "the manifest package stays";

    // Loading the manifest again replaces the old package and what was read from it.
    auto oldManifest = AssetBundleManager::AssetBundleManifestObject();
    auto again = AssetBundleManager::LoadManifest("demo");
    // Checked before any frame has run: the old manifest is unloaded as soon as the new load is
    // asked for, so pointers to it kept by callers are no longer usable.
    EXPECT_TRUE(oldManifest->isUnloaded());
    ASSERT_TRUE(FramesUntil([&] { return again->isDone(); }));
    EXPECT_NE(AssetBundleManager::AssetBundleManifestObject(), oldManifest);
}

TEST_F(ResourcesTest, WithoutALocationServiceNothingLoadsOrDownloads) {
    // Even without a service a load request gets its callback, with a null record. A download
    // gives -1, and no package counts as local.
    module->bundleServices = nullptr;
    Calls calls;
    module->LoadAsset("Data/XRD", calls.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    EXPECT_FALSE(calls.infos.front());
    EXPECT_EQ(module->DownloadAsset("data/xrd.pelmor3d", 0), -1);
    EXPECT_FALSE(module->CheckLocalAssetHave("data/xrd.pelmor3d"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "No package-location service is installed"));
}

// Adds a local content server to the resources fixture for tests that fetch packages over HTTP.
class ResourcesDownloadTest : public ResourcesTest {
protected:
    TestSupport::ContentServer server;
};

TEST_F(ResourcesDownloadTest, APackageIsDownloadedOnDemandThenLoaded) {
    Engine::AssetPackageWriter writer("common/far.pelmor3d");
    writer.AddText("far.bytes", "from the server");
    server.AddFile("common/c1", writer.Build());
    const std::string local = (sandbox / "patch/c1").string();
    // The entry has a path and a URL, and its last flag makes it count as local only once the file
    // exists, so finishing the download is what changes the answer.
    services->entries["common/far.pelmor3d"] = {local, server.Url("common/c1"), false, true};
    services->entries["data/xrd.pelmor3d"] = {(sandbox / "x").string(), "", false, false};

    EXPECT_FALSE(module->CheckLocalAssetHave("common/far.pelmor3d"));
    const int id = module->DownloadAsset("common/far.pelmor3d", 5);
    EXPECT_GT(id, 0);
    // Asking again while the download is pending gives back the id of the first task instead of
    // adding a second one.
    EXPECT_EQ(module->DownloadAsset("common/far.pelmor3d", 9), id);
    EXPECT_TRUE(log->Contains("资源已经在等待下载中common/far.pelmor3d"));
    // The one task may still be waiting or already be with an agent, so both counts are added up.
    EXPECT_EQ(
        DownloadManager::Instance()->WaitingTaskCount() + DownloadManager::Instance()->WorkingAgentCount(),
        1);

    // The file comes over a real socket, so frames are stepped until it is on disk, not for a
    // fixed number.
    ASSERT_TRUE(StepUntilReal([&] { return module->CheckLocalAssetHave("common/far.pelmor3d"); }));
    EXPECT_EQ(module->DownloadAsset("common/far.pelmor3d", 0), -1);
    EXPECT_TRUE(log->Contains("不进行资源下载-因为资源已经存在与本地=common/far.pelmor3d"));
    EXPECT_EQ(server.RequestCount("common/c1"), 1);

    // With the URL cleared, the entry names just the local file, so the load below uses what was
    // downloaded.
    services->entries["common/far.pelmor3d"].remoteURL.clear();
    Calls calls;
    module->LoadAsset("Common/Far", calls.Handler());
    ASSERT_TRUE(FramesUntil([&] { return !calls.infos.empty(); }));
    ASSERT_TRUE(calls.infos.front());
    EXPECT_EQ(calls.infos.front()->LoadAsset<Engine::TextAsset>("far")->text(), "from the server");
}

TEST_F(ResourcesDownloadTest, APackageNoSourceHoldsIsNotQueued) {
    // Not local, and no URL to fetch it from.
    services->entries["common/none.pelmor3d"] = {(sandbox / "patch/n1").string(), "", false, true};
    EXPECT_EQ(module->DownloadAsset("common/none.pelmor3d", 0), -1);
    EXPECT_EQ(module->DownloadAsset("common/unknown.pelmor3d", 0), -1);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "[common/none.pelmor3d] is neither local nor downloadable"));
    EXPECT_EQ(DownloadManager::Instance()->WaitingTaskCount(), 0);
    EXPECT_EQ(DownloadManager::Instance()->WorkingAgentCount(), 0);
}

TEST_F(ResourcesTest, AManifestFileNameThatIsNotAPlainNameIsRefused) {
    // The first row's file name contains path parts that would lead out of the package folder; the
    // second row is an ordinary one. A bad row must not spoil the others.
    auto appServices = std::make_shared<AppBundleServices>(
        PatchManifest("3|data\ndata/xrd.pelmor3d|../../etc/passwd|0123|10\ndata/ok.pelmor3d|ok1|0123|10\n"));
    EXPECT_EQ(appServices->GetAssetBundleInfo("data/xrd.pelmor3d").LocalPath(), "");
    // Raw assets are looked up through another method, which must apply the same check. A refused
    // name gives an empty path.
    EXPECT_EQ(appServices->GetRawAssetInfo("data/xrd.pelmor3d").LocalPath(), "");
    EXPECT_TRUE(
        log->Contains(LogLevel::Error, "[../../etc/passwd] of [data/xrd.pelmor3d] is not a plain file name"));
    EXPECT_EQ(appServices->GetAssetBundleInfo("data/ok.pelmor3d").LocalPath(),
              AppSetting::ABStreamingAssetsPath() + "ok1");
}
