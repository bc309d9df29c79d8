// The sandbox's file operations on real files: each fails where the file seam says, with the path and the
// system's error in its text, and leaves the target as it was.
#include "engine/core/local_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/file_faults.h"
#include "tests/support/player_fixture.h"

namespace {

namespace fs = std::filesystem;
using Engine::FileOp;
using TestSupport::FileFaults;

// Runs a table of file operations against real files in the player's persistent folder, each first
// with one injected fault and then without it. A case names the system operation to break and the
// call that should hit it. The faulted call has to return false, fill in the error text and leave
// "old" in the target; the repeat has to succeed, which shows that the fault alone caused the
// failure.
class LocalFileTest : public TestSupport::PlayerTest {
protected:
    // The fallback text keeps a missing file apart from an empty one when a check fails.
    std::string Text(const fs::path& path) { return Engine::ReadFile(path).value_or("<none>"); }
};

TEST_F(LocalFileTest, EachOperationFailsWhereTheSeamSaysAndLeavesItsTargetAsItWas) {
    const fs::path target = persistent / "target", other = persistent / "other";
    struct Case {
        const char* what;
        FileOp op;
        // Takes the error pointer as an argument so that one closure serves both passes: a string
        // under the fault, null on the repeat.
        std::function<bool(std::string*)> run;
        std::string expectedText;  // of the target afterwards
    };
    const std::vector<Case> cases = {
        {"an atomic write's open", FileOp::Open,
         [&](std::string* e) { return Engine::WriteFileAtomic(target, "new", e); }, "old"},
        {"an atomic write's write", FileOp::Write,
         [&](std::string* e) { return Engine::WriteFileAtomic(target, "new", e); }, "old"},
        {"an atomic write's sync", FileOp::Sync,
         [&](std::string* e) { return Engine::WriteFileAtomic(target, "new", e); }, "old"},
        {"an atomic write's rename", FileOp::Rename,
         [&](std::string* e) { return Engine::WriteFileAtomic(target, "new", e); }, "old"},
        {"a rename", FileOp::Rename, [&](std::string* e) { return Engine::RenameFile(other, target, e); },
         "old"},
        {"a removal", FileOp::Unlink, [&](std::string* e) { return Engine::RemoveFile(target, e); }, "old"},
        {"a sync's open", FileOp::Open, [&](std::string* e) { return Engine::SyncPath(target, e); }, "old"},
        {"a sync", FileOp::Sync, [&](std::string* e) { return Engine::SyncPath(target, e); }, "old"},
        {"an append's open", FileOp::Open, [&](std::string* e) { return Engine::AppendFile(target, "+", e); },
         "old"},
        {"an append's write", FileOp::Write,
         [&](std::string* e) { return Engine::AppendFile(target, "+", e); }, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteTestFile(target, "old");
        // Both files are written anew for each case, because the successful repeat of the case
        // before may have renamed, removed or changed them.
        TestSupport::WriteTestFile(other, "other");
        {
            // The fault lives only in this block. It has to be gone before the target is read back
            // and before the call is repeated.
            FileFaults faults;
            faults.Fail({.op = c.op, .tail = "/target", .error = ENOSPC});
            std::string error;
            EXPECT_FALSE(c.run(&error));
            EXPECT_NE(error.find(target.string()), std::string::npos) << error;
            EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
            // Exactly one failure shows that the call did reach the broken operation, and that it
            // gave up without trying it again.
            EXPECT_EQ(faults.Failures(c.op, "/target"), 1);
        }
        EXPECT_EQ(Text(target), c.expectedText);
        for (const auto& f : fs::directory_iterator(persistent))
            EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos)
                << "no temporary file stays";
        // Without the fault the same call goes through.
        EXPECT_TRUE(c.run(nullptr));
    }
    // Removing a missing file counts as success, while syncing a missing path further down is an
    // error.
    EXPECT_TRUE(Engine::RemoveFile(persistent / "never there")) << "a missing file is gone already";
    EXPECT_FALSE(Engine::ReadFile(persistent)) << "a folder is no file to read";
    EXPECT_TRUE(Engine::SyncPath(persistent)) << "a folder";
    EXPECT_FALSE(Engine::SyncPath(persistent / "never there"));
}

}  // namespace
