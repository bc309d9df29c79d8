// The report component: report bodies (the documented example, escaping, empty values, order), every class
// of the table, the report-object cache, event gating by kind, old events and video statistics, the
// framework's reports through the settings hooks, and the play-time listeners.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/object.h"
#include "engine/core/upcall.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/report_manager.h"
#include "framework/settings/global_data.h"
#include "framework/settings/i_user_data_reports.h"
#include "tests/framework/sdk/bridge_fixture.h"
#include "tests/framework/sdk/java_call_values.h"

using namespace VaroSDK;
using namespace VaroSDK::NewReport::JsonProperties;
using Engine::JavaArgs;
using Engine::JavaCall;
using GameFramework::AppSetting;
using GameFramework::MineGameModel;
using GameFramework::MsgDispatcher;
using TestSupport::S;

namespace {
// Follows a report from its object to the host call. The first tests use the report classes alone
// and check the JSON body they build: order, escaping, and values left out when unset. The
// ReportTest cases add the component to the bridge object and read the recorded calls and the log,
// covering the cached report objects, the switches that hold events back, the reports sent by
// settings code, and the messages that drive the play-time state. useReportType, mode_Level and
// the values in AppSetting are static and feed into later reports, so the order of steps inside a
// test matters.
constexpr const char* B = HostSDK::BaseActivityHelper::kClassName;
constexpr const char* T = HostSDK::AdsManagerTemplate::kClassName;

// The body is compared as plain text, so the order of its members, its escapes and its lack of
// spaces all count in the tests that use this.
JavaCall NewEvent(const std::string& key, const std::string& json) {
    return {B, "onNewEvent", {S(key), S(json)}};
}

class ReportTest : public BridgeTest {
protected:
    // The base SetUp has to run first because the next line uses the bridge object. A test body
    // therefore starts with the component already in place.
    void SetUp() override {
        BridgeTest::SetUp();
        reports = bridge->AddComponent<ReportManager>();
    }
    // Owned by the bridge object, so the fixture never deletes it. A test that destroys the
    // component must not use this pointer afterwards.
    ReportManager* reports = nullptr;
};
}  // namespace

// ---- Report bodies

TEST(ReportJsonTest, DocumentedExample) {
    activity_complete report;
    report.activity_name = "UpdateError";
    report.game_name = "Demo";
    // Properties that were not set, such as activity_mode1, are missing from the body instead of
    // appearing as empty text.
    EXPECT_EQ(report.ToJson(), R"({"activity_name":"UpdateError","game_name":"Demo"})");
}

TEST(ReportJsonTest, TextIsEscapedAsJsonStrings) {
    res_downloadfail report;
    // Mixes the characters that need an escape with two that do not, the slash and the Chinese
    // character. The space after \x1f ends the hex escape in the C++ source.
    report.gameres_name = "a\"b\\c/d\n\t\r\b\f\x01\x1f 包";
    report._case = "</b>";
    EXPECT_EQ(report.ToJson(), R"({"gameres_name":"a\"b\\c/d\n\t\r\b\f\u0001\u001f 包","_case":"</b>"})");
}

TEST(ReportJsonTest, InvalidUtf8BecomesReplacementCharactersAndTheBodyStillParses) {
    struct Case {
        const char* what;
        // Given as bytes that may not be valid UTF-8, next to the text that a JSON parser should
        // read back.
        std::string value, expected;  // expected: the value as the parsed body gives it back
    };
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    // The number of replacement characters follows from how far a sequence could still have been
    // valid. E5 8C is the start of a three-byte character, so the cut-off pair gives one. C0 can
    // never start a character, so C0 AF gives two. A0 may not follow ED, nor 90 follow F4, so
    // there every byte is replaced on its own, giving three and four. The literal "a\x80" is split
    // from "b" because b would otherwise be read as another hex digit.
    const Case cases[] = {
        {"valid text stays", "包 é 😀", "包 é 😀"},
        {"a lone continuation byte",
         "a\x80"
         "b",
         "a" + R + "b"},
        {"a cut-off sequence at the end is one piece", "ok\xE5\x8C", "ok" + R},
        {"a lead byte followed by ASCII", "\xC3(", R + "("},
        {"an overlong slash", "\xC0\xAF", R + R},
        {"an encoded surrogate", "\xED\xA0\x80", R + R + R},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"bytes that never start UTF-8", "\xFF\xFE", R + R},
        {"a bad byte before a quote", "\xE4\"", R + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        res_downloadfail report;
        report.gameres_name = c.value;
        // _case is written after gameres_name, so it is lost or damaged if a bad value swallows
        // the closing quote. The row with E4 before a quote tests just that: the quote must still
        // be seen and escaped.
        report._case = "after";
        const std::string body = report.ToJson();
        // With exceptions switched off, a parse failure returns a discarded value, which lets the
        // assertion below print the body.
        const auto json = nlohmann::json::parse(body, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << body;
        EXPECT_EQ(json["gameres_name"], c.expected);
        EXPECT_EQ(json["_case"], "after") << "the members after a bad value survive";
    }
}

TEST(ReportJsonTest, EmptyValuesAreLeftOutWithoutStrayCommas) {
    struct Case {
        const char* what;
        // Works on a newly built object, so whatever the function does not set stays unset,
        // game_name included. A directly built report does not pick up the current game's name.
        std::function<void(res_downloadfail&)> fill;
        // A report with nothing set gives an empty string, not "{}".
        const char* json;
    };
    // Numbers distinguish unset from zero: _duration = 0 is written, while an untouched _duration
    // is left out. Text has no such distinction, and empty text is left out.
    const Case cases[] = {
        {"only game_name", [](res_downloadfail& r) { r.game_name = "Demo"; }, R"({"game_name":"Demo"})"},
        {"nothing", [](res_downloadfail&) {}, ""},
        {"last ones empty", [](res_downloadfail& r) { r.gameres_name = "core"; },
         R"({"gameres_name":"core"})"},
        {"zero is a value", [](res_downloadfail& r) { r._duration = 0; }, R"({"_duration":0})"},
        {"negative number",
         [](res_downloadfail& r) {
             r._duration = -9999;
             r._case = "timeout";
         },
         R"({"_duration":-9999,"_case":"timeout"})"},
        {"middle one empty",
         [](res_downloadfail& r) {
             // Leaves _duration unset between gameres_name and _case, so a comma written per
             // property instead of per written value would show up here.
             r.gameres_name = "core";
             r._case = "md5";
             r.game_name = "Demo";
         },
         R"({"gameres_name":"core","_case":"md5","game_name":"Demo"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        res_downloadfail report;
        c.fill(report);
        EXPECT_EQ(report.ToJson(), c.json);
    }
}

TEST(ReportJsonTest, PropertiesFollowDeclarationOrderThenGameName) {
    // Seven names shared by the activity and video classes below. The blocks are joined in the
    // order in which the properties must appear in a body.
    const std::vector<std::string> activityCore = {"activity_name",  "activity_mode1",  "activity_mode2",
                                                   "activity_mode3", "activity_param1", "activity_param2",
                                                   "activity_param3"};
    // Concatenates the blocks in the order given, without sorting or removing duplicates, so the
    // result can be compared directly with PropertyNames().
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const std::vector<std::string> stepOld = {"activity_step_old", "activity_step_old2",
                                              "activity_step_old3"};
    const std::vector<std::string> tail = {"activity_mode", "activity_param", "activity_father_name"};
    EXPECT_EQ(res_downloadstart().PropertyNames(), (std::vector<std::string>{"gameres_name", "game_name"}));
    EXPECT_EQ(res_downloadover().PropertyNames(),
              (std::vector<std::string>{"gameres_name", "_duration", "game_name"}));
    EXPECT_EQ(res_downloadfail().PropertyNames(),
              (std::vector<std::string>{"gameres_name", "_duration", "_case", "game_name"}));
    // Seven core names, three from the tail and game_name, so eleven in all.
    const auto enter = join({activityCore, tail, {"game_name"}});
    EXPECT_EQ(activity_enter().PropertyNames(), enter);
    EXPECT_EQ(activity_complete().PropertyNames(), enter);
    const auto start = join({activityCore, stepOld, {"mode_name", "mode_level"}, tail, {"game_name"}});
    EXPECT_EQ(activity_start().PropertyNames(), start);
    EXPECT_EQ(activity_fail().PropertyNames(), start);
    // Differs from activity_start by the three activity_step_new names, which stand between the
    // old steps and mode_name.
    EXPECT_EQ(activity_success().PropertyNames(),
              join({activityCore,
                    stepOld,
                    {"activity_step_new", "activity_step_new2", "activity_step_new3"},
                    {"mode_name", "mode_level"},
                    tail,
                    {"game_name"}}));
    // The tail block is not reused here because the video classes have activity_mode and
    // activity_param but no activity_father_name.
    const auto video = join({{"video_name", "video_param1", "video_param2", "mode_name", "mode_level"},
                             activityCore,
                             stepOld,
                             {"develop_type", "develop_type2", "develop_type3", "develop_name", "develop_lv",
                              "activity_mode", "activity_param", "game_name"}});
    EXPECT_EQ(video_show().PropertyNames(), video);
    EXPECT_EQ(video_noAds().PropertyNames(), video);

    // The properties are assigned roughly in reverse, so the expected body shows that the
    // declaration decides the order and not the assignments.
    activity_success report;
    report.activity_father_name = "root";
    report.activity_step_new3 = 3;
    report.activity_step_old = 1;
    report.activity_name = "Patch";
    report.game_name = "Demo";
    EXPECT_EQ(report.ToJson(), R"({"activity_name":"Patch","activity_step_old":1,"activity_step_new3":3,)"
                               R"("activity_father_name":"root","game_name":"Demo"})");
}

TEST(ReportJsonTest, EveryClassOfTheTableIsItsOwnEventKey) {
    // Compared as an ordered list, so a class added to the table needs its name at the same
    // position here. The mixed case in names such as login_SynDatachangeuser is part of the key.
    const std::vector<std::string> expected = {"game_ui_sort",
                                               "res_downloadstart",
                                               "res_downloadover",
                                               "res_downloadfail",
                                               "res_read_fail",
                                               "start_first",
                                               "start",
                                               "gaming",
                                               "mode_start",
                                               "mode_gaming",
                                               "game_unlock",
                                               "game_loadstart",
                                               "game_loadover",
                                               "game_loadfail",
                                               "game_start",
                                               "level_gaming",
                                               "game_foreground",
                                               "game_background",
                                               "game_pause",
                                               "game_continue",
                                               "game_quit",
                                               "game_progress",
                                               "game_foul",
                                               "game_revive",
                                               "game_fail",
                                               "game_complete",
                                               "game_draw",
                                               "game_skip",
                                               "activity_warmup",
                                               "activity_unlock",
                                               "activity_enter",
                                               "activity_start",
                                               "activity_success",
                                               "activity_fail",
                                               "activity_reset",
                                               "activity_giveup",
                                               "activity_reward",
                                               "activity_complete",
                                               "task_get",
                                               "task_complete",
                                               "task_refresh",
                                               "guide_start",
                                               "guide_skip",
                                               "guide_complete",
                                               "develop_trail",
                                               "develop_unlock",
                                               "develop_levelup",
                                               "develop_use",
                                               "skin_unlock",
                                               "skin_use",
                                               "item_get",
                                               "item_cost",
                                               "item_use",
                                               "tools_unlock",
                                               "tools_fail",
                                               "tools_use",
                                               "ui_open",
                                               "ui_close",
                                               "element_use",
                                               "element_result",
                                               "video_unable",
                                               "video_noAds",
                                               "video_show",
                                               "video_click",
                                               "video_play",
                                               "video_success",
                                               "video_fail",
                                               "login_register",
                                               "login_bind",
                                               "login_request",
                                               "login_success",
                                               "login_fail",
                                               "login_enterfsm",
                                               "login_leavefsm",
                                               "login_sdk",
                                               "login_startserver",
                                               "login_server",
                                               "login_startsyndata",
                                               "login_SynDatachangeuser",
                                               "login_focusupdate",
                                               "login_focusupload",
                                               "login_synData_needUpdateData",
                                               "login_syndata_needuploaddata",
                                               "login_syndata_actionsuccess",
                                               "login_syndata_fsmsuccess",
                                               "login_nethttperror",
                                               "login_download_request",
                                               "login_download_success",
                                               "login_download_fail",
                                               "login_upload_request",
                                               "login_upload_success",
                                               "login_upload_fail",
                                               "tcp_delay",
                                               "resume_request",
                                               "resume_success",
                                               "login_userid_change",
                                               "pelmor_error",
                                               "pelmor_save_userdata"};
    std::vector<std::string> keys;
    // The lambda has a template parameter and is called once for each class in the table, with R
    // as that class.
    ForEachReportClass([&]<class R>() {
        R report;
        keys.push_back(report.GetEventKey());
        EXPECT_EQ(report.GetEventKey(), R::kClassName);
        // game_name must come last in each class, after the properties that the class declares
        // itself.
        EXPECT_EQ(report.PropertyNames().back(), "game_name") << R::kClassName;
        report.game_name = "G";
        // With nothing but game_name set, a property that started with a default value would
        // appear in the body and fail the comparison.
        EXPECT_EQ(report.ToJson(), R"({"game_name":"G"})") << R::kClassName;
    });
    // The one comparison catches a missing class, an extra or repeated one, and a change of order.
    EXPECT_EQ(keys, expected);
}

// ---- The report-object cache

TEST_F(ReportTest, OneSharedObjectPerClassUnlessAFreshOneIsAskedFor) {
    // The first argument asks for the old values to be cleared, the second for a separate object
    // instead of the cached one.
    auto first = reports->GetNewReportJsonData<video_show>(true, false);
    first->video_name = "revive";
    // No clearing is requested, so the caller gets the same object with "revive" still in it.
    // Values left in a shared object therefore reach the next caller who does not ask for a clear.
    auto again = reports->GetNewReportJsonData<video_show>(false, false);
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->video_name, "revive");

    auto fresh = reports->GetNewReportJsonData<video_show>(true, true);
    EXPECT_NE(fresh, first);
    // The fresh object did not replace the cached one, which is still the first.
    EXPECT_EQ(reports->GetNewReportJsonData<video_show>(false, false), first);

    // The very first object of a class is cached even when asked for fresh.
    auto firstClick = reports->GetNewReportJsonData<video_click>(false, true);
    EXPECT_EQ(reports->GetNewReportJsonData<video_click>(false, false), firstClick);
}

TEST_F(ReportTest, TakingAnObjectSetsTheCurrentGameAndClearsTheRestOnRequest) {
    auto report = reports->GetNewReportJsonData<activity_start>(false, false);
    EXPECT_EQ(report->game_name, "Demo");
    report->activity_name = "Patch";
    report->mode_level = 0;
    // Overwritten by hand to show that the next request sets the game name again, even without a
    // clear.
    report->game_name = "Other";

    AppSetting::MineGameName("Tank");
    // The return value can be dropped because the call changes the cached object that report
    // already points to.
    reports->GetNewReportJsonData<activity_start>(false, false);
    EXPECT_EQ(report->game_name, "Tank");
    EXPECT_EQ(report->activity_name, "Patch");

    reports->GetNewReportJsonData<activity_start>(true, false);
    // Clearing happens before the game name is set, otherwise the body would be empty here.
    EXPECT_EQ(report->ToJson(), R"({"game_name":"Tank"})");
    // mode_level was 0 before the clear and must now be unset. Resetting it to 0 would put
    // "mode_level":0 into later bodies.
    EXPECT_FALSE(report->mode_level.has_value());
}

// ---- Sending, gating and logging

TEST_F(ReportTest, NewEventIsLoggedAndSentWithItsKeyAndBody) {
    auto report = reports->GetNewReportJsonData<activity_complete>(true, false);
    report->activity_name = "UpdateError";
    ReportManager::NewReport_activity_complete(*report);
    const std::string json = R"({"activity_name":"UpdateError","game_name":"Demo"})";
    // Comparing the whole list also proves that the forwarder sent the event once and made no
    // other host call.
    EXPECT_EQ(Calls(), std::vector<JavaCall>{NewEvent("activity_complete", json)});
    EXPECT_TRUE(log->Contains("[Report:]上报：OnNewEvent:key[<b>activity_complete</b>]--JsonProperties[" +
                              json + "]"));
}

TEST_F(ReportTest, EmptyBodyIsStillSent) {
    // With no game name either, nothing is left to write. The call still goes out, with an empty
    // string as its second argument.
    AppSetting::MineGameName("");
    ReportManager::OnNewEvent(start{});
    EXPECT_EQ(Calls(), std::vector<JavaCall>{NewEvent("start", "")});
}

TEST_F(ReportTest, IgnoredSDKStillBuildsAndLogsNewEventsButSendsNothing) {
    AppSetting::IsIgnoreSDK = true;
    // One call for each route to the host: a new event, an old event and video tracking. All three
    // have to respect the switch.
    reports->NewReportVideoShow("revive", "p1", "p2");
    ReportManager::ReportEvent("k", "l", 0);
    ReportManager::TrackVideo(2);
    EXPECT_TRUE(Calls().empty());
    // The log line is the sign that the new event was built and got as far as the send, where the
    // switch held it back.
    EXPECT_TRUE(log->Contains("key[<b>video_show</b>]"));
}

TEST_F(ReportTest, UseReportTypeGatesEachKindOfEvent) {
    struct Case {
        UseReportType type;
        std::vector<std::string> methods;  // host methods reached, in order
    };
    // trackVideoStatic is in all three rows because the report type does not gate it. OldReport
    // drops the two new events, NewReport the two old ones.
    const Case cases[] = {
        {UseReportType::ALL, {"onEvent", "onEvent", "onNewEvent", "onNewEvent", "trackVideoStatic"}},
        {UseReportType::OldReport, {"onEvent", "onEvent", "trackVideoStatic"}},
        {UseReportType::NewReport, {"onNewEvent", "onNewEvent", "trackVideoStatic"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        // The host serves all the cases, so the calls of the previous one have to be cleared.
        host->ClearCalls();
        ReportManager::useReportType = c.type;
        ReportManager::ReportEvent("levelstarttimes_", "3", 0);
        // Gives a single onEvent here because no game model is set. With a model set it would add
        // a second one, and the expected lists would be too short.
        ReportManager::ReportVideo("Flag1");
        reports->NewReportVideoShow("revive", "", "");
        ReportManager::OnNewEvent(activity_start{});
        ReportManager::TrackVideo(3);
        std::vector<std::string> methods;
        for (const auto& call : Calls()) methods.push_back(call.method);
        EXPECT_EQ(methods, c.methods);
    }
}

TEST_F(ReportTest, OldEventsUseTheCountOnlyWhenItIsNotZero) {
    ReportManager::ReportEvent("playtime", "Demo", 0);
    ReportManager::ReportEvent("playtime", "Demo", 5);
    ReportManager::TrackVideo(1);
    // A count of 0 selects the two-argument onEvent, so a zero never reaches the host. The count 5
    // is passed on as a third argument.
    EXPECT_EQ(Calls(), (std::vector<JavaCall>{{B, "onEvent", {S("playtime"), S("Demo")}},
                                              {B, "onEvent", {S("playtime"), S("Demo"), 5}},
                                              {T, "trackVideoStatic", {1}}}));
}

TEST_F(ReportTest, VideoStatisticsKeyFollowsTheFlagAndAddsTheModeEvent) {
    struct Case {
        const char* flag;
        const char* key;
    };
    // A flag may be a name or a number, and the names run one ahead: Flag1 equals 0, Flag2 equals
    // 1 and Flag3 equals 2. Spaces around the number and a leading plus are accepted. A number
    // without a name, such as 7, falls back to videoreward.
    const Case cases[] = {{"Flag1", "videoreward"}, {"0", "videoreward"},     {"Flag2", "videoalive"},
                          {" 1 ", "videoalive"},    {"Flag3", "videounlock"}, {"+2", "videounlock"},
                          {"7", "videoreward"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        host->ClearCalls();
        // Without a game model there is one event, labelled with the game's name.
        AppSetting::SetMineGameModel(MineGameModel::None);
        ReportManager::ReportVideo(c.flag);
        EXPECT_EQ(Calls(), (std::vector<JavaCall>{{B, "onEvent", {S(c.key), S("Demo")}}}));

        host->ClearCalls();
        // A set model adds a second event that counts the video per mode. For Flag2 its key is
        // "videoalive" + "_Demo", so videoalive_Demo, and its label is LevelModel.
        AppSetting::SetMineGameModel(MineGameModel::LevelModel);
        ReportManager::ReportVideo(c.flag);
        EXPECT_EQ(Calls(), (std::vector<JavaCall>{
                               {B, "onEvent", {S(c.key), S("Demo")}},
                               {B, "onEvent", {S(std::string(c.key) + "_Demo"), S("LevelModel")}}}));
    }
}

TEST_F(ReportTest, VideoStatisticsWithAnUnknownFlagSendNothing) {
    // Unlike the number 7, an unknown name such as Flag9 is rejected. Names are case-sensitive,
    // and trailing letters, a double sign or empty text do not count as a number.
    for (const char* flag : {"Flag9", "", "flag1", "1x", "+-1"}) {
        ReportManager::ReportVideo(flag);
        EXPECT_TRUE(Calls().empty()) << flag;
    }
    // Checked once after the loop, so it proves that an error was logged but not that each flag
    // caused one.
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "names no video flag"));
}

TEST_F(ReportTest, VideoReportsCarryNamesModeLevelAndModeName) {
    // mode_Level is copied into a video report when that report is made, so changing it between
    // the two calls gives each body its own level.
    ReportManager::mode_Level = 0;
    reports->NewReportVideoUnable("revive");
    ReportManager::mode_Level = 4;
    AppSetting::SetMineGameModel(MineGameModel::PVPModel);
    // The empty last parameter is left out of the body, and the quote in the middle one arrives
    // escaped.
    reports->NewReportVideoFail("double", "a\"b", "");
    // The first body carries mode_level 0 and the mode name None, so neither is treated as empty.
    EXPECT_EQ(
        Calls(),
        (std::vector<JavaCall>{
            NewEvent("video_unable",
                     R"({"video_name":"revive","mode_name":"None","mode_level":0,"game_name":"Demo"})"),
            NewEvent(
                "video_fail",
                R"({"video_name":"double","video_param1":"a\"b","mode_name":"PVPModel","mode_level":4,"game_name":"Demo"})")}));
}

TEST_F(ReportTest, VideoReportsClearWhatTheLastCallerLeft) {
    reports->NewReportVideoShow("first", "p1", "p2");
    // Writes into the cached video_noAds object without sending it, as a careless caller might.
    // The next report of that class uses the same object.
    reports->GetNewReportJsonData<video_noAds>(false, false)->develop_name = "left over";
    reports->NewReportVideoNoAds("second");
    // develop_name is gone, so the report cleared its object before filling it. The p1 and p2 of
    // the first call belong to video_show, which has a cached object of its own.
    EXPECT_EQ(Calls().back(),
              NewEvent("video_noAds",
                       R"({"video_name":"second","mode_name":"None","mode_level":0,"game_name":"Demo"})"));
}

TEST_F(ReportTest, ActivityForwardersSetTheModeNameWhereTheyShould) {
    // The mode name in the expected body comes from this setting, since the test never assigns
    // mode_name itself.
    AppSetting::SetMineGameModel(MineGameModel::InterminableModel);
    auto start = reports->GetNewReportJsonData<activity_start>(true, false);
    start->activity_name = "Patch";
    ReportManager::NewReport_activity_start(*start);
    auto enter = reports->GetNewReportJsonData<activity_enter>(true, false);
    enter->activity_name = "Patch";
    ReportManager::NewReport_activity_enter(*enter);
    // activity_start has a mode_name property, and its forwarder fills it from the current model.
    // activity_enter has no such property, so its body stays as the caller built it.
    EXPECT_EQ(Calls(),
              (std::vector<JavaCall>{
                  NewEvent("activity_start",
                           R"({"activity_name":"Patch","mode_name":"InterminableModel","game_name":"Demo"})"),
                  NewEvent("activity_enter", R"({"activity_name":"Patch","game_name":"Demo"})")}));
}

TEST_F(ReportTest, GameStartSetsTheModeLevelOnlyWhileNewEventsAreOn) {
    game_start report;
    report.mode_level = 6;
    ReportManager::NewReportGameStart(report);
    // The level is taken from the report and kept in the static field, where later video reports
    // read it.
    EXPECT_EQ(ReportManager::mode_Level, 6);
    ReportManager::useReportType = UseReportType::OldReport;
    report.mode_level = 9;
    ReportManager::NewReportGameStart(report);
    // With new events off, the second report's 9 is ignored and the level stays at 6.
    EXPECT_EQ(ReportManager::mode_Level, 6);
    EXPECT_EQ(CallsOf("onNewEvent").size(), 1u);
}

// ---- The framework's reports and the settings' user-data reports

TEST_F(ReportTest, SettingsCodeReachesTheFrameworkReports) {
    // The settings code knows just this interface. Adding the component in SetUp has put the
    // component behind it.
    auto& settingsReports = Engine::Upcall<GameFramework::IUserDataReports>::Get();
    // Setting the id is enough to send a report: the first expected call comes from here. There
    // was no id before, and the empty old one is written as 空.
    GameFramework::GlobalData::LoginUserID("u-42");
    settingsReports.ClientError(1001, "文件不存在");
    // The saved data is JSON itself but travels as a string value, so its quotes are escaped
    // inside the body.
    settingsReports.UserDataSaved("{\"GF_Day\":3}");
    // The arguments are the old id and then the new one. Here the new one is empty, and it gets
    // the same 空 in its place.
    reports->ReportLoginUserIDChange("u-42", "");
    reports->ReportGMLogOpen();
    EXPECT_EQ(
        Calls(),
        (std::vector<JavaCall>{
            NewEvent("login_userid_change",
                     R"({"login_lastuid":"空","login_uid":"u-42","game_name":"Demo"})"),
            NewEvent("pelmor_error",
                     R"({"pelmor_errormsg":"文件不存在","pelmor_errorid":1001,"game_name":"Demo"})"),
            NewEvent("pelmor_save_userdata", R"({"pelmor_data_info":"{\"GF_Day\":3}","game_name":"Demo"})"),
            NewEvent("login_userid_change",
                     R"({"login_lastuid":"u-42","login_uid":"空","game_name":"Demo"})"),
            NewEvent("activity_start", R"({"activity_name":"gmtool_showlog","game_name":"Demo"})")}));
}

TEST_F(ReportTest, SettingsReportsAndListenersLeaveWithTheComponent) {
    // Looks the target up again on each use, because it changes as components come and go. A
    // pointer kept from the start would still name a component that has been destroyed.
    const auto settingsReports = [] { return &Engine::Upcall<GameFramework::IUserDataReports>::Get(); };
    // The component added last takes over both Instance() and the settings reports, while the
    // older one is still alive.
    auto* second = Engine::GameObject::Create("Other")->AddComponent<ReportManager>();
    EXPECT_EQ(ReportManager::Instance(), second);
    Engine::DestroyImmediate(reports);  // an older component's end leaves the newer one installed
    settingsReports()->UserDataSaved("x");
    // One event, so the report went through the newer component alone and the end of the older one
    // did not cut it off.
    EXPECT_EQ(CallsOf("onNewEvent").size(), 1u);

    // If this added the listeners a second time, removing them once on destruction could leave
    // some behind for the loop at the end to find.
    second->InitReportManager();  // registers once only
    Engine::DestroyImmediate(second);
    EXPECT_EQ(ReportManager::Instance(), nullptr);
    settingsReports()->UserDataSaved("y");
    settingsReports()->ClientError(1, "e");
    settingsReports()->LoginUserIdChanged("a", "b");
    // The three calls above still find something to answer them after the last component has gone,
    // but nothing is sent, so the count stays at one.
    EXPECT_EQ(CallsOf("onNewEvent").size(), 1u);
    for (const char* message : {"MineGameExitLogic", "GF_GameFocus", "GF_NewGamePause"})
        EXPECT_FALSE(MsgDispatcher::HasEventListener(message)) << message;
}

// ---- Play-time listeners

TEST_F(ReportTest, PauseFocusAndExitMessagesDriveThePlayTimeState) {
    // Obtained from the component, and used only while the component is alive.
    LevelReport* level = reports->levelReport();
    // The pause message with true reaches three things: the game timer, the mode timer and the
    // level report.
    MsgDispatcher::Send("GF_NewGamePause", true);
    EXPECT_TRUE(reports->gameTimer().IsPaused());
    EXPECT_TRUE(reports->modeTimer().IsPaused());
    EXPECT_TRUE(level->IsPaused());
    MsgDispatcher::Send("GF_NewGamePause", false);
    EXPECT_FALSE(level->IsPaused());

    // Marks the level as paused by the game itself. The general pause then leaves the level report
    // alone but still stops both timers, as the next checks show.
    level->IsGamePauseLevel = true;
    MsgDispatcher::Send("GF_NewGamePause", true);
    EXPECT_TRUE(reports->gameTimer().IsPaused());
    EXPECT_FALSE(level->IsPaused());
    EXPECT_TRUE(log->Contains("游戏主动暂停了关卡，暂时屏蔽通用暂停功能"));

    // The flag above is still set, and the loss of focus reaches the level report all the same, so
    // the flag blocks just the pause.
    MsgDispatcher::Send("GF_GameFocus", false);
    EXPECT_FALSE(level->HasFocus());

    // Puts an entry in, so that the empty check after the exit message proves the map was cleared
    // and not merely unused.
    reports->GameModelLoopTimers()["LevelModel"] = 3;
    // Leaving the game stops both timers and the level report, again in spite of the flag set
    // above.
    MsgDispatcher::SendMessage("MineGameExitLogic");
    EXPECT_TRUE(reports->gameTimer().IsStopped());
    EXPECT_TRUE(reports->modeTimer().IsStopped());
    EXPECT_TRUE(level->IsStopped());
    EXPECT_TRUE(reports->GameModelLoopTimers().empty());

    // Passes if the handler returns without reading the missing argument. No state is checked
    // afterwards.
    MsgDispatcher::SendMessage("GF_NewGamePause");  // no argument: nothing to do
}
