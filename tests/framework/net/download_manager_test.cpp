// The download manager against the loopback content server and real libcurl, with files in the sandbox.
#include "framework/net/download_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/local_file.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "framework/core/game_framework_exception.h"
#include "framework/files/md5_utils.h"
#include "tests/support/content_server.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using TestSupport::ContentServer;
using TestSupport::WriteTestFile;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string Pattern(size_t size, unsigned seed = 7) {
    std::string s(size, '\0');
    std::uint32_t x = seed;
    for (auto& ch : s) {
        x = x * 1103515245u + 12345u;
        ch = static_cast<char>(x >> 24);
    }
    return s;
}

// What the four events said, in order, as "<kind> <serial id>" plus the details the tests look at.
struct Journal {
    std::vector<std::string> lines;
    std::map<int, std::string> errors;
    std::map<int, std::int64_t> lengths;
    int finished = 0;

    void Attach(DownloadManager& m) {
        m.DownloadStart.Add([this](Engine::Object*, const DownloadStartEventArgs& e) { Line("start", e); });
        m.DownloadUpdate.Add([this](Engine::Object*, const DownloadUpdateEventArgs& e) {
            if (lines.empty() || lines.back() != "update " + std::to_string(e.SerialId)) Line("update", e);
            lengths[e.SerialId] = e.CurrentLength;
        });
        m.DownloadSuccess.Add([this](Engine::Object*, const DownloadSuccessEventArgs& e) {
            Line("success", e);
            lengths[e.SerialId] = e.CurrentLength;
            ++finished;
        });
        m.DownloadFailure.Add([this](Engine::Object*, const DownloadFailureEventArgs& e) {
            Line("failure", e);
            errors[e.SerialId] = e.ErrorMessage;
            ++finished;
        });
    }
    void Line(const char* kind, const DownloadBaseEventArgs& e) {
        lines.push_back(std::string(kind) + " " + std::to_string(e.SerialId));
    }
    int Count(const std::string& kind) const {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(kind + " ", 0) == 0; }));
    }
};

class DownloadManagerTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        manager = DownloadManager::Instance();
        journal.Attach(*manager);
        target = persistent / "Patch" / "pkg.bin";
    }
    bool FinishAll(int count, double seconds = 20) {
        return StepUntilReal([&] { return journal.finished >= count; }, seconds);
    }
    void StepRealFor(std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        StepUntilReal([&] { return std::chrono::steady_clock::now() >= until; }, 30);
    }
    // Frames whose delta is the real time since the last, waiting between them as the app does.
    bool StepOnTheRealClockUntil(const std::function<bool()>& done, std::chrono::seconds span) {
        const auto deadline = std::chrono::steady_clock::now() + span;
        for (auto last = std::chrono::steady_clock::now(); !done() && last < deadline;) {
            Engine::Http::WaitForActivity(0.005);
            const auto now = std::chrono::steady_clock::now();
            Step(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        return done();
    }
    static fs::path Temporary(const fs::path& path) { return path.string() + ".download"; }
    // Served a quarter MiB at a time, so a download is seen partway through.
    void ServeSlowly(const std::string& path, const std::string& body) {
        server.AddFile(path, body);
        ContentServer::Fault slow;
        slow.trickleBytes = 256 * 1024;
        slow.trickleInterval = 20ms;
        server.SetFault(path, slow);
    }

    ContentServer server;
    DownloadManager* manager = nullptr;
    Journal journal;
    fs::path target;
};

TEST_F(DownloadManagerTest, InstanceLivesOnAPersistentObjectOfItsName) {
    auto* object = Engine::GameObject::Find("DownloadManager");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<DownloadManager>(), manager);
    EXPECT_TRUE(object->keptAcrossLoads());
    EXPECT_EQ(DownloadManager::Instance(), manager);
    EXPECT_EQ(manager->FlushSize(), 1048576);
    EXPECT_EQ(manager->Timeout(), 300.f);
}

TEST_F(DownloadManagerTest, ADownloadGrowsInItsTemporaryFileAndReplacesTheTargetOnlyWhenComplete) {
    const std::string body = Pattern(3 * 1024 * 1024 + 17);
    ServeSlowly("/pkg.bin", body);
    WriteTestFile(target, "old version");
    bool sawPartial = false;
    manager->DownloadUpdate.Add([&](Engine::Object* sender, const DownloadUpdateEventArgs& e) {
        EXPECT_EQ(sender, manager);
        if (e.CurrentLength >= static_cast<std::int64_t>(body.size())) return;
        // While it runs the target keeps its old content and the new bytes go to "<path>.download".
        EXPECT_EQ(Engine::ReadFile(target), "old version");
        EXPECT_TRUE(fs::exists(Temporary(target)));
        sawPartial = true;
    });

    const int id = manager->AddDownload(target.string(), server.Url("/pkg.bin"), std::string("user"));
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(journal.lines.empty());  // nothing is raised inside AddDownload
    int mapped = 0;
    EXPECT_TRUE(manager->HaveDownTask(server.Url("/pkg.bin"), mapped));
    EXPECT_EQ(mapped, id);
    ASSERT_TRUE(FinishAll(1));

    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(journal.lines.front(), "start 1");
    EXPECT_EQ(journal.lines.back(), "success 1");
    EXPECT_EQ(journal.lengths[1], static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(Engine::ReadFile(target), body);
    EXPECT_FALSE(fs::exists(Temporary(target)));
    EXPECT_FALSE(manager->HaveDownTask(server.Url("/pkg.bin"), mapped));
    EXPECT_GT(manager->CurrentSpeed(), 0.f);
    Step();
    EXPECT_EQ(manager->WorkingAgentCount(), 0);
    EXPECT_EQ(manager->FreeAgentCount(), 1);
    // No resume: the file is fetched whole, from byte 0.
    EXPECT_EQ(server.Requests("/pkg.bin").at(0).Header("Range"), std::nullopt);
}

// For a path that is itself a staging name: the bytes go straight to it, and nothing is moved at the end.
TEST_F(DownloadManagerTest, ADownloadInPlaceGrowsAtItsPathAndStaysThere) {
    const std::string body = Pattern(1024 * 1024 + 5);
    ServeSlowly("/pkg.bin", body);
    WriteTestFile(target, "an older staged file");
    bool sawPartial = false;
    manager->DownloadUpdate.Add([&](Engine::Object*, const DownloadUpdateEventArgs& e) {
        if (e.CurrentLength >= static_cast<std::int64_t>(body.size())) return;
        EXPECT_LT(fs::file_size(target), body.size());
        EXPECT_FALSE(fs::exists(Temporary(target)));
        sawPartial = true;
    });
    manager->AddDownload(target.string(), server.Url("/pkg.bin"), 0, std::any(), DownloadWrite::InPlace);
    ASSERT_TRUE(FinishAll(1));
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(journal.lines.back(), "success 1");
    EXPECT_EQ(Engine::ReadFile(target), body);
    EXPECT_FALSE(fs::exists(Temporary(target)));

    // A broken transfer leaves what it wrote at the path; the next one starts that file again from byte 0.
    ContentServer::Fault drop;
    drop.dropAfterBytes = 100000;
    server.SetFault("/pkg.bin", drop);
    manager->AddDownload(target.string(), server.Url("/pkg.bin"), 0, std::any(), DownloadWrite::InPlace);
    ASSERT_TRUE(FinishAll(2));
    EXPECT_EQ(journal.lines.back(), "failure 2");
    EXPECT_EQ(fs::file_size(target), 100000u);
    server.ClearFaults();
    manager->AddDownload(target.string(), server.Url("/pkg.bin"), 0, std::any(), DownloadWrite::InPlace);
    ASSERT_TRUE(FinishAll(3));
    EXPECT_EQ(Engine::ReadFile(target), body);
    EXPECT_FALSE(fs::exists(Temporary(target)));
}

TEST_F(DownloadManagerTest, AMissingFolderIsCreated) {
    server.AddFile("/a.bin", "abc");
    const fs::path deep = persistent / "x" / "y" / "z" / "a.bin";
    manager->AddDownload(deep.string(), server.Url("/a.bin"));
    ASSERT_TRUE(FinishAll(1));
    EXPECT_EQ(Engine::ReadFile(deep), "abc");
}

TEST_F(DownloadManagerTest, AFailedDownloadLeavesTheOldFileAndItsTemporaryFileAsTheFaultDecides) {
    struct Case {
        const char* name;
        ContentServer::Fault fault;
        std::string error;  // empty: any text
        bool temporaryLeft;
        std::size_t temporarySize;
    };
    ContentServer::Fault drop;
    drop.dropAfterBytes = 100000;
    ContentServer::Fault notFound;
    notFound.status = 404;
    ContentServer::Fault badRange;
    badRange.status = 416;
    ContentServer::Fault refuse;
    refuse.refuse = true;
    const Case cases[] = {
        {"dropped mid-body", drop, "", true, 100000},
        {"404", notFound, "The requested URL returned error: 404", true, 0},
        {"416", badRange, "The requested URL returned error: 416", false, 0},
        {"refused", refuse, "", true, 0},
    };
    server.AddFile("/pkg.bin", Pattern(300000));
    WriteTestFile(target, "old version");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetFault("/pkg.bin", c.fault);
        const int id = manager->AddDownload(target.string(), server.Url("/pkg.bin"));
        ASSERT_TRUE(FinishAll(journal.finished + 1));
        EXPECT_EQ(journal.lines.back(), "failure " + std::to_string(id));
        EXPECT_EQ(journal.Count("success"), 0);
        EXPECT_FALSE(journal.errors[id].empty());
        if (!c.error.empty()) {
            EXPECT_EQ(journal.errors[id], c.error);
        }
        EXPECT_EQ(Engine::ReadFile(target), "old version");
        ASSERT_EQ(fs::exists(Temporary(target)), c.temporaryLeft);
        if (c.temporaryLeft) {
            EXPECT_EQ(fs::file_size(Temporary(target)), c.temporarySize);
        }
    }
    // The next download of the path starts again from byte 0 and completes.
    server.ClearFaults();
    manager->AddDownload(target.string(), server.Url("/pkg.bin"));
    ASSERT_TRUE(FinishAll(journal.finished + 1));
    EXPECT_EQ(Engine::ReadFile(target), Pattern(300000));
    EXPECT_EQ(server.Requests("/pkg.bin").back().Header("Range"), std::nullopt);
}

TEST_F(DownloadManagerTest, A404LeavesNoFileAtThePath) {
    manager->AddDownload(target.string(), server.Url("/nothing.bin"));
    ASSERT_TRUE(FinishAll(1));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"start 1", "failure 1"}));
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloadManagerTest, EmptyPathOrUriThrowsAndQueuesNothing) {
    const std::pair<std::string, std::string> cases[] = {{"", "http://127.0.0.1/x"}, {target.string(), ""}};
    const char* texts[] = {"Download path is invalid.", "Download uri is invalid."};
    for (int i = 0; i < 2; ++i) {
        try {
            manager->AddDownload(cases[i].first, cases[i].second);
            ADD_FAILURE() << "no exception";
        } catch (const GameFrameworkException& e) {
            EXPECT_STREQ(e.what(), texts[i]);
        }
    }
    EXPECT_EQ(manager->WaitingTaskCount(), 0);
    EXPECT_EQ(manager->TotalAgentCount(), 0);
}

TEST_F(DownloadManagerTest, AFileErrorWhilePreparingFailsTheTaskAndFreesTheAgent) {
    server.AddFile("/a.bin", "abc");
    WriteTestFile(persistent / "blocker", "a file where a folder should be");
    manager->AddDownload((persistent / "blocker" / "a.bin").string(), server.Url("/a.bin"));
    EXPECT_TRUE(journal.lines.empty());  // the failure comes from the frame step, not from AddDownload
    Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"failure 1"}));
    EXPECT_FALSE(journal.errors[1].empty());
    EXPECT_TRUE(log->Contains("exception="));
    EXPECT_EQ(manager->WorkingAgentCount(), 0);
    EXPECT_EQ(server.RequestCount("/a.bin"), 0);
}

TEST_F(DownloadManagerTest, TheWholeDownloadTimesOutAfter300SecondsWhileDataStillTrickles) {
    server.AddFile("/slow.bin", Pattern(200000));
    ContentServer::Fault trickle;
    trickle.trickleBytes = 1000;
    trickle.trickleInterval = 20ms;
    server.SetFault("/slow.bin", trickle);
    manager->AddDownload(target.string(), server.Url("/slow.bin"));
    ASSERT_TRUE(StepUntilReal([&] { return journal.Count("update") > 0; }));
    const std::int64_t before = journal.lengths[1];
    // Data keeps arriving between these frames, and does not reset the clock.
    for (int i = 0; i < 2; ++i) {
        StepRealFor(100ms);
        Step(100.0);
    }
    EXPECT_EQ(journal.finished, 0);
    StepRealFor(100ms);
    Step(100.0);
    ASSERT_EQ(journal.finished, 1);
    EXPECT_GT(journal.lengths[1], before);
    EXPECT_EQ(journal.errors[1], "Timeout");
    EXPECT_TRUE(log->Contains("任务超时了=30"));  // 300 and the real time of the small frames
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(Temporary(target)));
    // The transfer was stopped: no further event.
    StepRealFor(300ms);
    EXPECT_EQ(journal.lines.back(), "failure 1");
    EXPECT_EQ(journal.finished, 1);
}

TEST_F(DownloadManagerTest, TwentyFiveDownloadsRunAtMostTwentyAtOnce) {
    ContentServer::Fault slow;
    slow.trickleBytes = 16 * 1024;
    slow.trickleInterval = 10ms;
    for (int i = 0; i < 25; ++i) {
        server.AddFile("/f" + std::to_string(i), Pattern(64 * 1024, i));
        server.SetFault("/f" + std::to_string(i), slow);
    }
    for (int i = 0; i < 25; ++i)
        manager->AddDownload((persistent / ("f" + std::to_string(i))).string(),
                             server.Url("/f" + std::to_string(i)));
    EXPECT_EQ(manager->TotalAgentCount(), 20);
    int running = 0, most = 0, mostAgents = 0;
    manager->DownloadStart.Add(
        [&](Engine::Object*, const DownloadStartEventArgs&) { most = std::max(most, ++running); });
    manager->DownloadSuccess.Add([&](Engine::Object*, const DownloadSuccessEventArgs&) { --running; });
    ASSERT_TRUE(StepUntilReal([&] {
        mostAgents = std::max(mostAgents, manager->TotalAgentCount());
        return journal.finished == 25;
    }));
    EXPECT_EQ(journal.Count("success"), 25);
    EXPECT_EQ(most, 20);
    EXPECT_EQ(mostAgents, 20);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(Engine::ReadFile(persistent / ("f" + std::to_string(i))), Pattern(64 * 1024, i));
}

TEST_F(DownloadManagerTest, WaitingDownloadsStartByPriorityThenInTheOrderAdded) {
    ContentServer::Fault stall;
    stall.stall = 300ms;
    server.AddFile("/block", "b");
    server.SetFault("/block", stall);
    server.AddFile("/q", "q");
    manager->SetWorkingTaskCapacity(1);
    manager->AddDownload((persistent / "block").string(), server.Url("/block"));
    Step();
    const int low = manager->AddDownload((persistent / "low").string(), server.Url("/q"), -100);
    const int first = manager->AddDownload((persistent / "first").string(), server.Url("/q"), 0);
    const int second = manager->AddDownload((persistent / "second").string(), server.Url("/q"));
    EXPECT_EQ(manager->TotalAgentCount(), 1);
    ASSERT_TRUE(FinishAll(4));
    std::vector<std::string> starts;
    for (const auto& line : journal.lines)
        if (line.rfind("start ", 0) == 0) starts.push_back(line);
    EXPECT_EQ(starts,
              (std::vector<std::string>{"start 1", "start " + std::to_string(first),
                                        "start " + std::to_string(second), "start " + std::to_string(low)}));
}

// A helper that reports more bytes than it handed over, as a broken transfer layer would.
class ShortCountHelper : public IDownloadAgentHelper {
public:
    void Download(const std::string&, const std::any&) override { pending_ = true; }
    void Download(const std::string&, std::int64_t, const std::any&) override { pending_ = true; }
    void Download(const std::string&, std::int64_t, std::int64_t, const std::any&) override {
        pending_ = true;
    }
    void Reset() override { pending_ = false; }
    void Update() override {
        if (!pending_) return;
        DownloadAgentHelperUpdateBytesEventArgs bytes("abc");
        DownloadAgentHelperUpdateBytes.Raise(this, bytes);
        DownloadAgentHelperUpdateLengthEventArgs length(3);
        DownloadAgentHelperUpdateLength.Raise(this, length);
        // Complete keeps being reported until the agent resets this helper.
        DownloadAgentHelperCompleteEventArgs complete(5);
        DownloadAgentHelperComplete.Raise(this, complete);
    }

private:
    bool pending_ = false;
};

TEST_F(DownloadManagerTest, ALengthMismatchFailsTheTaskInsteadOfThrowingEveryFrame) {
    manager->SetAgentHelperFactory([](Engine::Transform* parent) -> IDownloadAgentHelper* {
        return Engine::GameObject::Create("ShortCountHelper", parent)->AddComponent<ShortCountHelper>();
    });
    WriteTestFile(target, "old version");
    manager->AddDownload(target.string(), "http://127.0.0.1/unused");
    StepFrames(5);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"start 1", "update 1", "failure 1"}));
    EXPECT_EQ(journal.errors[1], "Internal download error.");
    EXPECT_FALSE(fs::exists(Temporary(target)));
    EXPECT_EQ(Engine::ReadFile(target), "old version");
    EXPECT_EQ(manager->WorkingAgentCount(), 0);
    EXPECT_TRUE(log->Texts(Engine::LogLevel::Error).empty());
}

TEST_F(DownloadManagerTest, HandlersMayAddAndRemoveDownloadsWhileAnEventIsDelivered) {
    server.AddFile("/a", "aaa");
    server.AddFile("/b", "bbb");
    ContentServer::Fault stall;
    stall.stall = 400ms;
    server.AddFile("/slow", "s");
    server.SetFault("/slow", stall);
    int slowId = 0, chainedId = 0;
    // The first download removes itself as it starts and queues a replacement.
    const int self = manager->AddDownload((persistent / "self").string(), server.Url("/a"));
    manager->DownloadStart.Add([&](Engine::Object*, const DownloadStartEventArgs& e) {
        if (e.SerialId != self) return;
        EXPECT_TRUE(manager->RemoveDownload(self));
        EXPECT_FALSE(manager->HaveDownTask(self));
        slowId = manager->AddDownload((persistent / "slow").string(), server.Url("/slow"));
        manager->AddDownload((persistent / "b").string(), server.Url("/b"));
    });
    // Success of "b" drops the slow one and chains another; a handler unsubscribing itself is fine too.
    GameFrameworkEvent<DownloadSuccessEventArgs>::Token token = 0;
    token = manager->DownloadSuccess.Add([&](Engine::Object*, const DownloadSuccessEventArgs& e) {
        if (e.DownloadUri != server.Url("/b")) return;
        EXPECT_TRUE(manager->RemoveDownload(slowId));
        chainedId = manager->AddDownload((persistent / "chained").string(), server.Url("/a"));
        manager->DownloadSuccess.Remove(token);
    });
    ASSERT_TRUE(StepUntilReal([&] { return chainedId != 0 && !manager->HaveDownTask(chainedId); }));
    StepRealFor(600ms);
    EXPECT_EQ(Engine::ReadFile(persistent / "b"), "bbb");
    EXPECT_EQ(Engine::ReadFile(persistent / "chained"), "aaa");
    EXPECT_FALSE(fs::exists(persistent / "self"));
    EXPECT_FALSE(fs::exists(persistent / "slow"));
    EXPECT_EQ(journal.Count("failure"), 0);
    EXPECT_EQ(journal.Count("success"), 2);
    int mapped = 0;
    EXPECT_FALSE(manager->HaveDownTask(server.Url("/slow"), mapped));
    EXPECT_EQ(manager->TotalAgentCount(), manager->FreeAgentCount());
}

TEST_F(DownloadManagerTest, PausedManagerStartsNothingUntilResumed) {
    server.AddFile("/a", "aaa");
    manager->SetPaused(true);
    manager->AddDownload(target.string(), server.Url("/a"));
    StepFrames(10);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(manager->GetAllDownloadInfos().size(), 1u);
    EXPECT_EQ(manager->GetAllDownloadInfos()[0]->Status, DownloadStatus::Todo);
    manager->SetPaused(false);
    ASSERT_TRUE(FinishAll(1));
    EXPECT_EQ(Engine::ReadFile(target), "aaa");
}

// ---- one writer per path ---------------------------------------------------------------------------------

// Spellings of one file, and a file beside its own temporary name: a second download of any of them while
// the first runs would delete the first one's ".download" file or rename over it.
TEST_F(DownloadManagerTest, ASecondDownloadOfAPathInUseWaitsForTheFirstToEnd) {
    const fs::path folder = persistent / "Patch";
    fs::create_directories(folder / "sub");
    fs::create_symlink(folder, persistent / "link");
    struct Case {
        const char* name;
        fs::path first, second;
    };
    const Case cases[] = {
        {"same spelling", folder / "pkg.bin", folder / "pkg.bin"},
        {"dot and dot-dot", folder / "pkg.bin", folder / "sub" / ".." / "." / "pkg.bin"},
        {"through a link", folder / "pkg.bin", persistent / "link" / "pkg.bin"},
        {"relative", folder / "pkg.bin", fs::relative(folder / "pkg.bin")},
        {"the first one's temporary file", folder / "pkg.bin", folder / "pkg.bin.download"},
        {"the second one's temporary file", folder / "pkg.bin.download", folder / "pkg.bin"},
    };
    // The first body is large and slow, the second small: started together, the second would finish first
    // and report success while the first one's bytes still arrive.
    const std::string large = Pattern(600 * 1024, 1), small = Pattern(1000, 2);
    server.AddFile("/large", large);
    server.AddFile("/small", small);
    server.SetFault("/large", {.trickleBytes = 16 * 1024, .trickleInterval = 5ms});
    server.AddFile("/other", "other");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder / "pkg.bin");
        fs::remove_all(folder / "pkg.bin.download");
        fs::remove_all(folder / "pkg.bin.download.download");
        const int finishedBefore = journal.finished;
        const int smallRequests = server.RequestCount("/small");
        std::map<int, std::string> atSuccess;
        const auto token =
            manager->DownloadSuccess.Add([&](Engine::Object*, const DownloadSuccessEventArgs& e) {
                atSuccess[e.SerialId] = Engine::ReadFile(e.DownloadPath).value_or("<missing>");
            });
        const int first = manager->AddDownload(c.first.string(), server.Url("/large"));
        const int second = manager->AddDownload(c.second.string(), server.Url("/small"));
        // Another path is not held up by the wait.
        const int other = manager->AddDownload((persistent / "other.bin").string(), server.Url("/other"));
        ASSERT_TRUE(StepUntilReal([&] { return !manager->HaveDownTask(other); }));
        EXPECT_TRUE(manager->HaveDownTask(first));
        EXPECT_EQ(server.RequestCount("/small"), smallRequests) << "the second started while the first ran";
        ASSERT_TRUE(FinishAll(finishedBefore + 3));
        manager->DownloadSuccess.Remove(token);

        EXPECT_EQ(journal.Count("failure"), 0);
        ASSERT_EQ(atSuccess.size(), 3u);
        EXPECT_TRUE(atSuccess[first] == large);
        EXPECT_TRUE(atSuccess[second] == small);
        // Each one started only after the other had ended.
        const auto at = [&](const std::string& line) {
            return std::find(journal.lines.begin(), journal.lines.end(), line) - journal.lines.begin();
        };
        EXPECT_LT(at("success " + std::to_string(first)), at("start " + std::to_string(second)));
        EXPECT_TRUE(Engine::ReadFile(c.second) == small);
    }
}

TEST_F(DownloadManagerTest, AWaitingDownloadOfThePathStartsAfterTheFirstFailsOrIsRemoved) {
    server.AddFile("/pkg.bin", Pattern(300000));
    server.SetFault("/pkg.bin", {.dropAfterBytes = 100000, .times = 1});
    const int failing = manager->AddDownload(target.string(), server.Url("/pkg.bin"));
    const int next = manager->AddDownload(target.string(), server.Url("/pkg.bin"));
    ASSERT_TRUE(FinishAll(2));
    EXPECT_EQ(journal.lines.back(), "success " + std::to_string(next));
    EXPECT_FALSE(journal.errors[failing].empty());
    EXPECT_EQ(Engine::ReadFile(target), Pattern(300000));

    // A running download removed lets go of the path as well.
    server.SetFault("/pkg.bin", {.trickleBytes = 1000, .trickleInterval = 20ms});
    const int removed = manager->AddDownload(target.string(), server.Url("/pkg.bin"));
    const int after = manager->AddDownload(target.string(), server.Url("/pkg.bin"));
    const auto started = [&](int id) {
        return std::find(journal.lines.begin(), journal.lines.end(), "start " + std::to_string(id)) !=
               journal.lines.end();
    };
    ASSERT_TRUE(StepUntilReal([&] { return started(removed); }));
    StepFrames(3);
    EXPECT_FALSE(started(after));
    EXPECT_TRUE(manager->RemoveDownload(removed));
    server.ClearFaults();
    ASSERT_TRUE(FinishAll(3));
    EXPECT_EQ(journal.lines.back(), "success " + std::to_string(after));
    EXPECT_EQ(Engine::ReadFile(target), Pattern(300000));
}

// What another writer does to the temporary file while a download runs makes it fail, never succeed.
TEST_F(DownloadManagerTest, ATemporaryFileReplacedBehindTheDownloadFailsIt) {
    server.AddFile("/pkg.bin", Pattern(200000));
    server.SetFault("/pkg.bin", {.trickleBytes = 20000, .trickleInterval = 10ms});
    WriteTestFile(target, "old version");
    manager->AddDownload(target.string(), server.Url("/pkg.bin"));
    ASSERT_TRUE(StepUntilReal([&] { return journal.Count("update") > 0; }));
    fs::remove(Temporary(target));
    WriteTestFile(Temporary(target), "someone else's bytes");
    ASSERT_TRUE(FinishAll(1));
    EXPECT_EQ(journal.Count("success"), 0);
    EXPECT_EQ(journal.errors[1], Temporary(target).string() + " does not hold the downloaded bytes");
    EXPECT_EQ(Engine::ReadFile(target), "old version");
}

// ---- queue operations ------------------------------------------------------------------------------------

TEST_F(DownloadManagerTest, ChangeDownTaskPriorityReordersTheQueueAndTellsWhetherTheTaskExists) {
    server.AddFile("/block", "b");
    server.SetFault("/block", {.stall = 300ms});
    server.AddFile("/q", "q");
    manager->SetWorkingTaskCapacity(1);
    const int block = manager->AddDownload((persistent / "block").string(), server.Url("/block"));
    Step();
    const int a = manager->AddDownload((persistent / "a").string(), server.Url("/q"));
    const int b = manager->AddDownload((persistent / "b").string(), server.Url("/q"));
    const int c = manager->AddDownload((persistent / "c").string(), server.Url("/q"));
    const int d = manager->AddDownload((persistent / "d").string(), server.Url("/q"));
    EXPECT_TRUE(manager->ChangeDownTaskPriority(c, 5));      // to the front
    EXPECT_TRUE(manager->ChangeDownTaskPriority(a, -1));     // to the back
    EXPECT_TRUE(manager->ChangeDownTaskPriority(d, 0));      // same value: behind the others of 0 now
    EXPECT_TRUE(manager->ChangeDownTaskPriority(block, 9));  // running: takes the value, nothing moves
    EXPECT_FALSE(manager->ChangeDownTaskPriority(999, 1));
    std::vector<std::pair<int, int>> infos;
    for (const auto& task : manager->GetAllDownloadInfos())
        infos.emplace_back(task->SerialId(), task->Priority());
    EXPECT_EQ(infos, (std::vector<std::pair<int, int>>{{block, 9}, {c, 5}, {b, 0}, {d, 0}, {a, -1}}));
    ASSERT_TRUE(FinishAll(5));
    std::vector<std::string> starts;
    for (const auto& line : journal.lines)
        if (line.rfind("start ", 0) == 0) starts.push_back(line.substr(6));
    EXPECT_EQ(starts, (std::vector<std::string>{std::to_string(block), std::to_string(c), std::to_string(b),
                                                std::to_string(d), std::to_string(a)}));
    // A finished task is gone.
    EXPECT_FALSE(manager->ChangeDownTaskPriority(c, 1));
}

TEST_F(DownloadManagerTest, RemoveAllDownloadsStopsRunningAndQueuedOnesAndFreesTheirPaths) {
    server.AddFile("/slow", Pattern(400000));
    server.SetFault("/slow", {.trickleBytes = 2000, .trickleInterval = 20ms});
    manager->SetWorkingTaskCapacity(2);
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(
            manager->AddDownload((persistent / ("f" + std::to_string(i))).string(), server.Url("/slow")));
    ASSERT_TRUE(StepUntilReal([&] { return journal.Count("update") >= 2; }));
    EXPECT_EQ(manager->WorkingAgentCount(), 2);
    EXPECT_EQ(manager->WaitingTaskCount(), 3);

    EXPECT_EQ(manager->RemoveAllDownloads(), 5);
    const auto linesBefore = journal.lines;
    EXPECT_TRUE(manager->GetAllDownloadInfos().empty());
    EXPECT_EQ(manager->WorkingAgentCount(), 0);
    EXPECT_EQ(manager->FreeAgentCount(), 2);
    for (int id : ids) EXPECT_FALSE(manager->HaveDownTask(id));
    int mapped = 0;
    EXPECT_FALSE(manager->HaveDownTask(server.Url("/slow"), mapped));
    StepRealFor(300ms);
    EXPECT_EQ(journal.lines, linesBefore) << "a removed download still reports";
    // The running ones leave their partial file; nothing reached a final path.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(fs::exists(persistent / ("f" + std::to_string(i))));
    EXPECT_TRUE(fs::exists(Temporary(persistent / "f0")));
    EXPECT_EQ(manager->RemoveAllDownloads(), 0);

    // The same paths download again: nothing still holds them.
    server.ClearFaults();
    manager->AddDownload((persistent / "f0").string(), server.Url("/slow"));
    manager->AddDownload((persistent / "f1").string(), server.Url("/slow"));
    ASSERT_TRUE(FinishAll(2));
    EXPECT_EQ(Engine::ReadFile(persistent / "f0"), Pattern(400000));
    EXPECT_EQ(Engine::ReadFile(persistent / "f1"), Pattern(400000));
}

}  // namespace

// A finished download frees its agent in the frame that learns of it, and the next queued download starts
// in that same frame; the success event carries the digest of the bytes as written when the download asked
// for it, whether its agent started it or it was prepared ahead, and none otherwise.
TEST_F(DownloadManagerTest, TheNextDownloadStartsInTheFrameThePreviousEndsAndSuccessCarriesAnAskedDigest) {
    manager->SetWorkingTaskCapacity(1);
    const std::string first = Pattern(200 * 1024, 1), second = Pattern(1, 2);
    server.AddFile("/a", first);
    server.AddFile("/b", second);
    std::map<int, std::int64_t> startFrame, endFrame;
    std::map<int, std::string> digest;
    manager->DownloadStart.Add([&](Engine::Object*, const DownloadStartEventArgs& e) {
        startFrame[e.SerialId] = Engine::Time::frameCount();
    });
    manager->DownloadSuccess.Add([&](Engine::Object*, const DownloadSuccessEventArgs& e) {
        endFrame[e.SerialId] = Engine::Time::frameCount();
        digest[e.SerialId] = e.Md5;
    });
    for (const bool firstHashed : {true, false}) {
        SCOPED_TRACE(firstHashed ? "the first hashed" : "the second hashed");
        const auto asked = [](bool hashed) { return hashed ? DownloadDigest::Md5 : DownloadDigest::None; };
        const int a = manager->AddDownload((persistent / "a").string(), server.Url("/a"), 0, std::any(),
                                           DownloadWrite::Temporary, asked(firstHashed));
        const int b = manager->AddDownload((persistent / "b").string(), server.Url("/b"), 0, std::any(),
                                           DownloadWrite::Temporary, asked(!firstHashed));
        ASSERT_TRUE(FinishAll(firstHashed ? 2 : 4));
        EXPECT_EQ(startFrame[b], endFrame[a]);
        EXPECT_EQ(digest[a], firstHashed ? MD5Utils::MD5String(first) : "");
        EXPECT_EQ(digest[b], firstHashed ? "" : MD5Utils::MD5String(second));
        EXPECT_EQ(Engine::ReadFile(persistent / "a"), first);
        EXPECT_EQ(Engine::ReadFile(persistent / "b"), second);
    }
}

// Downloads waiting behind the agents are prepared in the transfer queue and start the moment a transfer
// ends, between frames; one frame then hands every finished one to the agent, each with its own events in
// order, instead of one per agent and frame.
TEST_F(DownloadManagerTest, PreparedDownloadsFinishBetweenFramesAndOneFrameTellsThemAll) {
    manager->SetWorkingTaskCapacity(1);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        server.AddFile("/p" + std::to_string(i), Pattern(20000 + i, i));
        ids.push_back(manager->AddDownload((persistent / ("p" + std::to_string(i))).string(),
                                           server.Url("/p" + std::to_string(i))));
    }
    PreparedDownloads::PrepareLeastSeconds = 10;  // all three in the one frame, however loaded the machine
    Step();  // the first starts on the agent, the other three are prepared behind it
    ASSERT_EQ(manager->PreparedCount(), 3);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server.AllRequests().size() < 4 && std::chrono::steady_clock::now() < deadline)
        Engine::Http::WaitForActivity(0.01);
    for (int i = 0; i < 20; ++i) Engine::Http::WaitForActivity(0.005);  // the last one's body lands
    EXPECT_EQ(journal.Count("success"), 0);
    std::vector<std::int64_t> successFrames;
    manager->DownloadSuccess.Add([&](Engine::Object*, const DownloadSuccessEventArgs&) {
        successFrames.push_back(Engine::Time::frameCount());
    });
    Step();
    ASSERT_EQ(journal.Count("success"), 4);
    EXPECT_EQ(successFrames, std::vector<std::int64_t>(4, successFrames.front()));
    for (int i = 0; i < 4; ++i) {
        const auto start =
            std::find(journal.lines.begin(), journal.lines.end(), "start " + std::to_string(ids[i]));
        const auto end =
            std::find(journal.lines.begin(), journal.lines.end(), "success " + std::to_string(ids[i]));
        EXPECT_LT(start, end) << i;
        EXPECT_EQ(Engine::ReadFile(persistent / ("p" + std::to_string(i))), Pattern(20000 + i, i));
        EXPECT_FALSE(fs::exists(Temporary(persistent / ("p" + std::to_string(i)))));
    }
    EXPECT_EQ(manager->PreparedCount(), 0);
}

// A prepared download whose task goes (removed, all removed, the manager paused) stops, leaves no file and
// frees its path at once; none of its events is raised.
TEST_F(DownloadManagerTest, APreparedDownloadWhoseTaskGoesStopsAndFreesItsPath) {
    server.AddFile("/block", "b");
    server.SetFault("/block", {.stall = 400ms});
    server.AddFile("/slow", Pattern(300000));
    server.SetFault("/slow", {.trickleBytes = 1000, .trickleInterval = 20ms});
    struct Case {
        const char* name;
        std::function<void(DownloadManager&, int serialId)> drop;
        bool atTheNextFrame;  // else at once
    };
    const std::vector<Case> cases = {
        {"removed", [](DownloadManager& m, int id) { EXPECT_TRUE(m.RemoveDownload(id)); }, false},
        {"all removed", [](DownloadManager& m, int) { EXPECT_EQ(m.RemoveAllDownloads(), 2); }, false},
        {"paused", [](DownloadManager& m, int) { m.SetPaused(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->SetWorkingTaskCapacity(1);
        const fs::path path = persistent / "prepared.bin";
        manager->AddDownload((persistent / "block").string(), server.Url("/block"));
        const int prepared = manager->AddDownload(path.string(), server.Url("/slow"));
        Step();
        ASSERT_EQ(manager->PreparedCount(), 1);
        EXPECT_TRUE(fs::exists(Temporary(path)));
        c.drop(*manager, prepared);
        if (c.atTheNextFrame) Step();
        EXPECT_EQ(manager->PreparedCount(), 0);
        EXPECT_FALSE(fs::exists(Temporary(path)));
        const auto claim = DownloadPathClaim::TryTake(path.string(), DownloadAgent::kTemporaryExtension);
        EXPECT_NE(claim, nullptr) << "the path is still claimed";
        StepRealFor(600ms);
        for (const auto& line : journal.lines)
            EXPECT_NE(line.substr(line.find(' ') + 1), std::to_string(prepared)) << line;
        EXPECT_FALSE(fs::exists(path));
        manager->SetPaused(false);
        manager->RemoveAllDownloads();
        journal.lines.clear();
    }
}

// An agent's own transfer that waits in the queue behind prepared ones has not started: its time-out
// counts from when it does.
TEST_F(DownloadManagerTest, ATransferWaitingInTheQueueDoesNotUseUpItsTimeout) {
    server.AddFile("/first", "1");
    server.SetFault("/first", {.stall = 300ms});
    server.AddFile("/long", "2");
    server.SetFault("/long", {.stall = 1500ms});
    server.AddFile("/behind", "3");
    server.SetFault("/behind", {.stall = 1000ms});
    server.AddFile("/urgent", "u");
    manager->SetWorkingTaskCapacity(2);
    manager->AddDownload((persistent / "first").string(), server.Url("/first"));
    manager->AddDownload((persistent / "long").string(), server.Url("/long"));
    for (int i = 0; i < 6; ++i)
        manager->AddDownload((persistent / ("behind" + std::to_string(i))).string(), server.Url("/behind"));
    PreparedDownloads::PrepareLeastSeconds = 10;
    Step();
    ASSERT_EQ(manager->PreparedCount(), 6);
    // Given a short time-out, it starts on the agent "/first" frees, while a prepared one took the slot.
    manager->SetTimeout(0.5f);
    const int urgent = manager->AddDownload((persistent / "urgent").string(), server.Url("/urgent"), 10);
    // Frames on the real clock, so the time-out means real seconds.
    const auto ended = [&] {
        return journal.errors.count(urgent) ||
               std::find(journal.lines.begin(), journal.lines.end(), "success " + std::to_string(urgent)) !=
                   journal.lines.end();
    };
    ASSERT_TRUE(StepOnTheRealClockUntil(ended, 10s));
    EXPECT_EQ(journal.errors.count(urgent), 0u) << journal.errors[urgent];
    EXPECT_EQ(Engine::ReadFile(persistent / "urgent"), "u");
}

// A raised task's prepared transfer moves ahead in the transfer queue at once: with twenty downloads
// running, twenty-nine queued to a server that sends a byte a second and a healthy one queued last, the
// healthy one raised takes the first slot that frees instead of waiting out the stalled ones' time-out.
TEST_F(DownloadManagerTest, ARaisedDownloadTakesTheFirstFreeSlotAheadOfStalledOnes) {
    manager->SetTimeout(10.f);
    server.AddFile("/running", Pattern(8 * 1024));
    server.SetFault("/running", {.trickleBytes = 1024, .trickleInterval = 100ms});
    server.AddFile("/stalled", Pattern(100));
    server.SetFault("/stalled", {.trickleBytes = 1, .trickleInterval = 1000ms});
    server.AddFile("/healthy", "healthy");
    for (int i = 0; i < 20; ++i)
        manager->AddDownload((persistent / ("running" + std::to_string(i))).string(), server.Url("/running"));
    for (int i = 0; i < 29; ++i)
        manager->AddDownload((persistent / ("stalled" + std::to_string(i))).string(), server.Url("/stalled"));
    const int healthy = manager->AddDownload((persistent / "healthy").string(), server.Url("/healthy"));
    Step();
    ASSERT_EQ(manager->WorkingAgentCount(), 20);
    ASSERT_TRUE(manager->ChangeDownTaskPriority(healthy, 20));
    const auto started = std::chrono::steady_clock::now();
    const std::string success = "success " + std::to_string(healthy);
    // Frames on the real clock, so the time-outs mean real seconds.
    ASSERT_TRUE(StepOnTheRealClockUntil(
        [&] {
            return journal.errors.count(healthy) ||
                   std::find(journal.lines.begin(), journal.lines.end(), success) != journal.lines.end();
        },
        9s));
    EXPECT_EQ(journal.errors.count(healthy), 0u) << journal.errors[healthy];
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(Engine::ReadFile(persistent / "healthy"), "healthy");
    manager->RemoveAllDownloads();
}

// A prepared transfer that started in a freed slot and whose task was then passed over holds that slot no
// longer than the task's Timeout: the download that went ahead of it gets the slot then, not when some other
// transfer happens to end, and the passed-over task fails with "Timeout" once an agent takes it.
TEST_F(DownloadManagerTest, AStalledPreparedTransferFreesItsSlotAtItsTimeout) {
    server.AddFile("/quick", "q");
    server.SetFault("/quick", {.stall = 300ms});
    server.AddFile("/long", "l");
    server.SetFault("/long", {.stall = 6000ms});
    server.AddFile("/stalled", Pattern(100));
    server.SetFault("/stalled", {.trickleBytes = 1, .trickleInterval = 1000ms});
    server.AddFile("/ahead", "ahead");
    manager->SetWorkingTaskCapacity(2);
    manager->SetTimeout(30.f);
    manager->AddDownload((persistent / "quick").string(), server.Url("/quick"));
    manager->AddDownload((persistent / "long").string(), server.Url("/long"));
    manager->SetTimeout(1.f);
    const int stalled = manager->AddDownload((persistent / "stalled").string(), server.Url("/stalled"));
    manager->SetTimeout(30.f);
    Step();
    ASSERT_EQ(manager->PreparedCount(), 1);
    // "/quick" ends in a wait and the prepared transfer takes its slot; a task added before the next frame
    // goes ahead of the stalled one, so the agent "/quick" frees takes that instead.
    for (auto until = std::chrono::steady_clock::now() + 5s;
         server.RequestCount("/stalled") == 0 && std::chrono::steady_clock::now() < until;)
        Engine::Http::WaitForActivity(0.005);
    ASSERT_EQ(server.RequestCount("/stalled"), 1);
    const auto started = std::chrono::steady_clock::now();
    const int ahead = manager->AddDownload((persistent / "ahead").string(), server.Url("/ahead"), 10);
    const std::string success = "success " + std::to_string(ahead);
    ASSERT_TRUE(StepOnTheRealClockUntil(
        [&] { return std::find(journal.lines.begin(), journal.lines.end(), success) != journal.lines.end(); },
        9s));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    ASSERT_TRUE(StepOnTheRealClockUntil([&] { return journal.errors.count(stalled) > 0; }, 9s));
    EXPECT_EQ(journal.errors[stalled], "Timeout");
    manager->RemoveAllDownloads();
}

// What an earlier run left at "<path>.download" (a stale file, or a link to a file elsewhere) is replaced
// by a new file, never written through; on the agent's own start and on a prepared one alike.
TEST_F(DownloadManagerTest, AnOldTemporaryFileOrALinkThereIsReplacedNotWrittenThrough) {
    server.AddFile("/block", "b");
    server.SetFault("/block", {.stall = 200ms});
    server.AddFile("/new", "new bytes");
    const fs::path outside = sandbox / "outside.txt";
    WriteTestFile(outside, "keep me");
    manager->SetWorkingTaskCapacity(1);
    const fs::path own = persistent / "own.bin", prepared = persistent / "prepared.bin";
    WriteTestFile(Temporary(own), "stale");
    fs::create_directories(persistent);
    fs::create_symlink(outside, Temporary(prepared));
    manager->AddDownload(own.string(), server.Url("/new"));
    manager->AddDownload((persistent / "block").string(), server.Url("/block"));
    manager->AddDownload(prepared.string(), server.Url("/new"));
    PreparedDownloads::PrepareLeastSeconds = 10;
    Step();
    EXPECT_EQ(manager->PreparedCount(), 2);
    ASSERT_TRUE(FinishAll(3));
    EXPECT_EQ(journal.Count("success"), 3);
    EXPECT_EQ(Engine::ReadFile(own), "new bytes");
    EXPECT_EQ(Engine::ReadFile(prepared), "new bytes");
    EXPECT_FALSE(fs::is_symlink(prepared));
    EXPECT_EQ(Engine::ReadFile(outside), "keep me");
}
