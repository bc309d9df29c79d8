// The patch run's failure paths, each shown by what a user gets: the run's code, what the sandbox holds
// and what a rerun does. Disk faults come from the file seam (tests/support/file_faults.h), server faults
// from the loopback server.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/download_manager.h"
#include "framework/settings/app_setting.h"
#include "patch/patch_cover_commit.h"
#include "tests/patch/patch_fixture.h"
#include "tests/support/file_faults.h"

namespace PatchTests {
namespace {

namespace fs = std::filesystem;
using Engine::FileOp;
using GameFramework::PatchManifest;
using TestSupport::FileFaults;

// Whole V2 runs against the packer's content: core 7 with three packages to fetch.
class DownloadFailureTest : public PatchTest {
protected:
    std::string CoreFolder(int version = 7) const { return "cdn/core/" + std::to_string(version) + "/"; }
    PatchManifest RemoteCore(int version = 7, const fs::path& root = {}) {
        return PatchManifest(Read((root.empty() ? server() : root) / (CoreFolder(version) + "ABFiles.txt")));
    }
    std::vector<std::string> CoreStored() {
        std::vector<std::string> found;
        const auto manifest = RemoteCore();
        for (const auto e : manifest.DicPatchInfo()) found.emplace_back(e.ObfuscatorName);
        return found;
    }
    int Requests(const std::string& stored, int version = 7) const {
        return http->RequestCount(CoreFolder(version) + stored);
    }
    std::shared_ptr<PatchCache> TempCache() {
        return PatchCache::LoadCache(PatchDefine::Path_TempPatchCashe());
    }
    std::shared_ptr<PatchCache> MainCache() { return PatchCache::LoadCache(PatchDefine::Path_PatchCashe()); }
    // What a clean run leaves in the sandbox, which is then emptied again; requests are counted from here.
    std::map<std::string, std::string> CleanRun() {
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{1});
        auto clean = Sandbox();
        fs::remove_all(manifests);
        fs::remove_all(packages);
        for (const auto& stored : CoreStored()) baseline[stored] = Requests(stored);
        ForgetRuns();
        return clean;
    }
    // Requests of a core package since the clean run.
    int Fetched(const std::string& stored) const {
        const auto it = baseline.find(stored);
        return Requests(stored) - (it == baseline.end() ? 0 : it->second);
    }
    void Rerun(int code) {
        ForgetRuns();
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{code}) << "the rerun";
    }
    std::map<std::string, int> baseline;  // requests of each core package by the end of the clean run
};

// A verified file that cannot be renamed into place is not a verified package: once, it is fetched again
// and the run completes; every time, the run fails without a record naming a file that is not there.
TEST_F(DownloadFailureTest, AVerifiedFileThatCannotBePutInPlaceIsNeitherRecordedNorCounted) {
    Publish();
    const auto clean = CleanRun();
    const std::string stored = CoreStored().at(0);
    {
        FileFaults faults;
        faults.Fail({.op = FileOp::Rename, .tail = "/" + stored, .times = 1});
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(faults.Failures(FileOp::Rename, "/" + stored), 1);
    }
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(Fetched(stored), 2) << "fetched again after the failed rename";
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "cannot be put in place"));
    EXPECT_EQ(Sandbox(), clean);

    fs::remove_all(manifests);
    fs::remove_all(packages);
    ForgetRuns();
    {
        FileFaults faults;
        faults.Fail({.op = FileOp::Rename, .tail = "/" + stored});
        RunToEnd(PatchProcess::V2);
    }
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_FALSE(fs::exists(packages + stored));
    EXPECT_FALSE(fs::exists(packages + stored + ".verify"));
    EXPECT_FALSE(SandboxHas("Mainfest.fest"));
    for (const auto& r : TempCache()->DicPatchInfo()) EXPECT_NE(r.ObfuscatorName, stored);
    Rerun(1);
    EXPECT_EQ(Sandbox(), clean);
}

// A new version of a package under its old stored name fails its check every time: the verified copy of the
// current version, which the main cache names, stays, and so does the current manifest.
TEST_F(DownloadFailureTest, AFailedCheckKeepsTheFileTheCurrentCacheNames) {
    Publish();
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    PublishHubVersion8();
    const auto old = RemoteCore(7), fresh = RemoteCore(8, out / "server8");
    const auto oldHub = old.Find("scene/hub.pelmor.pelmor3d"),
               newHub = fresh.Find("scene/hub.pelmor.pelmor3d");
    ASSERT_TRUE(oldHub && newHub);
    ASSERT_NE(oldHub->MD5, newHub->MD5);
    ASSERT_EQ(oldHub->ObfuscatorName, newHub->ObfuscatorName) << "the fixture needs one stored name";
    const std::string stored(newHub->ObfuscatorName);
    const std::string current = Read(packages + stored);
    http->SetFault(CoreFolder(8) + stored, {.corrupt = true});
    ForgetRuns();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(Requests(stored, 8), 3);
    ASSERT_TRUE(fs::exists(packages + stored)) << "the current version's verified copy";
    EXPECT_EQ(Read(packages + stored), current);
    EXPECT_TRUE(MainCache()->ContainsByMD5(*oldHub));
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / (CoreFolder(7) + "ABFiles.txt")));

    http->ClearFaults();
    Rerun(1);
    EXPECT_EQ(Read(packages + stored), Read(out / "server8" / (CoreFolder(8) + stored)));
}

// An entry of the same version as the app's copy is answered by the app: not fetched, and located there.
TEST_F(DownloadFailureTest, AnEntryOfTheAppsVersionIsNotFetchedAndTheAppsCopyAnswers) {
    description["core"]["packages"][0] = {{"name", "data/xrd.pelmor3d"}, {"version", 1}};
    Publish();
    const auto remote = RemoteCore();
    const auto entry = remote.Find("data/xrd.pelmor3d");
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->Version, 1);
    auto manager = RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    ASSERT_TRUE(seen.at(0).app);
    const auto app = seen.at(0).app->Find("data/xrd.pelmor3d");
    ASSERT_TRUE(app);
    ASSERT_EQ(app->Version, 1);
    ASSERT_NE(app->MD5, entry->MD5) << "only the version makes it the app's";
    EXPECT_EQ(Requests(std::string(entry->ObfuscatorName)), 0);
    EXPECT_FALSE(fs::exists(packages + std::string(entry->ObfuscatorName)));
    EXPECT_EQ(manager->GetAssetBundleInfo("data/xrd.pelmor3d").LocalPath(),
              GameFramework::AppSetting::ABStreamingAssetsPath() + std::string(app->ObfuscatorName));
}

// A journal that cannot be synced is not a record: the run fails and covers nothing, and the rerun completes.
TEST_F(DownloadFailureTest, AJournalWhoseSyncFailsRecordsNothingAndTheRunFails) {
    Publish();
    const auto clean = CleanRun();
    {
        FileFaults faults;
        faults.Fail({.op = FileOp::Sync, .tail = "Temp/PatchCache.Cache.journal"});
        RunToEnd(PatchProcess::V2);
        EXPECT_GT(faults.Failures(FileOp::Sync, "Temp/PatchCache.Cache.journal"), 0);
    }
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "could not be synced"));
    EXPECT_FALSE(SandboxHas("Mainfest.fest"));
    EXPECT_FALSE(SandboxHas("PatchCache.Cache"));
    for (const auto& stored : CoreStored()) EXPECT_EQ(Fetched(stored), 3) << stored;
    Rerun(1);
    EXPECT_EQ(Sandbox(), clean);
}

// The package folder's sync between frames obeys the same seam: a round whose folder sync fails counts for
// nothing and is fetched again.
TEST_F(DownloadFailureTest, APackageFolderWhoseSyncFailsOnceIsFetchedAgain) {
    Publish();
    const auto clean = CleanRun();
    {
        FileFaults faults;
        faults.Fail({.op = FileOp::Sync, .tail = FileFaults::Normal(packages), .times = 1});
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(faults.Failures(FileOp::Sync, FileFaults::Normal(packages)), 1);
    }
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the package folder could not be synced"));
    int requests = 0;
    for (const auto& stored : CoreStored()) requests += Fetched(stored);
    EXPECT_GT(requests, 3) << "the round's packages are fetched again";
    EXPECT_EQ(Sandbox(), clean);
}

// A transfer that breaks off leaves nothing of itself in the package folder, and the rerun fetches it whole.
TEST_F(DownloadFailureTest, ABrokenTransferLeavesNoPartialFile) {
    Publish();
    const std::string stored = CoreStored().at(0);
    http->SetFault(CoreFolder() + stored, {.dropAfterBytes = 100});
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(Requests(stored), 3);
    EXPECT_FALSE(fs::exists(packages + stored + ".verify"));
    EXPECT_FALSE(fs::exists(packages + stored));
    http->ClearFaults();
    Rerun(1);
    EXPECT_EQ(Read(packages + stored), Read(server() / (CoreFolder() + stored)));
}

// A staged core manifest that cannot be saved fails the run: nothing is covered, the verified packages stay
// recorded, and the rerun covers without fetching any of them again.
// It is saved in pieces while the downloads run: its write, its sync between frames or its rename failing
// all do so.
TEST_F(DownloadFailureTest, AStagedCoreManifestThatCannotBeSavedFailsTheRunAndTheRerunFetchesNothing) {
    Publish();
    const auto clean = CleanRun();
    const std::vector<FileFaults::Rule> rules = {
        {.op = FileOp::Write, .tail = "Temp/Mainfest.fest", .error = ENOSPC},
        {.op = FileOp::Sync, .tail = "Temp/Mainfest.fest.tmp"},
        {.op = FileOp::Rename, .tail = "Temp/Mainfest.fest", .error = ENOSPC},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(FileFaults::Name(rule.op));
        fs::remove_all(manifests);
        fs::remove_all(packages);
        for (const auto& stored : CoreStored()) baseline[stored] = Requests(stored);
        ForgetRuns();
        {
            FileFaults faults;
            faults.Fail(rule);
            RunToEnd(PatchProcess::V2);
            EXPECT_EQ(faults.Failures(rule.op, rule.tail), 1);
        }
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_TRUE(log->Contains(LogLevel::Error, "the staged core manifest could not be saved"));
        EXPECT_FALSE(SandboxHas("Mainfest.fest"));
        EXPECT_FALSE(SandboxHas("Temp/Mainfest.fest"));
        EXPECT_FALSE(SandboxHas("Temp/Mainfest.fest.tmp"));
        EXPECT_EQ(TempCache()->Count(), CoreStored().size());
        Rerun(1);
        for (const auto& stored : CoreStored()) EXPECT_EQ(Fetched(stored), 1) << stored;
        EXPECT_EQ(Sandbox(), clean);
    }
}

// The staged core manifest is written and synced while the downloads run and renamed once they succeeded: a
// run stopped meanwhile leaves neither it nor its temporary file, and the next start completes the run.
TEST_F(DownloadFailureTest, ARunStoppedWhileTheStagedCoreManifestIsSavedLeavesNoneOfIt) {
    Publish();
    const auto clean = CleanRun();
    auto manager = NewManager(PatchProcess::V2);
    manager->StartBackDownPatch();
    ASSERT_TRUE(StepUntilReal([&] { return SandboxHas("Temp/Mainfest.fest.tmp"); }));
    EXPECT_TRUE(codes.empty()) << "the downloads are under way";
    manager->DestroyAllFsm();
    EXPECT_FALSE(SandboxHas("Temp/Mainfest.fest.tmp"));
    EXPECT_FALSE(SandboxHas("Temp/Mainfest.fest"));
    StepFrames(5);  // a sync still under way answers into nothing
    EXPECT_FALSE(SandboxHas("Temp/Mainfest.fest"));
    Rerun(1);
    EXPECT_EQ(Sandbox(), clean);
}

// A throw after the completion event (here from the leave line of the machine the end destroys) ends the
// run through the error path, which raises nothing a second time.
TEST_F(DownloadFailureTest, AnErrorAfterTheCompletionEventRaisesNoSecondOne) {
    Publish();  // and nothing in the sandbox: the V1 run ends in its enter state with code 0
    bool thrown = false;
    const auto sink = Engine::Debug::AddSink([&](LogLevel, const std::string& text) {
        if (thrown || codes.empty() ||
            text.find("Leave 'CommonGameModule.Patch.F_EnterGame'") == std::string::npos)
            return;
        thrown = true;
        throw std::runtime_error("after the end");
    });
    RunToEnd(PatchProcess::V1);
    Engine::Debug::RemoveSink(sink);
    ASSERT_TRUE(thrown);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "this run has ended already"));
}

// The cover on sandbox files: core 11 current, core 12 staged; a_old is pruned by the cover of 12.
constexpr const char* kCore11 = "11|c\na|a_old|ma1|10|11\nb|b1|mb|10|11\n";
constexpr const char* kCore12 = "12|c\na|a_new|ma2|10|12\nb|b1|mb|10|11\n";

class CoverFailureTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Publish();
        Seed();
    }
    void Seed() {
        fs::remove_all(manifests);
        fs::remove_all(packages);
        SeedCover({"a_old", "a_new", "b1"}, kCore11, kCore12,
                  CacheRecords({{"a", "a_old", "ma1"}, {"b", "b1", "mb"}}),
                  CacheRecords({{"a", "a_new", "ma2"}}));
    }
    std::string Manifests() const { return FileFaults::Normal(manifests); }
    std::string CoverFolder() const { return FileFaults::Normal(PatchCoverCommit::Folder()); }
    int CoreVersionSeen() const { return seen.at(0).core ? seen.at(0).core->ResourceVersion : -1; }
    void ExpectNewSet() {
        EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore12);
        EXPECT_FALSE(fs::exists(packages + "a_old"));
        EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));
        const auto cache = PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
        EXPECT_TRUE(cache->ContainsKey("ma2"));
        EXPECT_FALSE(cache->ContainsKey("ma1"));
    }
    void RerunCovers() {
        ForgetRuns();
        RunToEnd(PatchProcess::V1);
        EXPECT_EQ(codes, std::vector<int>{1}) << "the rerun";
        EXPECT_EQ(CoreVersionSeen(), 12);
        ExpectNewSet();
    }
};

// Before the commit record, a fault leaves the old set on disk and in memory; after it, the new set stands
// in memory, the record stays, and the next start completes it. Either run ends with code 0.
TEST_F(CoverFailureTest, AFaultBeforeTheCommitRecordKeepsTheOldSetAndOneAfterItKeepsTheNew) {
    struct Case {
        const char* what;
        FileFaults::Rule rule;
        int coreInMemory, coreOnDisk;
        bool recordStays;
    };
    const std::string core = Manifests() + "/Mainfest.fest";
    const std::vector<Case> cases = {
        {"a staged file cannot be written",
         {.op = FileOp::Rename, .tail = "Cover/Mainfest.fest"},
         11,
         11,
         false},
        {"a staged file's piece cannot be written",
         {.op = FileOp::Write, .tail = "Cover/PatchCache.Cache"},
         11,
         11,
         false},
        {"a staged file's sync between frames fails",
         {.op = FileOp::Sync, .tail = "Cover/Mainfest.fest.tmp"},
         11,
         11,
         false},
        {"the staged files' folder cannot be synced",
         {.op = FileOp::Sync, .tail = CoverFolder()},
         11,
         11,
         false},
        {"the cover folder's own name cannot be synced",
         {.op = FileOp::Sync, .tail = Manifests()},
         11,
         11,
         false},
        {"the commit record's bytes cannot be synced",
         {.op = FileOp::Sync, .tail = "Cover/Commit.txt.tmp"},
         11,
         11,
         false},
        {"the commit record cannot be written",
         {.op = FileOp::Rename, .tail = "Cover/Commit.txt"},
         11,
         11,
         false},
        {"the commit record's folder cannot be synced",
         {.op = FileOp::Sync, .tail = CoverFolder(), .skip = 1},
         11,
         11,
         false},
        {"a staged file cannot be made current", {.op = FileOp::Rename, .tail = core}, 12, 11, true},
        {"the renames cannot be synced", {.op = FileOp::Sync, .tail = Manifests(), .skip = 1}, 12, 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seed();
        ForgetRuns();
        {
            FileFaults faults;
            faults.Fail(c.rule);
            RunToEnd(PatchProcess::V1);
            EXPECT_EQ(faults.Failures(c.rule.op, c.rule.tail), 1);
        }
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_EQ(CoreVersionSeen(), c.coreInMemory) << "what the run holds in memory";
        EXPECT_EQ(PatchManifest(ReadSandbox("Mainfest.fest")).ResourceVersion, c.coreOnDisk);
        EXPECT_EQ(fs::exists(PatchCoverCommit::Folder() + "Commit.txt"), c.recordStays);
        EXPECT_TRUE(fs::exists(packages + "a_old")) << "nothing is deleted before the new set is durable";
        if (c.recordStays) {
            // The next start completes the commit first: while the fault lasts, it ends with code 0 and a
            // line that names the file.
            ForgetRuns();
            {
                FileFaults faults;
                faults.Fail({.op = c.rule.op, .tail = c.rule.tail});
                RunToEnd(PatchProcess::V1);
            }
            EXPECT_EQ(codes, std::vector<int>{0});
            EXPECT_TRUE(log->Contains(LogLevel::Error, c.rule.tail));
            EXPECT_TRUE(fs::exists(PatchCoverCommit::Folder() + "Commit.txt"));
            EXPECT_TRUE(fs::exists(packages + "a_old"));
        }
        RerunCovers();
    }
}

// The syncs that order the cover: each staged file before its rename, the staged files' folder before the
// record, the record's after it, and the manifest folder after the renames, before any package is deleted.
TEST_F(CoverFailureTest, TheCoverSyncsEachFolderBeforeTheStepThatReliesOnIt) {
    FileFaults faults;
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    ExpectNewSet();
    const int record = faults.First(FileOp::Rename, "Cover/Commit.txt");
    const int current = faults.First(FileOp::Rename, Manifests() + "/Mainfest.fest");
    const int deleted = faults.First(FileOp::Unlink, "/a_old");
    ASSERT_GE(record, 0);
    ASSERT_GT(current, record);
    ASSERT_GT(deleted, current);
    const auto syncedBetween = [&](const std::string& tail, int from, int to) {
        for (int i = from + 1; i < to; ++i)
            if (faults.Log()[i].op == FileOp::Sync && faults.Log()[i].path.ends_with(tail)) return true;
        return false;
    };
    // Each staged file's own bytes (synced between frames) before its name.
    for (const std::string name : {"Mainfest.fest", "PatchCache.Cache"}) {
        const int synced = faults.Last(FileOp::Sync, "Cover/" + name + ".tmp");
        EXPECT_GE(synced, 0) << name;
        EXPECT_LT(synced, faults.Last(FileOp::Rename, "Cover/" + name)) << name;
    }
    const int staged = faults.Last(FileOp::Rename, "Cover/PatchCache.Cache");
    EXPECT_TRUE(syncedBetween(CoverFolder(), staged, record)) << "the staged files' names";
    EXPECT_TRUE(syncedBetween(Manifests(), staged, record)) << "the cover folder's own name";
    EXPECT_TRUE(syncedBetween(CoverFolder(), record, current)) << "the record's name";
    EXPECT_TRUE(
        syncedBetween(Manifests(), faults.Last(FileOp::Rename, Manifests() + "/PatchCache.Cache"), deleted));
}

// The packages folder's sync after the deletions only tidies: the new set stands, the run ends well, and the
// failure is a warning that names the folder.
TEST_F(CoverFailureTest, ADeletionsSyncThatFailsIsAWarningAndTheNewSetStands) {
    {
        FileFaults faults;
        faults.Fail({.op = FileOp::Sync, .tail = FileFaults::Normal(packages)});
        RunToEnd(PatchProcess::V1);
        EXPECT_EQ(faults.Failures(FileOp::Sync, FileFaults::Normal(packages)), 1);
    }
    EXPECT_EQ(codes, std::vector<int>{1});
    ExpectNewSet();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "cannot sync " + FileFaults::Normal(packages)));
}

// A commit record whose names are not plain is refused whole: nothing outside the manifest folder moves, and
// the run goes on with what the sandbox holds.
TEST_F(CoverFailureTest, ARecordNamingPathsOutsideTheSandboxIsDroppedWhole) {
    const fs::path parent = fs::path(Manifests()).parent_path();
    const fs::path victim = parent / "victim";
    TestSupport::WriteTestFile(victim, "not the patch system's");
    fs::create_directories(PatchCoverCommit::Folder());
    TestSupport::WriteTestFile(PatchCoverCommit::Folder() + "Commit.txt", "R ../../victim\nD b1\nEND\n");
    WriteSandbox("Temp/Mainfest.fest", kCore11);  // nothing newer staged: the run keeps the current set
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_TRUE(HasWarning("PatchSystem：an unfinished cover is dropped; the previous manifests stay"));
    EXPECT_EQ(Read(victim), "not the patch system's");
    EXPECT_FALSE(fs::exists(parent.parent_path() / "victim"));
    EXPECT_TRUE(fs::exists(packages + "b1")) << "the record's other lines do not count either";
    EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));
}

// A package stored under one name for two entries keeps its file when the entry whose record the cache
// kept is dropped: the other entry still names it.
TEST_F(CoverFailureTest, PruningKeepsAFileACurrentEntryStillNames) {
    TestSupport::WriteTestFile(packages + "shared", "shared");
    WriteSandbox("Mainfest.fest", "11|c\na|shared|ms|10|11\nb|shared|ms|10|11\n");
    WriteSandbox("Temp/Mainfest.fest", "12|c\nb|shared|ms|10|11\n");
    WriteSandbox("PatchCache.Cache", CacheRecords({{"a", "shared", "ms"}}));
    WriteSandbox("Temp/PatchCache.Cache", "[]");
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(CoreVersionSeen(), 12);
    EXPECT_EQ(Read(packages + "shared"), "shared");
}

}  // namespace
}  // namespace PatchTests
