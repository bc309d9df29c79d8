// Whole patch runs against served content made by the packer: a real nginx (a fresh sandbox, then a new
// content version), and the loopback server's faults, each followed by a rerun that must end where a run
// that never failed ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "framework/manifest/patch_manifest.h"
#include "framework/net/download_manager.h"
#include "patch/patch_cover_commit.h"
#include "tests/patch/nginx_server.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

namespace fs = std::filesystem;
using GameFramework::PatchManifest;

// Shared by the nginx and the loopback fixtures: wipes the sandbox, readies the recorded results
// for another run, and checks what a failed run left on disk.
class EndToEndBase : public PatchTest {
protected:
    // Takes manifests, caches and packages together, so the next run can resume nothing. Folders
    // that do not exist yet are no error.
    void FreshSandbox() {
        fs::remove_all(manifests);
        fs::remove_all(packages);
    }
    // Without this a second run's code would be compared along with the first one's. Server
    // request counts and the log are left as they are.
    void Again() {
        codes.clear();
        seen.clear();
    }
    // What a failed run must leave: readable caches, no half cover, no partial transfer, and every
    // recorded package's file present.
    void ExpectValidSandbox() {
        EXPECT_FALSE(fs::exists(PatchCoverCommit::Folder()));
        for (const char* cache : {"PatchCache.Cache", "Temp/PatchCache.Cache"}) {
            if (!SandboxHas(cache)) continue;
            const auto loaded = PatchCache::LoadCache(manifests + cache);
            for (const auto& r : loaded->DicPatchInfo())
                EXPECT_TRUE(fs::exists(packages + r.ObfuscatorName)) << r.EName;
        }
        // A cache counted as empty passes the loop above with no record to check, so the warning
        // is looked for too, after those loads.
        EXPECT_FALSE(log->Contains(LogLevel::Warning, "cannot be read and counts as empty"));
        // Iterating a folder that does not exist throws, and a run may fail before it writes a
        // package. Only the last extension is compared, so "x.verify.download" is caught as well.
        if (fs::exists(packages)) {
            for (const auto& f : fs::directory_iterator(packages))
                EXPECT_NE(f.path().extension(), ".download");
        }
    }
};

class NginxEndToEndTest : public EndToEndBase {
protected:
    // The content is packed before nginx starts on that folder, and published after it, once
    // ServerUrl answers with nginx's address. A skip leaves nginx null, which TearDown and
    // ServerUrl both allow for.
    void SetUp() override {
        EndToEndBase::SetUp();
        if (NginxServer::Binary().empty())
            GTEST_SKIP() << "nginx is not installed (scripts/setup-deps installs it)";
        Pack();
        nginx = std::make_unique<NginxServer>(server(), sandbox / "nginx");
        ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
        // The loopback server stays for the fixture's helpers; every URL of the run points at nginx.
        Publish();
    }
    void TearDown() override {
        // nginx works in a folder inside the sandbox, so it goes before the base fixture's
        // teardown.
        nginx.reset();
        EndToEndBase::TearDown();
    }
    std::string ServerUrl(std::string_view path) const override {
        return nginx ? nginx->Url(path) : http->Url(path);
    }
    std::unique_ptr<NginxServer> nginx;
};

TEST_F(NginxEndToEndTest, AFreshSandboxPatchesAndANewVersionFetchesOnlyWhatChanged) {
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1}) << nginx->ErrorLog();
    const PatchManifest v7(Read(server() / "cdn/core/7/ABFiles.txt"));
    for (const auto e : v7.DicPatchInfo()) {
        EXPECT_EQ(nginx->RequestCount("cdn/core/7/" + std::string(e.ObfuscatorName)), 1) << e.EName;
        EXPECT_EQ(Read(packages + std::string(e.ObfuscatorName)),
                  Read(server() / ("cdn/core/7/" + std::string(e.ObfuscatorName))));
    }
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / "cdn/core/7/ABFiles.txt"));

    // Version 8 changes one package; the packer writes it into the same served tree.
    TestSupport::WriteTestFile(source / "meta/aaa1.bin", "metadata blob, second edition");
    description["core"]["version"] = 8;
    Pack();
    // The loopback server gets the record as an added file, nginx reads it from the served tree;
    // both must name version 8.
    http->AddFile(VersionPath(), Record(8, 3).dump());
    TestSupport::WriteTestFile(server() / VersionPath(), Record(8, 3).dump());
    Again();
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    const PatchManifest v8(Read(server() / "cdn/core/8/ABFiles.txt"));
    int fetched = 0, changed = 0;
    for (const auto e : v8.DicPatchInfo()) {
        fetched += nginx->RequestCount("cdn/core/8/" + std::string(e.ObfuscatorName));
        changed += !v7.ContainsByMD5(e);
    }
    // Guards the next check, which would also hold at 0 fetched and 0 changed. With one changed
    // package both are 1; fetching it twice would give 2 against 1.
    EXPECT_GE(changed, 1);
    EXPECT_EQ(fetched, changed) << "only the packages whose content changed";
    EXPECT_EQ(ReadSandbox("Mainfest.fest"), Read(server() / "cdn/core/8/ABFiles.txt"));
}

class FaultTest : public EndToEndBase {
protected:
    void SetUp() override {
        EndToEndBase::SetUp();
        Publish();
    }
};

TEST_F(FaultTest, EveryServerFaultEndsWithCodeZeroAValidSandboxAndARerunEndsAsACleanRun) {
    RunToEnd(PatchProcess::V2);
    ASSERT_EQ(codes, std::vector<int>{1});
    // The reference for every rerun below, taken before any fault is set.
    const auto clean = Sandbox();
    const PatchManifest core(Read(server() / "cdn/core/7/ABFiles.txt"));
    const std::string victim = "cdn/core/7/" + std::string((*core.DicPatchInfo().begin()).ObfuscatorName);

    using Fault = TestSupport::ContentServer::Fault;
    // No case limits how often its fault strikes, so the retries within the run fail too; a fault
    // with times = 1 would be recovered from and end with code 1.
    struct Case {
        const char* name;
        Fault fault;
    } cases[] = {
        {"404", {.status = 404}},
        {"500", {.status = 500}},
        {"dropped mid-body", {.dropAfterBytes = 10}},
        {"stall past the time-out", {.stall = std::chrono::milliseconds(1500)}},
        {"wrong bytes", {.corrupt = true}},
        {"refused", {.refuse = true}},
    };
    auto* downloads = GameFramework::DownloadManager::Instance();
    // The download manager outlives each case, so its time-out is kept here and put back before
    // the rerun.
    const float timeout = downloads->Timeout();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Packages left by the case before would not be fetched again, and the victim's fault
        // would never be met.
        FreshSandbox();
        Again();
        // Half a second is well below the 1.5 second stall, so that case ends by time-out.
        downloads->SetTimeout(0.5f);
        http->SetFault(victim, c.fault);
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{0});
        EXPECT_FALSE(SandboxHas("Mainfest.fest")) << "nothing of the new version is covered";
        ExpectValidSandbox();

        http->ClearFaults();
        downloads->SetTimeout(timeout);
        // The sandbox is deliberately not wiped here: the rerun has to finish from what the failed
        // run left.
        Again();
        RunToEnd(PatchProcess::V2);
        EXPECT_EQ(codes, std::vector<int>{1});
        EXPECT_EQ(Sandbox(), clean);
    }
}

}  // namespace
}  // namespace PatchTests
