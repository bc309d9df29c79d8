// A save in pieces on real sandbox files: the bytes of the save at once, the sync between frames before the
// rename, and what a failure or a save dropped half way leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/file_fault.h"
#include "framework/files/file_crypto.h"
#include "framework/files/file_manager.h"
#include "patch/piece_save.h"
#include "tests/patch/patch_fixture.h"
#include "tests/support/file_faults.h"

namespace PatchTests {
namespace {

namespace fs = std::filesystem;
using CommonGameModule::Patch::PieceSave;
using Engine::FileOp;
using PieceStep = PieceSave::Step;
using TestSupport::FileFaults;

class PieceSaveTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        path = PatchDefine::Path_TempCoreMainfestFile();
        fs::create_directories(fs::path(path).parent_path());
        GameFramework::FileManager::Instance().SaveFileByEncrypt(path, "old");
        large.resize(3 * PieceSave::kBytesAPiece + 5);
        for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('0' + (i * 31) % 75);
    }
    // Runs the save to its end, a frame between its waits; counts its pieces.
    PieceSave::Step RunSave(PieceSave& save) {
        pieces = 0;
        for (PieceStep step = save.Next();; step = save.Next(), ++pieces) {
            if (step == PieceStep::Synced) return save.Rename();
            if (step == PieceStep::Failed) return step;
            if (step == PieceStep::Waits) StepFrames(1);
            if (pieces > 10000) return PieceStep::Failed;
        }
    }
    std::string path, large;
    int pieces = 0;
};

TEST_F(PieceSaveTest, ASaveInPiecesHoldsTheBytesOfTheSaveAtOnce) {
    for (const std::string& text : {std::string(), std::string("x"), large}) {
        SCOPED_TRACE(text.size());
        FileFaults faults;
        PieceSave save(path, text);
        ASSERT_EQ(RunSave(save), PieceStep::Saved);
        EXPECT_EQ(Read(path), GameFramework::FileCrypto::EncryptText(text));
        EXPECT_FALSE(fs::exists(path + ".tmp"));
        // Its bytes durable before its name.
        const int synced = faults.Last(FileOp::Sync, "Temp/Mainfest.fest.tmp");
        EXPECT_GE(synced, 0);
        EXPECT_LT(synced, faults.Last(FileOp::Rename, "Temp/Mainfest.fest"));
        if (text.size() == large.size()) {
            EXPECT_GT(pieces, 10) << "a large text takes several pieces";
        }
    }
}

// Whatever fails, or a save dropped before its rename, leaves the previous file and no temporary one.
TEST_F(PieceSaveTest, AFailedOrDroppedSaveKeepsThePreviousFile) {
    const std::string old = Read(path);
    const std::vector<FileFaults::Rule> rules = {{.op = FileOp::Open, .tail = "Temp/Mainfest.fest"},
                                                 {.op = FileOp::Write, .tail = "Temp/Mainfest.fest"},
                                                 {.op = FileOp::Sync, .tail = "Temp/Mainfest.fest.tmp"},
                                                 {.op = FileOp::Rename, .tail = "Temp/Mainfest.fest"}};
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.tail + " " + std::to_string(static_cast<int>(rule.op)));
        FileFaults faults;
        faults.Fail(rule);
        PieceSave save(path, large);
        EXPECT_EQ(RunSave(save), PieceStep::Failed);
        EXPECT_FALSE(save.Error().empty());
        EXPECT_EQ(Read(path), old);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    for (int stop = 0; stop < 28; ++stop) {  // the cipher's pieces, the open, the writes, the sync
        SCOPED_TRACE("dropped after " + std::to_string(stop) + " pieces");
        {
            PieceSave save(path, large);
            for (int i = 0; i < stop; ++i) save.Next();
        }
        StepFrames(1);  // a sync still under way answers into nothing
        EXPECT_EQ(Read(path), old);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
}

// Whatever lies at the temporary name (a torn file of a stopped run, or a folder or pipe put there) never
// holds the frame: the save replaces a file, and fails on anything else with the previous file kept.
TEST_F(PieceSaveTest, WhatLiesAtTheTemporaryNameNeverHoldsTheSave) {
    const std::string old = Read(path), temp = path + ".tmp";
    struct Case {
        const char* name;
        void (*make)(const std::string& temp);
        PieceStep end;
    };
    const Case cases[] = {
        {"a torn file", [](const std::string& t) { TestSupport::WriteTestFile(t, std::string(100, 'z')); },
         PieceStep::Saved},
        {"a folder", [](const std::string& t) { fs::create_directory(t); }, PieceStep::Failed},
        {"a pipe", [](const std::string& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0644), 0); }, PieceStep::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(temp, ec);
        GameFramework::FileManager::Instance().SaveFileByEncrypt(path, "old");
        c.make(temp);
        PieceSave save(path, "new");
        ASSERT_EQ(RunSave(save), c.end) << save.Error();
        EXPECT_EQ(Read(path),
                  c.end == PieceStep::Saved ? GameFramework::FileCrypto::EncryptText("new") : old);
        // What the failed save found is gone with its temporary file: the next save goes through.
        PieceSave next(path, "next");
        EXPECT_EQ(RunSave(next), PieceStep::Saved) << next.Error();
    }
}

}  // namespace
}  // namespace PatchTests
