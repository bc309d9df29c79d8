// The app, user and tool components: each host call's class, method, arguments and log line, the ignore-SDK
// switch, the content-server keys and team URLs, the first-frame checks and the answers to the lower
// libraries.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/object.h"
#include "engine/core/upcall.h"
#include "framework/files/i_toast_presenter.h"
#include "framework/resources/i_store_asset_packs.h"
#include "framework/sdk/app_info_manager.h"
#include "framework/sdk/app_user_manager.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_define.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "framework/settings/global_data.h"
#include "tests/framework/sdk/bridge_fixture.h"
#include "tests/framework/sdk/java_call_values.h"

using namespace VaroSDK;
using Engine::JavaCall;
using Engine::JavaString;
using Engine::JavaValue;
using Engine::LogLevel;
using GameFramework::AppSetting;
using GameFramework::CdnType;
using GameFramework::TeamType;
using TestSupport::Returning;
using TestSupport::S;
using TestSupport::Text;
using TestSupport::Void;

namespace {
// G and B name the two host classes these operations call; in the table below only
// getOnlineConfigParams goes to B.
constexpr const char* G = HostSDK::GameActHelper::kClassName;
constexpr const char* B = HostSDK::BaseActivityHelper::kClassName;

// One row describes an operation completely, so the same table serves the test with a reachable
// host and the one with the SDK ignored.
struct HostCallCase {
    // Wraps the operation so that all return types come back as a JavaValue; arguments are already
    // bound inside, as with the key "NetDType".
    std::function<JavaValue()> call;
    JavaCall expected;
    JavaValue answer;  // what the host answers, and so what the operation returns
    std::string logLine;
};

// The neutral value of the same kind as v.
JavaValue NeutralOf(const JavaValue& v) {
    switch (Engine::JavaTypeOf(v)) {
        case Engine::JavaType::Bool: return false;
        case Engine::JavaType::Int: return 0;
        // A null string, not an empty one: an operation that gives text must let its caller tell
        // that there was no answer.
        case Engine::JavaType::String: return JavaString();
        case Engine::JavaType::Void: break;
    }
    return {};
}

// The table is built on the first call and shared by both tests that walk through it.
const std::vector<HostCallCase>& HostCalls() {
    using A = AppInfoManager;
    using U = AppUserManager;
    using T = SDKToolManager;
    // The log text follows one pattern: a returning operation writes its arguments, if it has any,
    // and then the returned value in brackets, while a void one writes only its arguments.
    // GetVersionName is given a null string on purpose, and its line must show empty brackets.
    static const std::vector<HostCallCase> cases = {
        {Returning(A::GetPackageName),
         {G, "getPackageName", {}},
         Text("com.tessaly.demo"),
         "调用安卓getPackageName::  返回值为：[com.tessaly.demo]"},
        {Returning(A::GetVersionName),
         {G, "getVersionName", {}},
         JavaString(),
         "调用安卓getVersionName::  返回值为：[]"},
        {Returning(A::GetLocaleCountryCode),
         {G, "getLocaleCountryCode", {}},
         100,
         "调用安卓getLocaleCountryCode::  返回值为：[100]"},
        {Returning(A::GetLocaleLanguageCode),
         {G, "getLocaleLanguageCode", {}},
         4,
         "调用安卓getLocaleLanguageCode::  返回值为：[4]"},
        {Returning(A::GetSystemLanguage),
         {G, "getSystemLanguage", {}},
         1,
         "调用安卓getSystemLanguage::  返回值为：[1]"},
        {Returning([] { return A::GetOnlineConfigParams("NetDType"); }),
         {B, "getOnlineConfigParams", {S("NetDType")}},
         Text("2"),
         "调用安卓getOnlineConfigParams:: param[NetDType] 返回值为：[2]"},
        {Returning(A::IsInstallVersion),
         {G, "isInstallVersion", {}},
         true,
         "调用安卓isInstallVersion::  返回值为：[True]"},
        {Returning(A::IsFirstStartVer),
         {G, "isFirstStartVer", {}},
         true,
         "调用安卓isFirstStartVer::  返回值为：[True]"},
        {Returning(A::IsWifi), {G, "isWifi", {}}, true, "调用安卓isWifi::  返回值为：[True]"},
        {Returning(A::IsRootSystem),
         {G, "isRootSystem", {}},
         true,
         "调用安卓isRootSystem::  返回值为：[True]"},
        {Returning(A::ShowMoreGameStatic),
         {G, "showMoreGameStatic", {}},
         true,
         "调用安卓showMoreGameStatic::  返回值为：[True]"},
        {Returning(A::GetDesignModeStatic),
         {G, "getDesignModeStatic", {}},
         3,
         "调用安卓getDesignModeStatic::  返回值为：[3]"},
        {Returning(A::ShowPrivacyRecallStatic),
         {G, "showPrivacyRecallStatic", {}},
         true,
         "调用安卓showPrivacyRecallStatic::  返回值为：[True]"},
        {Void(A::OpenPrivacyRecallActStatic),
         {G, "openPrivacyRecallActStatic", {}},
         {},
         "调用安卓openPrivacyRecallActStatic: "},

        {Returning(U::GetUnderAgeLimitLevelStatic),
         {G, "getUnderAgeLimitLevelStatic", {}},
         8,
         "调用安卓getUnderAgeLimitLevelStatic::  返回值为：[8]"},
        {Returning(U::IsShowShare_Override),
         {G, "isShowShare", {}},
         true,
         "调用安卓isShowShare::  返回值为：[True]"},
        {Returning(U::ShowLogin_Override),
         {G, "showLogin", {}},
         true,
         "调用安卓showLogin::  返回值为：[True]"},
        {Returning(U::IsShowFeedback),
         {G, "isShowFeedback", {}},
         true,
         "调用安卓isShowFeedback::  返回值为：[True]"},
        {Returning(U::IsRequestLocationInEeaOrUnknownStatic),
         {G, "isRequestLocationInEeaOrUnknownStatic", {}},
         true,
         "调用安卓isRequestLocationInEeaOrUnknownStatic::  返回值为：[True]"},
        {Returning(U::IsShowEvaluate),
         {G, "isShowEvaluate", {}},
         true,
         "调用安卓isShowEvaluate::  返回值为：[True]"},
        {Void([] { U::LoginComStatic(1); }),
         {G, "loginComStatic", {1}},
         {},
         "调用安卓loginComStatic: inOrOut[1]"},
        {Void(U::ShowFeedback), {G, "showFeedback", {}}, {}, "调用安卓showFeedback: "},
        {Void(U::ShowGDPRDialogStatic),
         {G, "showGDPRDialogStatic", {}},
         {},
         "调用安卓showGDPRDialogStatic: "},

        {Returning(T::GetAppInfoPageVersion),
         {G, "getAppInfoPageVersion", {}},
         2,
         "调用安卓getAppInfoPageVersion::  返回值为：[2]"},
        {Returning(T::GetDaysByFirstLaunch),
         {G, "getDaysByFirstLaunch", {}},
         12,
         "调用安卓getDaysByFirstLaunch::  返回值为：[12]"},
        {Returning([] { return T::GetGameCDNDomainStatic("cdn-hz"); }),
         {G, "getGameCDNDomainStatic", {S("cdn-hz")}},
         Text("http://127.0.0.1:8080/cdn"),
         "调用安卓getGameCDNDomainStatic:: key[cdn-hz] 返回值为：[http://127.0.0.1:8080/cdn]"},
        {Returning(T::GetGameHomePageEngineStatic),
         {G, "getGameHomePageEngineStatic", {}},
         1,
         "调用安卓getGameHomePageEngineStatic::  返回值为：[1]"},
        {Returning(T::IsAutoTestStatic),
         {G, "IsAutoTestStatic", {}},
         true,
         "调用安卓IsAutoTestStatic::  返回值为：[True]"},
        {Returning(T::IsDebugVersion),
         {G, "isDebugVersion", {}},
         true,
         "调用安卓isDebugVersion::  返回值为：[True]"},
        {Returning([] { return T::GetGoogleAssetPath("core"); }),
         {G, "getGoogleAssetPath", {S("core")}},
         Text("/assets/core"),
         "调用安卓getGoogleAssetPath:: moduleName[core] 返回值为：[/assets/core]"},
        {Void(T::VornGameStart_Override), {G, "vornGameStart", {}}, {}, "调用安卓vornGameStart: "},
        {Void([] { T::ShowUnionGameStatic(3, "Tank"); }),
         {G, "showUnionGameStatic", {3, S("Tank")}},
         {},
         "调用安卓showUnionGameStatic: gameType[3]gameName[Tank]"},
        {Void(T::GoUnionGameHomeStatic),
         {G, "goUnionGameHomeStatic", {}},
         {},
         "调用安卓goUnionGameHomeStatic: "},
        {Void([] { T::ShowToast("你好"); }),
         {G, "showToast", {S("你好")}},
         {},
         "调用安卓showToast: msg[你好]"},
        {Void(T::ShowExitDialog), {G, "showExitDialog", {}}, {}, "调用安卓showExitDialog: "},
        {Returning(T::IsShowPolicy),
         {G, "isShowPolicy", {}},
         true,
         "调用安卓isShowPolicy::  返回值为：[True]"},
        {Returning(T::IsShowRealNameRegistration),
         {G, "isShowRealNameRegistration", {}},
         true,
         "调用安卓isShowRealNameRegistration::  返回值为：[True]"},
        {Returning(T::IsShowContactInformation),
         {G, "isShowContactInformation", {}},
         true,
         "调用安卓isShowContactInformation::  返回值为：[True]"},
        {Returning(T::GetGameBanHaoType),
         {G, "getGameBanHaoType", {}},
         5,
         "调用安卓getGameBanHaoType::  返回值为：[5]"},
        {Returning(T::CanShowOppoGameCenterStatic),
         {G, "canShowOppoGameCenterStatic", {}},
         true,
         "调用安卓canShowOppoGameCenterStatic::  返回值为：[True]"},
        {Void(T::GotoPrivacyPolicyStatic),
         {G, "gotoPrivacyPolicyStatic", {}},
         {},
         "调用安卓gotoPrivacyPolicyStatic: "},
        {Void(T::GotoTermsServiceStatic),
         {G, "gotoTermsServiceStatic", {}},
         {},
         "调用安卓gotoTermsServiceStatic: "},
        {Void(T::ShowGameBanHao), {G, "showGameBanHao", {}}, {}, "调用安卓showGameBanHao: "},
        {Void(T::OpenOppoGameCenterStatic),
         {G, "openOppoGameCenterStatic", {}},
         {},
         "调用安卓openOppoGameCenterStatic: "},
    };
    return cases;
}
}  // namespace

TEST_F(BridgeTest, EachHostCallReachesItsClassAndMethodAndLogsItsLine) {
    for (const auto& c : HostCalls()) {
        SCOPED_TRACE(Engine::ToString(c.expected));
        host->ClearCalls();
        log->Clear();
        host->Answer(c.expected.className, c.expected.method, c.answer);
        // The answer was scripted for exactly the expected class and method, so a call sent to
        // another one would not give this value.
        EXPECT_EQ(c.call(), c.answer);
        // Must stop the test when there is no call, because the next line reads the first one. It
        // also rules out a second, hidden call by the same operation.
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0], c.expected) << Engine::ToString(Calls()[0]);
        EXPECT_TRUE(HasSDKLine(c.logLine)) << (SDKLines().empty() ? "no SDK line" : SDKLines()[0]);
    }
}

TEST_F(BridgeTest, WithTheSDKIgnoredEveryCallIsNeutralReachesNoHostAndLogsNothing) {
    AppSetting::IsIgnoreSDK = true;
    for (const auto& c : HostCalls()) {
        SCOPED_TRACE(Engine::ToString(c.expected));
        // The host is ready to answer, nearly always with something other than the neutral value.
        // An operation that asked it in spite of the switch would show this in its result.
        host->Answer(c.expected.className, c.expected.method, c.answer);
        EXPECT_EQ(c.call(), NeutralOf(c.answer));
    }
    // Nothing is cleared inside the loop, so this and the log check below speak for all the
    // operations together.
    EXPECT_TRUE(Calls().empty());
    // Only the proxy line of the game-centre switch is written also when the SDK is ignored.
    EXPECT_EQ(SDKLines(), std::vector<std::string>{"调用代理层canShowOppoGameCenterStatic: 结果为:[False]"});
}

TEST_F(BridgeTest, VersionPackageHidesShareAndLoginWithoutAskingTheHost) {
    AppSetting::IsVersionPackage = true;
    // Both answers are true, so the false results below can come only from the version package,
    // and the empty call list shows that the host was not even asked.
    host->Answer(G, "isShowShare", true);
    host->Answer(G, "showLogin", true);
    EXPECT_FALSE(AppUserManager::IsShowShare_Override());
    EXPECT_FALSE(AppUserManager::ShowLogin_Override());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(BridgeTest, GameCentreSwitchAddsTheProxyLine) {
    host->Answer(G, "canShowOppoGameCenterStatic", true);
    EXPECT_TRUE(SDKToolManager::CanShowOppoGameCenterStatic());
    // This line comes in addition to the host-call line checked in the table; it records what the
    // operation hands to its caller.
    EXPECT_TRUE(HasSDKLine("调用代理层canShowOppoGameCenterStatic: 结果为:[True]"));
}

TEST_F(BridgeTest, GameHomeRunsInTheEngineOnlyForOne) {
    // Includes 2 to show that the test is for exactly 1 and not for any value other than zero.
    for (int answer : {0, 1, 2}) {
        host->Answer(G, "getGameHomePageEngineStatic", answer);
        EXPECT_EQ(SDKToolManager::IsGameHomePelmorEngine(), answer == 1) << answer;
    }
}

// ---- Content-server keys and team URLs

TEST_F(BridgeTest, ContentServerKeyFollowsTheCountryCodeAndType) {
    struct Case {
        int countryCode;
        CdnType type;
        const char* key;  // null: no root is asked for
    };
    // Country code 100 chooses the key by type, and a type it does not know gives no key at all.
    // The other codes tried, 99 and 0, use "cdn-xjp" whatever the type, even for the unknown 7.
    const Case cases[] = {
        {100, CdnType::Old, "marrowinapposs"},   {100, CdnType::New, "cdn-hz"},
        {100, static_cast<CdnType>(2), nullptr}, {99, CdnType::Old, "cdn-xjp"},
        {99, CdnType::New, "cdn-xjp"},           {0, static_cast<CdnType>(7), "cdn-xjp"},
    };
    // Echoes the key in the root, so the returned value shows which key was asked for: "cdn-hz"
    // gives "root-of-cdn-hz".
    host->AnswerWith(G, "getGameCDNDomainStatic", [](const Engine::JavaArgs& args) {
        return JavaValue(JavaString("root-of-" + std::get<std::string>(args.at(0))));
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.countryCode) + "/" + std::to_string(static_cast<int>(c.type)));
        host->ClearCalls();
        log->Clear();
        host->Answer(G, "getLocaleCountryCode", c.countryCode);
        const JavaString root = SDKToolManager::GetGameCDNDomainStatic_Override(c.type);
        const auto asked = CallsOf("getGameCDNDomainStatic");
        // Without a key the operation must give null by itself: no call to the host, and no log
        // line claiming that there was one.
        if (!c.key) {
            EXPECT_EQ(root, std::nullopt);
            EXPECT_TRUE(asked.empty());
            EXPECT_FALSE(log->Contains("getGameCDNDomainStatic"));
            continue;
        }
        EXPECT_EQ(root, "root-of-" + std::string(c.key));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].args, Engine::JavaArgs{S(c.key)});
    }
}

TEST_F(BridgeTest, TeamURLJoinsRootTeamFolderBuildKindGameAndPlatform) {
    struct Case {
        TeamType team;
        bool debug;
        const char* expected;
    };
    // With the root "R", Team4 in a debug build gives R, then lumbrecht, Test, the game Demo and
    // Android. A release build has Release in place of Test, and the unknown team 9 falls back to
    // the folder of Team3.
    const Case cases[] = {
        {TeamType::Team4, true, "R/lumbrecht/Test/Demo/Android"},
        {TeamType::Team3, true, "R/app-3/Test/Demo/Android"},
        {TeamType::Team5, false, "R/app-qx/Release/Demo/Android"},
        {static_cast<TeamType>(9), false, "R/app-3/Release/Demo/Android"},
    };
    host->Answer(G, "getLocaleCountryCode", 100);
    host->Answer(G, "getGameCDNDomainStatic", Text("R"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Answered before the component is added, because the component takes the build kind at
        // its creation and keeps it.
        host->Answer(G, "isDebugVersion", c.debug);
        auto* tool = bridge->AddComponent<SDKToolManager>();
        log->Clear();
        EXPECT_EQ(SDKToolManager::GetGameNewCDNDomainByTeam(c.team), c.expected);
        EXPECT_TRUE(HasSDKLine(std::string("获取的CDN地址：") + c.expected));
        // Removed at once, so that the next case gets a new component with its own build kind.
        Engine::DestroyImmediate(tool);
    }
}

TEST_F(BridgeTest, VersionPackageAlwaysUsesTheReleaseFolder) {
    AppSetting::IsVersionPackage = true;
    // The host reports a debug build, which by itself would choose the Test folder; the version
    // package must outweigh it.
    host->Answer(G, "isDebugVersion", true);
    host->Answer(G, "getGameCDNDomainStatic", Text("R"));
    bridge->AddComponent<SDKToolManager>();
    EXPECT_EQ(SDKToolManager::GetGameNewCDNDomainByTeam(TeamType::Team3), "R/app-3/Release/Demo/Android");
}

TEST_F(BridgeTest, MissingRootGivesAnEmptyTeamURLNotARelativeOne) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The ignored SDK comes last because its flag stays set: in front, it would keep the other two
    // cases from ever reaching the host with their null and empty answers.
    const Case cases[] = {
        {"null root", [&] { host->Answer(G, "getGameCDNDomainStatic", JavaString()); }},
        {"empty root", [&] { host->Answer(G, "getGameCDNDomainStatic", Text("")); }},
        {"SDK ignored", [&] { AppSetting::IsIgnoreSDK = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        c.arrange();
        // Joining the parts regardless would give a path such as "/lumbrecht/..." with no server
        // in it. An empty text plus a warning lets the caller see that there is no URL.
        EXPECT_EQ(SDKToolManager::GetGameNewCDNDomainByTeam(TeamType::Team4), "");
        EXPECT_TRUE(log->Contains(LogLevel::Warning, "no content-server root"));
    }
}

// ---- The tool component's creation and first frame

class ToolFirstFrameTest : public BridgeTest {
protected:
    // Scripts the answers, then adds the components, then runs a frame, in that order: the build
    // kind is read when the tool is added and the domain mode is dealt with by the end of its
    // first frame. A domainMode without a value becomes a null answer.
    SDKToolManager* CreateAndStep(bool debug, std::optional<std::string> domainMode) {
        host->Answer(G, "isDebugVersion", debug);
        host->Answer(B, "getOnlineConfigParams", JavaString(domainMode));
        // The report on an illegal domain mode goes through this component. It is added only once,
        // since the helper may run several times in a test on the same bridge.
        if (!ReportManager::Instance()) bridge->AddComponent<ReportManager>();
        auto* tool = bridge->AddComponent<SDKToolManager>();
        Step();
        return tool;
    }
    std::vector<std::string> Toasts() const {
        std::vector<std::string> out;
        // Gives the texts in the order they were shown. The list goes back to the last time the
        // calls were cleared, so after two helper calls it covers both.
        for (const auto& c : CallsOf("showToast")) out.push_back(std::get<std::string>(c.args.at(0)));
        return out;
    }
    int loads = 0;
    void SetUp() override {
        BridgeTest::SetUp();
        // The hook belongs to the class and not to a component, so SetUp points it at this test's
        // counter before a tool exists. It stands in for loading the domain configuration, and
        // only the number of loads is counted.
        SDKToolManager::LoadDomainConfigHook = [this] { ++loads; };
    }
};

TEST_F(ToolFirstFrameTest, DomainModeIsActiveForAnySetValueButOne) {
    struct Case {
        std::optional<std::string> value;
        bool active;
    };
    // Null and empty both count as not set, and "1" is the single set value that leaves the mode
    // off. "0" therefore switches it on, just as "2" does.
    const Case cases[] = {{std::nullopt, false}, {"", false}, {"1", false}, {"2", true}, {"0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("null"));
        loads = 0;
        log->Clear();
        // A debug build, because a release build reports a set mode and does not act on it.
        auto* tool = CreateAndStep(true, c.value);
        // Calls add up over the cases, so the last one is the one made by this component.
        EXPECT_EQ(CallsOf("getOnlineConfigParams").back().args, Engine::JavaArgs{S(SdkDefine::DParam)});
        EXPECT_EQ(tool->IsActiveD, c.active);
        EXPECT_EQ(HasSDKLine("准备加载域名配置"), c.active);
        EXPECT_EQ(loads, c.active ? 1 : 0);
        // Each case needs a component that has not yet had its first frame.
        Engine::DestroyImmediate(tool);
    }
}

TEST_F(ToolFirstFrameTest, DebugBuildShowsTheTestPackageToast) {
    CreateAndStep(true, std::nullopt);
    // Compares the whole list, so the toast must appear exactly once and with no other beside it;
    // a null domain mode keeps the illegal-domain toast out.
    EXPECT_EQ(Toasts(), std::vector<std::string>{SDKToolManager::kTestPackageToast});
}

TEST_F(ToolFirstFrameTest, VersionPackageOrReleaseBuildShowsNoTestToast) {
    AppSetting::IsVersionPackage = true;
    // The host says debug, so only the version package can be what holds the toast back; the
    // second half then turns to a plain release build.
    CreateAndStep(true, std::nullopt);
    EXPECT_TRUE(Toasts().empty());
    AppSetting::IsVersionPackage = false;
    CreateAndStep(false, std::nullopt);
    EXPECT_TRUE(Toasts().empty());
}

TEST_F(ToolFirstFrameTest, IgnoredSDKCountsAsDebugBuild) {
    AppSetting::IsIgnoreSDK = true;
    auto* tool = CreateAndStep(false, std::nullopt);
    // The host's answer is false and IsDebugVersion itself gives false when the SDK is ignored.
    // The component must therefore look at the ignore switch itself to count this as a debug
    // build.
    EXPECT_TRUE(tool->IsDebugVer);
    EXPECT_FALSE(GameFramework::GlobalData::IsReleaseVersion());
    EXPECT_TRUE(Calls().empty());  // the toast is asked for, but reaches no host
}

TEST_F(ToolFirstFrameTest, ReleaseBuildReportsAnIllegalDomainModeAndDoesNotActOnIt) {
    auto* tool = CreateAndStep(false, "2");
    // Just the warning about the domain mode; the test-package toast belongs to debug builds.
    EXPECT_EQ(Toasts(), std::vector<std::string>{SDKToolManager::kIllegalDomainToast});
    const auto events = CallsOf("onNewEvent");
    // Must stop the test when nothing was reported, because the event is read by index next.
    ASSERT_EQ(events.size(), 1u);
    // The event body is compared as text, so the order of its keys and the lack of spaces are part
    // of what is checked.
    EXPECT_EQ(
        events[0],
        (JavaCall{B,
                  "onNewEvent",
                  {S("activity_start"), S(R"({"activity_name":"GetDomain_illegal","game_name":"Demo"})")}}));
    // The same value "2" switches the mode on in a debug build; here the flag stays off, and
    // neither the log line nor the load may follow.
    EXPECT_FALSE(tool->IsActiveD);
    EXPECT_FALSE(HasSDKLine("准备加载域名配置"));
    EXPECT_EQ(loads, 0);
}

TEST_F(ToolFirstFrameTest, IllegalDomainModeWithoutReportComponentIsLogged) {
    host->Answer(G, "isDebugVersion", false);
    host->Answer(B, "getOnlineConfigParams", Text("2"));
    // Added directly and not through CreateAndStep, which would supply the report component that
    // has to be absent here. The tool must log an error and not call through a null instance.
    bridge->AddComponent<SDKToolManager>();
    Step();
    EXPECT_TRUE(CallsOf("onNewEvent").empty());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no ReportManager"));
}

// ---- Instances and the answers to the lower libraries

TEST_F(BridgeTest, InstancesAreSetAtCreationAndClearedWhenDestroyed) {
    EXPECT_EQ(AppInfoManager::Instance(), nullptr);
    auto* app = bridge->AddComponent<AppInfoManager>();
    auto* user = bridge->AddComponent<AppUserManager>();
    auto* tool = bridge->AddComponent<SDKToolManager>();
    EXPECT_EQ(AppInfoManager::Instance(), app);
    EXPECT_EQ(AppUserManager::Instance(), user);
    EXPECT_EQ(SDKToolManager::Instance(), tool);
    // Destroys the object that owns all three components. The instances are checked after a frame,
    // by which time the destruction has been carried out.
    Engine::Destroy(bridge);
    Step();
    EXPECT_EQ(AppInfoManager::Instance(), nullptr);
    EXPECT_EQ(AppUserManager::Instance(), nullptr);
    EXPECT_EQ(SDKToolManager::Instance(), nullptr);
}

TEST_F(BridgeTest, SettingsReachTheToolComponentOnlyWhileItLives) {
    using GameFramework::GlobalData;
    // Goes through the interface a lower library would use, so the test shows that the tool
    // component registers itself there and is not called directly.
    const auto toast = [](const std::string& msg) {
        Engine::Upcall<GameFramework::IToastPresenter>::Get().Show(msg);
    };
    const auto packFolder = [](const std::string& name) {
        return Engine::Upcall<GameFramework::IStoreAssetPacks>::Get().PackFolder(name);
    };
    host->Answer(G, "isDebugVersion", true);
    host->Answer(G, "getDaysByFirstLaunch", 12);
    host->Answer(G, "getGoogleAssetPath", std::string("/packs/demopack"));

    // With no component the settings fall back to 0 days, no folder and a release build. The host
    // already has other answers scripted, and the empty call list shows that it was not asked.
    EXPECT_EQ(GlobalData::InstallDay(), 0);
    EXPECT_EQ(packFolder("demopack"), "");
    EXPECT_TRUE(GlobalData::IsReleaseVersion());
    toast("before");
    EXPECT_TRUE(Calls().empty());

    auto* tool = bridge->AddComponent<SDKToolManager>();
    // Drops the calls made while the component was being created, so the checks below see those
    // caused by the settings.
    host->ClearCalls();
    EXPECT_EQ(GlobalData::InstallDay(), 12);
    EXPECT_FALSE(GlobalData::IsReleaseVersion());
    // IsReleaseVersion follows the component's field as it is now, so the change shows at once
    // without asking the host again.
    tool->IsDebugVer = false;
    EXPECT_TRUE(GlobalData::IsReleaseVersion());
    toast("保存失败");
    EXPECT_EQ(CallsOf("showToast").back().args, Engine::JavaArgs{S("保存失败")});
    EXPECT_EQ(packFolder("demopack"), "/packs/demopack");
    EXPECT_EQ(CallsOf("getGoogleAssetPath").back().args, Engine::JavaArgs{S("demopack")});

    // A second component takes over; the first one's end leaves the answers to it.
    auto* second = Engine::GameObject::Create("Other")->AddComponent<SDKToolManager>();
    Engine::DestroyImmediate(tool);
    EXPECT_EQ(SDKToolManager::Instance(), second);
    // The second component read the build kind for itself, so this is a debug build again,
    // although the first one's field had been changed. Had the first one's end removed the
    // registration, the fallback would report a release build.
    EXPECT_FALSE(GlobalData::IsReleaseVersion());

    Engine::DestroyImmediate(second);
    // Cleared after the last component is gone, so the final check covers only requests made with
    // nobody left to answer them.
    host->ClearCalls();
    EXPECT_EQ(SDKToolManager::Instance(), nullptr);
    EXPECT_EQ(GlobalData::InstallDay(), 0);
    EXPECT_TRUE(GlobalData::IsReleaseVersion());
    toast("after");
    EXPECT_EQ(packFolder("demopack"), "");
    EXPECT_TRUE(Calls().empty());
}
