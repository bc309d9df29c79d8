// Who holds a loaded package: a record's count of the requests it was handed to, the bundle loader's holds
// on packages and their dependencies, and the module's three unloads over real packages.
#include <gtest/gtest.h>

#include "engine/assets/text_asset.h"
#include "engine/ui/sprite_atlas.h"
#include "framework/resources/asset_bundle_manager.h"
#include "tests/framework/resources/resources_fixture.h"

using namespace GameFramework;
using Engine::LogLevel;

namespace {
// The records handed to one request's callback.
struct Got {
    std::vector<std::shared_ptr<ResourcesInfo>> infos;
    LoadAssetCompleteHandler Handler() {
        return [this](const std::shared_ptr<ResourcesInfo>& info) { infos.push_back(info); };
    }
    bool called() const { return !infos.empty(); }
    const std::shared_ptr<ResourcesInfo>& info() const { return infos.front(); }
};

bool IsLoaded(const std::string& bundleName) {
    return AssetBundleManager::GetLoadedAssetBundle(bundleName) != nullptr;
}
}  // namespace

class ResourcesUnloadTest : public ResourcesTest {
protected:
    // Requests the package (asset path form) and steps until its callback ran; the record or null.
    std::shared_ptr<ResourcesInfo> Load(const std::string& path) {
        Got got;
        module->LoadAsset(path, got.Handler());
        EXPECT_TRUE(FramesUntil([&] { return got.called(); })) << path;
        return got.called() ? got.info() : nullptr;
    }
};

TEST_F(ResourcesUnloadTest, EachRequestHoldsTheRecordUntilItReleasesIt) {
    AddPackage("data/xrd.pelmor3d");
    AddPackage("data/other.pelmor3d");
    Got first, second;
    module->LoadAsset("Data/XRD", first.Handler());
    module->LoadAsset("Data/XRD", nullptr);  // handed nothing, so it holds nothing
    module->LoadAsset("Data/XRD", second.Handler());
    ASSERT_TRUE(FramesUntil([&] { return first.called() && second.called(); }));
    auto info = first.info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->refCount, 2) << "two requests served by one load hold it twice";
    ASSERT_EQ(Load("Data/XRD"), info);
    EXPECT_EQ(info->refCount, 3);
    auto other = Load("Data/Other");
    ASSERT_TRUE(other);

    // Released by all but one holder: still in use.
    info->Release();
    info->Release();
    other->Release();
    module->UnloadUnusedBundle();
    EXPECT_TRUE(IsLoaded("data/xrd.pelmor3d"));
    EXPECT_EQ(module->GetBundleInfo("data/xrd.pelmor3d"), info);
    EXPECT_FALSE(IsLoaded("data/other.pelmor3d")) << "nobody held it";
    EXPECT_FALSE(module->GetBundleInfo("data/other.pelmor3d"));

    bool unloaded = false;
    info->onUnloaded = [&](ResourcesInfo& record) { unloaded = &record == info.get(); };
    info->Release();
    info->Release();  // one release too many does not go below nobody
    EXPECT_EQ(info->refCount, 0);
    module->UnloadUnusedBundle();
    EXPECT_TRUE(unloaded);
    EXPECT_FALSE(IsLoaded("data/xrd.pelmor3d"));
    EXPECT_FALSE(info->isReady);
    EXPECT_FALSE(info->LoadAsset<Engine::TextAsset>("main"));

    // Asked again, the package loads anew into a new record.
    auto again = Load("Data/XRD");
    ASSERT_TRUE(again);
    EXPECT_NE(again, info);
    EXPECT_EQ(again->refCount, 1);
    EXPECT_EQ(again->LoadAsset<Engine::TextAsset>("main")->text(), "text of main.bytes");
}

TEST_F(ResourcesUnloadTest, AllPackagesGoWithOrWithoutWhatWasLoadedFromThem) {
    LoadManifest({{"data/xrd.pelmor3d", {"common/shared.pelmor3d"}}});
    AddPackage("data/xrd.pelmor3d");
    AddPackage("common/shared.pelmor3d", std::vector<std::string>{"shared.bytes"});
    AddPackage("data/plain.pelmor3d");
    auto xrd = Load("Data/XRD");
    auto plain = Load("Data/Plain");
    ASSERT_TRUE(xrd && plain);
    ASSERT_TRUE(IsLoaded("common/shared.pelmor3d"));
    auto main = xrd->mainObject;
    ASSERT_TRUE(main);

    module->UnloadAllAssetBundle(true);
    EXPECT_TRUE(main->isUnloaded()) << "unloadAllLoadedObjects frees what was loaded";
    EXPECT_TRUE(plain->mainObject->isUnloaded());
    for (const char* name : {"data/xrd.pelmor3d", "common/shared.pelmor3d", "data/plain.pelmor3d"}) {
        EXPECT_FALSE(IsLoaded(name)) << name;
        EXPECT_FALSE(module->GetBundleInfo(name)) << name;
    }
    EXPECT_TRUE(IsLoaded("demo")) << "the manifest package stays";

    // Without the flag, what was loaded stays valid for whoever holds it.
    auto reloaded = Load("Data/XRD");
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded->mainObject, main);
    module->UnloadAllAssetBundle(false);
    EXPECT_FALSE(IsLoaded("data/xrd.pelmor3d"));
    EXPECT_FALSE(reloaded->mainObject->isUnloaded());
    EXPECT_EQ(std::dynamic_pointer_cast<Engine::TextAsset>(reloaded->mainObject)->text(),
              "text of main.bytes");
}

TEST_F(ResourcesUnloadTest, AtlasPackagesGoHeldOrNotAndTheRestStays) {
    auto atlas = [](const std::string& name, const std::string& sprite) {
        Engine::AssetPackageWriter writer(name);
        writer.Add("atlas", "SpriteAtlas",
                   R"({"texture": {"name": "t", "width": 64, "height": 64},
                       "sprites": [{"name": ")" +
                       sprite + R"(", "rect": [0, 0, 32, 32]}]})");
        return writer;
    };
    AddPackage("uiatlas/common.pelmor3d", atlas("uiatlas/common.pelmor3d", "btn"));
    AddPackage("uiatlas/icons.pelmor3d", atlas("uiatlas/icons.pelmor3d", "star"));
    AddPackage("data/xrd.pelmor3d");
    auto common = Load("UIAtlas/Common");
    auto icons = Load("UIAtlas/Icons");
    auto xrd = Load("Data/XRD");
    ASSERT_TRUE(common && icons && xrd);
    auto sheet = std::dynamic_pointer_cast<Engine::SpriteAtlas>(common->mainObject);
    ASSERT_TRUE(sheet);
    auto btn = sheet->GetSprite("btn");
    ASSERT_TRUE(btn);
    EXPECT_GT(common->refCount, 0);

    module->UnloadAtlasForce();
    EXPECT_FALSE(IsLoaded("uiatlas/common.pelmor3d"));
    EXPECT_FALSE(IsLoaded("uiatlas/icons.pelmor3d"));
    EXPECT_TRUE(sheet->isUnloaded());
    EXPECT_TRUE(btn->isUnloaded());
    EXPECT_FALSE(module->GetBundleInfo("uiatlas/icons.pelmor3d"));
    EXPECT_TRUE(IsLoaded("data/xrd.pelmor3d"));
    EXPECT_EQ(module->GetBundleInfo("data/xrd.pelmor3d"), xrd);
    EXPECT_FALSE(xrd->mainObject->isUnloaded());
}

// P and Q depend on C: each load holds C, so C goes only with the last of them.
TEST_F(ResourcesUnloadTest, EveryLoadHoldsItsDependencies) {
    LoadManifest({{"p.pelmor3d", {"c.pelmor3d"}}, {"q.pelmor3d", {"c.pelmor3d"}}});
    AddPackage("p.pelmor3d");
    AddPackage("q.pelmor3d");
    AddPackage("c.pelmor3d");
    auto p = Load("P");
    ASSERT_TRUE(p);
    EXPECT_TRUE(IsLoaded("c.pelmor3d"));
    auto q = Load("Q");  // C is loaded already
    ASSERT_TRUE(q);

    p->Release();
    module->UnloadUnusedBundle();
    EXPECT_FALSE(IsLoaded("p.pelmor3d"));
    EXPECT_TRUE(IsLoaded("c.pelmor3d")) << "Q still holds C";
    q->Release();
    module->UnloadUnusedBundle();
    EXPECT_FALSE(IsLoaded("q.pelmor3d"));
    EXPECT_FALSE(IsLoaded("c.pelmor3d")) << "nobody holds C any more";
}

// A and B share S, and A's own file is not local: A's failure gives back only what A held, so B still
// arrives with S, and S goes with B.
TEST_F(ResourcesUnloadTest, AFailedLoadReleasesOnlyWhatItHeld) {
    LoadManifest({{"a.pelmor3d", {"s.pelmor3d"}}, {"b.pelmor3d", {"s.pelmor3d"}}});
    AddPackage("b.pelmor3d");
    AddPackage("s.pelmor3d");
    Got a, b;
    module->LoadAsset("A", a.Handler());
    module->LoadAsset("B", b.Handler());
    ASSERT_TRUE(FramesUntil([&] { return a.called() && b.called(); }));
    EXPECT_FALSE(a.info());
    ASSERT_TRUE(b.info());
    EXPECT_TRUE(IsLoaded("s.pelmor3d")) << "B was loaded without its dependency";
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Cant load AB : a.pelmor3d"));

    b.info()->Release();
    module->UnloadUnusedBundle();
    EXPECT_FALSE(IsLoaded("b.pelmor3d"));
    EXPECT_FALSE(IsLoaded("s.pelmor3d"));

    // Alone, the failing load leaves nothing behind either.
    Got alone;
    module->LoadAsset("A", alone.Handler());
    ASSERT_TRUE(FramesUntil([&] { return alone.called(); }));
    EXPECT_FALSE(alone.info());
    EXPECT_FALSE(IsLoaded("s.pelmor3d"));
    EXPECT_EQ(module->FreeLoadSlots(), ResourcesModule::kMaxLoadSlots);
}

// The registry's shutdown (every game switch) takes the module's holds with it: what nobody else holds
// unloads, a load still running lets go when it ends, and the next module loads afresh.
TEST_F(ResourcesUnloadTest, ShutdownLetsGoOfEveryHoldTheModuleTook) {
    LoadManifest({{"data/xrd.pelmor3d", {"common/shared.pelmor3d"}}});
    AddPackage("data/xrd.pelmor3d");
    AddPackage("common/shared.pelmor3d", std::vector<std::string>{"shared.bytes"});
    AddPackage("data/late.pelmor3d");
    AddPackage("data/kept.pelmor3d");
    auto xrd = Load("Data/XRD");
    ASSERT_TRUE(xrd);
    auto main = xrd->mainObject;
    auto kept = AssetBundleManager::LoadAssetBundleAsync("data/kept.pelmor3d");  // another holder's
    ASSERT_TRUE(Load("Data/Kept"));
    Got late;
    module->LoadAsset("Data/Late", late.Handler());
    GameFrameEntry::ResourcesModuleUpdate(0, 0);  // its load starts and is still reading
    ASSERT_FALSE(late.called());

    GameFrameEntry::Shutdown();
    for (const char* name : {"data/xrd.pelmor3d", "common/shared.pelmor3d"})
        EXPECT_FALSE(IsLoaded(name)) << name;
    EXPECT_FALSE(xrd->isReady);
    EXPECT_FALSE(main->isUnloaded()) << "what was loaded stays for its users";
    EXPECT_TRUE(IsLoaded("data/kept.pelmor3d")) << "another holder's hold stays";
    EXPECT_TRUE(IsLoaded("demo")) << "the manifest package stays";
    ASSERT_TRUE(FramesUntil([&] { return late.called(); }));
    EXPECT_TRUE(late.info()) << "the request still ends with its callback";
    EXPECT_FALSE(IsLoaded("data/late.pelmor3d"));

    // The next module finds nothing of the old one's and loads anew.
    module = GameFrameEntry::GetModule<ResourcesModule>();
    GameFrameEntry::Initialize(module, nullptr);
    module->bundleServices = services;
    auto again = Load("Data/XRD");
    ASSERT_TRUE(again);
    EXPECT_NE(again, xrd);
    module->UnloadAllAssetBundle();
    EXPECT_FALSE(IsLoaded("data/xrd.pelmor3d")) << "unloads every package the module loaded";
    EXPECT_FALSE(IsLoaded("common/shared.pelmor3d"));
}

// Requests the shutdown finds not yet started (asked this frame, or waiting for their first step) still end:
// with no record, as a load that failed, and nothing of theirs stays loaded.
TEST_F(ResourcesUnloadTest, ShutdownEndsTheRequestsItFindsNotYetStarted) {
    LoadManifest({});
    AddPackage("data/done.pelmor3d");
    AddPackage("data/new.pelmor3d");
    auto done = Load("Data/Done");
    ASSERT_TRUE(done);
    done->Release();
    Got again, fresh;
    module->LoadAsset("Data/Done", again.Handler());  // a loaded package, answered at the next step
    module->LoadAsset("Data/New", fresh.Handler());

    GameFrameEntry::Shutdown();
    ASSERT_EQ(again.infos.size(), 1u);
    EXPECT_FALSE(again.info());
    ASSERT_EQ(fresh.infos.size(), 1u);
    EXPECT_FALSE(fresh.info());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Cant load AB : data/new.pelmor3d"));
    StepFrames(3);
    EXPECT_EQ(again.infos.size() + fresh.infos.size(), 2u) << "each request ends once";
    EXPECT_FALSE(IsLoaded("data/done.pelmor3d"));
    EXPECT_FALSE(IsLoaded("data/new.pelmor3d"));
}
