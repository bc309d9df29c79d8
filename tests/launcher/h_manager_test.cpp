// The launcher's screen manager over the real built-in resources: font warm-up, the loading screen and its
// progress, the launcher's texts, Close and the newest-manager rule.
#include <gtest/gtest.h>

#include "engine/assets/prefab.h"
#include "engine/assets/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/utf8.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "framework/lang/lang_module.h"
#include "launcher/h_loading_ui.h"
#include "launcher/h_manager.h"
#include "tests/launcher/launcher_fixture.h"

using namespace HotGameStart;
using GameFramework::ELangType;
using GameFramework::LangModule;

class HManagerTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        PackData();
        StartBridge(/*release=*/true);
        manager = BuildLauncherScene();
        ASSERT_TRUE(manager);
    }
    Engine::Slider* Bar() const {
        auto* ui = manager->LoadingUI();
        return ui ? ui->download_slider.Get() : nullptr;
    }
    // Steps frames of 1/60 s until seconds of game time have passed.
    void StepSeconds(double seconds) { StepFrames(static_cast<int>(seconds * 60 + 0.5)); }

    HManager* manager = nullptr;
};

TEST_F(HManagerTest, SetUpWarmsTheFontShowsTheLoadingScreenAndTellsTheHost) {
    LangModule::LangTypeStatic = ELangType::ZH_CN;
    manager->SetUp();
    // The font was asked for every character of the character list, once each, in order.
    const auto font = Engine::Resources::Load<Engine::Font>(HManager::kFont);
    const auto characters = Engine::Resources::Load<Engine::TextAsset>(HManager::kFontCharacters);
    ASSERT_TRUE(font && characters);
    EXPECT_EQ(font->requestedCharacters(), Engine::Utf8::Decode(characters->text()));

    // The screen exists at once, named, filling the UI root, with the launcher's text for the patch phase.
    Engine::Transform* screen = manager->transform()->Find(HManager::kLoadingScreenPath);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->gameObject()->name(), "HLoadingUI");
    auto* rect = dynamic_cast<Engine::RectTransform*>(screen);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->anchorMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax(), Engine::Vector2(1, 1));
    EXPECT_EQ(rect->offsetMin(), Engine::Vector2(0, 0));
    EXPECT_EQ(rect->offsetMax(), Engine::Vector2(0, 0));
    EXPECT_EQ(screen->localScale, Engine::Vector3(1, 1, 1));
    auto* ui = manager->LoadingUI();
    ASSERT_TRUE(ui && ui->LoadingText);
    EXPECT_EQ(ui->LoadingText->text(), "正在检查并更新游戏资源，请稍候");
    EXPECT_TRUE(CallsOf("vornGameStart").empty()) << "the host hears of the start after one frame";

    // The first frame sets 0.1; then a 10 s glide to 0.5 and the host's notice.
    Step();
    EXPECT_FLOAT_EQ(Bar()->value(), 0.1f);
    EXPECT_EQ(CallsOf("vornGameStart").size(), 1u);
    StepSeconds(5);
    EXPECT_GT(Bar()->value(), 0.1f);
    EXPECT_LT(Bar()->value(), 0.5f);
    StepSeconds(5.1);
    EXPECT_FLOAT_EQ(Bar()->value(), 0.5f);
    EXPECT_EQ(CallsOf("vornGameStart").size(), 1u);
}

TEST_F(HManagerTest, ResetLoadingJumpsBackAndGlidesAgainAndDoesNothingWithoutTheScreen) {
    manager->SetUp();
    StepSeconds(3);
    const float mid = Bar()->value();
    ASSERT_GT(mid, 0.1f);
    manager->ResetLoading();
    EXPECT_FLOAT_EQ(Bar()->value(), 0.1f);
    StepSeconds(9.5);
    EXPECT_LT(Bar()->value(), 0.5f) << "a new 10 s glide, not the rest of the old one";
    StepSeconds(1);
    EXPECT_FLOAT_EQ(Bar()->value(), 0.5f);

    // The game's code may have removed the screen; a restart's reset then does nothing.
    Engine::DestroyImmediate(manager->LoadingUI()->gameObject());
    manager->ResetLoading();
    Step();
    EXPECT_FALSE(manager->LoadingUI());
}

TEST_F(HManagerTest, GetValueAnswersTheCurrentLanguageOrNothing) {
    struct Case {
        ELangType lang;
        const char* key;
        const char* text;
    };
    manager->dicLangs["OnlyChinese"] = {{ELangType::ZH_CN, "只有中文"}};
    const Case cases[] = {
        {ELangType::ZH_CN, HManager::kReConnectOK, "重试"},
        {ELangType::EN, HManager::kReConnectOK, "Retry"},
        {ELangType::KO, HManager::kReConnectTitle, "네트워크 오류"},
        {ELangType::RU, HManager::kReConnectOK, ""},
        {ELangType::EN, "OnlyChinese", ""},
        {ELangType::ZH_CN, "no.such.key", ""},
    };
    for (const auto& c : cases) {
        LangModule::LangTypeStatic = c.lang;
        EXPECT_EQ(manager->GetValue(c.key), c.text) << c.key;
    }
}

TEST_F(HManagerTest, TheNewestManagerWinsStaysAcrossLoadsAndCloseRemovesItAtOnce) {
    EXPECT_TRUE(manager->gameObject()->keptAcrossLoads());
    manager->SetUp();
    Engine::SceneManager::RegisterScene("MineGameMain", [] { Engine::GameObject::Create("Game"); });
    Engine::SceneManager::LoadScene("MineGameMain");
    Step();
    ASSERT_EQ(HManager::Instance(), manager);
    EXPECT_TRUE(manager->LoadingUI()) << "the loading screen stays over the game until its code closes it";

    // Entering the launcher scene again makes a second manager, which takes over.
    HManager* second = BuildLauncherScene();
    EXPECT_NE(second, manager);
    EXPECT_EQ(HManager::Instance(), second);

    Engine::Ref<Engine::GameObject> first(manager->gameObject());
    HManager::Close();
    EXPECT_FALSE(HManager::Instance());
    EXPECT_TRUE(first) << "only the current manager closes";
    HManager::Close();  // nothing left to close
    Step();
}

TEST_F(HManagerTest, WithoutTheBuiltInResourcesTheScreensAreMissingButNothingBreaks) {
    MoveDataTo(sandbox / "empty-data");
    StartBridge(true);
    manager = BuildLauncherScene();
    ASSERT_TRUE(manager);
    manager->SetUp();
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "HManager: no built-in ResourcesFont"));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "HManager: no built-in screen asset HLoadingUI"));
    manager->ResetLoading();
    EXPECT_EQ(manager->ShowNetErrorUI([] {}), nullptr);
    StepFrames(3);
    EXPECT_EQ(CallsOf("vornGameStart").size(), 1u);
}
