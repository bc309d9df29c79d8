// The age-appropriateness notice on real objects: driven by the bridge's user component from the built-in
// asset, its text for each under-age level, its single show and close per run, its refusals, its placement
// (notch, bottom offset) and scroll, a show before its first frame, and a close of a destroyed notice.
#include <gtest/gtest.h>

#include <string>

#include "components/anti_addiction.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/statics.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/core/game_frame_entry.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/ui/ui_module.h"
#include "tests/components/components_fixture.h"

using namespace GameFramework;
using Engine::GameObject;
using Engine::LogLevel;
using Engine::RectTransform;
using Engine::Vector2;
using nlohmann::json;

namespace {
constexpr const char* kTips1 =
    "抵制不良游戏,拒绝盗版游戏.注意自我保护,谨防受骗上当.适度游戏益脑,沉迷游戏伤身.合理安排时间,"
    "享受健康生活。";
constexpr const char* kTipsBy8 =
    "抵制不良游戏,拒绝盗版游戏.注意自我保护,谨防受骗上当.适度游戏益脑,沉迷游戏伤身.合理安排时间,"
    "享受健康生活。"
    "本游戏适合8周岁(含)以上的用户使用，为了您的健康，请合理控制游戏时间。";

// The banner asset: a full-width strip whose text starts at x 300 and is 800 wide.
json BannerTree() {
    return {{"name", "AntiAddiction"},
            {"transform",
             {{"type", "RectTransform"},
              {"fields", {{"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}, {"sizeDelta", {100, 50}}}}}},
            {"components", {{{"type", "AntiAddiction"}, {"fields", {{"AntiAddictionTxt", "Txt"}}}}}},
            {"children",
             {{{"name", "Txt"},
               {"transform",
                {{"type", "RectTransform"},
                 {"fields", {{"sizeDelta", {800, 40}}, {"anchoredPosition", {300, 0}}}}}},
               {"components", {{{"type", "Text"}}}}}}}};
}
}  // namespace

class AntiAddictionTest : public ComponentsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        host->Answer(ComponentsTest::kGame, "getSystemLanguage", 1);  // a Simplified Chinese phone
        host->Answer(ComponentsTest::kGame, "getAppInfoPageVersion", 1);
        Engine::AssetPackageWriter builtIn;
        builtIn.AddPrefab("AntiAddiction", BannerTree());
        ASSERT_TRUE(builtIn.Write(dataPath / Engine::Resources::kPackageFileName));
    }
    // A notice of its own, made from the asset under a fresh parent.
    AntiAddiction* MakeNotice() {
        auto* go = Engine::Instantiate(Engine::Resources::Load<Engine::Prefab>("AntiAddiction"));
        return go ? go->GetComponent<AntiAddiction>() : nullptr;
    }
    static RectTransform* Banner(AntiAddiction* notice) {
        return static_cast<RectTransform*>(notice->transform());
    }
    static RectTransform* Txt(AntiAddiction* notice) { return notice->AntiAddictionTxt.Get(); }
    static Engine::Text* TextOf(AntiAddiction* notice) {
        return Txt(notice)->gameObject()->GetComponent<Engine::Text>();
    }
    RectTransform* Parent() {
        if (!parent) parent = GameObject::Create<RectTransform>("Layer")->transform();
        return static_cast<RectTransform*>(parent);
    }
    // Seconds of game time in frames of 0.5 s.
    void Wait(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.5 + 0.5); ++i) Step(0.5);
    }

    Engine::Transform* parent = nullptr;
};

TEST_F(AntiAddictionTest, TheBridgeShowsTheNoticeUnderTheMessageLayerAndItScrollsUntilClosed) {
    auto ui = GameFrameEntry::GetModule<UIModule>();
    GameFrameEntry::Initialize(ui, nullptr);
    StartBridge();
    auto* user = VaroSDK::AppUserManager::Instance();
    ASSERT_TRUE(user);
    auto* notice = dynamic_cast<AntiAddiction*>(user->GetAntiAddiction());
    ASSERT_TRUE(notice) << "the bridge found the notice component in the built-in asset";
    Step();  // the notice's first frame hides it
    EXPECT_FALSE(notice->gameObject()->activeSelf());

    user->ShowAntiAddiction(true, 0, "#FF0000", "");
    EXPECT_EQ(notice->transform()->parent(), ui->GetLayer("UIMessage"));
    EXPECT_TRUE(notice->gameObject()->activeSelf());
    EXPECT_EQ(TextOf(notice)->text(), kTipsBy8) << "under-age level 0 carries the age line";
    EXPECT_EQ(TextOf(notice)->color(), (Engine::Color{1, 0, 0, 1}));
    const float width = ui->RootRect()->width;
    EXPECT_FLOAT_EQ(Banner(notice)->rect().width, width);

    // One frame for the layout; the scroll restarts in that frame's routine step and moves in its tween
    // step, then runs 20 seconds from the placed position to fully past the left edge.
    Step(0.5);
    const Vector2 end{-800 - width, 0};
    Wait(9.5);
    EXPECT_NEAR(Txt(notice)->anchoredPosition().x, (300 + end.x) / 2, 0.5);
    Wait(10);
    EXPECT_NEAR(Txt(notice)->anchoredPosition().x, 300, 0.5) << "it starts again";

    user->ShowAntiAddiction(true, 0, "", "");
    EXPECT_TRUE(HasTaggedLine("已经显示过防沉迷提示了"));
    user->CloseAntiAddiction();
    EXPECT_FALSE(notice->gameObject()->activeSelf());
    const float stopped = Txt(notice)->anchoredPosition().x;
    notice->gameObject()->SetActive(true);
    Wait(2);
    EXPECT_FLOAT_EQ(Txt(notice)->anchoredPosition().x, stopped) << "the tween was killed";
    notice->gameObject()->SetActive(false);
    user->CloseAntiAddiction();  // a second close does nothing
    EXPECT_FALSE(notice->gameObject()->activeSelf());
}

// Each case is a run of its own: the show and close flags hold for the whole run.
struct TextCase {
    int level;
    const char* content;
    const char* colour;
    const char* expected;
    Engine::Color expectedColour;
};
class AntiAddictionTextTest : public AntiAddictionTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AntiAddictionTextTest, TextForTheUnderAgeLevelOrTheOverride) {
    const TextCase& c = GetParam();
    host->Answer(ComponentsTest::kGame, "getUnderAgeLimitLevelStatic", c.level);
    AntiAddiction* notice = MakeNotice();
    ASSERT_TRUE(notice);
    Step();
    notice->ShowAntiAddiction(c.colour, c.content);
    EXPECT_EQ(TextOf(notice)->text(), c.expected);
    EXPECT_EQ(TextOf(notice)->color(), c.expectedColour);
    EXPECT_TRUE(notice->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Levels, AntiAddictionTextTest,
                         ::testing::Values(TextCase{0, "", "", kTipsBy8, Engine::Color::white()},
                                           TextCase{1, "", "#00FF00", kTips1, Engine::Color{0, 1, 0, 1}},
                                           TextCase{3, "", "not a colour", kTips1, Engine::Color::white()},
                                           TextCase{0, "自定义", "", "自定义", Engine::Color::white()}));

struct RefusalCase {
    const char* what;
    int systemLanguage, pageVersion;
    const char* line;  // logged by the refusal, or ""
};
class AntiAddictionRefusalTest : public AntiAddictionTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AntiAddictionRefusalTest, RefusedShowStaysHiddenAndCountsAsTheRunsShow) {
    const RefusalCase& c = GetParam();
    host->Answer(ComponentsTest::kGame, "getSystemLanguage", c.systemLanguage);
    host->Answer(ComponentsTest::kGame, "getAppInfoPageVersion", c.pageVersion);
    AntiAddiction* notice = MakeNotice();
    Step();
    log->Clear();
    notice->ShowAntiAddiction("", "");
    EXPECT_FALSE(notice->gameObject()->activeSelf());
    if (*c.line) {
        EXPECT_TRUE(HasTaggedLine(c.line));
    }
    // The refused show was the run's show: a second one only logs, even once the checks would pass.
    host->Answer(ComponentsTest::kGame, "getSystemLanguage", 1);
    host->Answer(ComponentsTest::kGame, "getAppInfoPageVersion", 1);
    notice->ShowAntiAddiction("", "");
    EXPECT_TRUE(HasTaggedLine("已经显示过防沉迷提示了"));
    EXPECT_FALSE(notice->gameObject()->activeSelf());
    // Placement comes too late now.
    notice->InitAntiAddiction(Parent(), {0, 0, 500, 500}, true, 0);
    EXPECT_NE(notice->transform()->parent(), Parent());
    notice->CloseAntiAddiction();  // to closed, with no visible change
    EXPECT_FALSE(notice->gameObject()->activeSelf());
    // A new notice of the same run is refused too.
    AntiAddiction* again = MakeNotice();
    Step();
    again->ShowAntiAddiction("", "");
    EXPECT_FALSE(again->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Checks, AntiAddictionRefusalTest,
                         ::testing::Values(RefusalCase{"not a Simplified Chinese phone", 0, 1, ""},
                                           RefusalCase{"public information page", 1, 2,
                                                       "显示防沉迷失败----启用公共信息页"}));

TEST_F(AntiAddictionTest, PlacementAtTheBottomAndAcrossALandscapeNotch) {
    AntiAddiction* notice = MakeNotice();
    Step();
    AppSetting::IsBangs = true;
    AppSetting::IsPortrait = false;
    AppSetting::BangsPixel = 60;
    Banner(notice)->localScale = {2, 2, 2};
    notice->InitAntiAddiction(Parent(), {0, 0, 1920, 100}, false, 20);
    EXPECT_EQ(notice->transform()->parent(), Parent());
    EXPECT_EQ(notice->transform()->localScale, (Engine::Vector3{1, 1, 1}));
    EXPECT_EQ(Banner(notice)->anchoredPosition(), (Vector2{0, -70}));
    EXPECT_FLOAT_EQ(Banner(notice)->rect().width, 2040);
    EXPECT_EQ(Banner(notice)->anchorMin(), (Vector2{0, 1})) << "the anchors stay";

    notice->ShowAntiAddiction("", "");
    Step(0.5);
    Wait(20);
    Step(0.5);
    // 21 seconds of scroll: one second into the second loop. Its end uses the width without the notch.
    EXPECT_NEAR(Txt(notice)->anchoredPosition().x, 300 + (-800 - 1920 - 300) * 1.0f / 20, 0.5);
}

TEST_F(AntiAddictionTest, PlacementOnTopIsTheOffset) {
    AntiAddiction* top = MakeNotice();
    top->InitAntiAddiction(Parent(), {0, 0, 1080, 1920}, true, -30);
    EXPECT_EQ(Banner(top)->anchoredPosition(), (Vector2{0, -30}));
    EXPECT_FLOAT_EQ(Banner(top)->rect().width, 1080) << "no widening without a notch setting";
}

TEST_F(AntiAddictionTest, ShowBeforeTheFirstFrameWaitsForItThenScrolls) {
    AntiAddiction* notice = MakeNotice();
    notice->InitAntiAddiction(Parent(), {0, 0, 1000, 100}, true, 0);
    notice->ShowAntiAddiction("", "早");
    EXPECT_TRUE(notice->gameObject()->activeSelf());
    EXPECT_EQ(TextOf(notice)->text(), "早");
    Step(0.5);  // the first frame: the tween is built, the banner stays shown
    EXPECT_TRUE(notice->gameObject()->activeSelf());
    EXPECT_EQ(TextOf(notice)->text(), "早");
    Step(0.5);  // the scroll starts, and moves for half a second
    Wait(9.5);
    EXPECT_NEAR(Txt(notice)->anchoredPosition().x, (300 + (-800 - 1000)) / 2.f, 0.5);
    EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
}

TEST_F(AntiAddictionTest, ShowBeforeTheFirstFrameTakesTheBuiltInTextAndACloseKeepsItHidden) {
    AntiAddiction* plain = MakeNotice();
    plain->ShowAntiAddiction("", "");
    EXPECT_EQ(TextOf(plain)->text(), kTipsBy8);
    // Closed before its first frame: the first frame keeps it hidden and starts nothing.
    plain->CloseAntiAddiction();
    StepFrames(3);
    EXPECT_FALSE(plain->gameObject()->activeSelf());
}

TEST_F(AntiAddictionTest, CloseBeforeAnyShowOrOfADestroyedNotice) {
    AntiAddiction* notice = MakeNotice();
    Step();
    notice->CloseAntiAddiction();  // before any show: nothing
    notice->ShowAntiAddiction("", "");
    EXPECT_TRUE(notice->gameObject()->activeSelf());

    auto keep = notice->shared_from_this();
    Engine::DestroyImmediate(notice);
    log->Clear();
    notice->CloseAntiAddiction();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "CloseAntiAddiction, this = null"));

    // The flag was not set: a live notice still closes.
    AntiAddiction* other = MakeNotice();
    Step();
    other->gameObject()->SetActive(true);
    other->CloseAntiAddiction();
    EXPECT_FALSE(other->gameObject()->activeSelf());
}
