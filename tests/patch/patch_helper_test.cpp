// The URL roots from the base URL and the SDK bridge, the decoding of downloaded text, and every report
// operation with its class, values and progress message.
#include <gtest/gtest.h>

#include <functional>

#include "framework/core/msg_dispatcher.h"
#include "patch/patch_helper.h"
#include "patch/path_event.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

using VaroSDK::HostSDK::GameActHelper;

// Fixture whose device host is scripted: a test sets the bridge's answers in advance and reads
// what was sent back from the host's list of calls, so URLs and reports are checked without a
// device.
class PatchHelperTest : public WithPatchLog<TestSupport::PlayerTest> {
protected:
    void SetUp() override {
        WithPatchLog::SetUp();
        host = TestSupport::ScriptedDeviceHost::Install();
        // The name comes back as game_name in every report body, which the report tests compare
        // with "demo".
        GameFramework::AppSetting::MineGameName("demo");
    }
    // Kept out of SetUp because one test has to run without the component; the tests that go
    // through it call this before their first report.
    void AddReports() {
        Engine::GameObject::Create("VaroSDKManager")->AddComponent<VaroSDK::ReportManager>();
    }
    // Rebuilds the reports from the recorded onNewEvent calls, whose first argument is the key and
    // whose second is the JSON body as text. Each call walks the whole list again, so the result
    // is cumulative and in sending order. An argument of another type or a body that does not
    // parse throws and fails the test.
    std::vector<Report> Reports() const {
        std::vector<Report> out;
        for (const auto& call : host->Calls())
            if (call.method == "onNewEvent")
                out.push_back({std::get<std::string>(call.args.at(0)),
                               nlohmann::json::parse(std::get<std::string>(call.args.at(1)))});
        return out;
    }
    std::shared_ptr<TestSupport::ScriptedDeviceHost> host;
};

// InitPatchHelper completes the base URL with the package name and the version, each closed by a
// slash: ".../Android" with "p" and "1.2" gives ".../Android/p/1.2/". The CDN root from the bridge
// gets a closing slash too.
TEST_F(PatchHelperTest, RootsComeFromTheBaseUrlAndTheBridge) {
    host->Answer(GameActHelper::kClassName, "getPackageName", Engine::JavaString("p"));
    host->Answer(GameActHelper::kClassName, "getVersionName", Engine::JavaString("1.2"));
    // Filled by the scripted answer below with the key of each query, so the later comparison
    // proves both which key was used and that the bridge was asked just once.
    std::vector<std::string> keys;
    host->AnswerWith(GameActHelper::kClassName, "getGameCDNDomainStatic", [&](const Engine::JavaArgs& args) {
        keys.push_back(std::get<std::string>(args.at(0)));
        return Engine::JavaValue(Engine::JavaString("https://cdn.example.com/root"));
    });
    // A marker value set beforehand: an untouched field can then be told from one that was
    // cleared.
    PatchHelper::ResWebUrl = "kept/";

    PatchHelper::InitPatchHelper("https://b.example.com/app-3/Release/demo/Android");
    EXPECT_EQ(PatchHelper::WebServerBaseUrl, "https://b.example.com/app-3/Release/demo/Android/p/1.2/");
    // File names are joined to the root by plain concatenation, so this holds only while the root
    // ends in a slash.
    EXPECT_EQ(PatchHelper::WebServerBaseUrl + PatchDefine::AppVersionInfo,
              "https://b.example.com/app-3/Release/demo/Android/p/1.2/AppVersionInfo.txt");
    EXPECT_EQ(PatchHelper::OssBaseUrl, "https://cdn.example.com/root/");
    EXPECT_EQ(PatchHelper::ResWebUrl, "kept/") << "only a version read sets it";
    EXPECT_EQ(keys, std::vector<std::string>{"cdn-xjp"}) << "the New key outside the domestic region";
    EXPECT_EQ(TaggedLines(), (std::vector<std::string>{
                                 "WebServerBaseUrl=https://b.example.com/app-3/Release/demo/Android/p/1.2/",
                                 "OssBaseUrl=https://cdn.example.com/root/"}));
}

// The roots are static and outlive a call, so they are preset here to show that the error path
// writes neither of them.
TEST_F(PatchHelperTest, AnEmptyBaseUrlIsAnErrorAndKeepsThePreviousRoots) {
    PatchHelper::WebServerBaseUrl = "W/";
    PatchHelper::OssBaseUrl = "O/";
    PatchHelper::InitPatchHelper("");
    EXPECT_EQ(PatchHelper::WebServerBaseUrl, "W/");
    EXPECT_EQ(PatchHelper::OssBaseUrl, "O/");
    EXPECT_EQ(CountLines(LogLevel::Error, "补丁系统云存储资源CDN地址错误"), 1);
    // The empty URL is turned down before the bridge is used: package name, version and CDN root
    // are not even asked for.
    EXPECT_TRUE(host->Calls().empty());
}

// The number of replacement characters depends on the bytes: the cut sequence E8 B5 is a valid
// beginning and gives one, while C0 AF gives two and ED A0 80 gives three, one per byte, because
// no valid sequence starts that way. The malformed input is written as separate literals because
// b, c and d are hex digits and would otherwise be read as part of the escape before them.
TEST_F(PatchHelperTest, DownloadedBytesDecodeAsUtf8KeepingAByteOrderMark) {
    EXPECT_EQ(PatchHelper::HttpBytesToString("\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}") << "U+FEFF stays first";
    EXPECT_EQ(PatchHelper::HttpBytesToString("资源|x\n"), "资源|x\n");
    // The explicit length 3 keeps the zero byte and what follows; built from the bare literal, the
    // string would end after "a" and the check would prove nothing.
    EXPECT_EQ(PatchHelper::HttpBytesToString(std::string("a\0b", 3)), std::string("a\0b", 3));
    // Each malformed piece becomes U+FFFD: a stray byte, a cut sequence, an overlong form, a surrogate.
    EXPECT_EQ(PatchHelper::HttpBytesToString("a\xFF"
                                             "b\xE8\xB5"
                                             "c\xC0\xAF"
                                             "d\xED\xA0\x80"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD"
              "c\xEF\xBF\xBD\xEF\xBF\xBD"
              "d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Values go out as text, so a TotalCount of 12 is expected as "12", and the cover reports turn
// their flag into "CoreRes" for true and "CommonRes" for false. ReportDownOver takes the record as
// well, but its body names only the resource.
TEST_F(PatchHelperTest, EveryReportSendsItsClassWithItsValuesOnly) {
    AddReports();
    auto info = std::make_shared<DownPatchInfo>();
    info->TotalCount = 12;
    struct Case {
        std::function<void()> send;
        std::string key;
        nlohmann::json properties;  // besides game_name (and mode_name, empty here)
    };
    const std::vector<Case> cases = {
        {[&] { PatchHelper::ReportDownSumCount(info); },
         "activity_success",
         {{"activity_name", "DownPatch"}, {"activity_mode1", "DownPatchRes"}, {"activity_param1", "12"}}},
        {[] { PatchHelper::ReportDownStart("data/xrd.pelmor3d"); },
         "res_downloadstart",
         {{"gameres_name", "data/xrd.pelmor3d"}}},
        {[&] { PatchHelper::ReportDownOver("ui/a.pelmor3d", info); },
         "res_downloadover",
         {{"gameres_name", "ui/a.pelmor3d"}}},
        {[] { PatchHelper::ReportDownFail("ui/b.pelmor3d"); },
         "res_downloadfail",
         {{"gameres_name", "ui/b.pelmor3d"}}},
        {[] { PatchHelper::ReporDownPatchFsmSuccess("F_RemoteVersion", "F_RemoteVersion下载完成:7"); },
         "activity_success",
         {{"activity_name", "DownPatch"},
          {"activity_mode1", "F_RemoteVersion"},
          {"activity_param1", "F_RemoteVersion下载完成:7"}}},
        {[] { PatchHelper::ReportDownPatchFsmFail("RemoteCorePatch", "解析RemoteCorePatch文件错误"); },
         "activity_fail",
         {{"activity_name", "DownPatch"},
          {"activity_mode1", "RemoteCorePatch"},
          {"activity_param1", "解析RemoteCorePatch文件错误"}}},
        {[] { PatchHelper::ReporEnterDownPatchFsm("F_DownPatchRes"); },
         "activity_enter",
         {{"activity_name", "DownPatch"}, {"activity_mode1", "F_DownPatchRes"}}},
        {[] { PatchHelper::ReportCoverPatchSuccess(true); },
         "activity_success",
         {{"activity_name", "CoverPatch"}, {"activity_mode1", "CoreRes"}}},
        {[] { PatchHelper::ReportCoverPatchSuccess(false); },
         "activity_success",
         {{"activity_name", "CoverPatch"}, {"activity_mode1", "CommonRes"}}},
        {[] { PatchHelper::ReportCoverPatch(false); },
         "activity_start",
         {{"activity_name", "CoverPatch"}, {"activity_mode1", "CommonRes"}}},
        {[] { PatchHelper::ReportCoverPatchFail(true, "bad"); },
         "activity_fail",
         {{"activity_name", "CoverPatch"}, {"activity_mode1", "CoreRes"}, {"activity_param1", "bad"}}},
        {[] { PatchHelper::ReportCoverPatchEnter(); }, "activity_enter", {{"activity_name", "CoverPatch"}}},
    };
    // Sent in one go, so that a value left over from the report before would show.
    for (const auto& c : cases) c.send();
    const auto sent = Reports();
    // Fatal, because the loop pairs both lists by index and would read past the end if a report
    // were missing.
    ASSERT_EQ(sent.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].key, cases[i].key);
        // Both sides are copied so that they can be adjusted before whole objects are compared; a
        // property too many fails just as a missing one does.
        nlohmann::json expected = cases[i].properties, body = sent[i].body;
        expected["game_name"] = "demo";
        body.erase("mode_name");  // the bridge's own, from the current game mode
        EXPECT_EQ(body, expected);
    }
    // The comparison adds 0 or 1 per line. The table calls ReportCoverPatchSuccess twice, once per
    // flag value, hence 2.
    int plain = 0;
    for (const auto& line : log->Lines()) plain += line.text == "1111111";
    EXPECT_EQ(plain, 2) << "one plain engine line per cover success";
}

TEST_F(PatchHelperTest, ProgressMessagesGoOutBeforeTheirReportsWithTheSameRecord) {
    AddReports();
    auto info = std::make_shared<DownPatchInfo>();
    info->TotalCount = 12;
    // The raw pointer is kept only to compare identity, and the number of reports sent so far is
    // taken while the message is being handled, which is what reveals the order.
    struct Seen {
        std::string name;
        const DownPatchInfo* record;
        size_t reportsBefore;
    };
    std::vector<Seen> seen;
    for (const char* name : {PathEvent::PatchEvent_SendDownSumCount, PathEvent::PatchEvent_DownOverUpdate}) {
        GameFramework::MsgDispatcher::AddEventListener(
            name, {this, name, [&, name](const GameFramework::MsgArgs& args) {
                       // A fatal assertion leaves only this handler, not the test; the entry it
                       // then fails to add shows up in the size check further down.
                       ASSERT_EQ(args.size(), 1u);
                       const auto* record = args.Get<std::shared_ptr<DownPatchInfo>>(0);
                       ASSERT_NE(record, nullptr);
                       seen.push_back({name, record->get(), Reports().size()});
                   }});
    }
    PatchHelper::ReportDownSumCount(info);
    info->DownCount = 1;
    PatchHelper::ReportDownOver("a", info);
    info->DownCount = 2;
    PatchHelper::ReportDownOver("b", info);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "PatchEvent_SendDownSumCount");
    EXPECT_EQ(seen[1].name, "PatchEvent_DownOverUpdate");
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].record, info.get()) << "one record, updated in place";
        // Three sends give 0, 1 and 2 here: the first message finds no report yet, the second only
        // the one of the sum count. If a report went out ahead of its message, each number would
        // be one higher.
        EXPECT_EQ(seen[i].reportsBefore, i) << "the message precedes its report";
    }
    EXPECT_EQ(Reports().back().Text("gameres_name"), "b");
}

// AddReports is deliberately not called: the report must still arrive as a single onNewEvent call
// with its value and the game's name.
TEST_F(PatchHelperTest, WithoutTheBridgeComponentReportsStillReachTheDevice) {
    PatchHelper::ReporDownPatchFsmSuccess("RemoteCorePatch", "不需要下载");
    const auto sent = Reports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Text("activity_param1"), "不需要下载");
    EXPECT_EQ(sent[0].Text("game_name"), "demo");
}

}  // namespace
}  // namespace PatchTests
