// What the packer writes into the app's data folder is what the version module and the loaders read.
#include <gtest/gtest.h>

#include "engine/assets/prefab.h"
#include "engine/assets/text_asset.h"
#include "framework/core/game_frame_entry.h"
#include "framework/resources/assetbundle_module.h"
#include "framework/resources/res_load_helper.h"
#include "framework/resources/resources_module.h"
#include "framework/resources/version_mondule.h"
#include "framework/settings/app_setting.h"
#include "tests/tools/packer_fixture.h"

using namespace GameFramework;

// Packs content in the form the bool parameter picks, plain or release, then starts the version,
// asset bundle and resources modules over the packed data and loads two packages through
// ResLoadHelper. The loaded assets must match what was packed, so a packer and loader that
// disagree on a format fail here.
class ResourcesRoundTripTest : public PackerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResourcesRoundTripTest, TheModulesChainOverPackedContentAndLoadPackages) {
    const bool releaseForm = GetParam();
    description["encipherManifests"] = releaseForm;
    description["app"]["encrypted"] = releaseForm;
    Pack();
    AppSetting::MineGameName("demo");
    // Has to match the form just packed: the modules started below take their settings from
    // AppSetting, and the log check expects a different message for each form.
    AppSetting::IsReleaseAB = releaseForm;

    bool ready = false;
    // Each module starts in the completion callback of the one before it, so ready turns true only
    // after all three have reported back.
    GameFrameEntry::Initialize(GameFrameEntry::GetModule<VersionMondule>(), [&] {
        GameFrameEntry::Initialize(GameFrameEntry::GetModule<AssetbundleModule>(), [&] {
            GameFrameEntry::Initialize(GameFrameEntry::GetModule<ResourcesModule>(), [&] { ready = true; });
        });
    });
    ASSERT_TRUE(StepUntilReal([&] { return ready; }));
    EXPECT_TRUE(log->Contains(releaseForm ? "ABFileStreaming正式：" : "ABFileStreaming测试："));
    GameFrameEntry::Start();

    std::shared_ptr<ResourcesInfo> xrd, loading;
    int called = 0;
    ResLoadHelper::LoadAsset("Data/XRD", [&](const std::shared_ptr<ResourcesInfo>& i) {
        xrd = i;
        ++called;
    });
    ResLoadHelper::LoadAsset("UI/Loading", [&](const std::shared_ptr<ResourcesInfo>& i) {
        loading = i;
        ++called;
    });
    // The test steps the resources module itself while it waits. Callbacks are counted, not
    // results, so a package that arrives as null fails the assertions below instead of timing out.
    ASSERT_TRUE(StepUntilReal([&] {
        GameFrameEntry::ResourcesModuleUpdate(0, 0);
        return called == 2;
    }));
    ASSERT_TRUE(xrd);
    ASSERT_TRUE(loading);
    EXPECT_EQ(xrd->LoadAsset<Engine::TextAsset>("acs.bytes")->text(), module);
    EXPECT_EQ(xrd->LoadAsset<Engine::TextAsset>("aaa1")->text(), "metadata blob");
    auto prefab = loading->LoadAsset<Engine::Prefab>("HLoadingUI");
    ASSERT_TRUE(prefab);
    EXPECT_NE(Engine::Instantiate(prefab), nullptr);
}

INSTANTIATE_TEST_SUITE_P(PlainAndRelease, ResourcesRoundTripTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return paramInfo.param ? "Release" : "Plain";
                         });
