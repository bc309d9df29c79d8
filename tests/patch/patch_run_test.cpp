// Whole patch runs against the packer's content on the loopback server: the local read, the version
// record and the remote manifests with their branches, results, reports and log lines, and the faults that
// must still end a run with exactly one completion event.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "framework/files/file_crypto.h"
#include "framework/net/web_request_manager.h"
#include "framework/settings/user_data_prefs.h"
#include "patch/patch_helper.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

using GameFramework::FileCrypto;

// Drives whole patch runs through the helpers of the base fixture. SetUp publishes the content
// first; a test then changes sandbox files, served files or faults and calls RunToEnd. What came
// with the completion event is read from `codes`, `senders` and `seen`, while the sandbox, the
// request counts and the registered machines are looked at after the run. These and the log can
// outlive a run, so a test with several runs must clear what it compares, or measure differences.
class PatchRunTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Publish();
    }
    std::string CorePath() const { return "cdn/core/7/ABFiles.txt"; }
    std::string CommonPath() const { return "cdn/common/ABFiles.txt"; }
    // The snapshot of the first completion event since `seen` was last cleared. It is the newest
    // run's only if the test cleared `seen` before that run. With no event recorded, `at` throws
    // and the test fails instead of reading past the end.
    const Snapshot& End() const { return seen.at(0); }
    // Builds the enter line without its colour tag and "[Fsm:]" mark, so the result is a piece to
    // search for within a logged text, not a whole line to compare with.
    std::string EnterLine(const char* state) const {
        return std::string("Enter 'CommonGameModule.Patch.") + state + "' procedure.";
    }
    // The states entered, in order, by their enter lines.
    std::vector<std::string> Entered() const {
        std::vector<std::string> found;
        // The prefix reaches up to the state's name and includes the colour tag, so leave lines
        // and other texts that merely mention a state are passed over. A change to the machine's
        // enter line must be repeated here, or the list comes out empty.
        const std::string prefix = "<color=#4688BC>[Fsm:]Enter 'CommonGameModule.Patch.";
        for (const auto& line : log->Lines()) {
            const auto at = line.text.find(prefix);
            if (at == std::string::npos) continue;
            const auto begin = at + prefix.size();
            // Takes the text from the end of the prefix to the next quote: "...Patch.F_EnterGame'
            // procedure." gives "F_EnterGame".
            found.push_back(line.text.substr(begin, line.text.find('\'', begin) - begin));
        }
        return found;
    }
};

// The reference run: an empty sandbox apart from one temp cache record, with core version 7 and
// common version 3 on the server. Both manifests are fetched, the packages downloaded and
// everything covered, so the run passes through all the states of both machines. Other tests
// change one input and look at where the path differs.
TEST_F(PatchRunTest, AV2RunOnAFreshInstallReadsFetchesAndEntersOnce) {
    // The record "x" matches no published package. It shows that staged records move into the main
    // cache and are pruned there: the final count is 3, not 4.
    WriteSandbox(
        "Temp/PatchCache.Cache",
        R"([{"EName":"x","ObfuscatorName":"x1","MD5":"m","Size":1,"Version":1,"IsEncrypAB":false}])");
    const auto manager = RunToEnd(PatchProcess::V2);

    // Comparing the whole vector checks two things at once: the code, and that exactly one event
    // was raised. A second event would make the vector longer and fail here.
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(senders, std::vector<const PatchManager*>{manager.get()});
    EXPECT_EQ(Entered(),
              (std::vector<std::string>{"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_GetRemoteCorePatch",
                                        "F_DownPatchRes", "F_GetRemoteCommonPatch", "F_DownPatchOver",
                                        "F_CoverPatchInfo", "F_EnterGame"}));
    // What the run held when it ended.
    const Snapshot& end = End();
    EXPECT_EQ(end.cover, ErrorCode::None);
    EXPECT_EQ(end.down, ErrorCode::None);
    EXPECT_EQ(end.remote.ClientVersion, manager->RemoteVersion.ClientVersion);
    EXPECT_EQ(end.remote.CoreResVersion, 7);
    EXPECT_EQ(end.remote.CommonResVersion, 3);
    // An ASSERT, because the following lines dereference these pointers; a missing manifest then
    // ends the test instead of crashing the whole test program.
    ASSERT_TRUE(end.app && end.tempCore && end.common);
    EXPECT_EQ(end.app->DicPatchInfo().size(), 3u);  // two packages and the game manifest package
    EXPECT_EQ(end.core, end.tempCore) << "the staged core manifest is covered";
    EXPECT_EQ(end.tempCore->ResourceVersion, 7);
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / CorePath())) << "the fetched text is covered";
    EXPECT_EQ(end.tempCoreTxt, "") << "moved into the cover";
    EXPECT_EQ(end.common->ResourceVersion, 3) << "taken over from the server when the sandbox has none";
    EXPECT_EQ(end.cache->Count(), 3u) << "the three downloaded packages; the stale record is pruned";
    EXPECT_EQ(end.tempCache->Count(), 0u) << "its records moved into the main cache, its file is deleted";
    EXPECT_FALSE(end.downFsm) << "the download machine ends before the cover machine starts";
    EXPECT_TRUE(end.coverFsm) << "the handler runs before the cover machine is torn down";

    // From here on the state after the run is checked, when the end of the run has already torn
    // down its machines and dropped the staged data. The snapshot above was taken earlier, inside
    // the event.
    EXPECT_EQ(PatchHelper::ResWebUrl, http->Url("cdn/core/7/"));
    EXPECT_EQ(ReadSandbox("Temp/Common.fest"), Read(server() / CommonPath()));
    EXPECT_FALSE(SandboxHas("Temp/PatchCache.Cache")) << "the run's end deletes the loaded temp cache";
    EXPECT_FALSE(HasCoverFsm() || HasDownFsm());
    EXPECT_FALSE(manager->TempPatchCache || manager->TempCorePatchManifest);
    EXPECT_EQ(manager->TempCorePatchTxt, "");
    EXPECT_EQ(http->RequestCount(VersionPath()), 1);
    EXPECT_EQ(http->RequestCount(CorePath()), 1);
    EXPECT_EQ(http->RequestCount(CommonPath()), 1);

    EXPECT_EQ(
        ActivityReports(),
        (std::vector<std::string>{
            "activity_success:DownPatch/F_RemoteVersion/F_RemoteVersion下载完成:7",
            "activity_success:DownPatch/RemoteCorePatch/下载成功",
            "activity_success:DownPatch/DownPatchRes/3", "activity_success:DownPatch/DownPatchRes/下载完成",
            "activity_success:DownPatch/RemoteCommonPatch/下载完成", "activity_success:CoverPatch/CoreRes/",
            "activity_success:CoverPatch/CommonRes/"}));
    for (const char* line :
         {"PatchSystem:读取StreamingPatchManifest完成", "PatchSystem:沙盒核心资源补丁清单读取完成---清单为空",
          "PatchSystem:沙盒Common资源补丁清单读取完成---清单为空",
          "PatchSystem:Temp核心资源补丁清单读取完成---清单为空",
          "PatchSystem:Temp Common资源补丁清单读取完成---清单为空", "PatchSystem:准备拉取服务器Core补丁清单",
          "准备拉取服务器图库补丁清单", "PatchSystem:当前公共库补丁清单为Null",
          "PatchSystem:使用Temp目录的补丁清单", "PatchSystem：静默下载完成",
          "PatchSystem：资源流程采取V2，强制更新资源", "CoverPatch"})
        EXPECT_TRUE(HasPatchLine(line)) << line;
    EXPECT_TRUE(HasPatchLine("AppVersionInfoURL:" + http->Url(VersionPath())));
    EXPECT_TRUE(HasPatchLine("RemoteCorePatch" + http->Url(CorePath())));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Leave 'CommonGameModule.Patch.F_EnterGame' procedure."));
    EXPECT_EQ(CountLines(LogLevel::Info, manifests + "Temp/Common.fest"), 0);
    // Equality with the whole text, at whatever level, is what counts here: a line that has the
    // path behind some prefix does not set the flag. The check before it rules out the Info level.
    bool pathLine = false;
    for (const auto& line : log->Lines()) pathLine |= line.text == manifests + "Temp/Common.fest";
    EXPECT_TRUE(pathLine) << "the staged common manifest's path as a plain engine line";
    EXPECT_LT(LineIndex("PatchSystem：静默下载完成"), LineIndex(EnterLine("F_CoverPatchInfo")));
}

// Runs that never pass V1 still make the fetched common manifest current: the next one fetches no manifest.
TEST_F(PatchRunTest, ASecondV2RunFetchesNeitherManifestAgain) {
    // This run leaves core 7 and common 3 in the sandbox, the same versions the server's record
    // names, which is why the second run finds nothing newer.
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(ReadSandbox("Common.fest"), Read(server() / CommonPath()));
    ForgetRuns();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    // The counts add up over both runs, so 1 is the first run's request and the second run added
    // none.
    EXPECT_EQ(http->RequestCount(CorePath()), 1);
    EXPECT_EQ(http->RequestCount(CommonPath()), 1);
}

// With no version record there is nothing to compare manifests against, so the download machine
// goes from F_RemoteVersion straight to F_DownPatchOver. The cover machine is not started, and
// nothing staged is touched.
TEST_F(PatchRunTest, AV2RunWhoseVersionRequestFailsEndsOnceWithCodeZeroAndKeepsTheTempCache) {
    // An empty but readable cache. Its content does not matter; whether the file still exists
    // afterwards tells if the run's end deleted it.
    WriteSandbox("Temp/PatchCache.Cache", "[]");
    http->SetFault(VersionPath(), {.status = 404});
    RunToEnd(PatchProcess::V2);

    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(End().down, ErrorCode::HttpError);
    EXPECT_FALSE(End().downFsm) << "the download machine is gone before the event";
    EXPECT_TRUE(End().coverFsm) << "the cover machine never ran; the launcher destroys it";
    EXPECT_TRUE(SandboxHas("Temp/PatchCache.Cache")) << "the next run's download resumes from it";
    EXPECT_TRUE(HasWarning("PatchSystem：资源下载发生错误,不进行V2后续流程：HttpError"));
    EXPECT_LT(LineIndex("PatchSystem：静默下载完成"), LineIndex("PatchSystem：资源下载发生错误"));
    // The URL follows the error text without a separator, so the expected line is a plain
    // concatenation.
    EXPECT_TRUE(HasPatchLine("PatchSystem:The requested URL returned error: 404" + http->Url(VersionPath())));
    // A failure is reported as one.
    EXPECT_EQ(
        ActivityReports(),
        std::vector<std::string>{"activity_fail:DownPatch/CommonGameModule.Patch.F_RemoteVersion/HttpError"});
    EXPECT_EQ(Entered(),
              (std::vector<std::string>{"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_DownPatchOver"}));
    EXPECT_TRUE(HasCoverFsm() && !HasDownFsm());
}

// Serves one version text after another, from unreadable ones to records without a common patch.
// Unreadable texts end the run with code 0, while a record that merely offers no common patch
// still lets the run cover and enter with code 1.
TEST_F(PatchRunTest, TheVersionRecordDecidesTheResultOfTheDownloadSide) {
    struct Case {
        const char* what;
        std::string text;
        ErrorCode down;
        int code;
        std::string report;
        const char* logged = nullptr;  // the reader's error, after "PatchSystem:"
    };
    // The arguments of Record are the core and the common version. Core 7 equals the sandbox
    // manifest written in the loop, so no case fetches a core manifest; common 0 and common -1
    // both mean that there is no common patch.
    const std::string withCore7 = Record(7, 0).dump(), commonMinus = Record(7, -1).dump();
    const std::vector<Case> cases = {
        {"null", "null", ErrorCode::AppVersionNull, 0,
         "activity_fail:DownPatch/CommonGameModule.Patch.F_RemoteVersion/AppVersionNull"},
        {"empty", "", ErrorCode::AppVersionNull, 0,
         "activity_fail:DownPatch/CommonGameModule.Patch.F_RemoteVersion/AppVersionNull"},
        {"byte-order mark", "\xEF\xBB\xBF" + withCore7, ErrorCode::AppVersionReadException, 0,
         "activity_fail:DownPatch/CommonGameModule.Patch.F_RemoteVersion/AppVersionReadException",
         "a byte-order mark is not JSON"},
        {"not a record", "[1,2]", ErrorCode::AppVersionReadException, 0,
         "activity_fail:DownPatch/CommonGameModule.Patch.F_RemoteVersion/AppVersionReadException",
         "the version text is not an object"},
        // No common patch counts as success: the run covers and enters (with the sandbox core manifest).
        {"no common patch", withCore7, ErrorCode::IgnorePatch, 1,
         "activity_success:DownPatch/CommonGameModule.Patch.F_GetRemoteCommonPatch/IgnorePatch"},
        {"common version -1", commonMinus, ErrorCode::IgnorePatch, 1,
         "activity_success:DownPatch/CommonGameModule.Patch.F_GetRemoteCommonPatch/IgnorePatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetRuns();
        // Written anew for each case, so that the core side is up to date (7 against 7) and the
        // outcome depends on the version text alone.
        WriteSandbox("Mainfest.fest", "7|2024\n");
        http->AddFile(VersionPath(), c.text);
        RunToEnd(PatchProcess::V2);
        ASSERT_EQ(codes, std::vector<int>{c.code});
        EXPECT_EQ(End().down, c.down);
        const auto reports = ActivityReports();
        // Searches the whole list rather than one position, because the number of reports around
        // it differs: a failed version read has none before it, while an ignored common patch
        // comes after those of the version and core steps.
        EXPECT_NE(std::find(reports.begin(), reports.end(), c.report), reports.end())
            << testing::PrintToString(reports);
        EXPECT_EQ(HasCoverFsm(), c.code == 0) << "a failed download leaves the cover machine to the launcher";
        EXPECT_FALSE(HasDownFsm());
        if (c.down == ErrorCode::AppVersionNull || c.down == ErrorCode::AppVersionReadException) {
            EXPECT_EQ(End().remote.CoreResVersion, 0) << "a failed read keeps the previous (empty) record";
            EXPECT_FALSE(End().remote.ClientVersion);
        }
        if (c.logged) {
            EXPECT_TRUE(HasPatchLine(std::string("PatchSystem:") + c.logged));
        }
    }
}

// Both versions are 0 and the sandbox is empty, so there is neither a manifest to fetch nor one to
// use. The download result is IgnorePatch, as in the cases without a common patch, but those have
// a sandbox core manifest and end with code 1. Without any core manifest the code is 0.
TEST_F(PatchRunTest, AFreshInstallWithoutPatchesEndsWithCodeZeroThoughNothingFailed) {
    ServeVersion(Record(0, 0));
    const auto manager = RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(End().down, ErrorCode::IgnorePatch);
    EXPECT_EQ(End().cover, ErrorCode::None);
    EXPECT_EQ(http->RequestCount(CorePath()), 0);
    EXPECT_EQ(PatchHelper::ResWebUrl, http->Url("cdn/core/0/")) << "set even for version 0";
    const auto reports = ActivityReports();
    // Index 0 is the version step's report, so index 1 belongs to the core step, which reports
    // success with "不需要下载" though it requested nothing.
    EXPECT_EQ(reports.at(1), "activity_success:DownPatch/RemoteCorePatch/不需要下载");
}

// The server's core version is 7. A sandbox manifest at 7 or 8 is not older, so the machine goes
// on to the common manifest; at 6 it fetches. The last case has only a staged manifest at 9, which
// is fetched over all the same, because the comparison uses the covered manifest and not the
// staged one.
TEST_F(PatchRunTest, TheSandboxCoreVersionDecidesWhetherTheCoreManifestIsFetched) {
    struct Case {
        const char* sandbox;  // "Mainfest.fest" text, none when null
        const char* stagedOnly;
        bool fetched;
    };
    const std::vector<Case> cases = {
        {"7|x\n", nullptr, false},
        {"8|x\n", nullptr, false},
        {"6|x\n", nullptr, true},
        {nullptr, "9|x\n", true},  // a staged core manifest does not count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sandbox ? c.sandbox : c.stagedOnly);
        // A successful run leaves core 7 covered. Without this removal the last case would find
        // the manifest that the third one covered and would not fetch.
        std::filesystem::remove_all(manifests);
        if (c.sandbox) WriteSandbox("Mainfest.fest", c.sandbox);
        if (c.stagedOnly) WriteSandbox("Temp/Mainfest.fest", c.stagedOnly);
        // Request counts keep growing over the cases, so each case is judged by the difference its
        // own run makes.
        const int before = http->RequestCount(CorePath());
        codes.clear();
        seen.clear();
        // Entered and HasPatchLine read the log from its start, so lines of the previous case
        // would shift the index used below and satisfy checks that this case should fail.
        log->Clear();
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(http->RequestCount(CorePath()) - before, c.fetched ? 1 : 0);
        EXPECT_EQ(HasPatchLine("PatchSystem:准备拉取服务器Core补丁清单"), c.fetched);
        // The first two entries are F_ReadLocalPatchInfo and F_RemoteVersion in either case; the
        // third is where the paths part.
        EXPECT_EQ(Entered().at(2), c.fetched ? "F_GetRemoteCorePatch" : "F_GetRemoteCommonPatch");
        EXPECT_EQ(codes, std::vector<int>{1});
    }
}

// The same rule for the common manifest, with the server at 5: sandbox versions 5 and 6 stay, 4 is
// replaced. The core side fetches normally in each case, as the sandbox holds no core manifest, so
// the runs end with code 1 whether or not the common one is fetched.
TEST_F(PatchRunTest, TheSandboxCommonVersionDecidesWhetherTheCommonManifestIsFetched) {
    // Remote common version 5 (the published manifest rewritten to match).
    ServeVersion(Record(7, 5));
    const std::string remoteCommon = "5|2024\nui/common.pelmor3d|c0|0123456789abcdef0123456789abcdef|3\n";
    http->AddFile(CommonPath(), remoteCommon);
    struct Case {
        const char* sandbox;
        bool fetched;
    };
    for (const Case& c : {Case{"5|x\n", false}, Case{"6|x\n", false}, Case{"4|x\n", true}}) {
        SCOPED_TRACE(c.sandbox);
        std::filesystem::remove_all(manifests);
        WriteSandbox("Common.fest", c.sandbox);
        // Staged at version 1, below each sandbox version, so it is not covered by itself. It
        // serves as a marker: the old text remains when nothing is fetched and gives way to the
        // served text when something is.
        WriteSandbox("Temp/Common.fest", "1|old\n");
        const int before = http->RequestCount(CommonPath());
        ForgetRuns();
        RunToEnd(PatchProcess::V2);
        ASSERT_EQ(codes, std::vector<int>{1});
        EXPECT_EQ(http->RequestCount(CommonPath()) - before, c.fetched ? 1 : 0);
        // Skipping the fetch is no error: unlike a record without a common patch, which gives
        // IgnorePatch, an up-to-date common manifest leaves the result at None. The version
        // expected next comes from std::stoi, which stops at the separator, so "6|x" yields 6.
        EXPECT_EQ(End().down, ErrorCode::None);
        // A fetched manifest is staged and covered in the same run; otherwise the sandbox one stays.
        EXPECT_EQ(End().common->ResourceVersion, c.fetched ? 5 : std::stoi(c.sandbox));
        EXPECT_EQ(ReadSandbox("Temp/Common.fest"), c.fetched ? remoteCommon : "1|old\n");
        EXPECT_EQ(End().tempCommon->ResourceVersion, c.fetched ? 5 : 1);
        EXPECT_EQ(ReadSandbox("Common.fest"), c.fetched ? remoteCommon : c.sandbox);
        EXPECT_EQ(HasPatchLine("PatchSystem:CommonPatch为空 或者版本比本地的小"), !c.fetched);
        const auto reports = ActivityReports();
        const std::string expected = c.fetched ? "activity_success:DownPatch/RemoteCommonPatch/下载完成"
                                               : "activity_success:DownPatch/RemoteCommonPatch/不需要下载";
        EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end());
        EXPECT_FALSE(HasPatchLine("PatchSystem:当前公共库补丁清单为Null"));
    }
}

// An empty body is a valid answer for the common manifest, unlike for the core manifest, where it
// fails the run. The staged file is emptied, no common manifest results, and the run still ends
// with code 1.
TEST_F(PatchRunTest, AnEmptyCommonManifestIsStagedButGivesNoCommonManifest) {
    http->AddFile(CommonPath(), "");
    WriteSandbox("Temp/Common.fest", "1|old\n");
    RunToEnd(PatchProcess::V2);
    EXPECT_TRUE(SandboxHas("Temp/Common.fest"));
    EXPECT_EQ(ReadSandbox("Temp/Common.fest"), "");
    EXPECT_EQ(End().down, ErrorCode::None);
    EXPECT_TRUE(HasPatchLine("PatchSystem:当前公共库补丁清单为Null"));
    EXPECT_FALSE(HasPatchLine("PatchSystem:使用Temp目录的补丁清单"));
    // The server's empty list replaces what was staged, and so nothing is covered.
    EXPECT_FALSE(End().common);
    EXPECT_FALSE(SandboxHas("Common.fest"));
    // In a full run the CommonRes report is the last one. Here the list ends with CoreRes, which
    // shows that covering the common side was skipped and not merely left without effect.
    EXPECT_EQ(ActivityReports().back(), "activity_success:CoverPatch/CoreRes/");
    EXPECT_EQ(codes, std::vector<int>{1});
}

TEST_F(PatchRunTest, TheCommonManifestsFailuresEndTheDownloadSide) {
    // The failing status, not a whole Fault: GCC at -O3 takes the copies of a Fault's strings in this
    // table for uninitialised (a false positive that -Werror turns into a failed Release build).
    struct Case {
        const char* what;
        int status;
        // The body to serve. When absent, the request is made to fail with `status` instead;
        // `status` is not used when a body is given.
        std::optional<std::string> body;
        ErrorCode down;
    };
    // The two bodies break different rules: "ten" stands where an entry needs a number, and the
    // third body names "a" twice. Either one makes the whole manifest unreadable; no part of it is
    // kept.
    const std::vector<Case> cases = {
        {"request fails", 500, std::nullopt, ErrorCode::HttpError},
        {"does not parse", 0, "3|x\na|a1|m|ten\n", ErrorCode::CommonPatchReadException},
        {"repeated name", 0, "3|x\na|a1|m|1\na|a2|m|1\n", ErrorCode::CommonPatchReadException},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetRuns();
        WriteSandbox("Temp/Common.fest", "1|old\n");
        // Removes the 500 that the first case set on this path, so that the later cases are
        // answered with their bodies.
        http->ClearFaults();
        if (c.body)
            http->AddFile(CommonPath(), *c.body);
        else
            http->SetFault(CommonPath(), {.status = c.status});
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_EQ(End().down, c.down);
        // The core side succeeded here, yet the failed download ends the run before the cover, so
        // the staged version 1 does not become the common manifest either.
        EXPECT_FALSE(End().common);
        // A manifest that does not parse is not staged: every later run would fail reading it.
        EXPECT_EQ(ReadSandbox("Temp/Common.fest"), "1|old\n");
        EXPECT_EQ(
            ActivityReports().back(),
            "activity_fail:DownPatch/CommonGameModule.Patch.F_GetRemoteCommonPatch/" + ToString(c.down));
        if (c.body) {
            EXPECT_TRUE(log->Contains(LogLevel::Warning, "PatchSystem:解析CommonPatch文件发送错误"));
        } else {
            EXPECT_TRUE(
                HasPatchLine("PatchSystem:The requested URL returned error: 500" + http->Url(CommonPath())));
        }
    }
}

// Runs each way the core manifest can fail, then repeats the run on the same sandbox with a
// healthy server. The first run must not leave anything that spoils the second, and older staged
// data must not be covered in place of the manifest that failed.
TEST_F(PatchRunTest, AFailedCoreManifestEndsTheRunWithCodeZeroCoversNothingAndARerunIsClean) {
    // Staged at 5, below the record's 7, and covered by no run: the failing one covers nothing,
    // and the healthy one covers version 7.
    const std::string staged = "5|staged\nold|o1|m|1\n";
    // Read before the first case replaces the served file, so that it can be put back for each
    // second run.
    const std::string good = Read(server() / CorePath());
    const std::string parseFailure = "activity_fail:DownPatch/RemoteCorePatch/解析RemoteCorePatch文件错误";
    struct Case {
        const char* what;
        std::optional<std::string> body;
        std::string report;
        // The warning expected in the log. Rows that leave it out take the general parse message,
        // two name the version that was too low, and the failed request has null because no such
        // warning is looked for.
        const char* warning = "PatchSystem:解析RemoteCorePatch文件发送错误";
    };
    // Readable is not enough: "6|x" parses well, but 6 is below the 7 that the version record
    // promised, so it counts as a bad manifest. The empty body fails by the same comparison, as
    // its warning shows.
    const std::vector<Case> cases = {
        {"request fails", std::nullopt,
         "activity_fail:DownPatch/RemoteCorePatch/The requested URL returned error: 404" +
             http->Url(CorePath()),
         nullptr},
        {"does not parse", "seven|x\n", parseFailure},
        {"empty body", "", parseFailure, "below the version record's 7"},
        {"HTML body", "<html><body>Not here</body></html>\n", parseFailure},
        {"a package named twice", "7|x\na|a1|m|1|7\na|a2|m|1|7\n", parseFailure},
        {"an older version", "6|x\na|a1|m|1|6\n", parseFailure,
         "has version 6, below the version record's 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ended with a successful run, which left core 7 and its packages
        // behind. With those still there, this case would not request the core manifest at all and
        // its fault would go unnoticed.
        std::filesystem::remove_all(manifests);
        std::filesystem::remove_all(packages);
        ForgetRuns();
        WriteSandbox("Temp/Mainfest.fest", staged);
        http->ClearFaults();
        if (c.body)
            http->AddFile(CorePath(), *c.body);
        else
            http->SetFault(CorePath(), {.status = 404});
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_FALSE(End().core) << "nothing is covered";
        // The common manifest is still requested after the core failure, but neither one is
        // covered: a run whose core side failed changes no current manifest.
        EXPECT_FALSE(SandboxHas("Mainfest.fest") || SandboxHas("Common.fest"));
        const auto reports = ActivityReports();
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports[1], c.report);
        // Position 3 is F_DownPatchRes in a normal run. After a core failure the machine skips the
        // packages and goes to the common manifest.
        EXPECT_EQ(Entered().at(3), "F_GetRemoteCommonPatch") << "no download step";
        if (c.warning) {
            EXPECT_TRUE(log->Contains(LogLevel::Warning, c.warning));
        }
        // The same sandbox against the healthy server: a clean run.
        http->AddFile(CorePath(), good);
        http->ClearFaults();
        // Only the records of the failed run are dropped here. The sandbox stays as that run left
        // it, which is the point of the second run.
        ForgetRuns();
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{1});
        ASSERT_TRUE(End().core);
        EXPECT_EQ(End().core->ResourceVersion, 7);
        EXPECT_EQ(ReadSandbox("Mainfest.fest"), good);
    }
}

// A version record or manifest longer than the web requests' limit fails with its URL, never filling memory.
TEST_F(PatchRunTest, ABodyPastTheResponseLimitFailsTheRunWithALineNamingIt) {
    struct Case {
        const char* what;
        std::string path;
        ErrorCode down;
    };
    // The padding alone is twice the limit of 4096 set below, so a padded body exceeds it however
    // short the healthy text is.
    const std::string padding(8192, ' ');
    // The core manifest's row expects None although its run fails too: a core failure shows in the
    // code and in its report, not in the download result. The other two failures are stored there
    // as HttpError.
    for (const auto& c : {Case{"version record", VersionPath(), ErrorCode::HttpError},
                          Case{"core manifest", CorePath(), ErrorCode::None},
                          Case{"common manifest", CommonPath(), ErrorCode::HttpError}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(manifests);
        ForgetRuns();
        const std::string healthy = Read(server() / c.path);
        http->AddFile(c.path, healthy + padding);
        // Set before the run starts. The version record itself has to stay below 4096 bytes, or
        // the two later cases would fail at the version step and not at their own request.
        GameFramework::WebRequestManager::Instance()->SetMaxResponseBytes(4096);
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_EQ(End().down, c.down);
        EXPECT_TRUE(
            log->Contains(LogLevel::Info, "the body of " + http->Url(c.path) + " exceeds 4096 bytes"));
        EXPECT_FALSE(SandboxHas("Mainfest.fest")) << "nothing is covered";
        // Puts the healthy file back, so that the next case meets just its own oversized body.
        http->AddFile(c.path, healthy);
    }
}

// The release form: the app's and the core manifest are enciphered, the common one is always plain.
TEST_F(PatchRunTest, AReleaseBuildDecipheresTheAppAndCoreManifestsButNotTheCommonOne) {
    // Both sides have to agree: the content is published again with enciphered manifests, and
    // IsReleaseAB makes the client decipher them. Changing one without the other would make the
    // manifests unreadable.
    description["encipherManifests"] = true;
    Publish();
    GameFramework::AppSetting::IsReleaseAB = true;
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    ASSERT_TRUE(End().app && End().tempCore && End().common);
    EXPECT_EQ(End().tempCore->DicPatchInfo().size(), 3u);
    EXPECT_TRUE(End().tempCore->IsEncrypAB);
    EXPECT_EQ(ReadSandbox("Mainfest.fest"),
              GameFramework::FileManager::Instance().DecryptString(Read(server() / CorePath())))
        << "the deciphered text is covered";
    EXPECT_EQ(End().common->ResourceVersion, 3);

    // A plain core manifest cannot be deciphered: a bad manifest, and the run fails.
    codes.clear();
    // The snapshots, and below them the host's recorded calls, are emptied because End and the
    // report index would otherwise pick up the first, successful run.
    seen.clear();
    host->ClearCalls();
    std::filesystem::remove_all(manifests);  // the first run covered version 7
    // Version 7 would satisfy the version record if the text were read as it stands, so the
    // failure comes from deciphering and not from the version check.
    http->AddFile(CorePath(), "7|x\n");
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(ActivityReports().at(1), "activity_fail:DownPatch/RemoteCorePatch/解析RemoteCorePatch文件错误");
}

TEST_F(PatchRunTest, TheDeviceAuthorizationValueSelectsTheTestVersionFile) {
    // The preferences are initialised before the value is stored, and both happen before the run,
    // which chooses the version file when it makes its request.
    GameFramework::UserDataPrefs::OnInit();
    GameFramework::UserDataPrefs::SetInt("DeviceAuthorization", 1);
    http->AddFile("version/com.example.demo/1.2.0/AppVersionInfo_test.txt", Record(7, 3).dump());
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(http->RequestCount("version/com.example.demo/1.2.0/AppVersionInfo_test.txt"), 1);
    // The published version file is still being served, so a count of 0 shows that the run chose
    // the other file and did not merely fall back to it.
    EXPECT_EQ(http->RequestCount(VersionPath()), 0);
    EXPECT_EQ(codes, std::vector<int>{1});
}

TEST_F(PatchRunTest, AVersionRecordWithoutCommonFolderFetchesTheCommonManifestFromTheRoot) {
    auto record = Record(7, 3);
    // Without this key the folder part of the address drops out: the request goes to
    // cdn/ABFiles.txt instead of cdn/common/ABFiles.txt.
    record.erase("CommonResURL");
    ServeVersion(record);
    http->AddFile("cdn/ABFiles.txt", "3|root\n");
    RunToEnd(PatchProcess::V2);
    EXPECT_FALSE(End().remote.CommonResURL);
    EXPECT_EQ(http->RequestCount("cdn/ABFiles.txt"), 1);
    // The published common manifest also has version 3, so the version could not tell which file
    // was read; the word "root" after it can.
    EXPECT_EQ(End().common->ResourceVersionData, "root");
}

TEST_F(PatchRunTest, TheLocalReadLoadsEverySandboxFileIntoTheManager) {
    TestSupport::WriteTestFile(packages + "a1", "a's bytes");  // written before the cache that records it
    // Each manifest carries a different word after its version, so a file loaded into the wrong
    // member of the manager shows up in the checks below.
    WriteSandbox("Mainfest.fest", "7|core\na|a1|ma|1\n");
    WriteSandbox("Common.fest", "3|common\nc|c1|mc|1\n");
    // Staged at the sandbox versions: read, but nothing to cover.
    WriteSandbox("Temp/Mainfest.fest", "7|tcore\n");
    WriteSandbox("Temp/Common.fest", "3|tcommon\n");
    WriteSandbox(
        "PatchCache.Cache",
        R"([{"EName":"a","ObfuscatorName":"a1","MD5":"ma","Size":1,"Version":7,"IsEncrypAB":true}])");
    WriteSandbox("Temp/PatchCache.Cache", "[]");
    // Sandbox and server agree on 7 and 3. The run therefore replaces nothing, and the snapshot
    // shows the local files as they were read.
    ServeVersion(Record(7, 3));  // both up to date: nothing fetched after the version
    RunToEnd(PatchProcess::V2);
    const Snapshot& end = End();
    // The temp cache is expected too, although its file holds an empty list: a readable cache
    // without records is an object with a count of 0, not null.
    ASSERT_TRUE(end.core && end.common && end.tempCore && end.tempCommon && end.cache && end.tempCache);
    EXPECT_EQ(end.core->ResourceVersionData, "core");
    EXPECT_EQ(end.common->ResourceVersionData, "common");
    EXPECT_EQ(end.tempCore->ResourceVersionData, "tcore");
    EXPECT_EQ(end.tempCommon->ResourceVersionData, "tcommon");
    EXPECT_EQ(end.tempCoreTxt, "7|tcore\n");
    EXPECT_EQ(end.tempCommonTxt, "3|tcommon\n");
    // The record survives the run because its package file was written and the core manifest lists
    // it. Find looks it up by its MD5 value "ma", not by its name.
    ASSERT_EQ(end.cache->Count(), 1u);
    EXPECT_TRUE(end.cache->Find("ma")->IsEncrypAB);
    EXPECT_EQ(http->RequestCount(CorePath()) + http->RequestCount(CommonPath()), 0);
    for (const char* line :
         {"PatchSystem:沙盒核心资源补丁清单读取完成", "PatchSystem:沙盒Common资源补丁清单读取完成",
          "PatchSystem:Temp核心资源补丁清单读取完成", "PatchSystem:Temp Common资源补丁清单读取完成"})
        EXPECT_TRUE(HasPatchLine(line)) << line;
    EXPECT_EQ(codes, std::vector<int>{1});
}

// The cache only records what is already on disk, so losing it costs a new download and not the
// run. The three packages are fetched again and their records form the new cache.
TEST_F(PatchRunTest, ADamagedCacheCountsAsEmptyAndTheRunGoesOn) {
    TestSupport::WriteTestFile(manifests + "PatchCache.Cache", "garbage, not enciphered");
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(End().cover, ErrorCode::None);
    EXPECT_EQ(End().cache->Count(), 3u) << "only the three packages of this run";
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "cannot be read and counts as empty"));
}

TEST_F(PatchRunTest, ALocalReadFailureEndsEveryRunWithOneCompletionEvent) {
    struct Case {
        const char* what;
        PatchProcess process;
        bool removeAppManifest;
        ErrorCode cover;
    };
    // Crosses both processes with both faults. A missing app manifest shows as HttpError though
    // the file is local, and an unreadable one as AppPatchManifestReadError. Both are stored as
    // the cover result, because the local read belongs to the cover machine.
    const std::vector<Case> cases = {
        {"V1, no app manifest", PatchProcess::V1, true, ErrorCode::HttpError},
        {"V2, no app manifest", PatchProcess::V2, true, ErrorCode::HttpError},
        {"V1, app manifest does not parse", PatchProcess::V1, false, ErrorCode::AppPatchManifestReadError},
        {"V2, app manifest does not parse", PatchProcess::V2, false, ErrorCode::AppPatchManifestReadError},
    };
    const auto appManifest = dataPath / "assets/Android/demo/ABFiles.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        codes.clear();
        seen.clear();
        log->Clear();
        std::filesystem::remove_all(manifests);
        WriteSandbox("Temp/PatchCache.Cache", "[]");
        // Two entries of one name: the app's manifest cannot be read (a sandbox one would count as absent).
        if (c.removeAppManifest)
            std::filesystem::remove(appManifest);
        else
            TestSupport::WriteTestFile(appManifest, "1|app\na|a1|m|1\na|a2|m|1\n");
        WriteSandbox("Mainfest.fest", "7|x\n");
        // Taken before the run, since the request count is not reset between the cases.
        const int versionRequests = http->RequestCount(VersionPath());

        RunToEnd(c.process);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_EQ(End().cover, c.cover);
        EXPECT_EQ(End().down, ErrorCode::None);
        EXPECT_EQ(http->RequestCount(VersionPath()), versionRequests)
            << "nothing fetched after a failed read";
        // V1 ends through F_EnterGame; V2 as a failed download does, its cover machine left to the launcher.
        EXPECT_EQ(HasCoverFsm(), c.process == PatchProcess::V2);
        // A V1 manager keeps its unused download machine, as after a successful V1 run, whereas V2
        // has removed it before the event.
        EXPECT_EQ(HasDownFsm(), c.process == PatchProcess::V1);
        if (c.removeAppManifest) {
            EXPECT_TRUE(HasWarning("PatchSystem:APP本地ABFile文件未找到"));
            // The app's manifest is null after either fault. A half-read one is not kept, although
            // the entry before the repeated name was well formed.
            EXPECT_FALSE(End().app);
            EXPECT_TRUE(SandboxHas("Temp/PatchCache.Cache")) << "failed before the temp cache was loaded";
        } else {
            EXPECT_TRUE(
                log->Contains(LogLevel::Warning, "PatchSystem:解析StreamingPatchManifest文件发送错误"));
            EXPECT_FALSE(End().app);
        }
        if (c.process == PatchProcess::V2) {
            EXPECT_FALSE(End().downFsm);
            EXPECT_EQ(Entered(), std::vector<std::string>{"F_ReadLocalPatchInfo"})
                << "the cover machine never runs";
            EXPECT_TRUE(SandboxHas("Temp/PatchCache.Cache")) << "the staged data stays for the next run";
        } else {
            EXPECT_EQ(Entered(), (std::vector<std::string>{"F_ReadLocalPatchInfo", "F_EnterGame"}));
        }
    }
}

// V1 works on local files alone: the cover machine reads, covers and enters, and the download
// machine is never started. The core manifest lists no packages, so there is no file to look for
// and the run succeeds.
TEST_F(PatchRunTest, AV1RunReadsCoversAndEntersWithoutTheNetwork) {
    WriteSandbox("Mainfest.fest", "7|core\n");
    WriteSandbox("Temp/PatchCache.Cache", "[]");
    const auto manager = RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(Entered(),
              (std::vector<std::string>{"F_ReadLocalPatchInfo", "F_CoverPatchInfo", "F_EnterGame"}));
    // Looks at the requests to the server as a whole, not at single paths, so a fetch from an
    // unexpected address would fail the test as well.
    EXPECT_EQ(http->AllRequests().size(), 0u);
    EXPECT_FALSE(SandboxHas("Temp/PatchCache.Cache"));
    EXPECT_FALSE(HasCoverFsm());
    EXPECT_TRUE(HasDownFsm()) << "the download machine of a V1 manager stays registered";
    EXPECT_TRUE(End().remote.CoreResVersion == 0 && !End().remote.ClientVersion) << "no version read in V1";
    // The V1 manager's download machine is still registered when the run is over, so the test
    // removes it itself.
    manager->DestroyAllFsm();
}

// A later pass cannot fetch: a package of the current core manifest that went is a failure naming it, never
// a success served from nowhere (the next first pass fetches it again).
TEST_F(PatchRunTest, AV1RunOverACorePackageThatWentFailsNamingIt) {
    // The manifest and the cache agree on the package "gone", but no such file is written. A cache
    // record alone must not count as proof that a package is there.
    WriteSandbox("Mainfest.fest", "7|core\ngone|gone7|mgone|10|7\n");
    WriteSandbox(
        "PatchCache.Cache",
        R"([{"EName":"gone","ObfuscatorName":"gone7","MD5":"mgone","Size":10,"Version":7,"IsEncrypAB":false}])");
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "the core package [gone] (gone7) of version 7 has no verified local file"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the core manifest is not answered by local files"));
}

// A V1 manager's download machine stages for a later run and raises nothing.
TEST_F(PatchRunTest, AV1BackgroundDownloadRaisesNothingAndDropsItsStagedDataFromMemory) {
    // The sandbox is at the server's core version 7, so the background download fetches no core
    // manifest. The staged one at 6 is older and is there to be dropped from memory.
    WriteSandbox("Mainfest.fest", "7|core\n");
    WriteSandbox("Temp/Mainfest.fest", "6|staged\n");
    const auto manager = RunToEnd(PatchProcess::V1);
    ASSERT_EQ(codes, std::vector<int>{1});
    WriteSandbox("Temp/PatchCache.Cache", "[]");
    // The V1 run has already ended and let go of its staged data, so a temp cache is loaded by
    // hand. Otherwise the later check that it was dropped would pass without showing anything.
    manager->TempPatchCache = PatchCache::LoadCache(manifests + "Temp/PatchCache.Cache");
    manager->StartBackDownPatch();
    // There is no completion event to wait for here, so the line that ends the download is the
    // signal.
    ASSERT_TRUE(StepUntilReal([&] { return HasPatchLine("PatchSystem：静默下载完成"); }));
    // Gives an event that comes late some more frames to appear; checking right after the log line
    // could miss it.
    StepFrames(20);
    EXPECT_EQ(codes, std::vector<int>{1}) << "no second event";
    EXPECT_FALSE(HasDownFsm());
    EXPECT_FALSE(manager->TempPatchCache || manager->TempCorePatchManifest || manager->TempCommonMainfest);
    EXPECT_EQ(manager->TempCorePatchTxt, "");
    EXPECT_TRUE(SandboxHas("Temp/PatchCache.Cache")) << "what it staged on disk stays for the next run";
    // The V1 run made no request, so this single one belongs to the background download.
    EXPECT_EQ(http->RequestCount(VersionPath()), 1);
    EXPECT_EQ(ReadSandbox("Temp/Common.fest"), Read(server() / CommonPath())) << "staged for the next V1 run";
}

// A completion handler that throws is logged; the other handlers still run and the run still ends once.
TEST_F(PatchRunTest, AThrowingCompletionHandlerNeitherRepeatsNorStopsTheEnd) {
    WriteSandbox("Mainfest.fest", "7|core\n");
    // Both processes must behave alike here, although they come to the event along different
    // paths: V1 starts with the cover machine and V2 with the download machine.
    for (PatchProcess process : {PatchProcess::V1, PatchProcess::V2}) {
        SCOPED_TRACE(ToString(process));
        codes.clear();
        seen.clear();
        // Written again in each round, because the end of the run deletes it. Its absence
        // afterwards proves that the clean-up behind the handlers was reached.
        WriteSandbox("Temp/PatchCache.Cache", "[]");
        struct Owner {
        } owner;
        int after = 0;
        // The manager is created by hand instead of through RunToEnd, because the handlers have to
        // be added before the run starts.
        auto manager = PatchManager::Create(http->Url("version"), process);
        // The throwing handler is added first, so that the second one is reached only if the event
        // goes on past the exception.
        manager->PatchUpdateOverEventHandler.Add(
            {&owner, "throws", [](const std::shared_ptr<PatchManager>&, const CoverPatchOverEventArgs&) {
                 throw std::runtime_error("boom");
             }});
        manager->PatchUpdateOverEventHandler.Add(
            {&owner, "after", [&](const std::shared_ptr<PatchManager>&, const CoverPatchOverEventArgs& e) {
                 ++after;
                 codes.push_back(e.Code);
             }});
        if (process == PatchProcess::V1)
            manager->CoverPatch();
        else
            manager->StartBackDownPatch();
        WaitForEnd();
        EXPECT_EQ(codes, std::vector<int>{1});
        EXPECT_EQ(after, 1);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "PatchUpdateOverEventHandler handler threw: boom"));
        EXPECT_EQ(manager->CoverPatchResult, ErrorCode::None) << "a handler's fault is no read error";
        EXPECT_FALSE(SandboxHas("Temp/PatchCache.Cache")) << "the end went on after the handler";
        EXPECT_FALSE(HasCoverFsm());
        // Removes the download machine that a V1 manager leaves registered, so that the V2 round
        // begins without it.
        manager->DestroyAllFsm();
    }
}

// An error of a state entered from another state's callback is that state's: the state whose callback
// made the change does not take it for its own read error, the fail path never runs on a machine that is
// gone, and the run still ends once. The error is injected where every state entry passes: its enter line.
TEST_F(PatchRunTest, ALaterStatesErrorIsNotBlamedOnTheStateThatChangedToIt) {
    struct Case {
        const char* what;
        PatchProcess process;
        const char* failingState;  // whose entry throws
        // The states entered up to and including the failing one. Nothing may follow it, not even
        // F_EnterGame or F_DownPatchOver, which the ordinary failures do pass through.
        std::vector<std::string> entered;
    };
    // F_CoverPatchInfo fails in two rows with different results: in V1 the cover machine is the
    // whole run, in V2 it starts after the download machine has ended. The two can be told apart
    // only by their process.
    const std::vector<Case> cases = {
        {"V1: after the local read",
         PatchProcess::V1,
         "F_CoverPatchInfo",
         {"F_ReadLocalPatchInfo", "F_CoverPatchInfo"}},
        {"V2: after the local read",
         PatchProcess::V2,
         "F_RemoteVersion",
         {"F_ReadLocalPatchInfo", "F_RemoteVersion"}},
        {"after the version record",
         PatchProcess::V2,
         "F_GetRemoteCorePatch",
         {"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_GetRemoteCorePatch"}},
        {"after the core manifest",
         PatchProcess::V2,
         "F_DownPatchRes",
         {"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_GetRemoteCorePatch", "F_DownPatchRes"}},
        {"after the common manifest",
         PatchProcess::V2,
         "F_DownPatchOver",
         {"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_GetRemoteCorePatch", "F_DownPatchRes",
          "F_GetRemoteCommonPatch", "F_DownPatchOver"}},
        // After the download machine is gone: the cover machine started from DownOver.
        {"in the cover machine",
         PatchProcess::V2,
         "F_CoverPatchInfo",
         {"F_ReadLocalPatchInfo", "F_RemoteVersion", "F_GetRemoteCorePatch", "F_DownPatchRes",
          "F_GetRemoteCommonPatch", "F_DownPatchOver", "F_CoverPatchInfo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetRuns();
        // Version 6 is below the server's 7, so a V2 run passes through F_GetRemoteCorePatch and
        // F_DownPatchRes, where some rows need their fault. At 7 those states would be skipped and
        // nothing would be thrown.
        WriteSandbox("Mainfest.fest", "6|core\n");
        WriteSandbox("Temp/PatchCache.Cache", "[]");
        const std::string line = EnterLine(c.failingState);
        bool thrown = false;
        // The sink is called while the enter line is being logged, so the exception rises inside
        // the state change, within the callback of the state before. `thrown` is set before the
        // throw, which limits the fault to one; a repeat would also hit lines logged while the
        // error is handled.
        const auto sink = Engine::Debug::AddSink([&](LogLevel, const std::string& text) {
            if (thrown || text.find(line) == std::string::npos) return;
            thrown = true;
            throw std::runtime_error("entry fault");
        });
        RunToEnd(c.process);
        // Removed before the first ASSERT. The sink refers to local variables of this loop, and an
        // early return would leave it registered with references to variables that are gone.
        Engine::Debug::RemoveSink(sink);
        ASSERT_TRUE(thrown);
        EXPECT_EQ(codes, std::vector<int>{0});
        // Not a read error of the state before, but a later pass's cover machine failed as a whole.
        const bool v1Cover =
            c.process == PatchProcess::V1 && std::string(c.failingState) == "F_CoverPatchInfo";
        EXPECT_EQ(End().cover, v1Cover ? ErrorCode::AppPatchManifestReadError : ErrorCode::None);
        // The failing entry is reached from the callback that reads the version record or the
        // common manifest. That callback handles its own read errors, and it must not store one of
        // those codes for a fault that came after a good read.
        EXPECT_EQ(End().down, ErrorCode::None) << "not AppVersionReadException nor CommonPatchReadException";
        EXPECT_TRUE(log->Contains(LogLevel::Error, "PatchSystem：the patch run stops on an error in "));
        EXPECT_TRUE(log->Contains(LogLevel::Error, ": entry fault"));
        // The failing state is part of the list, because its enter line is recorded although the
        // sink throws on it.
        EXPECT_EQ(Entered(), c.entered);
        for (const auto& report : ActivityReports())
            EXPECT_FALSE(report.starts_with("activity_fail")) << report;
        // An ordinary V2 download failure leaves the cover machine to the launcher. An aborted run
        // differs: both machines are gone, whichever of them the error struck.
        EXPECT_FALSE(HasCoverFsm() || HasDownFsm()) << "an aborted run leaves no machine behind";
        EXPECT_TRUE(SandboxHas("Temp/PatchCache.Cache")) << "the staged data stays for the next run";
    }
}

}  // namespace
}  // namespace PatchTests
