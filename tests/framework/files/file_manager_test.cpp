// The enciphered file service: reads, atomic saves that report failure, the folder rule and the notice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/local_file.h"
#include "engine/core/time.h"
#include "engine/core/upcall.h"
#include "framework/files/file_crypto.h"
#include "framework/files/file_manager.h"
#include "framework/files/i_text_table.h"
#include "framework/files/i_toast_presenter.h"
#include "framework/files/xxtea_helper.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
namespace fs = std::filesystem;

namespace {
// The notice and the text table as the SDK bridge and the language module would answer them.
struct RecordingToasts final : IToastPresenter {
    void Show(const std::string& msg) override { shown.push_back(msg); }
    std::vector<std::string> shown;
    // Declared after the list, so the list exists before this object is installed and is destroyed
    // after the binding.
    Engine::UpcallBinding<IToastPresenter> binding = Engine::Upcall<IToastPresenter>::Install(*this);
};
struct MarkedTexts final : ITextTable {
    // The marked answer shows whether a notice went through the text table or displayed the bare
    // key.
    std::string Text(const std::string& key) override { return "text of " + key; }
    Engine::UpcallBinding<ITextTable> binding = Engine::Upcall<ITextTable>::Install(*this);
};
}  // namespace

class FileManagerTest : public TestSupport::PlayerTest {
protected:
    std::string P(const std::string& leaf) const { return (sandbox / leaf).string(); }
    FileManager& files() { return FileManager::Instance(); }
    RecordingToasts toasts;
    MarkedTexts texts;
};

TEST_F(FileManagerTest, SaveThenReadAndDecryptGiveTheSameText) {
    const std::string path = P("a/b/Mainfest.fest");  // folders do not exist yet
    ASSERT_TRUE(files().SaveFileByEncrypt(path, "第一版", false));
    ASSERT_TRUE(files().SaveFileByEncrypt(path, "second 第二版", true));
    EXPECT_EQ(files().ReadFilByEncrypt(path), "second 第二版");
    auto bytes = Engine::ReadFile(path);
    ASSERT_TRUE(bytes);
    // The file holds the enciphered layout, not plain text: 16 bytes of UTF-8 make 4 data words
    // and the length word, 20 bytes.
    EXPECT_EQ(bytes->size(), 4 * ((std::string("second 第二版").size() + 3) / 4 + 1));
    EXPECT_EQ(files().DecryptString(*bytes), "second 第二版");
    // Counts the entries of the folder, so anything a save leaves behind fails the check even if
    // the content is right.
    EXPECT_EQ(std::distance(fs::directory_iterator(sandbox / "a/b"), fs::directory_iterator{}), 1)
        << "no temporary file is left beside the saved one";
}

// No length word is written for empty text, so the file has size 0 and must read back as ""
// instead of counting as damaged.
TEST_F(FileManagerTest, EmptyTextIsAnEmptyFile) {
    ASSERT_TRUE(files().SaveFileByEncrypt(P("empty.fest"), "", false));
    EXPECT_EQ(fs::file_size(P("empty.fest")), 0u);
    EXPECT_EQ(files().ReadFilByEncrypt(P("empty.fest")), "");
}

// A missing file reads as "", just like an empty one, so a caller that must tell them apart has to
// test for the file itself. Neither reading nor deleting may create the folders on the way.
TEST_F(FileManagerTest, MissingFileReadsEmptyAndCreatesNothing) {
    EXPECT_EQ(files().ReadFilByEncrypt(P("none/x.fest")), "");
    fs::create_directories(P("folder.fest"));
    EXPECT_EQ(files().ReadFilByEncrypt(P("folder.fest")), "") << "a folder is not a file";
    EXPECT_FALSE(fs::exists(P("none")));
    // Deleting what does not exist must pass without an exception.
    files().DelFile(P("none/x.fest"));
    files().DelFile(P("folder.fest"));
    EXPECT_TRUE(fs::is_directory(P("folder.fest"))) << "DelFile deletes files only";
}

TEST_F(FileManagerTest, DamagedFileIsAnError) {
    ASSERT_TRUE(files().SaveFileByEncrypt(P("c.fest"), "PatchCache line one\nline two", false));
    auto bytes = *Engine::ReadFile(P("c.fest"));
    // One changed bit is enough. Unlike a missing file, a damaged one throws, so it cannot be
    // taken for empty content.
    bytes[0] ^= 0x01;
    TestSupport::WriteTestFile(P("c.fest"), bytes);
    EXPECT_THROW(files().ReadFilByEncrypt(P("c.fest")), DecryptError);
}

TEST_F(FileManagerTest, DelFileRemovesAFile) {
    ASSERT_TRUE(files().SaveFileByEncrypt(P("d.fest"), "x", false));
    files().DelFile(P("d.fest"));
    EXPECT_FALSE(fs::exists(P("d.fest")));
}

// The file "Temp" stands where a folder is needed. The save removes it, with its content, and
// creates the folder in its place.
TEST_F(FileManagerTest, AFileWhereTheFolderShouldBeIsReplacedByTheFolder) {
    TestSupport::WriteTestFile(P("Temp"), "stale");
    ASSERT_TRUE(files().SaveFileByEncrypt(P("Temp/Mainfest.fest"), "new", false));
    EXPECT_EQ(files().ReadFilByEncrypt(P("Temp/Mainfest.fest")), "new");
}

// A bare name has no folder part; taking the name itself as the folder would delete the file and put a
// folder in its place.
TEST_F(FileManagerTest, BareFileNameCreatesAndDeletesNoFolder) {
    // The working directory belongs to the whole process, so it is put back before the checks,
    // which use results collected in locals.
    const auto cwd = fs::current_path();
    fs::current_path(sandbox);
    TestSupport::WriteTestFile(sandbox / "bare.fest", "old bytes");
    const bool saved = files().SaveFileByEncrypt("bare.fest", "new text", false);
    const bool regular = fs::is_regular_file("bare.fest");
    const auto text = files().ReadFilByEncrypt("bare.fest");
    fs::current_path(cwd);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(regular);
    EXPECT_EQ(text, "new text");
}

// A save that fails must leave the old file readable, return false, log an error and show a
// notice. One that succeeds afterwards must replace the text as usual.
TEST_F(FileManagerTest, FailedSaveKeepsTheOldFileAndReachesTheCaller) {
    const std::string path = P("keep/Mainfest.fest");
    ASSERT_TRUE(files().SaveFileByEncrypt(path, "old manifest", false));
    // Fails writes for this one path only, and starts after the first save so that there is an old
    // file to keep.
    Engine::SetWriteFaultForTests([&](const fs::path& p) { return p == path; });
    Step(1.0);
    EXPECT_FALSE(files().SaveFileByEncrypt(path, "new manifest that never lands", false));
    EXPECT_EQ(files().ReadFilByEncrypt(path), "old manifest");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "save failed"));
    // The notice is the text table's answer for the key, as the "text of" mark proves.
    EXPECT_EQ(toasts.shown, std::vector<std::string>{"text of GF.SaveDataError"});
    // The predicate refers to the local path, so it has to be removed before the test returns;
    // removing it also lets the next save succeed.
    Engine::SetWriteFaultForTests(nullptr);
    EXPECT_TRUE(files().SaveFileByEncrypt(path, "new manifest", false));
    EXPECT_EQ(files().ReadFilByEncrypt(path), "new manifest");
}

// As root, permissions do not stop writes; the injected fault above covers that case there.
TEST_F(FileManagerTest, ReadOnlyFolderFailsTheSaveAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through read-only folders";
    const std::string path = P("ro/Mainfest.fest");
    ASSERT_TRUE(files().SaveFileByEncrypt(path, "old", false));
    ::chmod(P("ro").c_str(), 0555);
    // The old file itself stays writable, and mode 0555 only bars new entries in the folder.
    // Overwriting in place would therefore succeed here and lose the old text. The mode is
    // restored before the checks, so the folder can be changed again.
    const bool saved = files().SaveFileByEncrypt(path, "new", false);
    ::chmod(P("ro").c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(files().ReadFilByEncrypt(path), "old");
}

TEST_F(FileManagerTest, SaveErrorNoticeAtMostOnceInThreeSeconds) {
    Engine::SetWriteFaultForTests([](const fs::path&) { return true; });
    Step(0.5);
    // Each row moves the clock, fails one save and gives the total of notices so far, not the
    // number added by that row.
    struct Case {
        double advance;
        size_t toastsAfter;
    };
    // Failures at t = 0.5, 1.5, 3.4 share one notice; the one at 3.6 is past 0.5 + 3 and shows another.
    for (const Case& c : {Case{0, 1}, Case{1.0, 1}, Case{1.9, 1}, Case{0.2, 2}, Case{0.1, 2}}) {
        // The first row does not advance, so its failure falls at t = 0.5. The last comes at 3.7,
        // only 0.1 after the second notice, which shows that the three seconds count anew from
        // there.
        if (c.advance > 0) Step(c.advance);
        // Only the notice is held back; every failed save still returns false.
        EXPECT_FALSE(files().SaveFileByEncrypt(P("n.fest"), "x", false));
        EXPECT_EQ(toasts.shown.size(), c.toastsAfter) << "at t=" << Engine::Time::time();
    }
}
