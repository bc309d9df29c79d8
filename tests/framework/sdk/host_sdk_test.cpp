// The typed calls of the device SDK's classes and the parse of the host's callbacks.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/device/java_class.h"
#include "engine/device/profile_device_host.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/host_ads_manager.h"
#include "framework/sdk/host_callback.h"
#include "tests/framework/sdk/java_call_values.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"

using namespace VaroSDK::HostSDK;
using Engine::JavaArg;
using Engine::JavaCall;
using Engine::JavaValue;
using Engine::LogLevel;
using TestSupport::Returning;
using TestSupport::S;
using TestSupport::ScriptedDeviceHost;
using TestSupport::Text;
using TestSupport::Void;

namespace {
// Runs the typed device wrappers against replaceable hosts and checks the Java calls that go out
// and the values that come back. One table of cases feeds two tests: in the first a scripted host
// answers with a chosen value per row, in the second the profile host must take the whole table
// without logging an error. The remaining tests call wrappers with no host installed, parse
// callback payloads, and follow a video result from the profile host to a handler on a named game
// object. A host has to be installed before the wrappers whose calls it should record.
struct WrapperCase {
    // Wrapped by Returning or Void, so operations with different result types fit one table. A
    // void operation yields an empty JavaValue.
    std::function<JavaValue()> call;
    // Also supplies the class and method name under which the scripted answer is stored. The two
    // onEvent rows share both names and differ just in their arguments.
    JavaCall expected;
    JavaValue answer;  // what the host answers, and so what the wrapper must return
};

// Built on the first call and then shared by reference, so both tests walk the same rows. The rows
// are grouped by Java class in the order G, B, T, A, which is also the order of class names the
// first test expects at its end. A new wrapper needs a row here to be covered by either test. One
// row answers with empty text and another with JavaString(), so a wrapper that merges the two
// cases fails.
const std::vector<WrapperCase>& Catalogue() {
    constexpr const char* G = GameActHelper::kClassName;
    constexpr const char* B = BaseActivityHelper::kClassName;
    constexpr const char* T = AdsManagerTemplate::kClassName;
    constexpr const char* A = AdsManager::kClassName;
    using H = GameActHelper;
    static const std::vector<WrapperCase> cases = {
        {Returning(H::getPackageName), {G, "getPackageName", {}}, Text("com.tessaly.demo")},
        {Returning(H::getVersionName), {G, "getVersionName", {}}, Text("")},
        {Returning(H::getLocaleCountryCode), {G, "getLocaleCountryCode", {}}, 100},
        {Returning(H::getDaysByFirstLaunch), {G, "getDaysByFirstLaunch", {}}, 3},
        {Returning(H::getLocaleLanguageCode), {G, "getLocaleLanguageCode", {}}, 4},
        {Returning(H::getSystemLanguage), {G, "getSystemLanguage", {}}, 1},
        {Returning([] { return H::getGameCDNDomainStatic("cn"); }),
         {G, "getGameCDNDomainStatic", {S("cn")}},
         Text("http://127.0.0.1/cdn")},
        {Returning([] { return H::getGoogleAssetPath("core"); }),
         {G, "getGoogleAssetPath", {S("core")}},
         JavaString()},
        {Returning(H::getAppInfoPageVersion), {G, "getAppInfoPageVersion", {}}, 2},
        {Returning(H::getUnderAgeLimitLevelStatic), {G, "getUnderAgeLimitLevelStatic", {}}, 5},
        {Returning(H::isDebugVersion), {G, "isDebugVersion", {}}, true},
        {Returning(H::IsAutoTestStatic), {G, "IsAutoTestStatic", {}}, true},
        {Returning(H::getDesignModeStatic), {G, "getDesignModeStatic", {}}, 6},
        {Returning(H::getGameBanHaoType), {G, "getGameBanHaoType", {}}, 7},
        {Returning(H::getGameHomePageEngineStatic), {G, "getGameHomePageEngineStatic", {}}, 1},
        {Returning(H::isInstallVersion), {G, "isInstallVersion", {}}, true},
        {Returning(H::isFirstStartVer), {G, "isFirstStartVer", {}}, true},
        {Returning(H::isWifi), {G, "isWifi", {}}, true},
        {Returning(H::isRootSystem), {G, "isRootSystem", {}}, true},
        {Returning(H::showMoreGameStatic), {G, "showMoreGameStatic", {}}, true},
        {Returning(H::isShowShare), {G, "isShowShare", {}}, true},
        {Returning(H::showLogin), {G, "showLogin", {}}, true},
        {Returning(H::isShowFeedback), {G, "isShowFeedback", {}}, true},
        {Returning(H::isRequestLocationInEeaOrUnknownStatic),
         {G, "isRequestLocationInEeaOrUnknownStatic", {}},
         true},
        {Returning(H::isShowEvaluate), {G, "isShowEvaluate", {}}, true},
        {Returning(H::isShowPolicy), {G, "isShowPolicy", {}}, true},
        {Returning(H::isShowRealNameRegistration), {G, "isShowRealNameRegistration", {}}, true},
        {Returning(H::isShowContactInformation), {G, "isShowContactInformation", {}}, true},
        {Returning(H::canShowOppoGameCenterStatic), {G, "canShowOppoGameCenterStatic", {}}, true},
        {Returning(H::showPrivacyRecallStatic), {G, "showPrivacyRecallStatic", {}}, true},
        {Void(H::vornGameStart), {G, "vornGameStart", {}}, {}},
        {Void([] { H::showUnionGameStatic(2, "Demo"); }), {G, "showUnionGameStatic", {2, S("Demo")}}, {}},
        {Void(H::goUnionGameHomeStatic), {G, "goUnionGameHomeStatic", {}}, {}},
        {Void([] { H::loginComStatic(1); }), {G, "loginComStatic", {1}}, {}},
        {Void(H::showFeedback), {G, "showFeedback", {}}, {}},
        {Void(H::showGDPRDialogStatic), {G, "showGDPRDialogStatic", {}}, {}},
        {Void(H::gotoPrivacyPolicyStatic), {G, "gotoPrivacyPolicyStatic", {}}, {}},
        {Void(H::gotoTermsServiceStatic), {G, "gotoTermsServiceStatic", {}}, {}},
        {Void(H::showGameBanHao), {G, "showGameBanHao", {}}, {}},
        {Void(H::openOppoGameCenterStatic), {G, "openOppoGameCenterStatic", {}}, {}},
        {Void(H::openPrivacyRecallActStatic), {G, "openPrivacyRecallActStatic", {}}, {}},
        {Void([] { H::showToast("无广告"); }), {G, "showToast", {S("无广告")}}, {}},
        {Void(H::showExitDialog), {G, "showExitDialog", {}}, {}},
        {Void([] { BaseActivityHelper::onEvent("k", "l"); }), {B, "onEvent", {S("k"), S("l")}}, {}},
        {Void([] { BaseActivityHelper::onEvent("k", "l", 0); }), {B, "onEvent", {S("k"), S("l"), 0}}, {}},
        {Void([] { BaseActivityHelper::onNewEvent("video_show", R"({"a":"b"})"); }),
         {B, "onNewEvent", {S("video_show"), S(R"({"a":"b"})")}},
         {}},
        {Returning([] { return BaseActivityHelper::getOnlineConfigParams("p"); }),
         {B, "getOnlineConfigParams", {S("p")}},
         Text("v")},
        {Void(AdsManagerTemplate::hideBannerStatic), {T, "hideBannerStatic", {}}, {}},
        {Returning(AdsManagerTemplate::isShowVideoStatic), {T, "isShowVideoStatic", {}}, true},
        {Returning(AdsManagerTemplate::isVideoReadyStatic), {T, "isVideoReadyStatic", {}}, true},
        {Void([] { AdsManagerTemplate::showVideoStatic(3); }), {T, "showVideoStatic", {3}}, {}},
        {Void([] { AdsManagerTemplate::trackVideoStatic(2); }), {T, "trackVideoStatic", {2}}, {}},
        {Returning(AdsManager::getDrawVideoButtonStatusStatic), {A, "getDrawVideoButtonStatusStatic", {}}, 1},
        {Void(AdsManager::showDrawVideoStatic), {A, "showDrawVideoStatic", {}}, {}},
    };
    return cases;
}

class Receiver : public Engine::Component {
public:
    std::vector<AfterVideoData> videos;
    // The handler captures this and parses the payload on arrival. The test starts a video right
    // after AddComponent, so the registration has to be in place by then.
    void Awake() override {
        RegisterMessage(HostCallback::afterVideo,
                        [this](const std::string& data) { videos.push_back(AfterVideoData::Parse(data)); });
    }
};
}  // namespace

class HostSdkTest : public TestSupport::PlayerTest {};

TEST_F(HostSdkTest, EachWrapperMakesExactlyItsCall) {
    for (const WrapperCase& c : Catalogue()) {
        SCOPED_TRACE(ToString(c.expected));
        // A new host per row starts with no recorded calls, which is what lets the count below be
        // exactly one.
        auto host = ScriptedDeviceHost::Install();
        // The answer must be set before the wrapper runs, since the wrapper asks the host during
        // the call.
        host->Answer(c.expected.className, c.expected.method, c.answer);
        // For the void rows both sides are an empty JavaValue, so there the real check is the
        // recorded call below.
        EXPECT_EQ(c.call(), c.answer);
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(host->Calls().size(), 1u);
        EXPECT_EQ(host->Calls()[0], c.expected);
    }
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    // One kept class object per Java class.
    EXPECT_EQ(Engine::JavaClass::CreatedNames(),
              (std::vector<std::string>{GameActHelper::kClassName, BaseActivityHelper::kClassName,
                                        AdsManagerTemplate::kClassName, AdsManager::kClassName}));
}

TEST_F(HostSdkTest, TheProfileHostKnowsEveryCall) {
    auto host = std::make_shared<Engine::ProfileDeviceHost>(nlohmann::json{{"videoResult", nullptr}});
    Engine::DeviceHost::Install(host);
    // The returned values are dropped: this test cares that the profile host recognises the calls,
    // not what it answers.
    for (const WrapperCase& c : Catalogue()) c.call();
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    ASSERT_EQ(host->Calls().size(), Catalogue().size());
    // One host records the whole table here, so call i belongs to row i. The size check above
    // keeps the index in range.
    for (size_t i = 0; i < Catalogue().size(); ++i) EXPECT_EQ(host->Calls()[i], Catalogue()[i].expected);
}

// Installs no host, so it relies on none being left over from an earlier test.
TEST_F(HostSdkTest, WithoutAHostWrappersGiveNeutralValues) {
    EXPECT_EQ(GameActHelper::getPackageName(), std::nullopt);
    EXPECT_EQ(GameActHelper::getLocaleCountryCode(), 0);
    EXPECT_FALSE(AdsManagerTemplate::isVideoReadyStatic());
    AdsManagerTemplate::showVideoStatic(1);
    // Four wrapper calls, one error for each: the three getters and showVideoStatic, which has no
    // result to show that it failed.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 4u);
}

TEST_F(HostSdkTest, CallbackPayloads) {
    struct Case {
        const char* payload;
        // The three fields joined with bars, so "Demo|3|2" means gameName Demo, videoFlag 3 and
        // status 2, and "||" means that all three are empty.
        const char* first;   // gameName / videoFlag / status
        const char* second;  // result
        // Whether the payload is a JSON object. An object without the fields, such as {}, is still
        // valid, while a well-formed array is not.
        bool valid;
    };
    // The third row shows the conversion to text: the number 3 becomes "3", null becomes empty,
    // and result 1 becomes "1".
    const Case cases[] = {
        {R"({"gameName":"Demo","videoFlag":"3","result":"0","status":"2"})", "Demo|3|2", "0", true},
        {R"({})", "||", "", true},
        {R"({"videoFlag":3,"result":1,"gameName":null,"status":"中文"})", "|3|中文", "1", true},
        {R"({"gameName":"a\"b"})", "a\"b||", "", true},
        {"not json", "||", "", false},
        {"", "||", "", false},
        {R"(["gameName","x"])", "||", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        // Contains looks through the collected log, so without this a good payload placed after a
        // bad one would still find the earlier error.
        log->Clear();
        const AfterVideoData video = AfterVideoData::Parse(c.payload);
        // The same payload goes through three data types, each of which picks out its own field.
        const std::string firsts = ShowPelmorGameData::Parse(c.payload).gameName + "|" + video.videoFlag +
                                   "|" + VideoButtonStatusData::Parse(c.payload).status;
        EXPECT_EQ(firsts, c.first);
        EXPECT_EQ(video.result, c.second);
        EXPECT_EQ(HostCallbackData::Parse(c.payload).IsObject(), c.valid);
        // Checks both directions: a bad payload must log the error and a good one must not.
        EXPECT_EQ(log->Contains(LogLevel::Error, "Host callback data is not a JSON object: "), !c.valid);
    }
    EXPECT_TRUE(AfterVideoData::Parse(R"({"result":"0"})").IsSuccess());
    // A missing result parses as empty text, which must not be taken for the "0" that means
    // success.
    EXPECT_FALSE(AfterVideoData::Parse(R"({})").IsSuccess());
    EXPECT_EQ(HostCallbackData::Parse(R"({"code":"4"})").ToString(), R"({"code":"4"})");
    // After a failed parse the data prints as JSON null, not as the text that was received.
    EXPECT_EQ(HostCallbackData::Parse("x").ToString(), "null");
}

TEST_F(HostSdkTest, ProfileHostVideoResultReachesTheBridgeObjectNextFrame) {
    auto host = Engine::ProfileDeviceHost::FromText(R"({"videoReady": true})");
    Engine::DeviceHost::Install(host);
    // The profile host delivers the result to the object with this name, so the object and its
    // handler must exist before the video is shown.
    auto* receiver = Engine::GameObject::Create("VaroSDKManager")->AddComponent<Receiver>();
    ASSERT_TRUE(AdsManagerTemplate::isVideoReadyStatic());
    AdsManagerTemplate::showVideoStatic(3);
    // The result must not arrive inside showVideoStatic itself. It waits for the next frame, which
    // Step() runs.
    EXPECT_TRUE(receiver->videos.empty());
    Step();
    ASSERT_EQ(receiver->videos.size(), 1u);
    // The number 3 passed to showVideoStatic comes back as the text "3".
    EXPECT_EQ(receiver->videos[0].videoFlag, "3");
    // The profile text names no video result, and the outcome then counts as a success.
    EXPECT_TRUE(receiver->videos[0].IsSuccess());
    EXPECT_EQ(host->Calls(),
              (std::vector<JavaCall>{{AdsManagerTemplate::kClassName, "isVideoReadyStatic", {}},
                                     {AdsManagerTemplate::kClassName, "showVideoStatic", {3}}}));
}
