// The loading screen made from its built-in asset: the LAN panel of test builds, the logo by language, the
// progress of the patch's downloads.
#include <gtest/gtest.h>

#include "engine/assets/prefab.h"
#include "engine/core/player_prefs.h"
#include "engine/ui/sprite.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/lang/lang_module.h"
#include "framework/settings/global_data.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_manager.h"
#include "patch/down_patch_info.h"
#include "tests/launcher/launcher_fixture.h"

using namespace HotGameStart;
using GameFramework::ELangType;
using GameFramework::LangModule;

// Builds the loading screen from its packed asset under a new launcher scene and checks its
// widgets, stored preferences, log lines and message handling. SetUp packs the data first, because
// MakeScreen loads the asset from it. Whatever the screen depends on, such as the release flag,
// the language or the stored choice, is set before MakeScreen. A Step afterwards runs the first
// frame, which settles the logo and the bar's starting value. Progress then arrives either by a
// direct ShowDownProgress call or as a kDownOverUpdate message, and both end in the same bar
// movement and log line.
class HLoadingUITest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        PackData();
    }
    // A loading screen straight from its asset, under a fresh screens object.
    HLoadingUI* MakeScreen() {
        // Each call overwrites manager with a new one, so a test that calls this repeatedly has to
        // destroy the previous manager itself.
        manager = BuildLauncherScene();
        auto* go = Engine::Instantiate(Engine::Resources::Load<Engine::Prefab>(HManager::kLoadingScreen),
                                       manager->transform()->Find(HManager::kUIRoot));
        // The result is null when the asset cannot be instantiated or carries no HLoadingUI, so
        // callers assert on it before use.
        return go ? go->GetComponent<HLoadingUI>() : nullptr;
    }
    HManager* manager = nullptr;
};

TEST_F(HLoadingUITest, AReleaseBuildHidesTheLanPanelAndLeavesItUnconnected) {
    StartBridge(/*release=*/true);
    // Storing 1 makes the later isOn check meaningful: a screen that read the preference would
    // show the toggle on.
    Engine::PlayerPrefs::SetInt(HLoadingUI::kLanTestModeKey, 1);
    auto* ui = MakeScreen();
    ASSERT_TRUE(ui && ui->lan && ui->lanToggle && ui->lanButton);
    EXPECT_FALSE(ui->lan->activeSelf());
    EXPECT_EQ(ui->lanButton->onClick.listenerCount(), 0);
    EXPECT_EQ(ui->lanToggle->onValueChanged.listenerCount(), 0);
    EXPECT_FALSE(ui->lanToggle->isOn()) << "the stored preference is not read";
    EXPECT_EQ(ui->LoadingText->text(), "");
}

TEST_F(HLoadingUITest, ATestBuildShowsTheStoredChoiceStoresChangesAndStartsOnTheButton) {
    StartBridge(/*release=*/false);
    ASSERT_FALSE(GameFramework::GlobalData::IsReleaseVersion());
    Engine::PlayerPrefs::SetInt(HLoadingUI::kLanTestModeKey, 1);
    auto* ui = MakeScreen();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->lan->activeSelf());
    EXPECT_TRUE(ui->lanToggle->isOn());
    ui->lanToggle->SetIsOn(false);
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(HLoadingUI::kLanTestModeKey, -1), 0);
    ui->lanToggle->SetIsOn(true);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(HLoadingUI::kLanTestModeKey, -1), 1);

    int started = 0;
    // The call is set after the screen exists, so the button has to use the manager's call at the
    // time of the press.
    manager->SetStartCall([&] { ++started; });
    ui->lanButton->onClick.Invoke();
    EXPECT_FALSE(ui->lan->activeSelf());
    EXPECT_EQ(started, 1);
}

TEST_F(HLoadingUITest, TheLogoFollowsTheLanguageAndTakesItsNativeSize) {
    struct Case {
        ELangType lang;
        const char* sprite;
        float width, height;
    };
    // The asset's own sprite is the Chinese logo; RU keeps it.
    const Case cases[] = {
        {ELangType::ZH_CN, "logo_chinese_2.png", 512, 256},
        {ELangType::ZH_TW, "logo_chinese_2.png", 512, 256},
        {ELangType::EN, "logo.png", 480, 240},
        {ELangType::Po, "logo.png", 480, 240},
        {ELangType::JA, "logo_Japanese_2.png", 512, 224},
        {ELangType::KO, "logo_korean.png", 448, 224},
        {ELangType::RU, "logo_chinese_2.png", 512, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GameFramework::ToString(c.lang));
        LangModule::LangTypeStatic = c.lang;
        auto* ui = MakeScreen();
        ASSERT_TRUE(ui && ui->logo_image);
        Step();
        ASSERT_TRUE(ui->logo_image->sprite());
        EXPECT_EQ(ui->logo_image->sprite()->name(), c.sprite);
        const auto* rect = dynamic_cast<Engine::RectTransform*>(ui->logo_image->transform());
        EXPECT_EQ(rect->sizeDelta(), Engine::Vector2(c.width, c.height));
        EXPECT_FLOAT_EQ(ui->download_slider->value(), 0.1f);
        // Removes the manager together with the screen under it at once, so the next language
        // starts without the old hierarchy.
        Engine::DestroyImmediate(manager->gameObject());
    }
}

TEST_F(HLoadingUITest, AnAtlasWithoutTheLanguagesLogoLeavesTheImageEmpty) {
    auto description = Description();
    for (auto& e : description["resources"]["entries"])
        if (e["name"] == HLoadingUI::kLogoAtlas) {
            // The entry's content now comes from inline text in place of its file: an atlas whose
            // only sprite is other.png.
            e.erase("file");
            e["text"] = R"({"name": "logos_mm", "texture": {"name": "t", "width": 64, "height": 64},
                            "sprites": [{"name": "other.png", "rect": [0, 0, 64, 64]}]})";
        }
    // SetUp has already packed the unaltered resources, so the changed description is packed into
    // a separate data folder before the screen loads anything.
    MoveDataTo(sandbox / "other-data");
    PackData(description);
    LangModule::LangTypeStatic = ELangType::EN;
    auto* ui = MakeScreen();
    ASSERT_TRUE(ui);
    Step();
    // English looks for logo.png, which this atlas lacks. The image ends up empty and does not
    // keep the Chinese logo that the asset came with.
    EXPECT_FALSE(ui->logo_image->sprite());
}

TEST_F(HLoadingUITest, DownloadProgressMovesTheBarFromTheFirstPhaseTowardsTheEnd) {
    auto* ui = MakeScreen();
    ASSERT_TRUE(ui);
    Step();
    for (int done = 1; done <= 4; ++done) {
        ui->ShowDownProgress(done, 4);
        // At 1/60 s a frame, 61 frames last just over a second, enough for the glide to reach its
        // target.
        StepFrames(61);
        // The fraction done/4 is mapped onto the range 0.5 to 1: 1 of 4 gives 0.625 and 4 of 4
        // gives 1.
        EXPECT_FLOAT_EQ(ui->download_slider->value(), 0.5f + 0.125f * static_cast<float>(done));
        EXPECT_TRUE(log->Contains("下载更新:" + std::to_string(done) + "/4"));
    }
    // A run with nothing selected has no fraction: the bar keeps its course (no division by zero, no
    // stopped glide).
    ui->SetProgress(0.3f, 0);
    // This one-second glide from 0.3 is still under way when the 0/0 report arrives, so ending at
    // 0.6 shows that the report left it alone.
    ui->SetProgress(0.6f, 1);
    ui->ShowDownProgress(0, 0);
    StepFrames(61);
    EXPECT_FLOAT_EQ(ui->download_slider->value(), 0.6f);
    EXPECT_TRUE(log->Contains("下载更新:0/0"));

    // The sum message changes nothing; once the screen is gone neither message reaches it.
    GameFramework::MsgDispatcher::SendMessage(HLoadingUI::kSendDownSumCount, GameFramework::MsgArgs::Of(7));
    EXPECT_FLOAT_EQ(ui->download_slider->value(), 0.6f);
    Engine::DestroyImmediate(ui->gameObject());
    EXPECT_FALSE(GameFramework::MsgDispatcher::HasEventListener(HLoadingUI::kDownOverUpdate));
}

TEST_F(HLoadingUITest, ReMapMapsOneRangeOntoAnother) {
    EXPECT_FLOAT_EQ(HLoadingUI::ReMap(5, 0, 10, 0, 1), 0.5f);
    // A quarter of the way through 0 to 1 becomes a quarter of the way through 0.5 to 1: 0.5 +
    // 0.25 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(HLoadingUI::ReMap(0.25f, 0, 1, 0.5f, 1), 0.625f);
    // The target range may run downwards: 2 is halfway from 1 to 3, and halfway from 10 to 0 is 5.
    EXPECT_FLOAT_EQ(HLoadingUI::ReMap(2, 1, 3, 10, 0), 5);
    EXPECT_FLOAT_EQ(HLoadingUI::ReMap(7, 4, 4, 2, 9), 2) << "an empty source range gives the target's start";
}

TEST_F(HLoadingUITest, ThePatchSystemsProgressRecordDrivesTheBar) {
    auto* ui = MakeScreen();
    ASSERT_TRUE(ui);
    Step();
    auto info = std::make_shared<CommonGameModule::Patch::DownPatchInfo>();
    info->TotalCount = 4;
    info->DownCount = 2;
    // The record travels as a shared pointer inside the message. With 2 of 4 done the bar goes to
    // 0.5 + 0.5 * 0.5 = 0.75.
    GameFramework::MsgDispatcher::SendMessage(HLoadingUI::kDownOverUpdate, GameFramework::MsgArgs::Of(info));
    StepFrames(61);
    EXPECT_FLOAT_EQ(ui->download_slider->value(), 0.75f);
    EXPECT_TRUE(log->Contains("下载更新:2/4"));
}
