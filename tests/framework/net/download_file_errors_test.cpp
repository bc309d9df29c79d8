// Downloads whose file cannot be written, flushed, closed or moved into place: each fails with the system's
// reason and leaves the old file alone. Read-only and full folders are real tmpfs mounts where the test may
// mount (as root); without that, the cases that need one are skipped with a message.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/local_file.h"
#include "framework/net/download_manager.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using TestSupport::ContentServer;
using TestSupport::WriteTestFile;
namespace fs = std::filesystem;

namespace {

// A tmpfs mounted on a folder for the length of a scope.
class ScopedTmpfs {
public:
    ScopedTmpfs(const fs::path& folder, unsigned long flags, const std::string& options) : m_Folder(folder) {
        fs::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) == 0)
            m_Mounted = true;
        else
            m_Error = std::strerror(errno);
    }
    ~ScopedTmpfs() {
        if (m_Mounted) ::umount2(m_Folder.c_str(), MNT_DETACH);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool Mounted() const { return m_Mounted; }
    bool RemountReadOnly() {
        return ::mount(nullptr, m_Folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    const std::string& Error() const { return m_Error; }

private:
    fs::path m_Folder;
    bool m_Mounted = false;
    std::string m_Error;
};

// Writes a file until the folder's file system is full.
void FillUp(const fs::path& file) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::setvbuf(out, nullptr, _IONBF, 0);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
    }
    std::fclose(out);
}

// Hands the agent count blocks of size bytes, then reports them complete, as a transfer layer would.
class BlockHelper : public IDownloadAgentHelper {
public:
    static inline size_t blockSize = 100;
    static inline int blockCount = 1;

    void Download(const std::string&, const std::any&) override { m_Pending = true; }
    void Download(const std::string&, std::int64_t, const std::any&) override { m_Pending = true; }
    void Download(const std::string&, std::int64_t, std::int64_t, const std::any&) override {
        m_Pending = true;
    }
    void Reset() override { m_Pending = false; }
    void Update() override {
        if (!m_Pending) return;
        const std::string block(blockSize, 'b');
        for (int i = 0; i < blockCount && m_Pending; ++i) {
            DownloadAgentHelperUpdateBytesEventArgs bytes(block);
            DownloadAgentHelperUpdateBytes.Raise(this, bytes);
        }
        if (!m_Pending) return;
        const auto total = static_cast<std::int64_t>(blockSize) * blockCount;
        DownloadAgentHelperUpdateLengthEventArgs length(total);
        DownloadAgentHelperUpdateLength.Raise(this, length);
        if (!m_Pending) return;
        DownloadAgentHelperCompleteEventArgs complete(total);
        DownloadAgentHelperComplete.Raise(this, complete);
    }

private:
    bool m_Pending = false;
};

class DownloadFileErrorsTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        manager = DownloadManager::Instance();
        manager->DownloadSuccess.Add(
            [this](Engine::Object*, const DownloadSuccessEventArgs&) { ++successes; });
        manager->DownloadFailure.Add(
            [this](Engine::Object*, const DownloadFailureEventArgs& e) { errors.push_back(e.ErrorMessage); });
        folder = persistent / "Patch";
        target = folder / "pkg.bin";
        temporary = target.string() + ".download";
    }
    void UseBlockHelper() {
        manager->SetAgentHelperFactory([](Engine::Transform* parent) -> IDownloadAgentHelper* {
            return Engine::GameObject::Create("BlockHelper", parent)->AddComponent<BlockHelper>();
        });
    }
    // Runs one download of body into target and returns its failure text (empty when it succeeded).
    std::string Download() {
        const size_t before = errors.size();
        const int successesBefore = successes;
        manager->AddDownload(target.string(), server.Url("/pkg.bin"));
        EXPECT_TRUE(StepUntilReal([&] { return errors.size() > before || successes > successesBefore; }));
        return errors.size() > before ? errors.back() : std::string();
    }

    ContentServer server;
    DownloadManager* manager = nullptr;
    std::vector<std::string> errors;
    int successes = 0;
    fs::path folder, target;
    std::string temporary;
};

TEST_F(DownloadFileErrorsTest, ATargetThatIsAFolderFailsTheMoveAndStaysAFolder) {
    server.AddFile("/pkg.bin", "new bytes");
    fs::create_directories(target / "inside");
    const std::string error = Download();
    EXPECT_EQ(error.rfind("cannot move " + temporary + " to " + target.string() + ": ", 0), 0u) << error;
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(Engine::ReadFile(temporary), "new bytes");  // the bytes stay for a later try
}

TEST_F(DownloadFileErrorsTest, AReadOnlyFolderFailsTheStartAndKeepsTheOldFile) {
    server.AddFile("/pkg.bin", "new bytes");
    std::string expected;
    std::unique_ptr<ScopedTmpfs> disk;
    if (::geteuid() == 0) {
        // Root writes through permission bits, so the folder becomes a read-only file system instead.
        disk = std::make_unique<ScopedTmpfs>(folder, 0, "size=64k");
        if (!disk->Mounted())
            GTEST_SKIP() << "root ignores permissions, and no tmpfs mounts: " << disk->Error();
        WriteTestFile(target, "old version");
        ASSERT_TRUE(disk->RemountReadOnly()) << std::strerror(errno);
        expected = "Read-only file system";
    } else {
        WriteTestFile(target, "old version");
        ::chmod(folder.c_str(), 0555);
        expected = "Permission denied";
    }
    const std::string error = Download();
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(error, "cannot create " + temporary + ": " + expected);
    EXPECT_TRUE(log->Contains("exception=cannot create"));
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(Engine::ReadFile(target), "old version");
    EXPECT_EQ(server.RequestCount("/pkg.bin"), 0);
}

TEST_F(DownloadFileErrorsTest, AFullDiskFailsTheHttpDownloadAndKeepsTheOldFile) {
    server.AddFile("/pkg.bin", std::string(300 * 1024, 'n'));
    ScopedTmpfs disk(folder, 0, "size=1m");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.Error();
    WriteTestFile(target, "old version");
    FillUp(folder / "filler");
    const std::string error = Download();
    EXPECT_EQ(error, "cannot write the body: No space left on device");
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(Engine::ReadFile(target), "old version");
    // Room again: the next download of the path starts over and succeeds.
    fs::remove(folder / "filler");
    EXPECT_EQ(Download(), "");
    EXPECT_TRUE(Engine::ReadFile(target) == std::string(300 * 1024, 'n'));
}

// Blocks handed to the agent fail where the full disk first refuses them: a block too big for the stream's
// buffer at the write, small ones at the next flush, or at the close when no flush came before.
TEST_F(DownloadFileErrorsTest, AFullDiskFailsTheWriteFlushOrCloseOfBlocks) {
    struct Case {
        const char* name;
        size_t blockSize;
        int blockCount;
        int flushSize;
        std::string error;
    };
    const Case cases[] = {
        {"write", 64 * 1024, 2, 1024 * 1024, "cannot write"},
        {"flush", 100, 10, 500, "cannot flush"},
        {"close", 100, 3, 1024 * 1024, "cannot close"},
    };
    UseBlockHelper();
    ScopedTmpfs disk(folder, 0, "size=128k");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.Error();
    WriteTestFile(target, "old version");
    FillUp(folder / "filler");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BlockHelper::blockSize = c.blockSize;
        BlockHelper::blockCount = c.blockCount;
        manager->SetFlushSize(c.flushSize);
        const std::string error = Download();
        EXPECT_EQ(error, c.error + " " + temporary + ": No space left on device");
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(Engine::ReadFile(target), "old version");
        Step();  // frees the agent
    }
}

}  // namespace
