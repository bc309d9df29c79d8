// Whole runs through the core download and the cover against the packer's content on the loopback server:
// retries, verification, resume after an interrupted run, a new content version, the cover and pruning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "engine/core/local_file.h"
#include "engine/core/time.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/download_manager.h"
#include "framework/net/download_path_claim.h"
#include "patch/f_down_patch_res.h"
#include "patch/f_enter_game.h"
#include "patch/patch_cover_commit.h"
#include "patch/patch_helper.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

using GameFramework::PatchManifest;

class PatchDownloadTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Describe();
        Publish();
    }
    // Changes the description before it is published.
    virtual void Describe() {}
    std::string CoreFolder(int version = 7) const { return "cdn/core/" + std::to_string(version) + "/"; }
    PatchManifest RemoteCore(int version = 7) {
        return PatchManifest(Read(server() / (CoreFolder(version) + "ABFiles.txt")));
    }
    // Stored names of the core packages the run must fetch (the app carries none of them at that version).
    std::vector<std::string> CoreStored(int version = 7) {
        std::vector<std::string> found;
        const auto manifest = RemoteCore(version);
        for (const auto e : manifest.DicPatchInfo()) found.emplace_back(e.ObfuscatorName);
        return found;
    }
    int Requests(const std::string& stored, int version = 7) const {
        return http->RequestCount(CoreFolder(version) + stored);
    }
    // Every file of the sandbox's manifest and package folders with its bytes.
    std::map<std::string, std::string> SandboxFiles() {
        std::map<std::string, std::string> found;
        for (const auto& root : {manifests, packages}) {
            if (!std::filesystem::exists(root)) continue;
            for (const auto& f : std::filesystem::recursive_directory_iterator(root))
                if (f.is_regular_file()) found[f.path().string()] = Read(f.path());
        }
        return found;
    }
    void Again() {
        codes.clear();
        seen.clear();
        host->ClearCalls();
    }
};

// One writer per package file: while another download (one of the resources module's) writes a package's
// final name, the verified copy waits beside it and is put in place and recorded only afterwards.
TEST_F(PatchDownloadTest, AFinalNameAnotherDownloadWritesHoldsTheVerifiedCopyBack) {
    const std::string stored = CoreStored().front();
    auto other = GameFramework::DownloadPathClaim::TryTake(packages + stored, ".download");
    ASSERT_TRUE(other);
    const auto manager = NewManager(PatchProcess::V2);
    manager->StartBackDownPatch();
    EXPECT_TRUE(StepUntilReal([&] { return std::filesystem::exists(packages + stored + ".verify"); }, 10));
    EXPECT_FALSE(
        StepUntilReal([&] { return !codes.empty() || std::filesystem::exists(packages + stored); }, 1))
        << "the run did not wait for the other writer";
    other.reset();
    WaitForEnd();
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(Read(packages + stored), Read(server() / (CoreFolder() + stored)));
    EXPECT_FALSE(std::filesystem::exists(packages + stored + ".verify"));
}

TEST_F(PatchDownloadTest, AFreshRunFetchesVerifiesRecordsAndCoversEveryCorePackage) {
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    const auto stored = CoreStored();
    ASSERT_EQ(stored.size(), 3u);
    const auto cache = PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
    const auto remote = RemoteCore();
    for (const auto e : remote.DicPatchInfo()) {
        SCOPED_TRACE(std::string(e.EName));
        EXPECT_EQ(Requests(std::string(e.ObfuscatorName)), 1);
        EXPECT_EQ(Read(packages + std::string(e.ObfuscatorName)),
                  Read(server() / (CoreFolder() + std::string(e.ObfuscatorName))));
        ASSERT_TRUE(cache->Find(e.MD5));
        EXPECT_TRUE(cache->Find(e.MD5)->IsEncrypAB) << "the remote core manifest's flag";
    }
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / (CoreFolder() + "ABFiles.txt")));
    EXPECT_TRUE(HasPatchLine("PatchSystem:下载文件总个数：3"));
    EXPECT_TRUE(HasPatchLine("PatchSystem:DownPatch下载成完成"));
    EXPECT_TRUE(HasPatchLine("PatchSystem:重新加载demo的Manifest文件"));
    EXPECT_LT(LineIndex("PatchSystem:重新加载demo的Manifest文件"),
              LineIndex("Leave 'CommonGameModule.Patch.F_EnterGame'"));
    ASSERT_TRUE(seen.at(0).core);
    EXPECT_FALSE(SandboxHas("Temp/PatchCache.Cache.journal")) << "the run's end drops the temp cache";
    EXPECT_FALSE(std::filesystem::exists(PatchCoverCommit::Folder()));

    // Nothing changed: a second run fetches nothing and ends the same way.
    Again();
    const auto before = SandboxFiles();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    for (const auto& s : stored) EXPECT_EQ(Requests(s), 1);
    EXPECT_EQ(SandboxFiles(), before);
}

// What an interrupted run left: a partial ".verify" file, written in place, and a ".verify.download" one as
// older runs wrote them. Neither survives the next run, and neither stands for its package.
TEST_F(PatchDownloadTest, FilesAnInterruptedRunLeftAreRemovedAndTheirPackagesFetched) {
    const auto stored = CoreStored();
    ASSERT_GE(stored.size(), 2u);
    TestSupport::WriteTestFile(packages + stored[0] + ".verify", "half a package");
    TestSupport::WriteTestFile(packages + stored[1] + ".verify.download", "half another");
    TestSupport::WriteTestFile(packages + "gone.verify", "from a package no manifest names now");
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    for (const auto& name :
         {stored[0] + ".verify", stored[1] + ".verify.download", std::string("gone.verify")})
        EXPECT_FALSE(std::filesystem::exists(packages + name)) << name;
    for (const auto& s : {stored[0], stored[1]}) {
        EXPECT_EQ(Requests(s), 1);
        EXPECT_EQ(Read(packages + s), Read(server() / (CoreFolder() + s)));
    }
}

TEST_F(PatchDownloadTest, AFailingPackageIsTriedThreeTimesThenTheRunCoversNothingAndResumesLater) {
    const auto stored = CoreStored();
    http->SetFault(CoreFolder() + stored[1], {.status = 500});
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(Requests(stored[1]), 3);
    EXPECT_EQ(Requests(stored[0]), 1);
    EXPECT_FALSE(SandboxHas("Mainfest.fest")) << "nothing of the new version is covered";
    EXPECT_FALSE(SandboxHas("Temp/Mainfest.fest"));
    EXPECT_FALSE(SandboxHas("PatchCache.Cache"));
    const auto temp = PatchCache::LoadCache(PatchDefine::Path_TempPatchCashe());
    EXPECT_EQ(temp->Count(), 2u) << "the verified packages stay recorded";
    const auto reports = ActivityReports();
    EXPECT_NE(
        std::find(reports.begin(), reports.end(), "activity_fail:DownPatch/DownPatchRes/重试次数超过3次"),
        reports.end());
    ASSERT_TRUE(seen.at(0).down == ErrorCode::None);
    EXPECT_EQ(Reports("res_downloadfail").size(), 3u);

    // Without the fault the next run fetches only the missing package.
    http->ClearFaults();
    Again();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(Requests(stored[0]), 1);
    EXPECT_EQ(Requests(stored[2]), 1);
    EXPECT_EQ(Requests(stored[1]), 4);
    EXPECT_TRUE(HasPatchLine("PatchSystem:下载文件总个数：1"));
    EXPECT_EQ(PatchCache::LoadCache(PatchDefine::Path_PatchCashe())->Count(), 3u);
}

// Twenty core packages more: an attempt queued one a frame takes longer than a transfer that fails at once.
class PatchQueueTest : public PatchDownloadTest {
protected:
    void Describe() override {
        for (int i = 0; i < 20; ++i) {
            const std::string name = "extra/q" + std::to_string(i) + ".pelmor3d";
            description["packages"].push_back(
                {{"name", name}, {"entries", {{{"name", "blob"}, {"text", std::string(1000 + i, 'a')}}}}});
            description["core"]["packages"].push_back(name);
        }
    }
};

// An attempt's downloads are queued a share of a frame at a time. One that fails at its start, before the
// next is queued, does not end the attempt early: it is tried again once all the others ran.
TEST_F(PatchQueueTest, AnAttemptQueuedOverSeveralFramesEndsOnlyOnceEveryPackageRan) {
    const struct OneAFrame {
        double saved = std::exchange(F_DownPatchRes::QueueSecondsPerFrame, 0);
        ~OneAFrame() { F_DownPatchRes::QueueSecondsPerFrame = saved; }
    } oneAFrame;
    const auto stored = CoreStored();
    ASSERT_GE(stored.size(), 20u);
    // The first package's ".verify" name is a folder with a file in it: its download fails as it starts.
    const std::string blocked = packages + stored[0] + F_DownPatchRes::kUnverified;
    TestSupport::WriteTestFile(blocked + "/keep", "x");
    auto* downloads = GameFramework::DownloadManager::Instance();
    std::optional<std::size_t> queuedAtFirstStart;
    const auto token =
        downloads->DownloadStart.Add([&](Engine::Object*, const GameFramework::DownloadStartEventArgs&) {
            if (!queuedAtFirstStart) queuedAtFirstStart = downloads->GetAllDownloadInfos().size();
        });
    RunToEnd(PatchProcess::V2);
    downloads->DownloadStart.Remove(token);
    EXPECT_EQ(codes, std::vector<int>{0});
    ASSERT_TRUE(queuedAtFirstStart);
    EXPECT_LT(*queuedAtFirstStart, stored.size() / 2) << "the attempt is queued over several frames";
    EXPECT_EQ(Reports("res_downloadfail").size(), 3u);
    for (std::size_t i = 1; i < stored.size(); ++i) {
        EXPECT_EQ(Requests(stored[i]), 1) << stored[i];
        EXPECT_EQ(Read(packages + stored[i]), Read(server() / (CoreFolder() + stored[i]))) << stored[i];
    }
}

// Packages are queued only while few wait in the download manager: the rest wait in the attempt's own
// list, and every one is fetched all the same.
TEST_F(PatchQueueTest, NoMoreThanTheBoundWaitInTheDownloadManager) {
    const struct Bound {
        int saved = std::exchange(F_DownPatchRes::QueuedAhead, 3);
        ~Bound() { F_DownPatchRes::QueuedAhead = saved; }
    } bound;
    auto* downloads = GameFramework::DownloadManager::Instance();
    downloads->SetWorkingTaskCapacity(2);
    int mostWaiting = 0;
    const auto token =
        downloads->DownloadStart.Add([&](Engine::Object*, const GameFramework::DownloadStartEventArgs&) {
            mostWaiting = std::max(mostWaiting, downloads->WaitingTaskCount());
        });
    RunToEnd(PatchProcess::V2);
    downloads->DownloadStart.Remove(token);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_LE(mostWaiting, 3);
    for (const auto& s : CoreStored()) EXPECT_EQ(Requests(s), 1) << s;
}

// The last check, that local files answer every core entry, asks a piece of the manifest a frame; a package
// gone before its piece is asked fails the run, naming it.
TEST_F(PatchQueueTest, TheFinalCheckRunsAPieceAFrameAndSeesAPackageGoneMeanwhile) {
    const struct OneAFrame {
        double savedShare = std::exchange(F_EnterGame::AnswerSecondsPerFrame, 0);
        std::size_t savedPiece = std::exchange(F_EnterGame::EntriesAPiece, 1);
        ~OneAFrame() {
            F_EnterGame::AnswerSecondsPerFrame = savedShare;
            F_EnterGame::EntriesAPiece = savedPiece;
        }
    } oneAFrame;
    std::string last;
    const auto core = RemoteCore();
    for (const auto e : core.DicPatchInfo())
        if (std::string_view(e.EName).starts_with("extra/")) last = std::string(e.ObfuscatorName);
    ASSERT_FALSE(last.empty());
    auto manager = NewManager(PatchProcess::V2);
    manager->StartBackDownPatch();
    ASSERT_TRUE(StepUntilReal([&] {
        const auto fsm = manager->CoverPatchFsm();
        return !codes.empty() || (fsm && std::dynamic_pointer_cast<F_EnterGame>(fsm->CurrentState()));
    }));
    ASSERT_TRUE(codes.empty()) << "the check is under way";
    std::filesystem::remove(packages + last);
    WaitForEnd();
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_GE(LineIndex("(" + last + ") of version 7 has no verified local file"), 0);
}

TEST_F(PatchDownloadTest, WrongBytesAreDeletedAndFetchedAgainLikeAFailedTransfer) {
    const auto stored = CoreStored();
    http->SetFault(CoreFolder() + stored[0], {.corrupt = true, .times = 1});
    const auto manager = RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(Requests(stored[0]), 2);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "文件校验失败"));
    ASSERT_TRUE(seen.at(0).core);
    ASSERT_TRUE(manager->DownInfo);
    EXPECT_EQ(manager->DownInfo->DownCount, 3) << "the bad transfer is not counted";
    EXPECT_EQ(manager->DownInfo->TotalCount, 3);
    EXPECT_EQ(Read(packages + stored[0]), Read(server() / (CoreFolder() + stored[0])));
}

// The digest kept by the transfer decides without a second read, but the record still waits for the bytes
// to be synced: a file gone before its sync is not recorded and is fetched again.
TEST_F(PatchDownloadTest, APackageThatCannotBeSyncedIsNotRecordedAndIsFetchedAgain) {
    const auto stored = CoreStored();
    bool removed = false;
    GameFramework::DownloadManager::Instance()->DownloadSuccess.Add(
        [&](Engine::Object*, const GameFramework::DownloadSuccessEventArgs& e) {
            EXPECT_EQ(e.Md5.size(), 32u) << "the transfer kept the digest";
            if (removed || e.DownloadUri.find(stored[0]) == std::string::npos) return;
            removed = std::filesystem::remove(e.DownloadPath);
        });
    const auto manager = RunToEnd(PatchProcess::V2);
    EXPECT_TRUE(removed);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(Requests(stored[0]), 2);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "could not be synced to disk"));
    ASSERT_TRUE(manager->DownInfo);
    EXPECT_EQ(manager->DownInfo->DownCount, 3);
    EXPECT_EQ(Read(packages + stored[0]), Read(server() / (CoreFolder() + stored[0])));
}

// The staged manifest is what a check holds a download to: an entry gone from it while its package is on
// the way fails that package (and leaves no unverified file behind), while the others are checked as usual.
TEST_F(PatchDownloadTest, APackageWhoseEntryLeavesTheStagedManifestInFlightFailsAndLeavesNothingBehind) {
    const auto stored = CoreStored();
    const auto remote = RemoteCore();
    std::string name;
    for (const auto e : remote.DicPatchInfo())
        if (e.ObfuscatorName == stored[0]) name = std::string(e.EName);
    ASSERT_FALSE(name.empty());
    std::string text = Read(server() / (CoreFolder() + "ABFiles.txt"));
    const auto line = text.find(name + "|");
    ASSERT_NE(line, std::string::npos);
    text.erase(line, text.find('\n', line) + 1 - line);
    auto manager = NewManager(PatchProcess::V2);
    bool swapped = false;
    GameFramework::DownloadManager::Instance()->DownloadSuccess.Add(
        [&](Engine::Object*, const GameFramework::DownloadSuccessEventArgs& e) {
            if (swapped || e.DownloadUri.find(stored[0]) == std::string::npos) return;
            manager->TempCorePatchManifest = std::make_shared<PatchManifest>(std::string(text));
            swapped = true;
        });
    manager->StartBackDownPatch();
    WaitForEnd();
    ASSERT_TRUE(swapped);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_TRUE(HasWarning("PatchSystem:Not found check content file in Temp Core patch manifest : " + name));
    EXPECT_FALSE(std::filesystem::exists(packages + stored[0]));
    EXPECT_FALSE(std::filesystem::exists(packages + stored[0] + ".verify"));
    const auto temp = PatchCache::LoadCache(PatchDefine::Path_TempPatchCashe());
    EXPECT_EQ(temp->Count(), 2u) << "the other packages are verified and recorded";
}

TEST_F(PatchDownloadTest, AStoredNameThatIsNotPlainIsRefusedAndNothingIsWrittenOutsideTheSandbox) {
    auto text = Read(server() / (CoreFolder() + "ABFiles.txt"));
    const auto stored = CoreStored();
    const auto at = text.find(stored[0]);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, stored[0].size(), "../../escaped");
    http->AddFile(CoreFolder() + "ABFiles.txt", text);
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_TRUE(log->Contains(LogLevel::Error, "is not a plain file name"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(packages) / "../../escaped"));
    EXPECT_EQ(http->RequestCount(CoreFolder() + "../../escaped"), 0);
    EXPECT_FALSE(SandboxHas("Mainfest.fest"));
}

TEST_F(PatchDownloadTest, ANewContentVersionFetchesOnlyWhatChangedAndPrunesWhatIsGone) {
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    const auto old = RemoteCore();
    PublishHubVersion8();
    Again();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    const auto fresh = PatchManifest(Read(out / "server8" / (CoreFolder(8) + "ABFiles.txt")));
    int fetched = 0;
    for (const auto e : fresh.DicPatchInfo())
        fetched += http->RequestCount(CoreFolder(8) + std::string(e.ObfuscatorName));
    EXPECT_EQ(fetched, 1) << "only the changed package";
    EXPECT_TRUE(HasPatchLine("PatchSystem:Temp目录的版本比沙盒的版本大 执行替换逻辑:8>7"));
    const auto cache = PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
    EXPECT_EQ(cache->Count(), 3u) << "the old hub record is pruned";
    for (const auto e : old.DicPatchInfo())
        if (!fresh.ContainsByMD5(e)) {
            EXPECT_FALSE(cache->ContainsKey(e.MD5));
            // Its file is deleted unless the new version lies under the same stored name.
            if (!fresh.Find(e.EName) || fresh.Find(e.EName)->ObfuscatorName != e.ObfuscatorName) {
                EXPECT_FALSE(std::filesystem::exists(packages + std::string(e.ObfuscatorName)));
            }
        }
    for (const auto e : fresh.DicPatchInfo())
        EXPECT_TRUE(std::filesystem::exists(packages + std::string(e.ObfuscatorName))) << e.EName;
}

// A package whose new version has another package's content (the one record of that content names the
// other's file) is fetched: its own file still holds its old content, which a record of it names.
TEST_F(PatchDownloadTest, ANewVersionWithAnotherPackagesContentIsFetchedIntoItsOwnFile) {
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    const auto core7 = RemoteCore();
    const auto hub = core7.Find("scene/hub.pelmor.pelmor3d");
    const auto demo = core7.Find("demo");
    ASSERT_TRUE(hub && demo);
    const std::string text7 = Read(server() / (CoreFolder() + "ABFiles.txt"));
    // Core 8: every package as in 7, but demo's bytes are the hub's.
    std::string text8 = "8" + text7.substr(1, text7.find('\n'));
    for (const auto e : core7.DicPatchInfo()) {
        const GameFramework::PatchElementView content = e.EName == demo->EName ? *hub : e;
        text8 += std::string(e.EName) + "|" + std::string(e.ObfuscatorName) + "|" + std::string(content.MD5) +
                 "|" + std::to_string(content.Size) + "|8\n";
        http->AddFile(CoreFolder(8) + std::string(e.ObfuscatorName),
                      Read(server() / (CoreFolder() + std::string(content.ObfuscatorName))));
    }
    http->AddFile(CoreFolder(8) + "ABFiles.txt", text8);
    ServeVersion(Record(8, 3));
    Again();
    RunToEnd(PatchProcess::V2);
    EXPECT_EQ(codes, std::vector<int>{1});
    const std::string demoStored(demo->ObfuscatorName);
    EXPECT_EQ(Requests(demoStored, 8), 1);
    EXPECT_EQ(Read(packages + demoStored),
              Read(server() / (CoreFolder() + std::string(hub->ObfuscatorName))));
}

}  // namespace
}  // namespace PatchTests
