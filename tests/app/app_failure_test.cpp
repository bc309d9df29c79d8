// The built hgame-app's failure paths as a user meets them: every failure ends within seconds with its
// status and a last line naming the cause; a run that ends at once never hangs; one app per sandbox.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/core/local_file.h"
#include "framework/files/file_crypto.h"
#include "tests/app/app_process.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scoped_tmpfs.h"
#include "tools/code_signing.h"

namespace {

namespace fs = std::filesystem;
using AppTests::AppResult;

// A failure that is known at once must not wait out the time-out the test gives (60 s).
constexpr double kQuick = 10;

// Statuses the cases expect: 2 when the app ends before it starts patching (a bad value, an
// unusable sandbox or data folder), 1 when the patch run fails, 3 when the time given with
// --timeout runs out. Most cases also hold the run to kQuick and look for the cause in the last
// line of output.
class AppFailureTest : public TestSupport::PlayerTest {
protected:
    // The limit of 60 s lies well above kQuick, so a run that waits without need still finishes
    // and fails on its measured seconds.
    static AppResult App(const std::string& args, const std::string& env = "") {
        return AppTests::RunApp(args, 60, env);
    }
    // Gives the path only and makes nothing: a case that needs the folder beforehand creates it.
    // It is a subfolder, so the data copies and keys a case puts into the fixture's own folder
    // stay outside the app's sandbox.
    std::string Sandbox() const { return (sandbox / "app-sandbox").string(); }
    static fs::path Demo() { return AppTests::DemoDir(); }
    // A copy of the demo's data folder to damage.
    fs::path CopiedData() const {
        const auto data = sandbox / "app-data";
        // Copies without an overwrite option, so a second call in the same test would throw on the
        // files already there. Call it once per test and keep the path.
        fs::copy(Demo() / "data", data, fs::copy_options::recursive);
        return data;
    }
};

struct UsageCase {
    const char* args;
    // Matched as a substring, so a row can leave out the program's prefix and whatever follows the
    // part that matters.
    const char* lastLine;  // a fragment of it
};

TEST_F(AppFailureTest, EveryBadValueIsRefusedAtOnceSayingWhatIsAllowed) {
    // The rows cover different ways to be wrong: trailing characters (3x), numbers that parse but
    // lie out of range (1e-9 frames per second), values too big for their type (1e400 overflows a
    // double), an upper-case scheme, and names that would lead out of the games' folder (../x).
    const UsageCase cases[] = {
        {"--retries 3x", "--retries takes a whole number from 0 to 1000, not \"3x\""},
        {"--retries -1", "--retries takes a whole number"},
        {"--timeout nan", "--timeout takes a positive number of seconds"},
        {"--timeout inf", "--timeout takes a positive number of seconds"},
        {"--fps nan", "--fps takes a number from 1 to 1000, not \"nan\""},
        {"--fps 1e-9", "--fps takes a number from 1 to 1000"},
        {"--play -1", "--play takes a number of seconds from 0"},
        {"--server 127.0.0.1:8080", "--server takes an http:// or https:// URL, not \"127.0.0.1:8080\""},
        {"--server /tmp/tree", "--server takes an http:// or https:// URL"},
        {"--server http://", "--server takes an http:// or https:// URL"},
        {"--server HTTP://x", "--server takes an http:// or https:// URL"},
        {"--timeout 1e400", "--timeout takes a positive number of seconds"},
        {"--retries 99999999999", "--retries takes a whole number"},
        {"--game ''", "--game takes a plain folder name"},
        {"--game .", "--game takes a plain folder name"},
        {"--game ../x", "--game takes a plain folder name"},
        {"--game a/b", "--game takes a plain folder name"},
        {"--game nosuch", "the game \"nosuch\" is not in it; it ships: sample, sample2"},
        {"--screen 0x10", "--screen takes WIDTHxHEIGHT"},
        {"--sandbox", "--sandbox needs a value"},
        {"--no-such-option", "unknown option --no-such-option"},
        {"--sandbox /tmp/x --no-such-option", "unknown option --no-such-option"},
        {"stray", "unexpected argument \"stray\""},
        {"--device /nonexistent/device.json", "cannot read the device profile /nonexistent/device.json"},
        {"--device /", "cannot read the device profile /"},
        {"--data /nonexistent/data",
         "the data folder /nonexistent/data lacks /nonexistent/data/HGameStart.scene.json"},
        {"--content /nonexistent/tree", "the content tree /nonexistent/tree is not a folder"},
    };
    for (const auto& c : cases) {
        // The given --timeout goes first: a bad value given last is the one reported.
        const auto run = App(c.args);
        EXPECT_EQ(run.status, 2) << c.args << "\n" << run.output;
        EXPECT_NE(run.LastLine().find(c.lastLine), std::string::npos) << c.args << "\n" << run.output;
        EXPECT_LT(run.seconds, kQuick) << c.args;
    }
}

TEST_F(AppFailureTest, ARunThatEndsAtOnceNeverHangsAndLeavesNoTemporarySandbox) {
    // The embedded server is started and stopped within milliseconds: its stop must reach its listen loop.
    const auto temp = sandbox / "tmp";
    // Neither kind of run gets --sandbox, so the app makes its own under TMPDIR. Pointing that at
    // a folder of this test lets the last check see what stayed behind.
    fs::create_directories(temp);
    // A lost stop signal depends on timing and may show in only one run of many, hence 50 runs: 25
    // of each kind.
    for (int i = 0; i < 50; ++i) {
        // Every other run gets into the frame loop and runs out of time at its first frame.
        const bool frames = i % 2 == 0;
        // This 0.001 comes after the --timeout that RunApp passes and overrides it, as the
        // expected message shows.
        const auto run = AppTests::RunApp(frames ? "--timeout 0.001" : "--device /nonexistent/device.json",
                                          60, "TMPDIR=" + temp.string());
        // Run 0 expects 3, run 1 expects 2; -1 is what RunApp gives for a run it had to cut off.
        // The check is an ASSERT so that the first hang ends the loop, as 50 hangs of 60 s each
        // would take most of an hour.
        ASSERT_EQ(run.status, frames ? 3 : 2)
            << "run " << i << (run.status == -1 ? " hung\n" : "\n") << run.output;
        ASSERT_LT(run.seconds, kQuick) << "run " << i;
        if (frames) {
            ASSERT_EQ(run.LastLine(), "hgame-app: the game did not start within 0.001 s; giving up");
        }
    }
    EXPECT_TRUE(fs::is_empty(temp)) << "a temporary sandbox was left behind";
}

TEST_F(AppFailureTest, ASandboxThatCannotBeMadeEndsAtOnceNamingTheFolderAndTheReason) {
    TestSupport::WriteTestFile(sandbox / "a-file", "x");
    // Both folders fail for root too: a path cannot go through a regular file, and /proc takes no
    // new folders.
    const struct {
        std::string folder, reason;
    } cases[] = {
        {(sandbox / "a-file" / "sandbox").string(), "Not a directory"},
        {"/proc/self/no-such/sandbox", "No such file or directory"},
    };
    for (const auto& c : cases) {
        const auto run = App("--sandbox " + c.folder);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.LastLine(), "hgame-app: cannot make the sandbox " + c.folder + ": " + c.reason);
        EXPECT_LT(run.seconds, kQuick);
    }
    // Without --sandbox the app makes one in the temporary folder, which may be unusable too.
    const auto temp = (sandbox / "a-file").string();
    const auto run = App("", "TMPDIR=" + temp);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.LastLine(),
              "hgame-app: cannot make a temporary sandbox in " + temp + ": Not a directory (give --sandbox)");
}

TEST_F(AppFailureTest, AReadOnlySandboxEndsAtOnceNamingTheFolderAndTheReason) {
    const auto folder = sandbox / "read-only";
    // Declared outside the branch so that the mount lasts through the run. A null pointer later
    // tells that the permission bits were used instead.
    std::unique_ptr<TestSupport::ScopedTmpfs> disk;
    std::string reason = "Permission denied";
    if (::geteuid() == 0) {
        // Root writes through permission bits: the folder becomes a read-only file system instead.
        disk = std::make_unique<TestSupport::ScopedTmpfs>(folder, "size=64k");
        if (!disk->Mounted())
            GTEST_SKIP() << "root ignores permissions, and no tmpfs mounts: " << disk->Error();
        ASSERT_TRUE(disk->RemountReadOnly()) << std::strerror(errno);
        reason = "Read-only file system";
    } else {
        fs::create_directories(folder);
        // Without the write bit the folder can still be entered and listed, so only creating a
        // file in it fails.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const auto run = App("--sandbox " + folder.string());
    // Write permission comes back right after the run, so that anything left in the folder can be
    // deleted.
    if (!disk) fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    EXPECT_EQ(run.LastLine(), "hgame-app: cannot use the sandbox " + folder.string() + ": cannot create " +
                                  (folder / ".hgame-app.lock").string() + ": " + reason);
}

TEST_F(AppFailureTest, ADiskWithoutInodesEndsAtOnceAndAFullOneIsNamedAsTheCause) {
    const auto noInodes = sandbox / "no-inodes";
    // The root folder of a tmpfs takes the single inode itself. No file can be created although
    // bytes are free, and the system reports that as "No space left on device" too.
    const TestSupport::ScopedTmpfs bare(noInodes, "nr_inodes=1");
    if (!bare.Mounted()) GTEST_SKIP() << "no tmpfs mounts here (root only): " << bare.Error();
    auto run = App("--sandbox " + noInodes.string());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    EXPECT_EQ(run.LastLine(), "hgame-app: cannot use the sandbox " + noInodes.string() + ": cannot create " +
                                  (noInodes / ".hgame-app.lock").string() + ": No space left on device");

    // A disk filled up to its last byte: the lock file is made, yet the app's process id does not fit in it,
    // so the app ends before it starts anything.
    const auto full = sandbox / "full";
    const TestSupport::ScopedTmpfs small(full, "size=64k");
    // An ASSERT rather than a skip: the mount above has already shown that tmpfs works here.
    ASSERT_TRUE(small.Mounted()) << small.Error();
    {
        std::FILE* filler = std::fopen((full / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        // Without buffering each fwrite reaches the disk at once. With it, writes could seem to
        // succeed and the lack of space would show only at fclose.
        std::setvbuf(filler, nullptr, _IONBF, 0);
        const std::string block(4096, 'x');
        // 64k holds about 16 blocks of 4096 bytes; the first write that falls short ends the loop.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
    }
    // On tmpfs a new folder and an empty file need an inode but no data page, so both can still be
    // made on the full disk. The first byte written to the lock fails, hence "cannot write" here
    // where the case above has "cannot create".
    const auto onFull = full / "sandbox";
    run = App("--quiet --retries 0 --sandbox " + onFull.string());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    EXPECT_EQ(run.LastLine(), "hgame-app: cannot use the sandbox " + onFull.string() + ": cannot write " +
                                  (onFull / ".hgame-app.lock").string() + ": No space left on device");
}

TEST_F(AppFailureTest, ADiskThatFillsUpWhileThePatchWritesIsNamedAsTheCause) {
    // Room for the lock, not for all that the patch run stores: a save of the run fails part-way.
    for (const char* size : {"size=8k", "size=16k"}) {
        const auto disk = sandbox / (std::string("disk-") + size);
        // With pages of 4 KiB these sizes hold two and four pages. The lock's process id takes
        // one, which leaves one or three for the patch run.
        const TestSupport::ScopedTmpfs small(disk, size);
        if (!small.Mounted()) GTEST_SKIP() << "no tmpfs mounts here (root only): " << small.Error();
        const auto run = App("--quiet --retries 1 --sandbox " + (disk / "sandbox").string());
        EXPECT_EQ(run.status, 1) << size << "\n" << run.output;
        EXPECT_LT(run.seconds, kQuick) << size;
        // Only the sandbox's path is checked, not the file: which save fails depends on the size
        // of the disk.
        EXPECT_NE(run.LastLine().find("cannot write " + (disk / "sandbox").string()), std::string::npos)
            << size << "\n"
            << run.output;
        EXPECT_NE(run.LastLine().find("No space left on device"), std::string::npos) << size << "\n"
                                                                                     << run.LastLine();
    }
}

TEST_F(AppFailureTest, ASandboxWhoseGameFoldersCannotBeMadeGoesToTheDialogAndNamesTheFolder) {
    // The sandbox itself is fine; the launcher's own folder in it is a file.
    fs::create_directories(Sandbox());
    // A regular file where a folder is needed stops root as well, so this case needs no permission
    // bits.
    TestSupport::WriteTestFile(fs::path(Sandbox()) / "LocalFile", "x");
    const auto run = App("--quiet --retries 1 --sandbox " + Sandbox());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    // With --retries 1 the dialog is answered once, and its second appearance ends the run.
    EXPECT_EQ(run.Count("answering \"retry\""), 1);
    EXPECT_NE(run.output.find(
                  "the dialog \"网络连接失败\" (\"请检查网络设置后重试\") came up again after 1 retries"),
              std::string::npos)
        << run.output;
    // The dialog itself speaks of a failed network connection, so the last line has to carry the
    // real cause and the folder.
    EXPECT_NE(run.LastLine().find("the game's folders cannot be made in the sandbox"), std::string::npos)
        << run.output;
    EXPECT_NE(run.LastLine().find(Sandbox() + "/LocalFile"), std::string::npos);
}

TEST_F(AppFailureTest, AServerThatIsDownIsNamedWithTheFailingUrlAlsoWhenQuiet) {
    const std::string root = AppTests::GoneServerRoot();
    const auto run = App("--quiet --retries 0 --server " + root + " --sandbox " + Sandbox());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    const auto last = run.LastLine();
    EXPECT_NE(last.find("could not patch the game's content from " + root), std::string::npos) << run.output;
    EXPECT_NE(last.find("Couldn't connect to server"), std::string::npos) << last;
    // The failing URL is that of the version record, and its path holds the package name and
    // version of the device profile (com.example.sample, 1.0.0).
    EXPECT_NE(last.find(root + "/app-3/Release/sample/Android/com.example.sample/1.0.0/AppVersionInfo.txt"),
              std::string::npos)
        << last;
}

TEST_F(AppFailureTest, ARefusedSignatureIsNamedAsTheCauseWithStatusOne) {
    const auto data = CopiedData();
    const auto settings = data / "assets/Android/ProjectSettings.json";
    auto json = nlohmann::json::parse(Engine::ReadFile(settings).value_or("{}"));
    // The served module keeps its signature; only the public key the app checks it with is
    // replaced by that of a new pair. So the signature is present but does not match, unlike a
    // module that carries none.
    json["CodeSigningPublicKey"] =
        ContentPacker::SigningKey::Generate(sandbox / "other.pem", sandbox / "other.pub");
    TestSupport::WriteTestFile(settings, json.dump());

    const auto run = App("--quiet --data " + data.string() + " --retries 0 --sandbox " + Sandbox());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    EXPECT_NE(run.LastLine().find("the signature of the code module acs does not verify"), std::string::npos)
        << run.output;
}

TEST_F(AppFailureTest, ADataFolderThatLacksWhatTheAppNeedsIsNamedAtOnce) {
    const auto data = CopiedData();
    fs::remove(data / "Resources.pkg");
    fs::remove(data / "assets/Android/ProjectSettings.json");
    const auto run = App("--data " + data.string() + " --sandbox " + Sandbox());
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_LT(run.seconds, kQuick);
    // Two files are gone and the last line must name both, so the app may not stop at the first
    // one it misses.
    EXPECT_NE(run.LastLine().find((data / "Resources.pkg").string()), std::string::npos) << run.output;
    EXPECT_NE(run.LastLine().find((data / "assets/Android/ProjectSettings.json").string()),
              std::string::npos);
}

TEST_F(AppFailureTest, AShippedManifestTheAppCannotReadIsNamedAtOnce) {
    const auto data = CopiedData();
    const auto manifest = data / "assets/Android/sample/ABFiles.txt";
    const struct {
        const char* what;
        std::string text, reason;
    } cases[] = {
        {"damaged", "garbage", "enciphered text is damaged"},
        {"packed without \"encipherManifests\"", "1|1.0.0\nscene/x.pelmor3d|x|0|1|1",
         "enciphered text is damaged"},
        {"enciphered, not a manifest", GameFramework::FileCrypto::EncryptText("1|1.0.0\na|b|c|d|e"),
         "Manifest line 2"},
    };
    for (const auto& c : cases) {
        TestSupport::WriteTestFile(manifest, c.text);
        const auto run = App("--data " + data.string() + " --sandbox " + Sandbox());
        EXPECT_EQ(run.status, 2) << c.what << "\n" << run.output;
        EXPECT_LT(run.seconds, kQuick) << c.what;
        EXPECT_NE(run.LastLine().find("the manifest " + manifest.string() + " is not one the app reads"),
                  std::string::npos)
            << c.what << "\n"
            << run.output;
        EXPECT_NE(run.LastLine().find(c.reason), std::string::npos) << c.what << "\n" << run.LastLine();
    }
}

TEST_F(AppFailureTest, ASecondAppOnALockedSandboxExitsAtOnceAndTheLockGoesWithTheFirst) {
    // The first app stays in the game for a while; the second comes while it holds the sandbox.
    const std::string command = "exec timeout -s KILL 90 '" + std::string(HGAME_APP_COMMAND) +
                                "' --plain --play 30 --sandbox " + Sandbox() + " > /dev/null 2>&1";
    // popen returns at once, so the first app runs alongside the test. Its output goes to
    // /dev/null because nobody reads the pipe, and the 90 s KILL ends it should the test not get
    // that far.
    FILE* first = popen(command.c_str(), "r");
    ASSERT_NE(first, nullptr);
    const auto lock = fs::path(Sandbox()) / ".hgame-app.lock";
    // Waits up to 500 x 20 ms = 10 s for the lock to have content, not merely to exist: the app
    // creates the file before it writes its process id.
    for (int i = 0; i < 500 && Engine::ReadFile(lock).value_or("").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string holder = Engine::ReadFile(lock).value_or("");
    // The id is needed below, both for the expected message and for the kill, where std::stoi
    // would throw on an empty text.
    ASSERT_FALSE(holder.empty()) << "the first app never locked its sandbox";

    const auto second = App("--sandbox " + Sandbox());
    EXPECT_EQ(second.status, 2) << second.output;
    EXPECT_LT(second.seconds, kQuick);
    EXPECT_EQ(second.LastLine(), "hgame-app: the sandbox " + Sandbox() +
                                     " is in use by another hgame-app (process " + holder +
                                     "); one app runs on a sandbox at a time");

    // However the first ends, the kernel lets go of its lock: the next app runs on the sandbox.
    ::kill(std::stoi(holder), SIGKILL);
    // The signal went to the app itself, not to the timeout command around it. pclose waits until
    // that command has ended as well, so the first app is gone before the third starts. SIGKILL
    // leaves no chance to tidy up, so a lock file left behind must not block the next run.
    pclose(first);
    const auto third = App("--sandbox " + Sandbox());
    EXPECT_EQ(third.status, 0) << third.output;
    EXPECT_EQ(third.Count("SampleGame: MineGameMain runs"), 1);
}

}  // namespace
