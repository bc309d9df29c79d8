// The rewarded-video buttons on real objects with the SDK bridge on a scripted host: the reports of each
// step in order, the condition rows, readiness followed from the bridge, the two cool-downs on unscaled time
// and the delayed reports on game time, the video result and who gets it, the row and lock rules, and
// clicks through a model's collider.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "components/model_video_btn.h"
#include "components/ui_video_btn.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/sdk/ads_manager.h"
#include "framework/ui/audio_manager.h"
#include "tests/components/components_fixture.h"

using namespace GameFramework;
using namespace GameFramework::Tools;
using Engine::GameObject;
using Engine::LogLevel;
using SDK::BtnState;
using Strings = std::vector<std::string>;

namespace {
// A button of either kind that records the hooks a derived button gets.
template <class B>
class Probed : public B {
public:
    std::vector<bool> greys;
    int customReports = 0;

protected:
    void SetGay(bool i) override { greys.push_back(i); }
    void CustomizeReport() override { ++customReports; }
};
using ProbedUI = Probed<UIVideoBtn>;
using ProbedModel = Probed<ModelVideoBtn>;

// Records a button's two events.
struct Events {
    std::vector<bool> clicks, results;
    template <class B>
    void Listen(B* button) {
        button->AddVideoBtnEvent([this](bool active) { clicks.push_back(active); });
        button->AddVideoPlayCallBack([this](bool success) { results.push_back(success); });
    }
};
}  // namespace

class VideoBtnTest : public ComponentsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    }

    // A UI button of the row on an overlay canvas at the screen's centre; its fields are set before it wakes.
    template <class B = ProbedUI>
    B* MakeUI(int id, const char* name = "VideoBtn", Engine::Vector2 position = {}) {
        if (!canvas) {
            auto* go = GameObject::Create<Engine::RectTransform>("Canvas");
            go->AddComponent<Engine::Canvas>();
            go->AddComponent<Engine::GraphicRaycaster>();
            canvas = go->transform();
        }
        auto* go = GameObject::Create<Engine::RectTransform>(name, canvas);
        static_cast<Engine::RectTransform*>(go->transform())->SetSizeDelta({200, 100});
        static_cast<Engine::RectTransform*>(go->transform())->SetAnchoredPosition(position);
        go->SetActive(false);
        go->AddComponent<Engine::Image>();
        auto* button = go->AddComponent<B>();
        button->videoID = id;
        go->SetActive(true);
        return button;
    }
    // A model button of the row: a box at the origin seen by an orthographic camera.
    template <class B = ProbedModel>
    B* MakeModel(int id, const char* name = "Model", Engine::Vector3 position = {}) {
        if (!camera) {
            auto* go = GameObject::Create("Camera");
            go->transform()->localPosition = {0, 0, -10};
            camera = go->AddComponent<Engine::Camera>();
            camera->orthographic = true;
        }
        auto* go = GameObject::Create(name);
        go->transform()->localPosition = position;
        go->SetActive(false);
        go->AddComponent<Engine::BoxCollider>();
        auto* button = go->AddComponent<B>();
        button->videoID = id;
        go->SetActive(true);
        return button;
    }
    // Taps the screen's centre: pressed on the next frame, released (clicked) on the one after.
    void TapCentre() {
        Engine::Input::InjectTap({540, 960});
        StepFrames(2);
    }
    // Advances unscaled time in frames of dt.
    void Wait(double seconds, double dt = 0.05) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) Step(dt);
    }
    std::vector<int> Sounds() const {
        std::vector<int> out;
        for (const auto& node : AudioManager::Instance().Played())
            for (int id : node.soundIds) out.push_back(id);
        return out;
    }

    Engine::Transform* canvas = nullptr;
    Engine::Camera* camera = nullptr;
};

TEST_F(VideoBtnTest, ReportsFollowTheButtonFromEnablingToTheReward) {
    StartBridge();
    ClearReports();
    auto* button = MakeUI(1);
    Events events;
    events.Listen(button);
    int engineClicks = 0;
    button->onClick.AddListener([&] {
        EXPECT_EQ(events.clicks.size(), 1u) << "the button's own click comes after BtnOnClick";
        ++engineClicks;
    });
    EXPECT_EQ(Reports(), Strings{"video_show"});
    EXPECT_NE(LastEventBody("video_show").find("\"video_name\":\"revive\""), std::string::npos)
        << LastEventBody("video_show");
    Step();  // first frame: bound to AdsVideo, the bridge finds a video ready
    EXPECT_EQ(button->greys, std::vector<bool>{false});
    Wait(1.1);
    EXPECT_EQ(Reports(), (Strings{"video_show", "track 1", "track 2"}));

    ClearReports();
    TapCentre();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "video_play"}));
    EXPECT_EQ(events.clicks, std::vector<bool>{true});
    EXPECT_EQ(engineClicks, 1);
    EXPECT_EQ(Sounds(), std::vector<int>{7});
    Wait(0.25);
    ASSERT_EQ(VideoRequests(), 1u);

    ClearReports();
    AfterVideo(0, true);
    EXPECT_EQ(Reports(),
              (Strings{"video_success", "event videoreward|Demo|1", "event videoreward_Demo|revive|1"}));
    EXPECT_EQ(events.results, std::vector<bool>{true});
    EXPECT_EQ(button->customReports, 0);
}

TEST_F(VideoBtnTest, ConditionButtonStaysHiddenUntilCheckCanShowVideo) {
    struct Case {
        const char* what;
        bool model, ready;
        Strings reports;
        BtnState expectedState;
    };
    const Case cases[] = {
        {"UI, ready", false, true, {"track 1", "video_show", "track 2"}, BtnState::Active},
        {"UI, not ready", false, false, {"track 1"}, BtnState::ActiveNotClick},
        {"model, ready", true, true, {"track 1", "video_show", "track 2"}, BtnState::Active},
        {"model, not ready", true, false, {"track 1"}, BtnState::ActiveNotClick},
    };
    StartBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetReady(false);
        ClearReports();
        VideoBtnBehaviour<Engine::Component>* model = c.model ? MakeModel(2) : nullptr;
        VideoBtnBehaviour<Engine::Button>* ui = c.model ? nullptr : MakeUI(2);
        GameObject* go = model ? model->gameObject() : ui->gameObject();
        EXPECT_FALSE(go->activeSelf()) << "hidden at creation";
        Wait(1.5);
        EXPECT_FALSE(go->activeSelf());
        EXPECT_TRUE(Reports().empty());

        SetReady(c.ready);
        const bool shown = model ? model->CheckCanShowVideo() : ui->CheckCanShowVideo();
        EXPECT_EQ(shown, c.ready);
        EXPECT_EQ(go->activeSelf(), c.ready);
        EXPECT_EQ(Reports(), c.reports);
        Wait(1.5);  // the enabling of a condition row starts no delayed reports
        EXPECT_EQ(Reports(), c.reports);

        // The state it took: a click in Active asks for a video. The play cool-down of the previous case's
        // class has run out by now.
        if (c.ready) {
            const std::size_t before = VideoRequests();
            if (model)
                static_cast<ModelVideoBtn*>(model)->ClickVideoBtn();
            else
                TapCentre();
            Wait(0.3);
            EXPECT_EQ(VideoRequests(), before + 1);
            Wait(5);  // the bridge's guard and the play cool-down end
        }
        Engine::DestroyImmediate(go);
    }
}

TEST_F(VideoBtnTest, CoolDownsRunOnUnscaledTimeAndDelayedReportsOnGameTime) {
    StartBridge(true, false);  // no video ready: clicks start only the click cool-down
    Engine::Time::SetTimeScale(0);
    auto* model = MakeModel(1);
    Step();
    ClearReports();
    log->Clear();

    model->ClickVideoBtn();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click"}));
    Wait(0.5, 0.25);
    ClearReports();
    model->ClickVideoBtn();
    EXPECT_TRUE(Reports().empty());
    EXPECT_NEAR(LoggedNumber("目前正处于视频点击CD中"), 0.5, 1e-5);
    EXPECT_EQ(Sounds(), (std::vector<int>{7, 7})) << "a refused click still plays its sound";

    // The cool-down ends on unscaled time although the game clock stands still...
    Wait(0.75, 0.25);
    model->ClickVideoBtn();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click"}));
    // ...while the delayed reports wait for game time.
    Wait(3);
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click"}));
    Engine::Time::SetTimeScale(1);
    Wait(1.1);
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "track 1"}));
}

TEST_F(VideoBtnTest, CoolDownEndingExactlyNowStillRuns) {
    StartBridge(true, false);
    auto* model = MakeModel(1);
    Wait(0.5, 0.25);
    model->ClickVideoBtn();
    Wait(1, 0.25);  // now equals the end time: the check is strictly later
    ClearReports();
    model->ClickVideoBtn();
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(HasTaggedLine("目前正处于视频点击CD中0")) << "no time left, yet running";
    Step(0.25);
    model->ClickVideoBtn();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click"}));
}

TEST_F(VideoBtnTest, PlayCoolDownIsSharedByTheModelButtonsAndTheRewardGoesToTheAcceptedRequest) {
    StartBridge();
    auto* first = MakeModel(1, "First");
    auto* second = MakeModel(1, "Second", {5, 0, 0});
    auto* ui = MakeUI(5);
    Events firstEvents, secondEvents, uiEvents;
    firstEvents.Listen(first);
    secondEvents.Listen(second);
    uiEvents.Listen(ui);
    Wait(1.1);  // past the delayed reports
    ClearReports();
    log->Clear();

    first->ClickVideoBtn();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "video_play"}));
    ClearReports();
    Wait(1);
    second->ClickVideoBtn();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(CountLines("目前正处于视频播放CD中:"), 1);
    EXPECT_NEAR(LoggedNumber("目前正处于视频播放CD中:"), 4, 1e-4);
    EXPECT_TRUE(secondEvents.clicks.empty());

    // A UI button has its own play cool-down; the bridge drops its request within its 4-second guard.
    TapCentre();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "video_play"}));
    EXPECT_EQ(uiEvents.clicks, std::vector<bool>{true});
    Wait(0.3);
    EXPECT_EQ(VideoRequests(), 1u);

    AfterVideo(0, true);
    AfterVideo(0, true);  // a second result grants nothing
    EXPECT_EQ(firstEvents.results, std::vector<bool>{true});
    EXPECT_TRUE(secondEvents.results.empty());
    EXPECT_TRUE(uiEvents.results.empty());

    // After the five seconds, the next per-frame check of any model button ends the shared cool-down.
    Wait(5);
    ClearReports();
    second->ClickVideoBtn();
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "video_play"}));
}

TEST_F(VideoBtnTest, ClickWhileNotReadySendsTheClickReportsOnly) {
    StartBridge(true, false);
    auto* first = MakeModel(1, "First");
    auto* second = MakeModel(1, "Second", {5, 0, 0});
    auto* ui = MakeUI(1);
    Events events;
    events.Listen(first);
    int engineClicks = 0;
    ui->onClick.AddListener([&] { ++engineClicks; });
    Step();
    EXPECT_EQ(first->greys, std::vector<bool>{true});
    ClearReports();

    first->ClickVideoBtn();
    second->ClickVideoBtn();  // no play cool-down started
    TapCentre();
    Wait(0.5);
    EXPECT_EQ(Reports(),
              (Strings{"track 3", "video_click", "track 3", "video_click", "track 3", "video_click"}));
    EXPECT_EQ(events.clicks, std::vector<bool>{false});
    EXPECT_EQ(engineClicks, 1) << "the UI button's own click runs on every accepted click";
    EXPECT_EQ(VideoRequests(), 0u);
    // The bridge's AdsVideo click action, on the UI button's own click, shows its no-video hint.
    std::size_t toasts = 0;
    for (const auto& call : host->Calls()) toasts += call.method == "showToast";
    EXPECT_EQ(toasts, 1u);
}

TEST_F(VideoBtnTest, ReadinessFollowsTheBridge) {
    StartBridge(true, false);
    auto* ui = MakeUI(1);
    auto* model = MakeModel(1);
    Wait(1.1);
    EXPECT_EQ(Reports().back(), "track 1");  // report state Create: no video ready yet
    ClearReports();

    // The host reports a video ready: the bridge sets the UI button, its message the model button.
    TestSupport::ScriptedDeviceHost::Post(VaroSDK::VaroSDKManager::adsObjName, "setVideoButtonStatus",
                                          R"({"status":"2"})");
    Step();
    EXPECT_EQ(Reports(), (Strings{"track 2", "track 2"}));
    EXPECT_EQ(ui->greys, (std::vector<bool>{true, false}));
    EXPECT_EQ(model->greys, (std::vector<bool>{true, false}));

    // In report state Ready a second Active sends nothing.
    ClearReports();
    model->SetButtonState(BtnState::Active);
    EXPECT_TRUE(Reports().empty());

    // "1" greys both; "0" hides the model button, which the bridge never does to the UI button.
    TestSupport::ScriptedDeviceHost::Post(VaroSDK::VaroSDKManager::adsObjName, "setVideoButtonStatus",
                                          R"({"status":"1"})");
    Step();
    EXPECT_EQ(ui->greys.back(), true);
    EXPECT_EQ(model->greys.back(), true);
    TestSupport::ScriptedDeviceHost::Post(VaroSDK::VaroSDKManager::adsObjName, "setVideoButtonStatus",
                                          R"({"status":"0"})");
    Step();
    EXPECT_FALSE(model->gameObject()->activeSelf());
    EXPECT_TRUE(ui->gameObject()->activeSelf());
    EXPECT_EQ(ui->greys.back(), true);

    // A status for a destroyed model button changes nothing.
    Engine::DestroyImmediate(model->gameObject());
    TestSupport::ScriptedDeviceHost::Post(VaroSDK::VaroSDKManager::adsObjName, "setVideoButtonStatus",
                                          R"({"status":"2"})");
    Step();
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Exception"));
}

TEST_F(VideoBtnTest, VideoResults) {
    struct Case {
        const char* what;
        int row;
        bool success;
        Strings reports;       // after the result
        int customReports;     // CustomizeReport calls
        Strings laterReports;  // one second later
    };
    const Case cases[] = {
        {"failure", 1, false, {"video_fail"}, 0, {}},
        {"row without label",
         3,
         true,
         {"video_success", "event videounlock|Demo|1"},
         1,
         {"track 1", "track 2"}},
        {"kind outside the three", 4, true, {"video_success", "event |Demo|1", "event |odd|1"}, 0, {}},
        {"multiple show, failure", 3, false, {"video_fail"}, 0, {"track 1", "track 2"}},
    };
    StartBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* model = MakeModel(c.row);
        Events events;
        events.Listen(model);
        Wait(1.5);
        model->ClickVideoBtn();
        Wait(0.3);
        ClearReports();
        AfterVideo(c.row == 4 ? 7 : static_cast<int>(c.row == 3 ? 2 : 0), c.success);
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(events.results, std::vector<bool>{c.success});
        EXPECT_EQ(model->customReports, c.customReports);
        ClearReports();
        Wait(1.1);
        EXPECT_EQ(Reports(), c.laterReports);
        Engine::DestroyImmediate(model->gameObject());
        Wait(5);  // the guard and the cool-down end
    }
}

TEST_F(VideoBtnTest, ButtonDestroyedWhileItsVideoPlaysStillReportsTheResult) {
    struct Case {
        bool success;
        Strings reports;
    };
    const Case cases[] = {
        {true, {"video_success", "event videoreward|Demo|1", "event videoreward_Demo|revive|1"}},
        {false, {"video_fail"}},
    };
    StartBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.success);
        auto* model = MakeModel(1);
        bool called = false;
        model->AddVideoPlayCallBack([&](bool) { called = true; });
        Step();
        model->ClickVideoBtn();
        Wait(0.3);
        Engine::DestroyImmediate(model->gameObject());
        ClearReports();
        AfterVideo(0, c.success);
        EXPECT_FALSE(called) << "the game's listeners went with the button";
        EXPECT_EQ(Reports(), c.reports);
        Wait(5);  // the guard and the cool-down end
    }
}

TEST_F(VideoBtnTest, ListenerThatDestroysTheButtonEndsTheClick) {
    StartBridge();
    auto* ui = MakeUI(1);
    auto* model = MakeModel(1);
    model->UseThisMousDwon = false;  // the tap is for the UI button; code clicks the model
    Step();
    ui->AddVideoBtnEvent([ui](bool) { Engine::DestroyImmediate(ui->gameObject()); });
    model->AddVideoBtnEvent([model](bool) { Engine::DestroyImmediate(model->gameObject()); });
    ClearReports();
    TapCentre();
    EXPECT_FALSE(GameObject::Find("Canvas/VideoBtn"));
    model->ClickVideoBtn();
    EXPECT_FALSE(GameObject::Find("Model"));
    Wait(0.3);
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "track 3", "video_click"}));
    EXPECT_EQ(VideoRequests(), 0u);
}

TEST_F(VideoBtnTest, RowsLocksAndSwitch) {
    StartBridge();
    log->Clear();
    // The current id only logs.
    auto* ui = MakeUI(1);
    ui->ResetVideoBtnData(1);
    EXPECT_TRUE(HasTaggedLine("设置的ID与已有的ID是一样的=[1]"));

    // A UI button with set labels keeps them, and its row, through CheckCanShowVideo and a new id.
    ui->SetVideoBtnData("mine", "m1", "m2");
    EXPECT_TRUE(ui->CheckCanShowVideo());
    ui->ResetVideoBtnData(5);
    ClearReports();
    ui->VideoBtnShow(true);
    EXPECT_NE(LastEventBody("video_show").find("\"video_name\":\"mine\",\"video_param1\":\"m1\""),
              std::string::npos)
        << LastEventBody("video_show");
    EXPECT_EQ(Sounds(), std::vector<int>{});
    TapCentre();
    EXPECT_EQ(Sounds(), std::vector<int>{7}) << "the old row's sound";

    // A model button with set labels takes the new row (its sound) but keeps the labels.
    auto* model = MakeModel(1);
    model->SetVideoBtnData("set", "", "");
    model->ResetVideoBtnData(4);
    ClearReports();
    model->VideoBtnShow(true);
    EXPECT_NE(LastEventBody("video_show").find("\"video_name\":\"set\""), std::string::npos);
    Wait(2);
    model->ClickVideoBtn();
    EXPECT_EQ(Sounds().back(), 4);

    // An unlocked UI button copies the new row's labels.
    auto* plain = MakeUI(1, "Plain", {0, 400});
    plain->ResetVideoBtnData(5);
    ClearReports();
    plain->VideoBtnShow(false);
    EXPECT_NE(LastEventBody("video_unable").find("\"video_name\":\"other\""), std::string::npos);

    // No row: hidden, no show, no clicks; the UI button ignores states.
    ClearReports();
    auto* none = MakeUI(99, "None", {0, -400});
    EXPECT_FALSE(none->gameObject()->activeSelf());
    EXPECT_FALSE(none->CheckCanShowVideo());
    none->SetButtonState(BtnState::Active);
    EXPECT_TRUE(none->greys.empty());
    none->gameObject()->SetActive(true);
    EXPECT_FALSE(none->gameObject()->activeSelf());
    EXPECT_TRUE(Reports().empty());
    auto* noneModel = MakeModel(99, "NoneModel");
    noneModel->ClickVideoBtn();
    EXPECT_TRUE(Reports().empty());
    noneModel->SetButtonState(BtnState::ActiveNotClick);  // the model button acts without a row
    EXPECT_EQ(noneModel->greys, std::vector<bool>{true});

    // A known row that a reset replaces with a missing one hides the button.
    plain->ResetVideoBtnData(98);
    EXPECT_FALSE(plain->gameObject()->activeSelf());
}

TEST_F(VideoBtnTest, SwitchOffHidesBothButtons) {
    StartBridge(false, true);
    ClearReports();
    auto* ui = MakeUI(1);
    auto* model = MakeModel(1);
    EXPECT_FALSE(ui->gameObject()->activeSelf());
    EXPECT_FALSE(model->gameObject()->activeSelf());
    EXPECT_FALSE(ui->CheckCanShowVideo());
    EXPECT_FALSE(model->CheckCanShowVideo());
    model->ClickVideoBtn();
    Wait(1.5);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(VideoBtnTest, EnablingAgainReportsAgainAndHidingEarlyEndsTheDelayedReports) {
    StartBridge();
    auto* ui = MakeUI(1);
    Wait(0.5);
    ui->gameObject()->SetActive(false);
    Wait(1);
    EXPECT_EQ(Reports(), Strings{"video_show"}) << "hidden within the second: no track reports";
    ClearReports();
    ui->gameObject()->SetActive(true);
    Wait(1.1);
    EXPECT_EQ(Reports(), (Strings{"video_show", "track 1", "track 2"}));
    // Without the show switch the enabling sends no show report.
    ui->AutoCallBtnShow = false;
    ui->gameObject()->SetActive(false);
    ClearReports();
    ui->gameObject()->SetActive(true);
    Wait(1.1);
    EXPECT_EQ(Reports(), (Strings{"track 1", "track 2"}));
}

TEST_F(VideoBtnTest, SoundOfTheRowWithTheUIButtonSkippingMinusOne) {
    StartBridge(true, false);
    auto* ui = MakeUI(2);  // a condition row: shown by its check
    ui->CheckCanShowVideo();
    SetReady(true);
    ASSERT_TRUE(ui->CheckCanShowVideo());
    TapCentre();
    EXPECT_TRUE(Sounds().empty());
    auto* model = MakeModel(2);
    ASSERT_TRUE(model->CheckCanShowVideo());
    model->ClickVideoBtn();
    EXPECT_EQ(Sounds(), std::vector<int>{-1});
}

TEST_F(VideoBtnTest, ModelTakesCompletedClicksOnItsColliderEvenUnderUI) {
    StartBridge(true, false);
    auto* model = MakeModel(1);
    auto* cover = MakeUI(1, "Cover");  // a UI button over the model
    (void)cover;
    Step();
    ClearReports();
    log->Clear();
    TapCentre();
    EXPECT_TRUE(log->Contains(LogLevel::Info, "点击OnMouseDown"));
    // Both took the click: the model makes no UI test.
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click", "track 3", "video_click"}));

    Wait(1.5);
    model->UseThisMousDwon = false;
    log->Clear();
    ClearReports();
    Engine::Input::InjectTap({540, 960});
    StepFrames(2);
    EXPECT_FALSE(log->Contains("点击OnMouseDown"));
    EXPECT_EQ(Reports(), (Strings{"track 3", "video_click"}));  // the cover only
    model->ClickVideoBtn();                                     // code still clicks
    EXPECT_EQ(Reports().size(), 4u);
}
