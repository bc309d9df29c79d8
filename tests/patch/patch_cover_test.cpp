// The cover step on real sandbox files: covering core and common, moving the temp cache's records,
// pruning (and what it must keep), the commit that a power cut cannot split, and a full disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/local_file.h"
#include "framework/files/file_crypto.h"
#include "patch/f_cover_patch_info.h"
#include "patch/patch_cover_commit.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCore11 = "11|c\na|a_old|ma1|10|11\nb|b1|mb|10|11\n";
constexpr const char* kCore12 = "12|c\na|a_new|ma2|10|12\nb|b1|mb|10|11\nc|shared_file|mc|10|12\n";

class PatchCoverTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Publish();
        Seed();
    }
    // The sandbox before the cover: core 11 current, core 12 staged with its records.
    void Seed() {
        SeedCover({"a_old", "a_new", "b1", "shared_file"}, kCore11, kCore12,
                  CacheRecords({{"a", "a_old", "ma1"}, {"b", "b1", "mb"}, {"d", "shared_file", "md_old"}}),
                  CacheRecords({{"a", "a_new", "ma2"}, {"c", "shared_file", "mc"}}));
    }
    void TearDown() override {
        Engine::SetWriteFaultForTests(nullptr);
        PatchTest::TearDown();
    }
    std::shared_ptr<PatchCache> MainCache() { return PatchCache::LoadCache(PatchDefine::Path_PatchCashe()); }
};

TEST_F(PatchCoverTest, ANewerStagedCoreIsCoveredItsRecordsMovedAndOnlyUnnamedFilesPruned) {
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore12);
    EXPECT_TRUE(HasPatchLine("PatchSystem:Temp目录的版本比沙盒的版本大 执行替换逻辑:12>11"));
    const auto cache = MainCache();
    for (const char* md5 : {"ma2", "mb", "mc"}) EXPECT_TRUE(cache->ContainsKey(md5)) << md5;
    for (const char* md5 : {"ma1", "md_old"}) EXPECT_FALSE(cache->ContainsKey(md5)) << md5;
    EXPECT_FALSE(fs::exists(packages + "a_old")) << "no record or entry names it any more";
    EXPECT_TRUE(fs::exists(packages + "shared_file")) << "the pruned record's file is the new entry's file";
    EXPECT_TRUE(fs::exists(packages + "a_new") && fs::exists(packages + "b1"));
    EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));
    const auto reports = ActivityReports();
    EXPECT_NE(std::find(reports.begin(), reports.end(), "activity_success:CoverPatch/CoreRes/"),
              reports.end());
    ASSERT_TRUE(seen.at(0).core);
    EXPECT_EQ(seen.at(0).core->ResourceVersion, 12);
}

// Two entries of one content share one record: when the entry it was written for goes, the other keeps it.
TEST_F(PatchCoverTest, ARecordStaysWhileAnotherEntryOfItsContentNeedsIt) {
    fs::remove_all(manifests);
    for (const char* f : {"two_a", "two_b"}) TestSupport::WriteTestFile(packages + f, "same bytes");
    WriteSandbox("Mainfest.fest", "11|c\na|two_a|mtwo|10|11\nb|two_b|mtwo|10|11\n");
    WriteSandbox("Temp/Mainfest.fest", "12|c\nb|two_b|mtwo|10|11\n");
    WriteSandbox("Common.fest", "3|m\n");
    WriteSandbox("PatchCache.Cache", CacheRecords({{"a", "two_a", "mtwo"}}));
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1}) << "b lost its record";
    EXPECT_TRUE(MainCache()->ContainsKey("mtwo"));
    EXPECT_TRUE(fs::exists(packages + "two_b"));
}

TEST_F(PatchCoverTest, EqualVersionsCoverNothingAndPruneNothing) {
    WriteSandbox("Temp/Mainfest.fest", "11|c\n");
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore11);
    EXPECT_TRUE(MainCache()->ContainsKey("md_old"));
    EXPECT_TRUE(fs::exists(packages + "a_old"));
}

TEST_F(PatchCoverTest, WithoutACommonManifestPruningIsSkippedWithItsWarning) {
    fs::remove(manifests + "Common.fest");
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_TRUE(HasWarning("PatchSystem:清单文件不全，不进行资源优化"));
    EXPECT_TRUE(MainCache()->ContainsKey("ma1"));
    EXPECT_TRUE(fs::exists(packages + "a_old"));
}

TEST_F(PatchCoverTest, AFullDiskDuringTheCoverLeavesTheOldSetAndARetryWithRoomCovers) {
    const auto before = ReadSandbox("PatchCache.Cache");
    Engine::SetWriteFaultForTests(
        [](const fs::path& p) { return p.string().find("/Cover/") != std::string::npos; });
    const auto failed = RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{0});
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore11);
    EXPECT_EQ(ReadSandbox("PatchCache.Cache"), before);
    // What the cover moved out of the staged set in memory is whole again.
    ASSERT_TRUE(failed->TempPatchCache);
    EXPECT_EQ(failed->TempPatchCache->Count(), 2u);
    EXPECT_EQ(failed->TempCorePatchTxt, kCore12);
    EXPECT_TRUE(fs::exists(packages + "a_old"));
    EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));

    Engine::SetWriteFaultForTests(nullptr);
    codes.clear();
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore12);
}

TEST_F(PatchCoverTest, ACommitInterruptedAfterItsRecordIsCompletedAndOneBeforeItIsDropped) {
    const std::string folder = PatchCoverCommit::Folder();
    const auto stage = [&](bool record, const char* end) {
        fs::create_directories(folder);
        TestSupport::WriteTestFile(folder + "Mainfest.fest", GameFramework::FileCrypto::EncryptText(kCore12));
        if (record)
            TestSupport::WriteTestFile(folder + "Commit.txt",
                                       std::string("R Mainfest.fest\nD a_old\n") + end);
    };
    // Staged, never committed: the old files stand.
    stage(false, "");
    PatchCoverCommit::Recover();
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore11);
    EXPECT_FALSE(fs::exists(folder));
    // A torn record counts as no record.
    stage(true, "EN");
    PatchCoverCommit::Recover();
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore11);
    EXPECT_TRUE(fs::exists(packages + "a_old"));
    // Committed: finished on the next start, whatever was already moved.
    stage(true, "END\n");
    PatchCoverCommit::Recover();
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore12);
    EXPECT_FALSE(fs::exists(packages + "a_old"));
    EXPECT_FALSE(fs::exists(folder));
    // A hostile record names nothing outside the package folder.
    fs::create_directories(folder);
    TestSupport::WriteTestFile(sandbox / "outside", "x");
    TestSupport::WriteTestFile(folder + "Commit.txt", "D ../../../outside\nEND\n");
    PatchCoverCommit::Recover();
    EXPECT_TRUE(fs::exists(sandbox / "outside"));
}

// The cover runs a piece a frame. A run stopped at any of those frames leaves the old set (in the sandbox
// and in memory) or, once the commit record is written, the new set made current; never a mix.
TEST_F(PatchCoverTest, ARunStoppedInAnyFrameOfTheCoverLeavesTheOldSetOrTheNewOne) {
    bool sawOld = false, sawStagedUncommitted = false, sawNew = false;
    // One piece a frame, so that a stop falls between any two of them.
    const struct OnePieceAFrame {
        double saved = std::exchange(F_CoverPatchInfo::CoverSecondsPerFrame, 0);
        ~OnePieceAFrame() { F_CoverPatchInfo::CoverSecondsPerFrame = saved; }
    } onePiece;
    for (int frames = 0; frames < 200 && !sawNew; ++frames) {
        SCOPED_TRACE("stopped after " + std::to_string(frames) + " frames");
        fs::remove_all(PatchCoverCommit::Folder());
        Seed();
        codes.clear();
        auto manager = NewManager(PatchProcess::V1);
        manager->CoverPatch();
        StepFrames(frames);
        // Written, synced or renamed: the window from its first piece to the record.
        const bool staged = fs::exists(PatchCoverCommit::Folder() + "Mainfest.fest") ||
                            fs::exists(PatchCoverCommit::Folder() + "Mainfest.fest.tmp");
        manager->DestroyAllFsm();
        const std::string core = ReadSandbox("Mainfest.fest");
        const auto cache = MainCache();
        // Before the local read has run, memory holds nothing to compare.
        const bool read = manager->CorePatchManifest && manager->PatchCache;
        if (core == kCore11) {
            sawOld = true;
            sawStagedUncommitted |= staged;
            EXPECT_TRUE(cache->ContainsKey("ma1") && !cache->ContainsKey("ma2"));
            EXPECT_TRUE(fs::exists(packages + "a_old")) << "nothing pruned before the record";
            if (read) {
                EXPECT_EQ(manager->CorePatchManifest->ResourceVersion, 11)
                    << "memory went back with the disk";
                EXPECT_TRUE(manager->PatchCache->ContainsKey("ma1") &&
                            !manager->PatchCache->ContainsKey("ma2"));
            }
            EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder() + "Commit.txt"));
        } else {
            EXPECT_EQ(core, kCore12);
            sawNew = true;
            EXPECT_TRUE(cache->ContainsKey("ma2") && !cache->ContainsKey("ma1"));
            EXPECT_FALSE(fs::exists(packages + "a_old"));
            ASSERT_TRUE(read);
            EXPECT_EQ(manager->CorePatchManifest->ResourceVersion, 12);
            EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder())) << "made current when the run stopped";
        }
        // Whatever the stop left, the next start and cover end on the new set.
        codes.clear();
        RunToEnd(PatchProcess::V1);
        EXPECT_EQ(codes, std::vector<int>{1});
        EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore12);
        EXPECT_FALSE(fs::exists(packages + "a_old"));
    }
    EXPECT_TRUE(sawOld && sawStagedUncommitted && sawNew);
}

// Staged in pieces across frames (enciphered and written in slices, synced between frames, renamed), a file
// holds the bytes the one-piece staging writes: for an empty text, one byte, and one of several pieces.
TEST_F(PatchCoverTest, FilesStagedInPiecesHoldTheBytesOfTheOnePieceStaging) {
    std::string large(3 * CommonGameModule::Patch::PieceSave::kBytesAPiece + 5, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('0' + (i * 31) % 75);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Empty.fest", ""}, {"One.fest", "x"}, {"Large.fest", large}};
    std::map<std::string, std::string> onePiece;
    {
        PatchCoverCommit commit;
        for (const auto& [name, text] : files) commit.Replace(name, text);
        while (!commit.StageNext()) {
        }
        for (const auto& [name, text] : files) onePiece[name] = Read(PatchCoverCommit::Folder() + name);
    }
    PatchCoverCommit commit;
    for (const auto& [name, text] : files) commit.Replace(name, text);
    int pieces = 0, waits = 0;
    for (auto piece = commit.StagePiece(); piece != PatchCoverCommit::Piece::Done;
         piece = commit.StagePiece()) {
        ++pieces;
        if (piece == PatchCoverCommit::Piece::Waits) {
            ++waits;
            StepFrames(1);
        }
        ASSERT_LT(pieces, 10000);
    }
    EXPECT_GT(pieces, 10) << "the large file took several pieces";
    EXPECT_GT(waits, 0) << "the syncs were between frames";
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Read(PatchCoverCommit::Folder() + name), onePiece.at(name));
        EXPECT_EQ(onePiece.at(name), GameFramework::FileCrypto::EncryptText(text));
        EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder() + name + ".tmp"));
    }
}

// Each step of the commit goes on only once the syncs it relies on answered, at a later frame: a second call
// in the same frame waits still and has changed nothing.
TEST_F(PatchCoverTest, EachStepOfTheCommitWaitsForItsSyncsBetweenFrames) {
    using Piece = PatchCoverCommit::Piece;
    PatchCoverCommit commit;
    commit.Replace("Mainfest.fest", kCore12);
    commit.Delete("a_old");
    // A piece a frame until the step is over (the syncs answer in real time).
    const auto drive = [&](Piece (PatchCoverCommit::*piece)()) {
        Piece p = Piece::More;
        StepUntilReal([&] { return (p = (commit.*piece)()) == Piece::Done; });
        return p;
    };
    ASSERT_EQ(drive(&PatchCoverCommit::StagePiece), Piece::Done);
    const std::string record = PatchCoverCommit::Folder() + "Commit.txt";
    // The staged names and the record's bytes are synced before the record's name.
    EXPECT_EQ(commit.RecordPiece(), Piece::Waits);
    EXPECT_EQ(commit.RecordPiece(), Piece::Waits);
    EXPECT_FALSE(fs::exists(record)) << "renamed before the staged names are durable";
    ASSERT_EQ(drive(&PatchCoverCommit::RecordPiece), Piece::Done);
    EXPECT_TRUE(fs::exists(record));
    // The names made current are synced before any deletion.
    EXPECT_EQ(commit.ApplyPiece(), Piece::Waits);
    EXPECT_EQ(commit.ApplyPiece(), Piece::Waits);
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), kCore12);
    EXPECT_TRUE(fs::exists(packages + "a_old")) << "deleted before the new names are durable";
    ASSERT_EQ(drive(&PatchCoverCommit::ApplyPiece), Piece::Done);
    EXPECT_FALSE(fs::exists(packages + "a_old"));
    EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));
}

TEST_F(PatchCoverTest, TheRunStartFinishesAnInterruptedCommit) {
    PatchCoverCommit commit;
    commit.Replace("Mainfest.fest", kCore12);
    fs::create_directories(PatchCoverCommit::Folder());
    TestSupport::WriteTestFile(PatchCoverCommit::Folder() + "Mainfest.fest",
                               GameFramework::FileCrypto::EncryptText(kCore12));
    TestSupport::WriteTestFile(PatchCoverCommit::Folder() + "Commit.txt", "R Mainfest.fest\nEND\n");
    WriteSandbox("Temp/Mainfest.fest", kCore12);
    RunToEnd(PatchProcess::V1);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "an interrupted cover is completed"));
    ASSERT_TRUE(seen.at(0).core);
    EXPECT_EQ(seen.at(0).core->ResourceVersion, 12) << "the local read saw the committed manifest";
}

}  // namespace
}  // namespace PatchTests
