// A patch run killed (SIGKILL) at points spread over the downloads and the cover step, each followed by a
// rerun that must end as a clean run ends, without fetching again what was verified before the kill; and
// a run on a full disk (a small tmpfs) that keeps the previous manifests.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/local_file.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/report_manager.h"
#include "patch/patch_cover_commit.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

namespace fs = std::filesystem;
using GameFramework::PatchManifest;

struct Trigger {
    std::string marker;  // kill once this many lines hold the marker...
    int nth = 0;
    int write = 0;  // ...or at this sandbox file write, before it happens
};

// The child process: this test binary run again with only CrashChild.Run selected and the run described
// in its environment (a fork without exec could inherit a lock another thread held at the fork).
constexpr const char* kChildFilter = "--gtest_filter=CrashChild.Run";

class CrashChild : public PatchTest {
protected:
    void SetUp() override {
        if (!std::getenv("HGAME_CRASH_CHILD"))
            GTEST_SKIP() << "runs only as the child process of the crash tests";
        WithPatchLog::SetUp();  // a sandbox of its own, replaced by the parent's below
        options.dataPath = std::getenv("HGAME_CRASH_DATA");
        options.persistentDataPath = std::getenv("HGAME_CRASH_PERSISTENT");
        RestartPlayer();
        host = TestSupport::ScriptedDeviceHost::Install();
        ASSERT_TRUE(PrepareGame());
        Engine::GameObject::Create("VaroSDKManager")->AddComponent<VaroSDK::ReportManager>();
        using VaroSDK::HostSDK::GameActHelper;
        host->Answer(GameActHelper::kClassName, "getPackageName", Engine::JavaString("com.example.demo"));
        host->Answer(GameActHelper::kClassName, "getVersionName", Engine::JavaString("1.2.0"));
        host->Answer(GameActHelper::kClassName, "getGameCDNDomainStatic",
                     Engine::JavaString(ServerUrl("cdn")));
    }
    std::string ServerUrl(std::string_view path) const override {
        return std::getenv("HGAME_CRASH_URL") + std::string(path);
    }
};

TEST_F(CrashChild, Run) {
    Trigger trigger;
    {
        const std::string spec = std::getenv("HGAME_CRASH_CHILD");
        const auto tab1 = spec.find('\t'), tab2 = spec.rfind('\t');
        trigger = {spec.substr(0, tab1), std::stoi(spec.substr(tab1 + 1, tab2 - tab1 - 1)),
                   std::stoi(spec.substr(tab2 + 1))};
    }
    int writes = 0;
    if (trigger.write > 0)
        Engine::SetWriteFaultForTests([&writes, &trigger](const fs::path&) {
            if (++writes == trigger.write) ::raise(SIGKILL);
            return false;
        });
    auto manager = NewManager(PatchProcess::V2);
    manager->StartBackDownPatch();
    const auto reached = [&] {
        if (trigger.marker.empty()) return false;
        int n = 0;
        for (const auto& line : log->Lines()) n += line.text.find(trigger.marker) != std::string::npos;
        return n >= trigger.nth;
    };
    // Frames paced as the app's, waiting for the network between them.
    StepUntilReal([&] { return !codes.empty() || reached(); }, 60);
    if (reached()) ::raise(SIGKILL);
    StepFrames(5);
    ::_exit(codes == std::vector<int>{1} ? 0 : 1);
}

class CrashTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        // Eleven core packages, so that kills land between many transfers.
        for (int i = 0; i < 8; ++i) {
            const std::string name = "extra/p" + std::to_string(i) + ".pelmor3d";
            description["packages"].push_back(
                {{"name", name},
                 {"entries", {{{"name", "blob"}, {"text", std::string(2000 + i * 500, 'a' + i)}}}}});
            description["core"]["packages"].push_back(name);
        }
        Publish();
    }

    // Runs one V2 patch in a child process: -SIGKILL when killed at the trigger, else 0 for code 1.
    // Only children run patches, so no connection or state of a run is shared with the parent.
    int RunChild(const Trigger& trigger) {
        // The child's own fixture folder lives in this test's sandbox: a killed child cannot remove it.
        const fs::path childTemp = sandbox / "child-tmp";
        fs::create_directories(childTemp);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
        env.push_back("TMPDIR=" + childTemp.string());
        env.push_back("HGAME_CRASH_CHILD=" + trigger.marker + "\t" + std::to_string(trigger.nth) + "\t" +
                      std::to_string(trigger.write));
        env.push_back("HGAME_CRASH_DATA=" + dataPath.string());
        env.push_back("HGAME_CRASH_PERSISTENT=" + persistent.string());
        env.push_back("HGAME_CRASH_URL=" + http->Url(""));
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = kChildFilter;
        char* argv[] = {self.data(), filter.data(), nullptr};
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) ::dup2(devnull, 1);
            ::execve(self.c_str(), argv, envp.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) return -WTERMSIG(status);
        return WEXITSTATUS(status);
    }

    // The MD5s the sandbox records as verified, with their stored names.
    std::map<std::string, std::string> Verified() {
        std::map<std::string, std::string> found;
        for (const auto& path : {PatchDefine::Path_PatchCashe(), PatchDefine::Path_TempPatchCashe()})
            for (const auto& r : PatchCache::LoadCache(path)->DicPatchInfo()) found[r.MD5] = r.ObfuscatorName;
        return found;
    }
};

TEST_F(CrashTest, AKillAtAnyPointIsFollowedByARerunThatEndsCleanAndFetchesNothingTwice) {
    ASSERT_EQ(RunChild({}), 0);
    const auto clean = Sandbox();
    ASSERT_TRUE(clean.count("M/Mainfest.fest"));
    const std::vector<Trigger> triggers = {
        {"PatchSystem:下载文件总个数", 1},
        {"PatchSystem:DownPatch下载开始", 1},
        {"PatchSystem:DownPatch下载开始", 5},
        {"PatchSystem:DownPatch下载开始", 10},
        {"PatchSystem:Cache download file", 1},
        {"PatchSystem:Cache download file", 3},
        {"PatchSystem:Cache download file", 5},
        {"PatchSystem:Cache download file", 7},
        {"PatchSystem:Cache download file", 9},
        {"PatchSystem:Cache download file", 11},
        {"PatchSystem:DownPatch下载成完成", 1},
        {"", 0, 1},
        {"", 0, 2},
        {"", 0, 3},
        {"", 0, 4},
        {"", 0, 5},
        {"PatchSystem:Temp目录的版本比沙盒的版本大", 1},
        {"1111111", 1},
        {"Enter 'CommonGameModule.Patch.F_EnterGame'", 1},
        {"PatchSystem:重新加载", 1},
    };
    int killed = 0;
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.marker + "#" + std::to_string(trigger.nth) + " write " +
                     std::to_string(trigger.write));
        fs::remove_all(manifests);
        fs::remove_all(packages);
        const auto started = std::chrono::steady_clock::now();
        const int result = RunChild(trigger);
        killed += result == -SIGKILL;
        std::fprintf(stderr, "kill point %s#%d write %d: child %d after %.2f s\n", trigger.marker.c_str(),
                     trigger.nth, trigger.write, result,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder() + "Commit.txt.tmp"));
        const auto verified = Verified();
        std::map<std::string, int> before;
        for (const auto& [md5, stored] : verified)
            before[stored] = http->RequestCount("cdn/core/7/" + stored);
        EXPECT_EQ(RunChild({}), 0) << "the rerun ends with code 1";
        EXPECT_EQ(Sandbox(), clean);
        for (const auto& [stored, count] : before)
            EXPECT_EQ(http->RequestCount("cdn/core/7/" + stored), count) << stored << " was fetched again";
    }
    EXPECT_GE(killed, 18) << "nearly every point is reached before the run ends";
}

// The sandbox on a small tmpfs: a run that cannot store a package ends with code 0 and keeps the previous
// manifests; with room, the rerun ends with code 1.
TEST_F(CrashTest, AFullDiskEndsWithCodeZeroKeepsThePreviousManifestsAndARerunWithRoomCompletes) {
    const fs::path mountPoint = fs::path(PatchDefine::PrePatchMainfestPath()).parent_path().parent_path();
    ASSERT_TRUE(fs::path(PatchDefine::PrePatchAseetsPath()).string().starts_with(mountPoint.string()));
    fs::create_directories(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "); the full-disk run is skipped";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    // The previous content: an older core manifest that must survive.
    WriteSandbox("Mainfest.fest", "6|old\n");
    // Big incompressible packages that cannot all fit.
    for (int i = 0; i < 3; ++i) {
        std::string blob(40000, '\0');
        for (size_t j = 0; j < blob.size(); ++j) blob[j] = static_cast<char>((j * 2654435761u + i) >> 13);
        const std::string name = "big/b" + std::to_string(i) + ".pelmor3d";
        TestSupport::WriteTestFile(source / ("big" + std::to_string(i) + ".bin"), blob);
        description["packages"].push_back(
            {{"name", name},
             {"entries", {{{"name", "blob"}, {"file", "big" + std::to_string(i) + ".bin"}}}}});
        description["core"]["packages"].push_back(name);
    }
    Publish();
    EXPECT_EQ(RunChild({}), 1) << "code 0";
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), "6|old\n");
    EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));
    ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT, "size=16m"), 0);
    EXPECT_EQ(RunChild({}), 0) << "code 1 with room";
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / "cdn/core/7/ABFiles.txt"));
}

}  // namespace
}  // namespace PatchTests
