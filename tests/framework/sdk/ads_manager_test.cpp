// The ads component: its host calls, the switches it answers, the rewarded-video request on real time with
// its build paths, the "afterVideo" result and who gets it, and the host's video-button status.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/device/host_messages.h"
#include "framework/sdk/ads_manager.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/host_ads_manager.h"
#include "framework/sdk/host_callback.h"
#include "framework/sdk/i_varo_video_btn.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/global_data.h"
#include "tests/framework/sdk/bridge_fixture.h"
#include "tests/framework/sdk/java_call_values.h"
#include "tests/framework/sdk/message_recorder.h"

using namespace VaroSDK;
using Engine::JavaCall;
using Engine::JavaValue;
using Engine::LogLevel;
using GameFramework::AppSetting;
using GameFramework::GlobalData;
using GameFramework::SDK::BtnState;
using TestSupport::Returning;
using TestSupport::Void;

namespace {
// A little more than the 0.2 s the request waits before it acts.
constexpr double kPastWait = 0.25;
// G, T and A name the three host classes; a test pairs one of them with a method name both to
// script an answer and to state the call it expects.
constexpr const char* G = HostSDK::GameActHelper::kClassName;
constexpr const char* T = HostSDK::AdsManagerTemplate::kClassName;
constexpr const char* A = HostSDK::AdsManager::kClassName;

// A video result as a handler saw it.
struct Result {
    // The video kind as text, counted from zero: a request for Flag1 is answered with "0", one for
    // Flag3 with "2".
    std::string flag;
    bool success;
    // Lets a test compare whole vectors of results, so the number of answers, their order and both
    // fields are checked in one expectation.
    bool operator==(const Result&) const = default;
};

// A UI video button that records the states the bridge sets.
class RecordingVideoBtn : public Engine::Button, public GameFramework::SDK::IVaroVideoBtn {
public:
    // Appends instead of overwriting, so a test sees how often a state was set as well as which
    // one; a button that was left alone has an empty list.
    void SetButtonState(BtnState btnState) override { states.push_back(btnState); }
    void VideoBtnShow(bool) override {}
    std::vector<BtnState> states;
};
}  // namespace

// Drives the component from both ends: requests go in through ShowVide, host answers through
// AfterVideo, and the outcome is read from the handlers, the recorded host calls, the messages and
// the log.
class AdsTest : public BridgeTest {
protected:
    // Listening begins before the test body starts a bridge, so the message counts cover that
    // bridge from its first frame.
    void SetUp() override {
        BridgeTest::SetUp();
        messages.Listen(AdsManager::kShowAdsVideo);
        messages.Listen(AdsManager::kAdsPlayCallBack);
        messages.Listen(AdsManager::kVideoButtonStatus);
    }

    // Starts the bridge as a release (or debug) build and runs its first frame.
    AdsManager& StartBridge(bool debug = false) {
        // Scripted before InitSDK and the first frame, so that whichever of them asks for the
        // build kind already gets this test's answer.
        host->Answer(G, "isDebugVersion", debug);
        VaroSDKManager::InitSDK();
        Step();
        return *AdsManager::Instance();
    }
    AdsManager::VideoResultHandler Into(std::vector<Result>& results) {
        // The handler keeps a reference to the vector, not a copy. The vector must therefore live
        // as long as any request that could still be answered through this handler.
        return [&results](const std::string& flag, bool success) { results.push_back({flag, success}); };
    }
    // Advances real time by seconds in frames of 0.05 s.
    void Wait(double seconds) {
        // Adding 0.5 rounds to the nearest frame count. 0.15 / 0.05 comes out just below 3 in
        // floating point, and plain truncation would run two frames instead of three.
        for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i) Step(0.05);
    }
    void AfterVideo(const std::string& payload) {
        // Sends the payload to the bridge's object by name, the way a host callback arrives; the
        // frame that follows gives the bridge the chance to handle it before the test looks at the
        // outcome.
        TestSupport::ScriptedDeviceHost::Post(VaroSDKManager::adsObjName, "afterVideo", payload);
        Step();
    }
    // Counts recorded host calls, so a dropped request shows as an unchanged number. Tests that
    // start several bridges clear the calls first, to count from zero.
    size_t VideoCalls() const { return CallsOf("showVideoStatic").size(); }

    TestSupport::MessageRecorder messages;
};

// ---- host calls ----

TEST_F(AdsTest, HostCallsReachTheirClassesAndLogUnderAds) {
    struct Case {
        // Gives void, bool and int operations one signature so that a single loop can run them; a
        // void operation compares equal to an empty answer.
        std::function<JavaValue()> call;
        JavaCall expected;
        // Serves twice: it is what the host is scripted to answer and what the operation must then
        // return.
        JavaValue answer;
        // The line about the host call must come first, because the ignored-SDK half of the loop
        // checks that exactly this front line is absent.
        std::vector<std::string> logLines;
        std::string ignoredLine;  // the proxy-layer line that stays when the SDK is ignored
    };
    // The two draw-video operations log a second, proxy-layer line besides the host-call line.
    // When the SDK is ignored that line remains, and the status in it falls from 1 to 0.
    const std::vector<Case> cases = {
        {Void(AdsManager::HideBanner), {T, "hideBannerStatic", {}}, {}, {"调用安卓hideBannerStatic: "}},
        {Returning(AdsManager::IsShowVideoStatic),
         {T, "isShowVideoStatic", {}},
         true,
         {"调用安卓isShowVideoStatic::  返回值为：[True]"}},
        {Returning(AdsManager::IsVideoReadyStatic),
         {T, "isVideoReadyStatic", {}},
         true,
         {"调用安卓isVideoReadyStatic::  返回值为：[True]"}},
        {Void([] { AdsManager::ShowVideoStatic(2); }),
         {T, "showVideoStatic", {2}},
         {},
         {"调用安卓showVideoStatic:  flag[2]"}},
        {Returning(AdsManager::GetDrawVideoButtonStatusStatic),
         {A, "getDrawVideoButtonStatusStatic", {}},
         1,
         {"调用安卓getDrawVideoButtonStatusStatic::  返回值为：[1]",
          "调用代理层getDrawVideoButtonStatusStatic: 结果为:[1]"},
         "调用代理层getDrawVideoButtonStatusStatic: 结果为:[0]"},
        {Void(AdsManager::ShowDrawVideoStatic),
         {A, "showDrawVideoStatic", {}},
         {},
         {"调用安卓showDrawVideoStatic: ", "调用代理层showDrawVideoStatic:"},
         "调用代理层showDrawVideoStatic:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.method);
        host->ClearCalls();
        log->Clear();
        // A void operation has no return value to script.
        if (Engine::JavaTypeOf(c.answer) != Engine::JavaType::Void)
            host->Answer(c.expected.className, c.expected.method, c.answer);
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(Calls(), std::vector<JavaCall>{c.expected});
        for (const auto& line : c.logLines) EXPECT_TRUE(HasLogLine("Ads", line)) << line;

        // Ignored SDK: the neutral value, no host call, and only the proxy-layer line stays.
        AppSetting::IsIgnoreSDK = true;
        host->ClearCalls();
        log->Clear();
        // The flag is set for this one call and put back at once, so the next case again starts
        // with a reachable host.
        const JavaValue neutral = c.call();
        AppSetting::IsIgnoreSDK = false;
        EXPECT_TRUE(Calls().empty());
        // The non-void answers in the table are true or 1, and the host is still scripted to give
        // them. Seeing neither value here shows that the result did not come from the host.
        EXPECT_NE(neutral, JavaValue(true));
        EXPECT_NE(neutral, JavaValue(1));
        EXPECT_FALSE(HasLogLine("Ads", c.logLines.front()));
        // Counts the whole log, not just the Ads lines, so a stray line from elsewhere fails too:
        // one line for the two draw-video operations, none for the others.
        EXPECT_EQ(log->Lines().size(), c.ignoredLine.empty() ? 0u : 1u);
        EXPECT_TRUE(c.ignoredLine.empty() || HasLogLine("Ads", c.ignoredLine));
    }
}

TEST_F(AdsTest, VideoSwitchesFollowVersionPackageDesignModeAndHost) {
    struct Case {
        const char* name;
        bool versionPackage, ignoreSDK;
        int designMode;  // the host's getDesignModeStatic: 0 is on
        bool canShow, ready;
    };
    // A version package outranks the other switches: both answers are true even with design mode
    // off or the SDK ignored. Otherwise design mode affects readiness alone, so with the host
    // answering 1 a video can be shown but is not ready, while ignoring the SDK turns both answers
    // off.
    const Case cases[] = {
        {"host says yes", false, false, 0, true, true},
        {"design mode off", false, false, 1, true, false},
        {"version package", true, false, 1, true, true},
        {"ignored SDK", false, true, 0, false, false},
        {"ignored SDK in a version package", true, true, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSetting::IsVersionPackage = c.versionPackage;
        AppSetting::IsIgnoreSDK = c.ignoreSDK;
        host->Answer(T, "isShowVideoStatic", true);
        host->Answer(T, "isVideoReadyStatic", true);
        host->Answer(G, "getDesignModeStatic", c.designMode);
        // Placed after this case's answers are scripted, so the design-mode state is asked for
        // with the new value before isVideoReady, which depends on it, is checked.
        VaroSDKManager::Instance()->GetSDKOpenFunctionState(SDKOpenFunction::DesignMode, true);
        EXPECT_EQ(AdsManager::IsCanShowVideo(), c.canShow);
        EXPECT_EQ(AdsManager::isVideoReady(), c.ready);
    }
}

// ---- the video request ----

TEST_F(AdsTest, GuardDropsRequestsWithinFourRealSecondsWhateverTheTimeScale) {
    // With scale 0 game time stands still. The 0.2 s wait and the 4 s guard must run out all the
    // same, which they can do only if both are measured in real time.
    for (double scale : {1.0, 0.0}) {
        SCOPED_TRACE(scale);
        Engine::Time::SetTimeScale(scale);
        AdsManager& ads = StartBridge();
        host->ClearCalls();
        // The recorder keeps counting across both passes, so this pass is measured against the
        // number at its start.
        const int shown = messages.Count(AdsManager::kShowAdsVideo);
        std::vector<Result> results;

        ads.ShowVide(VideFlag::Flag2, Into(results));
        Wait(0.15);
        EXPECT_EQ(VideoCalls(), 0u) << "the host is asked only after 0.2 s of real time";
        Wait(0.1);
        ASSERT_EQ(VideoCalls(), 1u);
        // The host receives the kind as a number counted from zero, so Flag2 is sent as 1.
        EXPECT_EQ(CallsOf("showVideoStatic")[0].args, Engine::JavaArgs{1});
        EXPECT_EQ(messages.Count(AdsManager::kShowAdsVideo), shown + 1);
        EXPECT_TRUE(GlobalData::IsLookVideo);

        Wait(3.7);  // 3.95 s after the first request
        // A dropped request must not restart the guard. The next one comes only 0.5 s after this
        // one but 4.45 s after the accepted one, and it is let in.
        ads.ShowVide(VideFlag::Flag1, Into(results));
        Wait(0.5);
        EXPECT_EQ(VideoCalls(), 1u) << "dropped: no message, no host call";
        EXPECT_EQ(messages.Count(AdsManager::kShowAdsVideo), shown + 1);

        // 4.45 s after the first: accepted.
        ads.ShowVide(VideFlag::Flag3, Into(results));
        Wait(kPastWait);
        EXPECT_EQ(VideoCalls(), 2u);
        EXPECT_TRUE(results.empty()) << "a release build's result comes only from afterVideo";

        // Two accepted requests are still unanswered here and their handlers refer to results,
        // which ends with this pass, so the bridge is taken down first. The next pass then starts
        // with no guard or request left over.
        VaroSDKManager::Instance()->Shutdown();
        Step();
    }
}

TEST_F(AdsTest, EachBuildPathAnswersOrAsksTheHost) {
    struct Case {
        const char* name;
        bool versionPackage, debug, jumpVideo;
        // True where the component itself reports success without a host call; false where the
        // request goes to the host and stays pending until afterVideo.
        bool answeredAtOnce;
    };
    // JumpVideo counts only in a debug build. A version package answers by itself with the switch
    // off, and a release build asks the host even with it on.
    const Case cases[] = {
        {"version package", true, false, false, true},
        {"release", false, false, false, false},
        {"release ignores JumpVideo", false, false, true, false},
        {"debug skipping videos", false, true, true, true},
        {"debug playing videos", false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSetting::IsVersionPackage = c.versionPackage;
        GlobalData::JumpVideo(c.jumpVideo);
        // The flag is global and outlives the bridge, so the value left by the case before must be
        // cleared for the check below to mean anything.
        GlobalData::IsLookVideo = false;
        AdsManager& ads = StartBridge(c.debug);
        host->ClearCalls();
        std::vector<Result> results;

        ads.ShowVide(VideFlag::Flag3, Into(results));
        Wait(kPastWait);
        EXPECT_EQ(VideoCalls(), c.answeredAtOnce ? 0u : 1u);
        EXPECT_EQ(GlobalData::IsLookVideo, !c.answeredAtOnce);
        // The answer made without the host carries the requested kind, Flag3 as "2", and is a
        // success.
        EXPECT_EQ(results, (c.answeredAtOnce ? std::vector<Result>{{"2", true}} : std::vector<Result>{}));
        EXPECT_EQ(ads.HasPendingVideo(), !c.answeredAtOnce);

        // A version package takes the next request at once; the others keep the 4-second guard.
        ads.ShowVide(VideFlag::Flag1, Into(results));
        Wait(kPastWait);
        // Adds both ways a request can show. A version package gives two results and no call, 2 in
        // all; a release build gives no result and one call, and a debug build skipping videos one
        // result and no call, so each totals 1 because the second request was dropped.
        EXPECT_EQ(results.size() + VideoCalls(), c.versionPackage ? 2u : 1u);

        AppSetting::IsVersionPackage = false;
        VaroSDKManager::Instance()->Shutdown();
        Step();
    }
}

TEST_F(AdsTest, IgnoredSDKAsksNoHostAndNoResultComes) {
    AdsManager& ads = StartBridge();
    // Set after the bridge has started, so the start is an ordinary release start and only the
    // request meets the ignored SDK. The request still sends its message; it is just the host
    // call, and with it the result, that stays away.
    AppSetting::IsIgnoreSDK = true;
    host->ClearCalls();
    std::vector<Result> results;
    ads.ShowVide(VideFlag::Flag1, Into(results));
    Wait(1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(messages.Count(AdsManager::kShowAdsVideo), 1);
    EXPECT_TRUE(results.empty());
}

// ---- the result ----

TEST_F(AdsTest, AfterVideoReadsFlagAndResultAsTextAndGrantsOnlyTheRequestedKind) {
    // Keeps apart what the payload says and who hears of it: the message carries read.success in
    // each case, while the handler is called only when the flag matches the kind requested.
    struct Case {
        const char* payload;
        VideFlag requested;
        Result read;   // what the payload says
        bool granted;  // whether the pending request's handler gets it
    };
    // A result of 0 means success; 1 or a missing result means failure, and numbers are read like
    // text. The granted cases must stay in front: the later ones leave requests waiting whose
    // handlers refer to vectors of finished passes. No payload after them carries "1", the kind
    // they wait for, so those handlers are not called.
    const Case cases[] = {
        {R"({"videoFlag":"1","result":"0"})", VideFlag::Flag2, {"1", true}, true},
        {R"({"videoFlag":"1","result":"1"})", VideFlag::Flag2, {"1", false}, true},
        {R"({"videoFlag":2,"result":0})", VideFlag::Flag3, {"2", true}, true},
        {R"({"videoFlag":"0"})", VideFlag::Flag1, {"0", false}, true},
        {R"({"videoFlag":"0","result":"0"})", VideFlag::Flag2, {"0", true}, false},
        {R"({"videoFlag":"7","result":"0"})", VideFlag::Flag2, {"7", true}, false},
        {R"({"result":"0"})", VideFlag::Flag2, {"", true}, false},
        {"not json", VideFlag::Flag2, {"", false}, false},
        {"[0]", VideFlag::Flag2, {"", false}, false},
    };
    AdsManager& ads = StartBridge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        // One bridge serves all the cases, so each pass first waits out the guard started by the
        // request before it.
        Wait(4);
        std::vector<Result> results;
        ads.ShowVide(c.requested, Into(results));
        Wait(kPastWait);
        // Without this the check after the callback would also pass for a request that never got
        // as far as the host.
        ASSERT_TRUE(GlobalData::IsLookVideo);
        log->Clear();
        const size_t sent = messages.Of(AdsManager::kAdsPlayCallBack).size();

        AfterVideo(c.payload);
        EXPECT_FALSE(GlobalData::IsLookVideo);
        EXPECT_EQ(results, c.granted ? std::vector<Result>{c.read} : std::vector<Result>{});
        EXPECT_EQ(ads.HasPendingVideo(), !c.granted) << "an unmatched result leaves the request waiting";
        EXPECT_EQ(log->Contains("matches no outstanding video request"), !c.granted);
        const auto callbacks = messages.Of(AdsManager::kAdsPlayCallBack);
        ASSERT_EQ(callbacks.size(), sent + 1) << "the message goes out for every result";
        // Get hands back a pointer, so it is tested before the next line reads through it.
        ASSERT_NE(callbacks.back().Get<bool>(0), nullptr);
        EXPECT_EQ(*callbacks.back().Get<bool>(0), c.read.success);
        EXPECT_TRUE(log->Contains(std::string("get callback data: ") + c.payload));
        // "[0]" is valid JSON but not an object, and it must be reported just like text that is no
        // JSON at all; looking at the first character separates the two groups.
        const bool parsed = c.payload[0] == '{';
        EXPECT_EQ(log->Contains(LogLevel::Error, "not a JSON object"), !parsed);
        // The match stops after "result[" because the case keeps the outcome as a bool and not the
        // raw text of the payload.
        EXPECT_TRUE(log->Contains("Ads:解析视频回调：videoFlag[" + c.read.flag + "] result["));
    }
    // The log was cleared in each pass, so this looks at the last payload, "[0]", for which both
    // fields are logged as empty.
    EXPECT_TRUE(log->Contains("Ads:解析视频回调：videoFlag[] result[] "));
}

TEST_F(AdsTest, LateResultRewardsTheRequestThatAskedForItWhateverCameSince) {
    struct Case {
        const char* what;
        VideFlag second;
        std::vector<std::string> results;  // the host's answers, in order: (videoFlag, result)
        std::vector<Result> first, later;  // what each request's handler gets
    };
    // A result goes to the oldest waiting request of its own kind. In the second case "2" with
    // result 1 passes over the older Flag1 request and gives the later handler a failure; the "0"
    // that follows still reaches the first handler as a success.
    const Case cases[] = {
        // The first request's success arrives after the second (another kind) was accepted.
        {"other kind, first answered first",
         VideFlag::Flag3,
         {R"({"videoFlag":"0","result":"0"})", R"({"videoFlag":"2","result":"0"})"},
         {{"0", true}},
         {{"2", true}}},
        {"other kind, second answered first",
         VideFlag::Flag3,
         {R"({"videoFlag":"2","result":"1"})", R"({"videoFlag":"0","result":"0"})"},
         {{"0", true}},
         {{"2", false}}},
        // Of one kind, the host answers in order: the late failure is the first request's.
        {"same kind",
         VideFlag::Flag1,
         {R"({"videoFlag":"0","result":"1"})", R"({"videoFlag":"0","result":"0"})"},
         {{"0", false}},
         {{"0", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AdsManager& ads = StartBridge();
        host->ClearCalls();
        std::vector<Result> first, later;
        ads.ShowVide(VideFlag::Flag1, Into(first));
        Wait(kPastWait);
        Wait(4);  // the host stays silent past the guard, which lets the next request in
        ads.ShowVide(c.second, Into(later));
        Wait(kPastWait);
        ASSERT_EQ(VideoCalls(), 2u);
        // Accepting a second request must add to the waiting ones; if it replaced the first, the
        // late answer would have no handler to go to.
        EXPECT_EQ(ads.PendingVideoCount(), 2u);

        for (const auto& payload : c.results) AfterVideo(payload);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(later, c.later);
        EXPECT_FALSE(ads.HasPendingVideo());

        AfterVideo(R"({"videoFlag":"0","result":"0"})");  // one result more rewards nobody
        EXPECT_EQ(first.size() + later.size(), 2u);
        VaroSDKManager::Instance()->Shutdown();
        Step();
    }
}

TEST_F(AdsTest, SuccessSendsRewardStatisticsOnlyWhenAsked) {
    AdsManager& ads = StartBridge();
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        // Set on the running component. No request is outstanding in this test, so the statistics
        // depend on the result alone and not on a handler being found.
        ads.IsOpenAdsRepory = report;
        host->ClearCalls();
        AfterVideo(R"({"videoFlag":"1","result":"0"})");
        AfterVideo(R"({"videoFlag":"1","result":"1"})");
        const auto events = CallsOf("onEvent");
        // Of the two results only the one with result 0 may send an event, so even with reporting
        // on the count is 1, not 2.
        ASSERT_EQ(events.size(), report ? 1u : 0u);
        if (report) {
            EXPECT_EQ(events[0].args, (Engine::JavaArgs{"videoalive", "Demo"}));
        }
    }
}

TEST_F(AdsTest, DroppedRequestLeavesTheAcceptedHandlerInPlace) {
    AdsManager& ads = StartBridge();
    std::vector<Result> first, dropped;
    ads.ShowVide(VideFlag::Flag1, Into(first));
    Wait(1);
    // One second after the first request, well inside the guard. Had the drop come after the new
    // handler was stored, the "0" below would no longer reach first.
    ads.ShowVide(VideFlag::Flag3, Into(dropped));
    Wait(0.5);
    AfterVideo(R"({"videoFlag":"0","result":"0"})");
    EXPECT_EQ(first, (std::vector<Result>{{"0", true}}));
    EXPECT_TRUE(dropped.empty());
}

TEST_F(AdsTest, ResultIsGrantedOnceAndOnlyToARequestTheHostWasAskedFor) {
    AdsManager& ads = StartBridge();
    std::vector<Result> results;

    AfterVideo(R"({"videoFlag":"1","result":"0"})");
    EXPECT_TRUE(log->Contains("matches no outstanding video request"));

    ads.ShowVide(VideFlag::Flag2, Into(results));
    AfterVideo(R"({"videoFlag":"1","result":"0"})");  // during the 0.2 s wait: not this request's
    EXPECT_TRUE(results.empty());
    // One message for the result that came before any request and one for the result that came
    // during the wait.
    EXPECT_EQ(messages.Count(AdsManager::kAdsPlayCallBack), 2) << "the message still goes out";
    Wait(kPastWait);
    ASSERT_EQ(VideoCalls(), 1u);

    AfterVideo(R"({"videoFlag":"1","result":"0"})");
    // The same result again: the first one used up the request, so this one finds nothing to
    // reward and the handler's list keeps a single entry.
    AfterVideo(R"({"videoFlag":"1","result":"0"})");
    EXPECT_EQ(results, (std::vector<Result>{{"1", true}}));
    EXPECT_FALSE(ads.HasPendingVideo());
}

TEST_F(AdsTest, HandlerMayAskForTheNextVideoFromItsResult) {
    // A version package answers by itself and has no guard, so the request made inside the handler
    // is accepted straight away.
    AppSetting::IsVersionPackage = true;
    AdsManager& ads = StartBridge();
    std::vector<Result> results;
    ads.ShowVide(VideFlag::Flag1, [&](const std::string& flag, bool ok) {
        results.push_back({flag, ok});
        // Runs while the component is still delivering the first result. The component must bear
        // its pending requests changing during the call, and must not hand the first result to the
        // new request.
        ads.ShowVide(VideFlag::Flag2, Into(results));
    });
    // Covers two waits of 0.2 s, one for each request in the chain.
    Wait(0.5);
    EXPECT_EQ(results, (std::vector<Result>{{"0", true}, {"1", true}}));
}

// ---- the video-button status ----

TEST_F(AdsTest, VideoButtonStatusReachesBoundButtonsOnlyWhenDesignModeIsOn) {
    struct Case {
        const char* name;
        bool started, versionPackage;
        int designMode;
        const char* payload;
        std::optional<BtnState> state;  // what the bound video button gets
    };
    // Only status 2, as text or number, makes the button active; 1 or a missing status gives
    // ActiveNotClick. With design mode off, in a version package or before the bridge has started,
    // the button and the message recorder get nothing.
    const Case cases[] = {
        {"ready", true, false, 0, R"({"status":"2"})", BtnState::Active},
        {"not ready", true, false, 0, R"({"status":"1"})", BtnState::ActiveNotClick},
        {"number", true, false, 0, R"({"status":2})", BtnState::Active},
        {"no status", true, false, 0, "{}", BtnState::ActiveNotClick},
        {"design mode off", true, false, 1, R"({"status":"2"})", std::nullopt},
        {"version package", true, true, 0, R"({"status":"2"})", std::nullopt},
        {"bridge not started", false, false, 0, R"({"status":"2"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->Answer(T, "isShowVideoStatic", true);
        host->Answer(G, "getDesignModeStatic", c.designMode);
        if (c.started) StartBridge();
        VaroSDKManager* manager = VaroSDKManager::Instance();
        auto* button = Engine::GameObject::Create("VideoButton")->AddComponent<RecordingVideoBtn>();
        manager->BindFunctionBtn(SDKOpenFunction::AdsVideo, {button});
        // The manager added late for the unstarted case still needs its callbacks.
        if (!c.started) manager->gameObject()->AddComponent<AdsManager>();
        // Set only now, so the bridge has started as an ordinary build and the switch affects
        // nothing but the delivery of the status.
        AppSetting::IsVersionPackage = c.versionPackage;
        log->Clear();
        const int statusSent = messages.Count(AdsManager::kVideoButtonStatus);

        TestSupport::ScriptedDeviceHost::Post(VaroSDKManager::adsObjName, "setVideoButtonStatus", c.payload);
        Step();
        // Reads the expected status with the callback parser, so a numeric 2 becomes "2" and the
        // log lines can be checked in the same way for each payload.
        const std::string status = HostSDK::HostCallbackData::Parse(c.payload).Get("status");
        EXPECT_TRUE(log->Contains("Ads:收到插件视频按钮状态：status[" + status + "]"));
        // The line on receipt is written in all cases, but the line on passing the status on may
        // appear only when the button really gets a state.
        EXPECT_EQ(log->Contains("发送按钮状态到业务层：status[" + status + "]"), c.state.has_value());
        EXPECT_EQ(button->states, c.state ? std::vector<BtnState>{*c.state} : std::vector<BtnState>{});
        const auto sent = messages.Of(AdsManager::kVideoButtonStatus);
        // Must stop the test on a mismatch, since sent.back() is read below and needs at least one
        // message.
        ASSERT_EQ(sent.size(), static_cast<size_t>(statusSent + (c.state ? 1 : 0)));
        if (c.state) {
            EXPECT_EQ(*sent.back().Get<std::string>(0), status);
        }

        AppSetting::IsVersionPackage = false;
        manager->Shutdown();
        Step();
    }
}
