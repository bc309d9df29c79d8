// The bridge manager: start-up and its repeat, the persistent object, every function switch against the
// scripted host with its cache, button binding and click actions, video readiness pushed to the buttons, the
// host callbacks, the back key and the five-tap gesture.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_package_writer.h"
#include "engine/assets/resources.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/device/crash_reporter.h"
#include "framework/core/game_frame_entry.h"
#include "framework/lang/lang_module.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/app_info_manager.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/host_ads_manager.h"
#include "framework/sdk/i_varo_video_btn.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_extension.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/sdk/video_btn_manager.h"
#include "framework/settings/global_data.h"
#include "framework/settings/i_function_switches.h"
#include "tests/framework/sdk/bridge_fixture.h"
#include "tests/framework/sdk/java_call_values.h"
#include "tests/framework/sdk/message_recorder.h"

using namespace VaroSDK;
using Engine::JavaCall;
using Engine::JavaValue;
using Engine::LogLevel;
using GameFramework::AppSetting;
using GameFramework::SDKExtension;
using GameFramework::SDK::BtnState;
using F = SDKOpenFunction;

namespace {
// An expected JavaCall pairs one of these three host class names with a method name, so a call
// that finds the right method on the wrong class still fails its test.
constexpr const char* G = HostSDK::GameActHelper::kClassName;
constexpr const char* T = HostSDK::AdsManagerTemplate::kClassName;
constexpr const char* A = HostSDK::AdsManager::kClassName;

// Being both a Button and an IVaroVideoBtn, it can be bound in the same list as plain buttons
// while also taking readiness states. Each pushed state is kept in order, so a test sees repeats
// and wrong order, not just the last value.
class RecordingVideoBtn : public Engine::Button, public GameFramework::SDK::IVaroVideoBtn {
public:
    // The state is stored before the hook runs, because a hook may destroy this button's object or
    // bind further buttons.
    void SetButtonState(BtnState btnState) override {
        states.push_back(btnState);
        if (onState) onState();
    }
    void VideoBtnShow(bool) override {}
    std::vector<BtnState> states;
    std::function<void()> onState;
};

// Each button gets a game object of its own, so hiding one through its switch can be checked
// without touching another. The returned pointer is only good while that object lives.
Engine::Button* NewButton(const char* name = "Button") {
    return Engine::GameObject::Create(name)->AddComponent<Engine::Button>();
}
RecordingVideoBtn* NewVideoButton() {
    return Engine::GameObject::Create("VideoButton")->AddComponent<RecordingVideoBtn>();
}
}  // namespace

// Adds three things to BridgeTest: a recorder for the manager's messages, a start helper that
// leaves the call list empty, and a helper that plays the host sending a callback.
class ManagerTest : public BridgeTest {
protected:
    // Listening begins before the test body, so messages sent during the bridge's own start-up
    // would be counted too.
    void SetUp() override {
        BridgeTest::SetUp();
        for (const char* name : {VaroSDKManager::kAndroidBackKey, VaroSDKManager::kAppChangeTestMode,
                                 VaroSDKManager::kApplicationWillResignActive})
            messages.Listen(name);
    }
    // Starts the bridge and runs its first frame, so the click actions exist.
    VaroSDKManager& Started() {
        // The order matters: click actions appear only once a frame has run, and clearing the
        // calls last keeps the host calls of start-up out of what a test later expects from
        // Calls().
        VaroSDKManager::InitSDK();
        Step();
        host->ClearCalls();
        return *VaroSDKManager::Instance();
    }
    // The host addresses the manager by object name and passes text, as in a real callback. The
    // Step gives the manager a frame to handle it, so effects can be checked as soon as this
    // returns.
    void Callback(const std::string& method, const std::string& payload) {
        TestSupport::ScriptedDeviceHost::Post(VaroSDKManager::adsObjName, method, payload);
        Step();
    }

    TestSupport::MessageRecorder messages;
};

// ---- start-up and the persistent object ----

TEST_F(ManagerTest, InitSDKAddsTheBridgeOnceAndLaterCallsOnlyReArm) {
    VaroSDKManager::InitSDK();
    EXPECT_TRUE(log->Contains("初始化SDK"));
    VaroSDKManager* manager = VaroSDKManager::Instance();
    EXPECT_EQ(manager->gameObject(), bridge);
    EXPECT_TRUE(bridge->keptAcrossLoads());
    EXPECT_TRUE(manager->IsInstance);
    EXPECT_EQ(Engine::CrashReporter::EnableCount(), 1);
    std::vector<std::string> order;
    // Component order is compared as well as presence, so adding the managers in another sequence
    // fails here.
    for (const auto& c : bridge->components()) order.push_back(c->TypeName());
    const std::vector<std::string> expected = {"VaroSDK::VaroSDKManager", "VaroSDK::AdsManager",
                                               "VaroSDK::ReportManager",  "VaroSDK::AppInfoManager",
                                               "VaroSDK::AppUserManager", "VaroSDK::SDKToolManager"};
    // The game object's own transform is also listed as a component; dropping it leaves only what
    // the bridge added.
    std::erase_if(order, [](const std::string& t) { return t.find("Transform") != std::string::npos; });
    EXPECT_EQ(order, expected);
    ASSERT_TRUE(AdsManager::Instance() && ReportManager::Instance() && AppInfoManager::Instance() &&
                AppUserManager::Instance() && SDKToolManager::Instance());
    // Runs the first frame so that the second InitSDK meets a bridge already at work.
    Step();

    // These values are moved away from their start state on purpose. Without that, the checks
    // after the second InitSDK would pass even if it reset nothing.
    AdsManager::Instance()->IsOpenAdsRepory = true;
    AppUserManager::Instance()->driveEvaluate = [] {};
    VaroSDKManager::CloseAdsTips = true;
    GameFramework::SDK::VideoBtnManager::SetVideoBtnData({});
    const size_t components = bridge->components().size();

    VaroSDKManager::InitSDK();
    // The repeat must neither add a second set of managers nor enable crash reporting again; it
    // only puts the shared settings back.
    EXPECT_EQ(bridge->components().size(), components);
    EXPECT_EQ(Engine::CrashReporter::EnableCount(), 1);
    EXPECT_FALSE(AdsManager::Instance()->IsOpenAdsRepory);
    EXPECT_FALSE(AppUserManager::Instance()->driveEvaluate);
    EXPECT_FALSE(VaroSDKManager::CloseAdsTips);
    EXPECT_FALSE(GameFramework::SDK::VideoBtnManager::IsLoaded());
}

TEST_F(ManagerTest, ShutdownForgetsTheManagerAndTheNextInstanceStartsAfresh) {
    Started();
    VaroSDKManager* old = VaroSDKManager::Instance();
    old->Shutdown();
    EXPECT_FALSE(old->IsInstance);

    // After Shutdown, Instance() does not hand back the old manager but creates another on a new
    // object with its own name. The old object still exists at this point, so comparing the two
    // pointers is meaningful.
    VaroSDKManager* fresh = VaroSDKManager::Instance();
    EXPECT_NE(fresh, old);
    EXPECT_NE(fresh->gameObject(), bridge);
    EXPECT_EQ(fresh->gameObject()->name(), "VaroSDKManager");
    EXPECT_TRUE(fresh->gameObject()->keptAcrossLoads());
    // Creating a manager through Instance() alone leaves this flag off; in the first test it is on
    // after InitSDK.
    EXPECT_FALSE(fresh->IsInstance);
    // A Ref turns false once its object is destroyed, which makes it possible to test for the
    // destruction after the Step. The sibling managers sat on the same object, so AdsManager goes
    // with it and the fresh manager does not bring a new one.
    Engine::Ref<Engine::GameObject> oldObject = bridge;
    Step();
    EXPECT_FALSE(oldObject);
    EXPECT_FALSE(AdsManager::Instance());
    EXPECT_EQ(VaroSDKManager::Instance(), fresh);

    // The scene builds nothing, so a manager found after the load can only be the one carried
    // over.
    Engine::SceneManager::RegisterScene("Next", [] {});
    Engine::SceneManager::LoadScene("Next");
    Step();
    EXPECT_EQ(VaroSDKManager::Instance(), fresh) << "the object survives scene loads";
}

TEST_F(ManagerTest, OtherChannelSdkIsLogged) {
    struct Channel : ISDK {
        std::string ToString() const override { return "ChannelX"; }
    };
    VaroSDKManager::Instance()->OtherPlatformSdk(std::make_shared<Channel>());
    // Passing no SDK is accepted and logged as "null" instead of being dereferenced.
    VaroSDKManager::Instance()->OtherPlatformSdk(nullptr);
    EXPECT_TRUE(HasLogLine("GFDefault", "设置其他渠道SDK：ChannelX"));
    EXPECT_TRUE(HasLogLine("GFDefault", "设置其他渠道SDK：null"));
}

// ---- function switches ----

TEST_F(ManagerTest, EachSwitchAsksItsHostMethod) {
    struct Case {
        F function;
        const char* className;
        const char* method;
        // Raw host answers that must read as on and off. They are not all booleans: DesignMode is
        // on for 0 and off for 2, ShowGameBanHao is on for 0 and off for 1, and DrawVideo is on
        // for 1 and off for 2, so a plain test for non-zero would get them wrong.
        JavaValue on, off;
        bool ignored;  // the state with the SDK ignored
    };
    // ShowPolicy and ShowUserProtocol share one host method, so they cannot differ. With the SDK
    // ignored, DesignMode and ShowGameBanHao read as on and the rest as off.
    const Case cases[] = {
        {F::InstallVersion, G, "isInstallVersion", true, false, false},
        {F::FirstStartVer, G, "isFirstStartVer", true, false, false},
        {F::IsWifi, G, "isWifi", true, false, false},
        {F::isRootSystem, G, "isRootSystem", true, false, false},
        {F::ShowMoreGameStatic, G, "showMoreGameStatic", true, false, false},
        {F::AdsVideo, T, "isShowVideoStatic", true, false, false},
        {F::DesignMode, G, "getDesignModeStatic", 0, 2, true},
        {F::ShowShare, G, "isShowShare", true, false, false},
        {F::ShowLogin, G, "showLogin", true, false, false},
        {F::ShowFeedback, G, "isShowFeedback", true, false, false},
        {F::GDPRUser, G, "isRequestLocationInEeaOrUnknownStatic", true, false, false},
        {F::ShowPolicy, G, "isShowPolicy", true, false, false},
        {F::ShowUserProtocol, G, "isShowPolicy", true, false, false},
        {F::ShowRealName, G, "isShowRealNameRegistration", true, false, false},
        {F::ShowContactInfo, G, "isShowContactInformation", true, false, false},
        {F::VideoIsReady, T, "isVideoReadyStatic", true, false, false},
        {F::ShowEvaluate, G, "isShowEvaluate", true, false, false},
        {F::ShowGameBanHao, G, "getGameBanHaoType", 0, 1, true},
        {F::ShowOppoGameCenter, G, "canShowOppoGameCenterStatic", true, false, false},
        {F::DrawVideo, A, "getDrawVideoButtonStatusStatic", 1, 2, false},
        {F::PrivacyRecall, G, "showPrivacyRecallStatic", true, false, false},
    };
    VaroSDKManager* manager = VaroSDKManager::Instance();
    manager->SetSDKFunctionState(F::DesignMode, true);  // VideoIsReady reads it from the cache
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        for (bool state : {true, false}) {
            // The answer changes between the two passes with no refresh, and each pass must show
            // exactly one call. GetState therefore goes to the host each time; the caching belongs
            // to GetSDKOpenFunctionState.
            host->Answer(c.className, c.method, state ? c.on : c.off);
            host->ClearCalls();
            EXPECT_EQ(manager->GetState(c.function), state);
            EXPECT_EQ(CallsOf(c.method), (std::vector<JavaCall>{{c.className, c.method, {}}}));
        }
        // With the SDK ignored the state must come from a fixed value, with no host call at all.
        // The flag is global, so it is set back before the next case.
        AppSetting::IsIgnoreSDK = true;
        host->ClearCalls();
        EXPECT_EQ(manager->GetState(c.function), c.ignored);
        EXPECT_TRUE(Calls().empty());
        AppSetting::IsIgnoreSDK = false;
    }
    // Numbers with no switch behind them read as off.
    for (int unknown : {18, 19, 23, -1}) EXPECT_FALSE(manager->GetState(static_cast<F>(unknown)));
    EXPECT_TRUE(HasLogLine("Ads", "调用代理层getDrawVideoButtonStatusStatic: 结果为:[0]"));
    EXPECT_TRUE(HasSDKLine("调用代理层canShowOppoGameCenterStatic: 结果为:[False]"));
}

TEST_F(ManagerTest, VersionPackageFixesShareLoginAndVideoSwitches) {
    // The scripted answers work against the expected results: the host would turn share and login
    // on, yet both must be off. Nothing is scripted for the two video methods, so their "on" has
    // to come from the package setting.
    AppSetting::IsVersionPackage = true;
    for (const char* method : {"isShowShare", "showLogin"}) host->Answer(G, method, true);
    host->Answer(G, "getDesignModeStatic", 1);
    VaroSDKManager* manager = VaroSDKManager::Instance();
    // The fixed values must hold whether or not the SDK is ignored, so the package setting wins
    // over both the host and the ignore flag.
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored);
        AppSetting::IsIgnoreSDK = ignored;
        EXPECT_FALSE(manager->GetState(F::ShowShare));
        EXPECT_FALSE(manager->GetState(F::ShowLogin));
        EXPECT_TRUE(manager->GetState(F::AdsVideo));
        EXPECT_TRUE(manager->GetState(F::VideoIsReady));
    }
    EXPECT_TRUE(CallsOf("isShowShare").empty());
    EXPECT_TRUE(CallsOf("isShowVideoStatic").empty());
}

TEST_F(ManagerTest, StatesAreCachedUntilRefreshed) {
    VaroSDKManager* manager = VaroSDKManager::Instance();
    host->Answer(G, "isWifi", true);
    EXPECT_TRUE(manager->GetSDKOpenFunctionState(F::IsWifi, false));
    // The host now says off, but the cached "on" is still returned and the call count stays at
    // one. Both entry points, the manager and SDKExtension, share that cache.
    host->Answer(G, "isWifi", false);
    EXPECT_TRUE(SDKExtension::IsOpen(F::IsWifi, false));
    EXPECT_EQ(CallsOf("isWifi").size(), 1u);

    // Passing true asks the host again and stores the answer: the next read without refresh is off
    // and makes no third call.
    EXPECT_FALSE(SDKExtension::IsOpen(F::IsWifi, true));
    EXPECT_FALSE(manager->GetSDKOpenFunctionState(F::IsWifi, false));
    EXPECT_EQ(CallsOf("isWifi").size(), 2u);

    // Writes the cache directly. The host still answers off, yet the switch reads on and the count
    // stays at two.
    manager->SetSDKFunctionState(F::IsWifi, true);
    EXPECT_TRUE(SDKExtension::IsOpen(F::IsWifi));
    EXPECT_EQ(CallsOf("isWifi").size(), 2u);
}

TEST_F(ManagerTest, SettingsSeamReachesTheBridgeSwitches) {
    host->Answer(T, "isShowVideoStatic", true);
    // The settings code reaches the switches through an upcall that is answered only once the
    // bridge is up. Until then it reads off without asking the host, even though the host would
    // say on.
    EXPECT_FALSE(GameFramework::GlobalData::ActiveVideoBtn()) << "no bridge yet: every switch reads off";
    EXPECT_TRUE(CallsOf("isShowVideoStatic").empty());

    VaroSDKManager::InitSDK();
    EXPECT_TRUE(GameFramework::GlobalData::ActiveVideoBtn());
    host->Answer(T, "isShowVideoStatic", false);
    using Switches = Engine::Upcall<GameFramework::IFunctionSwitches>;
    // ActiveVideoBtn made the first host call and cached "on", so this read still gives on. The
    // refresh below makes the second call and gives off. The call count also shows that the
    // kAdsVideo constant reaches the same switch as F::AdsVideo.
    EXPECT_TRUE(Switches::Get().IsOpen(GameFramework::IFunctionSwitches::kAdsVideo, false));
    EXPECT_FALSE(Switches::Get().IsOpen(GameFramework::IFunctionSwitches::kAdsVideo, true));
    EXPECT_EQ(CallsOf("isShowVideoStatic").size(), 2u);
}

// ---- button binding ----

TEST_F(ManagerTest, ButtonsBoundBeforeTheFirstFrameEndsGetNoClickAction) {
    VaroSDKManager::InitSDK();
    VaroSDKManager* manager = VaroSDKManager::Instance();
    // The click action is looked up at the moment of binding, and binding does not come back to
    // earlier buttons once actions exist. A button bound too early stays without a listener for
    // good.
    Engine::Button* early = NewButton();
    SDKExtension::BindFunctionBtn(F::ShowFeedback, early);
    EXPECT_FALSE(manager->HasClickAction(F::ShowFeedback));
    Step();
    EXPECT_TRUE(manager->HasClickAction(F::ShowFeedback));
    Engine::Button* late = NewButton();
    SDKExtension::BindFunctionBtn(F::ShowFeedback, std::vector<Engine::Button*>{late});
    EXPECT_EQ(early->onClick.listenerCount(), 0);
    EXPECT_EQ(late->onClick.listenerCount(), 1);

    host->ClearCalls();
    early->onClick.Invoke();
    EXPECT_TRUE(Calls().empty());
    late->onClick.Invoke();
    EXPECT_EQ(Calls(), (std::vector<JavaCall>{{G, "showFeedback", {}}}));
    // The early button is still in the bound list even though its click does nothing.
    EXPECT_EQ(manager->BoundButtons(F::ShowFeedback).size(), 2u);
}

TEST_F(ManagerTest, ClickActionsCallTheirHostMethods) {
    struct Case {
        F function;
        std::optional<JavaCall> call;  // none: the action does nothing
    };
    const Case cases[] = {
        {F::ShowShare, std::nullopt},
        {F::ShowLogin, JavaCall{G, "loginComStatic", {1}}},
        {F::ShowFeedback, JavaCall{G, "showFeedback", {}}},
        {F::GDPRUser, JavaCall{G, "showGDPRDialogStatic", {}}},
        {F::ShowPolicy, JavaCall{G, "gotoPrivacyPolicyStatic", {}}},
        {F::ShowUserProtocol, JavaCall{G, "gotoTermsServiceStatic", {}}},
        {F::ShowGameBanHao, JavaCall{G, "showGameBanHao", {}}},
        {F::ShowOppoGameCenter, JavaCall{G, "openOppoGameCenterStatic", {}}},
        {F::DrawVideo, JavaCall{A, "showDrawVideoStatic", {}}},
        {F::PrivacyRecall, JavaCall{G, "openPrivacyRecallActStatic", {}}},
    };
    // The bridge has to be started first, or the buttons bound below would get no listener.
    VaroSDKManager& manager = Started();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.function));
        Engine::Button* button = NewButton();
        manager.BindFunctionBtn(c.function, {button});
        // The ignore flag changes after the button is bound, so it must be read at click time; a
        // check made only while binding would let the second click through to the host.
        for (bool ignored : {false, true}) {
            AppSetting::IsIgnoreSDK = ignored;
            host->ClearCalls();
            button->onClick.Invoke();
            EXPECT_EQ(Calls(), c.call && !ignored ? std::vector<JavaCall>{*c.call} : std::vector<JavaCall>{});
            AppSetting::IsIgnoreSDK = false;
        }
    }
    EXPECT_TRUE(HasLogLine("Ads", "调用代理层showDrawVideoStatic:"));
    // These switches only control visibility and have no action. AdsVideo is in neither list
    // because its click depends on video readiness and has a test of its own.
    for (F none : {F::InstallVersion, F::FirstStartVer, F::IsWifi, F::isRootSystem, F::ShowMoreGameStatic,
                   F::DesignMode, F::ShowRealName, F::ShowContactInfo, F::VideoIsReady, F::ShowEvaluate})
        EXPECT_FALSE(manager.HasClickAction(none));
}

TEST_F(ManagerTest, AdsVideoClickShowsTheNoVideoTipUnlessReadyOrSilenced) {
    struct Case {
        const char* name;
        // The tip appears only when both are false; either one alone is enough to suppress it.
        bool closeTips, ready;
        bool toast;
    };
    const Case cases[] = {
        {"no video", false, false, true},
        {"ready", false, true, false},
        {"silenced", true, false, false},
    };
    // The toast text is looked up by key in the language config, so the test writes a package
    // holding that one entry. The language is chosen before the module is fetched, and the toast
    // is then expected to carry the entry's ZH_CN text.
    Engine::AssetPackageWriter builtIn;
    builtIn.AddText("Config/GFLanguageConfig.json", R"([{"id": "Sdk_NoAdsTips", "ZH_CN": "暂无视频"}])");
    ASSERT_TRUE(builtIn.Write(dataPath / Engine::Resources::kPackageFileName));
    GameFramework::LangModule::LangTypeStatic = GameFramework::ELangType::ZH_CN;
    GameFramework::GameFrameEntry::GetModule<GameFramework::LangModule>();  // answers the framework texts
    host->Answer(T, "isShowVideoStatic", true);
    VaroSDKManager& manager = Started();
    Engine::Button* button = NewButton();
    manager.BindFunctionBtn(F::AdsVideo, {button});
    EXPECT_TRUE(button->gameObject()->activeSelf());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VaroSDKManager::CloseAdsTips = c.closeTips;
        // Readiness is planted in the cache, so the click finds it there. The "ready" and
        // "silenced" cases expect no host call of any kind, which would fail if the click asked
        // the host.
        manager.SetSDKFunctionState(F::VideoIsReady, c.ready);
        host->ClearCalls();
        button->onClick.Invoke();
        const std::vector<JavaCall> toast = {{G, "showToast", {TestSupport::S("暂无视频")}}};
        EXPECT_EQ(Calls(), c.toast ? toast : std::vector<JavaCall>{});
    }
}

TEST_F(ManagerTest, BoundButtonsShowExactlyWhenTheirSwitchIsOn) {
    host->Answer(G, "isWifi", true);
    VaroSDKManager& manager = Started();
    Engine::Button* first = NewButton();
    Engine::Button* second = NewButton();
    // The null entry is dropped while binding: both real buttons are shown and the list holds two.
    manager.BindFunctionBtn(F::IsWifi, {first, nullptr, second});
    // The host has no scripted answer for this switch, which reads as off, so the button is hidden
    // as soon as it is bound.
    manager.BindFunctionBtn(F::isRootSystem, {NewButton()});
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_TRUE(second->gameObject()->activeSelf());
    EXPECT_FALSE(manager.BoundButtons(F::isRootSystem)[0]->gameObject()->activeSelf());
    EXPECT_EQ(manager.BoundButtons(F::IsWifi).size(), 2u);

    // The destroyed button is still in the list when the state is refreshed, so the refresh has to
    // pass over it. CheckNull then removes the dead entry, leaving one of two.
    Engine::Destroy(second->gameObject());
    Step();
    manager.SetSDKFunctionState(F::IsWifi, false);
    manager.ReshsdkFunctionBtnState(F::IsWifi);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    manager.CheckNull(F::IsWifi);
    EXPECT_EQ(manager.BoundButtons(F::IsWifi).size(), 1u);
}

// ---- video readiness ----

TEST_F(ManagerTest, VideoReadinessReachesOnlyLiveVideoButtonsWhileAdsVideoIsOn) {
    host->Answer(T, "isShowVideoStatic", false);
    VaroSDKManager& manager = Started();
    RecordingVideoBtn* video = NewVideoButton();
    manager.BindFunctionBtn(F::AdsVideo, {video});
    // With AdsVideo off, the readiness is neither pushed to the button nor stored. The next read
    // therefore has to ask the host, which accounts for the single isVideoReadyStatic call.
    manager.ChangeVideoBtnState(true);
    EXPECT_TRUE(video->states.empty());
    host->Answer(T, "isVideoReadyStatic", true);
    EXPECT_TRUE(manager.GetSDKOpenFunctionState(F::VideoIsReady, false)) << "not cached by the call";
    EXPECT_EQ(CallsOf("isVideoReadyStatic").size(), 1u);

    manager.SetSDKFunctionState(F::AdsVideo, true);
    Engine::Button* plain = NewButton();
    RecordingVideoBtn* gone = NewVideoButton();
    RecordingVideoBtn* rebinding = NewVideoButton();
    // A button may bind another (or destroy itself) while the bridge walks the list.
    rebinding->onState = [&] {
        // Binding adds to the very list being walked, so the walk must not rely on iterators or a
        // size that this can invalidate.
        manager.BindFunctionBtn(F::AdsVideo, {NewVideoButton()});
        Engine::Destroy(rebinding->gameObject());
    };
    manager.BindFunctionBtn(F::AdsVideo, {plain, gone, rebinding});
    Engine::Destroy(gone->gameObject());
    // Lets the destruction finish, so the walk below meets an entry that is already dead.
    Step();

    // Besides pushing ActiveNotClick, this stores "not ready": the read further down gives off
    // without a second host call, although the host would answer on.
    manager.ChangeVideoBtnState(false);
    EXPECT_EQ(video->states, std::vector<BtnState>{BtnState::ActiveNotClick});
    // Four were bound: video, plain, gone and rebinding. Dropping gone leaves three, and the one
    // bound by the hook makes four. The rebinding button still counts, since its object lasts
    // until the frame ends.
    EXPECT_EQ(manager.BoundButtons(F::AdsVideo).size(), 4u)
        << "the destroyed one dropped, one bound meanwhile";
    EXPECT_FALSE(manager.GetSDKOpenFunctionState(F::VideoIsReady, false));
    EXPECT_EQ(CallsOf("isVideoReadyStatic").size(), 1u);
    // A plain button takes no readiness state and stays visible; only the AdsVideo switch decides
    // whether it is shown.
    EXPECT_TRUE(plain->gameObject()->activeSelf());
    // Finishes destroying the rebinding button; otherwise its hook could run again in the next
    // walk.
    Step();

    // Unlike ChangeVideoBtnState, this gets the value from the host, then pushes and caches it.
    // The host answers ready, so Active follows ActiveNotClick.
    manager.CheckVideoIsReady();
    EXPECT_EQ(video->states, (std::vector<BtnState>{BtnState::ActiveNotClick, BtnState::Active}));
    EXPECT_TRUE(manager.GetSDKOpenFunctionState(F::VideoIsReady, false));
}

// ---- host callbacks ----

TEST_F(ManagerTest, StartGameRequestStartsOnlyPlainGameNames) {
    struct Case {
        const char* payload;
        // The name the action must receive; none means the request is refused.
        std::optional<std::string> started;
    };
    // A numeric name is taken as text, so 12 becomes "12". Names with path parts, such as
    // "../Demo", "a/b" or a drive prefix, are refused with the same error as an empty name, a
    // missing one or text that is not JSON.
    const Case cases[] = {
        {R"({"gameName":"Demo2"})", "Demo2"},        {R"({"gameName":12})", "12"},
        {R"({"gameName":""})", std::nullopt},        {"{}", std::nullopt},
        {R"({"gameName":"../Demo"})", std::nullopt}, {R"({"gameName":"a/b"})", std::nullopt},
        {R"({"gameName":"C:\\x"})", std::nullopt},   {"not json", std::nullopt},
    };
    VaroSDKManager& manager = Started();
    // With no action registered yet, a valid request is only logged.
    Callback("showPelmorGame", R"({"gameName":"Demo2"})");
    EXPECT_TRUE(log->Contains("没有启动游戏的回调"));

    std::vector<std::string> started;
    // The second registration replaces the first. If both were kept, the first case would record
    // "replaced" as well as "Demo2".
    manager.AdddStartGameAction([&](const std::string&) { started.push_back("replaced"); });
    manager.AdddStartGameAction([&](const std::string& name) { started.push_back(name); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        started.clear();
        log->Clear();
        Callback("showPelmorGame", c.payload);
        EXPECT_TRUE(log->Contains(std::string("收到平台层启动游戏需求:") + c.payload));
        EXPECT_EQ(started, c.started ? std::vector<std::string>{*c.started} : std::vector<std::string>{});
        // For a refused request the search text ends right after the "===", so a start notice with
        // any name at all would be found and fail the case.
        EXPECT_EQ(log->Contains("平台层通知启动Vorn游戏===" + c.started.value_or("")), c.started.has_value());
        EXPECT_EQ(log->Contains(LogLevel::Error, "is not a plain name"), !c.started);
    }
}

TEST_F(ManagerTest, BackPressCallbacksPassANonEmptyCode) {
    struct Case {
        const char* payload;
        // The code listeners must receive; empty means they are not called and the data is
        // reported as invalid.
        std::string code;
    };
    const Case cases[] = {
        {R"({"code":"1"})", "1"}, {R"({"code":5})", "5"}, {R"({"code":""})", ""}, {"{}", ""}, {"[]", ""},
    };
    VaroSDKManager& manager = Started();
    std::vector<std::string> codes;
    auto token = manager.BackPressed.AddListener([&](const std::string& code) { codes.push_back(code); });
    // Both platforms' callbacks must behave alike, so the same cases run through each.
    for (const char* method : {"onBackPressedCallback", "onBackPressedCallbackIOS"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(method) + " " + c.payload);
            codes.clear();
            log->Clear();
            Callback(method, c.payload);
            EXPECT_TRUE(log->Contains("解析的PressedCallbackdic为:"));
            // The code is logged even when it is empty; only the call to the listeners depends on
            // it.
            EXPECT_TRUE(log->Contains("PressedCallback Code: " + c.code));
            EXPECT_EQ(codes, c.code.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.code});
            EXPECT_EQ(log->Contains("callback data invalid"), c.code.empty());
        }
    }
    // The log is cleared at the start of each pass, so it still holds the last one, whose payload
    // was "[]". An array is not an object with keys, and the parsed value is shown as null.
    EXPECT_TRUE(log->Contains("解析的PressedCallbackdic为:null"));
    manager.BackPressed.RemoveListener(token);
    Callback("onBackPressedCallback", R"({"code":"1"})");
    // The last case left the list empty, so a listener that was still attached would show up here.
    EXPECT_TRUE(codes.empty());
}

TEST_F(ManagerTest, ScreenAndFocusCallbacks) {
    Started();
    Callback("notifyScreenSizeChanged", R"({"width":1080})");
    EXPECT_TRUE(log->Contains(R"(notifyScreenSizeChanged:{"width":1080})"));
    Callback("applicationWillResignActive", "");
    const auto sent = messages.Of(VaroSDKManager::kApplicationWillResignActive);
    ASSERT_EQ(sent.size(), 1u);
    // The message is sent without an argument, which is different from sending an empty string.
    EXPECT_TRUE(sent[0].IsAbsent());
}

// ---- back key and gesture ----

TEST_F(ManagerTest, BackKeySendsItsMessageAndAsksForTheExitDialog) {
    // Instance() creates the manager but does not start the bridge, and an unstarted manager must
    // leave the back key alone.
    VaroSDKManager::Instance();
    Engine::Input::InjectKeyPress(Engine::KeyCode::Escape);
    StepFrames(2);
    EXPECT_EQ(messages.Count(VaroSDKManager::kAndroidBackKey), 0) << "not before the bridge is started";

    VaroSDKManager& manager = Started();
    Engine::Input::InjectKeyPress(Engine::KeyCode::Escape);
    // One press is followed by several frames, so a press handled again on later frames would give
    // more than one message.
    StepFrames(3);
    EXPECT_EQ(messages.Count(VaroSDKManager::kAndroidBackKey), 1);
    EXPECT_EQ(Calls(), (std::vector<JavaCall>{{G, "showExitDialog", {}}}));

    // The flag stops both the message and the exit dialog, so the two counts stay where they were.
    manager.IsIgnoreBackKey = true;
    Engine::Input::InjectKeyPress(Engine::KeyCode::Escape);
    StepFrames(3);
    EXPECT_EQ(messages.Count(VaroSDKManager::kAndroidBackKey), 1);
    EXPECT_EQ(CallsOf("showExitDialog").size(), 1u);
}

TEST_F(ManagerTest, FiveQuickTapsNearTheTopOrBottomEdgeSwitchTheTestMode) {
    struct Tap {
        double at;  // real seconds after the first tap
        float y;    // pixels from the bottom of a 1920-pixel screen
    };
    struct Case {
        const char* name;
        std::vector<Tap> taps;
        int switches;
        double timeScale = 1;
    };
    // The defaults give five taps at 0, 0.2, 0.4, 0.6 and 0.8 seconds, close enough together to
    // count as one gesture.
    auto series = [](float y, int n = 5, double step = 0.2) {
        std::vector<Tap> taps;
        for (int i = 0; i < n; ++i) taps.push_back({i * step, y});
        return taps;
    };
    // The bands include their edges: 100 and 1820 count, 101 and 1819 do not. Top and bottom taps
    // add to one count, and a middle tap clears it. A fifth tap at 1.05 seconds is too late, but
    // it counts as the first of a new window, so 1.05, 1.2, 1.4, 1.6 and 1.8 switch once. After a
    // switch the count starts over: ten taps give two switches, not one for each tap from the
    // fifth on. The window runs on real time, so stopping the game clock changes nothing.
    const std::vector<Case> cases = {
        {"bottom band", series(50), 1},
        {"top band", series(1850), 1},
        {"bottom band's edge", series(100), 1},
        {"top band's edge", series(1820), 1},
        {"just above the bottom band", series(101), 0},
        {"just below the top band", series(1819), 0},
        {"a middle tap starts the count again",
         {{0, 50},
          {0.1, 50},
          {0.2, 1850},
          {0.3, 50},
          {0.4, 960},
          {0.5, 50},
          {0.6, 50},
          {0.7, 1850},
          {0.8, 50}},
         0},
        {"five after the middle tap",
         {{0, 50}, {0.1, 50}, {0.2, 960}, {0.3, 50}, {0.4, 50}, {0.5, 50}, {0.6, 50}, {0.7, 50}},
         1},
        {"fifth tap after the window", {{0, 50}, {0.2, 50}, {0.4, 50}, {0.6, 50}, {1.05, 50}}, 0},
        {"a new window after the fifth tap",
         {{0, 50}, {0.2, 50}, {0.4, 50}, {0.6, 50}, {1.05, 50}, {1.2, 50}, {1.4, 50}, {1.6, 50}, {1.8, 50}},
         1},
        {"ten quick taps", series(50, 10, 0.09), 2},
        {"game clock stopped", series(50), 1, 0},
        {"game clock stopped: the window still ends",
         {{0, 50}, {0.2, 50}, {0.4, 50}, {0.6, 50}, {1.05, 50}},
         0,
         0},
    };
    // The bands are measured in pixels, so the height must be fixed: the top band's edge at 1820
    // is 1920 minus 100.
    Engine::Screen::SetResolution(1080, 1920);
    Started();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Time::SetTimeScale(c.timeScale);
        // The recorder keeps the messages of all earlier cases, so only the growth since this
        // point belongs to the case.
        const int before = messages.Count(VaroSDKManager::kAppChangeTestMode);
        const double first = Engine::Time::realtimeSinceStartup() + 2;  // the last case's window has ended
        for (const auto& tap : c.taps) {
            Engine::Input::InjectTap({540, tap.y});
            // Steps to an absolute time instead of by a fixed gap, so the short step that ends
            // each touch does not add up. With taps 0.2 apart, the second one steps by 0.19 after
            // the 0.01 already spent.
            Step(first + tap.at - Engine::Time::realtimeSinceStartup());
            Step(0.01);  // the touch ends
        }
        const auto sent = messages.Of(VaroSDKManager::kAppChangeTestMode);
        // A hard stop, because the loop below reads the messages by index from the earlier count.
        ASSERT_EQ(static_cast<int>(sent.size()) - before, c.switches);
        for (size_t i = before; i < sent.size(); ++i) {
            // Get returns null when the argument is not an int, so this must stop the test before
            // the value is read.
            ASSERT_NE(sent[i].Get<int>(0), nullptr);
            EXPECT_EQ(*sent[i].Get<int>(0), 1);
        }
    }
    EXPECT_TRUE(log->Contains("触发测试模式："));
}
