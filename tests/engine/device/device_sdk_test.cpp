// The Java bridge (class table, argument and result kinds, no host) and the profile device host.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/statics.h"
#include "engine/device/host_messages.h"
#include "engine/device/java_class.h"
#include "engine/device/profile_device_host.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_device_host.h"

using namespace Engine;
using TestSupport::ScriptedDeviceHost;

namespace {
constexpr const char* kGameAct = "com.tessaly.game.GameActHelper";
constexpr const char* kBase = "com.tessaly.common.BaseActivityHelper";
constexpr const char* kAdsTemplate = "com.tessaly.ad.AdsManagerTemplate";
constexpr const char* kAds = "com.tessaly.ad.AdsManager";

// The std::string is spelled out so that the expected argument has the string kind.
JavaArg S(const char* s) { return JavaArg{std::string(s)}; }
JavaValue Text(const char* s) { return JavaString(s); }
// An empty optional stands for Java's null and is a different value from Text(""), which holds an
// empty string.
JavaValue Null() { return JavaString(); }

// Records the one-string messages an object receives.
class Receiver : public Component {
public:
    std::vector<std::string> received;
    // The handler outlives this call, so it captures the method name by value. The name is put
    // before the argument, which lets one list show which message arrived: "afterVideo:" and then
    // the payload.
    void Listen(const std::string& method) {
        RegisterMessage(method,
                        [this, method](const std::string& arg) { received.push_back(method + ":" + arg); });
    }
};
}  // namespace

class JavaClassTest : public TestSupport::PlayerTest {};

// Get hands out references to shared objects, so identity is checked by address. The repeated
// Get(kGameAct) adds no second entry to CreatedNames, which lists the names in order of first use.
// The references a and b are not used after ResetAll, which empties that table.
TEST_F(JavaClassTest, OneClassObjectPerNameUntilReset) {
    JavaClass& a = JavaClass::Get(kGameAct);
    JavaClass& b = JavaClass::Get(kAds);
    EXPECT_EQ(&a, &JavaClass::Get(kGameAct));
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.className(), kGameAct);
    EXPECT_EQ(JavaClass::CreatedNames(), (std::vector<std::string>{kGameAct, kAds}));
    Statics::ResetAll();
    EXPECT_TRUE(JavaClass::CreatedNames().empty());
    EXPECT_FALSE(DeviceHost::Installed());
}

TEST_F(JavaClassTest, ArgumentsKeepTheirKinds) {
    auto host = ScriptedDeviceHost::Install();
    const std::string key = "cdn";
    // Mixes the C++ types callers pass. A std::string, a literal and a string_view must all arrive
    // as strings; a literal is the risky one, since a pointer converts to bool by a standard
    // conversion. The trailing false and 0 show that bool and int stay apart, which gives the
    // signature "ibsssbi".
    JavaClass::Get(kGameAct).CallStatic("m", 7, true, key, "lit", std::string_view("view"), false, 0);
    // ASSERT stops the test here, because the next checks index the first call.
    ASSERT_EQ(host->Calls().size(), 1u);
    const JavaCall expected{kGameAct, "m", {7, true, S("cdn"), S("lit"), S("view"), false, 0}};
    EXPECT_EQ(host->Calls()[0], expected);
    EXPECT_EQ(ArgSignature(expected.args), "ibsssbi");
    EXPECT_EQ(ToString(expected),
              R"(com.tessaly.game.GameActHelper.m(7, true, "cdn", "lit", "view", false, 0))");
}

TEST_F(JavaClassTest, ResultsOfEachKind) {
    auto host = ScriptedDeviceHost::Install();
    host->Answer(kGameAct, "b", true);
    host->Answer(kGameAct, "i", -3);
    host->Answer(kGameAct, "s", Text("x"));
    host->Answer(kGameAct, "empty", Text(""));
    host->Answer(kGameAct, "null", Null());
    JavaClass& cls = JavaClass::Get(kGameAct);
    EXPECT_TRUE(cls.CallStatic<bool>("b"));
    EXPECT_EQ(cls.CallStatic<int>("i"), -3);
    EXPECT_EQ(cls.CallStatic<JavaString>("s"), JavaString("x"));
    // Null and empty are different answers.
    EXPECT_EQ(cls.CallStatic<JavaString>("empty"), JavaString(""));
    EXPECT_EQ(cls.CallStatic<JavaString>("null"), std::nullopt);
    // Unscripted: the neutral value, quietly.
    EXPECT_FALSE(cls.CallStatic<bool>("other"));
    EXPECT_EQ(cls.CallStatic<int>("other"), 0);
    // A method without a script is no failure, unlike the cases of the next test, which give the
    // same neutral values but log an error.
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// Each case makes the same int call and must get 0, so only the logged text tells the causes
// apart. The expected errors are fragments that the log has to contain.
TEST_F(JavaClassTest, FailuresGiveTheNeutralValueAndAnError) {
    struct Case {
        const char* label;
        std::function<void(ScriptedDeviceHost&)> script;  // null: no host installed
        const char* error;
    };
    const Case cases[] = {
        {"no host", nullptr, "JavaClass: no device host installed, com.tessaly.game.GameActHelper.m returns"},
        {"wrong kind", [](ScriptedDeviceHost& h) { h.Answer(kGameAct, "m", Text("7")); },
         "answered String where"},
        {"host throws",
         [](ScriptedDeviceHost& h) {
             h.AnswerWith(kGameAct, "m",
                          [](const JavaArgs&) -> JavaValue { throw std::runtime_error("dead"); });
         },
         "com.tessaly.game.GameActHelper.m threw: dead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes the host left by the previous case, so a case without a script really runs with
        // none.
        DeviceHost::Install(nullptr);
        if (c.script) c.script(*ScriptedDeviceHost::Install());
        // Cleared after the set-up, so the error found below comes from the call itself.
        log->Clear();
        EXPECT_EQ(JavaClass::Get(kGameAct).CallStatic<int>("m", 1), 0);
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.error)) << c.error;
    }
    // Every kind has its neutral value.
    DeviceHost::Install(nullptr);
    log->Clear();
    EXPECT_FALSE(JavaClass::Get(kGameAct).CallStatic<bool>("m"));
    EXPECT_EQ(JavaClass::Get(kGameAct).CallStatic<JavaString>("m"), std::nullopt);
    JavaClass::Get(kGameAct).CallStatic("m");
    // One error for each of the three calls above; the call without a result reports the missing
    // host too.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 3u);
}

TEST_F(JavaClassTest, AHostMayReplaceItselfWhileAnswering) {
    auto first = ScriptedDeviceHost::Install();
    // The new host is installed and scripted with 2 before the old one returns 1. The call in
    // progress must still deliver the old host's 1, and only the following call reaches the new
    // host.
    first->AnswerWith(kGameAct, "swap", [](const JavaArgs&) -> JavaValue {
        ScriptedDeviceHost::Install()->Answer(kGameAct, "swap", 2);
        return 1;
    });
    EXPECT_EQ(JavaClass::Get(kGameAct).CallStatic<int>("swap"), 1);
    EXPECT_EQ(JavaClass::Get(kGameAct).CallStatic<int>("swap"), 2);
}

class ProfileDeviceHostTest : public TestSupport::PlayerTest {
protected:
    // Returns the installed host so that a test can read its recorded calls or edit its profile
    // while it is in use.
    std::shared_ptr<ProfileDeviceHost> Install(const char* profile) {
        auto host = ProfileDeviceHost::FromText(profile);
        DeviceHost::Install(host);
        return host;
    }
    // CallStatic takes its result type as a template argument, while the case tables hold it as a
    // run-time JavaType; the switch joins the two. Without arg the call is made with no parameters
    // at all, not with an empty string, because the host tells methods apart by their parameters.
    JavaValue Call(const char* cls, const char* method, JavaType type, std::optional<std::string> arg = {}) {
        JavaClass& c = JavaClass::Get(cls);
        switch (type) {
            case JavaType::Bool: return arg ? c.CallStatic<bool>(method, *arg) : c.CallStatic<bool>(method);
            case JavaType::Int: return arg ? c.CallStatic<int>(method, *arg) : c.CallStatic<int>(method);
            case JavaType::String:
                return arg ? c.CallStatic<JavaString>(method, *arg) : c.CallStatic<JavaString>(method);
            case JavaType::Void: break;
        }
        return {};
    }
};

TEST_F(ProfileDeviceHostTest, AnswersFromTheProfile) {
    // Plain answers come from top-level keys. The tables cdnRoots, googleAssetPaths and
    // onlineParams are looked up by the call's string argument, and switches by the method's own
    // name.
    auto host = Install(R"({
        "packageName": "com.tessaly.demo", "versionName": "1.2.3", "countryCode": 100, "languageCode": 4,
        "systemLanguage": 1, "daysByFirstLaunch": 9, "appInfoPageVersion": 2, "underAgeLimitLevel": 3,
        "debug": true, "autoTest": true, "designMode": 5, "banHaoType": 6, "gameHomePageEngine": 1,
        "showVideo": true, "videoReady": true, "drawVideoButtonStatus": 1,
        "cdnRoots": {"main": "http://127.0.0.1:8080/cdn"}, "googleAssetPaths": {"core": "/assets/core"},
        "onlineParams": {"speed": "fast"}, "switches": {"isWifi": true, "showPrivacyRecallStatic": true}
    })");
    struct Case {
        const char* cls;
        const char* method;
        JavaType type;
        std::optional<std::string> arg;
        JavaValue expected;
    };
    // isRootSystem is not among the switches, so its false is the neutral answer; the log checks
    // at the end show that such a gap is passed over in silence.
    const Case cases[] = {
        {kGameAct, "getPackageName", JavaType::String, {}, Text("com.tessaly.demo")},
        {kGameAct, "getVersionName", JavaType::String, {}, Text("1.2.3")},
        {kGameAct, "getLocaleCountryCode", JavaType::Int, {}, 100},
        {kGameAct, "getLocaleLanguageCode", JavaType::Int, {}, 4},
        {kGameAct, "getSystemLanguage", JavaType::Int, {}, 1},
        {kGameAct, "getDaysByFirstLaunch", JavaType::Int, {}, 9},
        {kGameAct, "getAppInfoPageVersion", JavaType::Int, {}, 2},
        {kGameAct, "getUnderAgeLimitLevelStatic", JavaType::Int, {}, 3},
        {kGameAct, "isDebugVersion", JavaType::Bool, {}, true},
        {kGameAct, "IsAutoTestStatic", JavaType::Bool, {}, true},
        {kGameAct, "getDesignModeStatic", JavaType::Int, {}, 5},
        {kGameAct, "getGameBanHaoType", JavaType::Int, {}, 6},
        {kGameAct, "getGameHomePageEngineStatic", JavaType::Int, {}, 1},
        {kGameAct, "getGameCDNDomainStatic", JavaType::String, "main", Text("http://127.0.0.1:8080/cdn")},
        {kGameAct, "getGoogleAssetPath", JavaType::String, "core", Text("/assets/core")},
        {kGameAct, "isWifi", JavaType::Bool, {}, true},
        {kGameAct, "showPrivacyRecallStatic", JavaType::Bool, {}, true},
        {kGameAct, "isRootSystem", JavaType::Bool, {}, false},
        {kBase, "getOnlineConfigParams", JavaType::String, "speed", Text("fast")},
        {kAdsTemplate, "isShowVideoStatic", JavaType::Bool, {}, true},
        {kAdsTemplate, "isVideoReadyStatic", JavaType::Bool, {}, true},
        {kAds, "getDrawVideoButtonStatusStatic", JavaType::Int, {}, 1},
    };
    // Built up alongside the calls, so the comparison after the loop checks order, class, method
    // and arguments at once.
    std::vector<JavaCall> expectedCalls;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(Call(c.cls, c.method, c.type, c.arg), c.expected);
        expectedCalls.push_back({c.cls, c.method, c.arg ? JavaArgs{*c.arg} : JavaArgs{}});
    }
    EXPECT_EQ(host->Calls(), expectedCalls);
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
}

TEST_F(ProfileDeviceHostTest, MissingAndMalformedAnswers) {
    // Every value here has the wrong JSON type. The text "100" must not be converted to the number
    // 100, nor "yes" to true.
    Install(R"({"countryCode": "100", "cdnRoots": {"main": 5}, "switches": {"isWifi": "yes"}})");
    // Absent from the profile: neutral, and nothing to report.
    EXPECT_EQ(Call(kGameAct, "getPackageName", JavaType::String), Null());
    EXPECT_EQ(Call(kGameAct, "getVersionName", JavaType::String), Null());
    EXPECT_EQ(Call(kGameAct, "isShowShare", JavaType::Bool), JavaValue(false));
    // Has to come before the calls below, which do write to the log.
    EXPECT_TRUE(log->Lines().empty());
    // A keyed table without the key: null and a warning.
    EXPECT_EQ(Call(kGameAct, "getGameCDNDomainStatic", JavaType::String, "other"), Null());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "ProfileDeviceHost: no cdnRoots entry for \"other\""));
    // The wrong kind in the profile: neutral and an error naming the value.
    EXPECT_EQ(Call(kGameAct, "getLocaleCountryCode", JavaType::Int), JavaValue(0));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "profile value countryCode is not int"));
    // The key "main" exists but holds 5, so this is an error naming the path cdnRoots.main, where
    // the absent key "other" gave just a warning.
    EXPECT_EQ(Call(kGameAct, "getGameCDNDomainStatic", JavaType::String, "main"), Null());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "profile value cdnRoots.main is not String"));
    EXPECT_EQ(Call(kGameAct, "isWifi", JavaType::Bool), JavaValue(false));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "profile value switches.isWifi is not boolean"));
}

TEST_F(ProfileDeviceHostTest, UnknownMethodsAndSignaturesAreRecordedAndRefused) {
    auto host = Install(R"({"packageName": "p"})");
    JavaClass& gameAct = JavaClass::Get(kGameAct);
    // The name has one letter too many: methods are matched exactly, not by prefix.
    EXPECT_EQ(gameAct.CallStatic<JavaString>("getPackageNames"), std::nullopt);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ProfileDeviceHost: unknown method " + std::string(kGameAct) +
                                                   ".getPackageNames()"));
    // The right name on the wrong class, or with other parameters, is another method.
    EXPECT_EQ(JavaClass::Get(kAds).CallStatic<JavaString>("getPackageName"), std::nullopt);
    EXPECT_EQ(gameAct.CallStatic<JavaString>("getPackageName", 1), std::nullopt);
    JavaClass::Get(kBase).CallStatic("onEvent", "k");
    // The four refused calls are the misspelt name, the right name on kAds, the right name with an
    // int, and onEvent with a single string.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 4u);
    // Refused calls are recorded like answered ones, so a test can still see what the app asked
    // for.
    EXPECT_EQ(host->Calls().size(), 4u);
    // Overloads by parameters are told apart.
    log->Clear();
    // Two strings, and two strings with an int, are both known forms of onEvent; the single string
    // above was not.
    JavaClass::Get(kBase).CallStatic("onEvent", "k", "l");
    JavaClass::Get(kBase).CallStatic("onEvent", "k", "l", 2);
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(host->Calls().back(), (JavaCall{kBase, "onEvent", {S("k"), S("l"), 2}}));
}

TEST_F(ProfileDeviceHostTest, UnreadableProfilesGiveAnEmptyOne) {
    // The first text does not parse. The other two are valid JSON but not objects, so they cannot
    // serve as a profile either.
    for (const char* text : {"{not json", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(text);
        log->Clear();
        // The error is logged while the profile is being read, so the log is cleared before this
        // line and not after it.
        Install(text);
        // Matches the common beginning of the message, whichever way the text is unusable.
        EXPECT_TRUE(log->Contains(LogLevel::Error, "ProfileDeviceHost: the device profile is not"));
        EXPECT_EQ(Call(kGameAct, "getPackageName", JavaType::String), Null());
    }
    log->Clear();
    DeviceHost::Install(ProfileDeviceHost::FromFile(sandbox / "missing.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ProfileDeviceHost: cannot read the device profile"));
    // A readable file works after the failed one and replaces the empty profile that came from it.
    auto path = TestSupport::WriteTestFile(sandbox / "device.json", R"({"versionName": "9.9"})");
    DeviceHost::Install(ProfileDeviceHost::FromFile(path));
    EXPECT_EQ(Call(kGameAct, "getVersionName", JavaType::String), Text("9.9"));
}

TEST_F(ProfileDeviceHostTest, ShowVideoCallsBackOnTheNextFrame) {
    auto host = Install(R"({"videoResult": "1"})");
    // The host's reply is addressed to a game object by name, so the receiver must exist under
    // this name and be listening before the frame that delivers it.
    auto* receiver = GameObject::Create("VaroSDKManager")->AddComponent<Receiver>();
    receiver->Listen("afterVideo");
    JavaClass::Get(kAdsTemplate).CallStatic("showVideoStatic", 4);
    EXPECT_TRUE(receiver->received.empty());
    // The reply is queued and not delivered inside the call; Step then hands it over.
    EXPECT_EQ(HostMessages::PendingCount(), 1u);
    Step();
    // The int argument 4 comes back as the string "4", beside the result text taken from the
    // profile.
    EXPECT_EQ(receiver->received, (std::vector<std::string>{R"(afterVideo:{"videoFlag":"4","result":"1"})"}));
    // A further frame brings nothing new: the message is delivered once.
    Step();
    EXPECT_EQ(receiver->received.size(), 1u);

    // The default result is success; a null result means the video never ends.
    host->profile().erase("videoResult");
    // The result is settled when the call is made. This call queues "0" while videoResult is
    // absent; setting it to null afterwards affects the call with 3 but not this one, although
    // both are made before the same Step.
    JavaClass::Get(kAdsTemplate).CallStatic("showVideoStatic", 2);
    host->profile()["videoResult"] = nullptr;
    JavaClass::Get(kAdsTemplate).CallStatic("showVideoStatic", 3);
    Step();
    EXPECT_EQ(receiver->received.back(), R"(afterVideo:{"videoFlag":"2","result":"0"})");
    // One message for flag 4 and one for flag 2; flag 3 never gets an answer, yet its call is
    // still counted below.
    EXPECT_EQ(receiver->received.size(), 2u);
    EXPECT_EQ(host->Calls().size(), 3u);
}
