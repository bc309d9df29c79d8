// Syncs between frames on real files, through io_uring and through the in-place path taken where the
// kernel offers no ring, with the app's kinds of loop: waits on the multi handle, plain waits, pumps only.
#include "engine/net/file_sync.h"

#include <gtest/gtest.h>
#include <liburing.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/local_file.h"
#include "engine/core/statics.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "tests/support/content_server.h"
#include "tests/support/file_faults.h"
#include "tests/support/player_fixture.h"

using namespace Engine;
using TestSupport::WriteTestFile;
namespace fs = std::filesystem;

namespace {

constexpr const char* kNoRingLine = "io_uring is not available";

// Whether this kernel lets the process set up a ring at all (a seccomp policy or a sysctl may say no).
// As large as the engine's own: the first ring of a process sets how many kernel workers all its rings
// share.
bool KernelOffersRing() {
    io_uring ring{};
    if (io_uring_queue_init(32, &ring, 0) != 0) return false;
    io_uring_queue_exit(&ring);
    return true;
}

// Open descriptors of files below root, and of rings.
std::size_t DescriptorsOf(const fs::path& root) {
    const std::string below = fs::weakly_canonical(root).string() + "/";
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind(below, 0) == 0 || target == below.substr(0, below.size() - 1) ||
            target.find("io_uring") != std::string::npos)
            ++count;
    }
    return count;
}

enum class Loop { WaitsOnTransfers, PlainWaits, PumpsOnly };

struct Case {
    const char* name;
    bool ring;
    Loop loop;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"RingWaitsOnTransfers", true, Loop::WaitsOnTransfers},
    {"RingPlainWaits", true, Loop::PlainWaits},
    {"RingPumpsOnly", true, Loop::PumpsOnly},
    {"InPlaceWaitsOnTransfers", false, Loop::WaitsOnTransfers},
    {"InPlacePlainWaits", false, Loop::PlainWaits},
    {"InPlacePumpsOnly", false, Loop::PumpsOnly},
};

struct Told {
    std::string name;
    bool synced;
    bool inWait;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& t) {
    return out << t.name << (t.synced ? " synced" : " not synced") << (t.inWait ? " (in the wait)" : "");
}

}  // namespace

class FileSyncTest : public TestSupport::PlayerTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        if (GetParam().ring && !KernelOffersRing()) GTEST_SKIP() << "this kernel offers no io_uring";
        if (!GetParam().ring) FileSync::FailRingSetupForTests(ENOSYS);
        if (GetParam().loop == Loop::WaitsOnTransfers) {
            // A transfer leaves the multi handle in place, so the waits poll on it.
            server.AddFile("/x", "x");
            auto request = HttpRequest::Get(server.Url("/x"));
            request->Send();
            ASSERT_TRUE(StepUntilReal([&] { return request->isDone(); }));
        }
    }

    void TearDown() override {
        FileSync::FailRingSetupForTests(0);
        FileSync::FailSubmissionsForTests(0);
        FileSync::DenyRingRemovalsForTests(false);
        PlayerTest::TearDown();
    }

    // One turn of the loop under test: a frame, then the gap before the next one.
    void Turn(bool throughPlayer = true) {
        if (throughPlayer)
            Step();
        else
            Http::Pump();
        if (GetParam().loop == Loop::PumpsOnly) return;
        inWait = true;
        Http::WaitForActivity(0.004);
        inWait = false;
    }

    // Bounded generously: in place, each sync waits for a journal commit, which on a disk busy with other
    // work can take a large part of a second.
    bool TurnUntil(const std::function<bool()>& done, bool throughPlayer = true) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < until) Turn(throughPlayer);
        return done();
    }

    void Queue(const fs::path& path, const std::string& name) {
        Http::SyncBetweenFrames(path.string(), [this, name](bool synced) {
            told.push_back({name, synced, inWait});
        });
    }

    std::size_t NoRingLines() const {
        std::size_t count = 0;
        for (const auto& line : log->Lines())
            if (line.text.find(kNoRingLine) != std::string::npos) ++count;
        return count;
    }

    TestSupport::ContentServer server;
    bool inWait = false;
    std::vector<Told> told;
};

INSTANTIATE_TEST_SUITE_P(Loops, FileSyncTest, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Far more syncs than may be under way at once, with files still dirty, missing paths, the same file twice,
// a folder and a pipe among them: every one is told, in queue order, at a pump and never inside a wait.
TEST_P(FileSyncTest, ManySyncsAreAllToldInQueueOrderAtPumps) {
    const std::string block(64 * 1024, 'p');
    std::vector<Told> expected;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "f" + std::to_string(i);
        const bool missing = i % 23 == 5;
        if (!missing) WriteTestFile(persistent / name, block);
        Queue(persistent / name, name);
        expected.push_back({name, !missing, false});
        if (i == 30) {
            Queue(persistent, "folder");
            expected.push_back({"folder", true, false});
            Queue(persistent / "f0", "f0 again");
            expected.push_back({"f0 again", true, false});
            // A pipe in a file's place has nothing to sync, and opening it must not wait for a writer.
            ASSERT_EQ(::mkfifo((persistent / "pipe").c_str(), 0600), 0);
            Queue(persistent / "pipe", "pipe");
            expected.push_back({"pipe", false, false});
        }
    }
    EXPECT_TRUE(TurnUntil([&] { return told.size() >= expected.size(); }));
    EXPECT_EQ(told, expected);
    EXPECT_EQ(NoRingLines(), GetParam().ring ? 0u : 1u) << "the in-place path is announced once";

    // Nothing is left behind once reset: no descriptor of a file and no ring.
    Statics::ResetAll();
    EXPECT_EQ(DescriptorsOf(sandbox), 0u);
}

// The file seam fails a sync between frames as the system would: an open or a sync refused on one path is
// told unsynced in its place in the queue, and the others are synced.
TEST_P(FileSyncTest, ASyncTheFileSeamFailsIsToldUnsynced) {
    for (const char* name : {"a", "b", "c"}) WriteTestFile(persistent / name, name);
    TestSupport::FileFaults faults;
    faults.Fail({.op = FileOp::Open, .tail = "/a"}).Fail({.op = FileOp::Sync, .tail = "/b"});
    for (const char* name : {"a", "b", "c"}) Queue(persistent / name, name);
    Queue(persistent, "folder");
    ASSERT_TRUE(TurnUntil([&] { return told.size() >= 4; }));
    EXPECT_EQ(told,
              (std::vector<Told>{
                  {"a", false, false}, {"b", false, false}, {"c", true, false}, {"folder", true, false}}));
}

// Removals share the syncs' queue: each is told in its place, a missing file counts as removed, and one the
// system refuses (a folder, a failure of the file seam) is told unremoved and leaves what was there.
TEST_P(FileSyncTest, RemovalsAreToldInQueueOrderWithTheSyncs) {
    const auto remove = [this](const fs::path& path, const std::string& name) {
        Http::RemoveBetweenFrames(path.string(), [this, name](bool removed) {
            told.push_back({name, removed, inWait});
        });
    };
    WriteTestFile(persistent / "big", std::string(8 * 1024 * 1024, 'b'));
    for (const char* name : {"a", "refused"}) WriteTestFile(persistent / name, name);
    fs::create_directories(persistent / "folder");
    TestSupport::FileFaults faults;
    faults.Fail({.op = FileOp::Unlink, .tail = "/refused"});
    Queue(persistent / "a", "sync a");
    remove(persistent / "big", "big");
    remove(persistent / "missing", "missing");
    remove(persistent / "folder", "folder");
    remove(persistent / "refused", "refused");
    Queue(persistent / "a", "sync a again");
    remove(persistent / "a", "a");
    Http::RemoveBetweenFrames((persistent / "untold").string());
    WriteTestFile(persistent / "untold", "u");
    ASSERT_TRUE(TurnUntil([&] { return told.size() >= 7 && !fs::exists(persistent / "untold"); }));
    EXPECT_EQ(told, (std::vector<Told>{{"sync a", true, false},
                                       {"big", true, false},
                                       {"missing", true, false},
                                       {"folder", false, false},
                                       {"refused", false, false},
                                       {"sync a again", true, false},
                                       {"a", true, false}}));
    for (const char* gone : {"big", "a", "untold"}) EXPECT_FALSE(fs::exists(persistent / gone)) << gone;
    EXPECT_TRUE(fs::is_directory(persistent / "folder"));
    EXPECT_EQ(Engine::ReadFile(persistent / "refused").value_or(""), "refused");
}

// A ring whose kernel lacks the removal operation (before 5.11) still syncs through the ring, and its
// removals are done in place: every file goes, and each is told removed.
TEST_P(FileSyncTest, ARingWithoutTheRemovalOperationRemovesInPlace) {
    FileSync::DenyRingRemovalsForTests(true);
    for (const char* name : {"a", "b"}) WriteTestFile(persistent / name, name);
    Queue(persistent / "a", "sync a");
    Http::RemoveBetweenFrames((persistent / "a").string(), [this](bool removed) {
        told.push_back({"a", removed, inWait});
    });
    Http::RemoveBetweenFrames((persistent / "b").string(), [this](bool removed) {
        told.push_back({"b", removed, inWait});
    });
    ASSERT_TRUE(TurnUntil([&] { return told.size() >= 3; }));
    EXPECT_EQ(told, (std::vector<Told>{{"sync a", true, false}, {"a", true, false}, {"b", true, false}}));
    EXPECT_FALSE(fs::exists(persistent / "a"));
    EXPECT_FALSE(fs::exists(persistent / "b"));
}

// Through the ring a pump hands a sync over and a later pump tells it, so no frame waits for the disk;
// in place, a pump with no wait before it syncs in the frame, within its budget.
TEST_P(FileSyncTest, APumpHandsASyncOverOrSyncsItInPlace) {
    WriteTestFile(persistent / "a", std::string(256 * 1024, 'a'));
    Queue(persistent / "a", "a");
    Step();
    if (GetParam().ring) {
        EXPECT_TRUE(told.empty());
    } else {
        EXPECT_EQ(told, (std::vector<Told>{{"a", true, false}}));
    }
    ASSERT_TRUE(TurnUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, (std::vector<Told>{{"a", true, false}}));
}

// A sync that ends wakes the wait, which starts the next: one long wait sees through more syncs than may be
// under way at once, and the pump after it tells them all.
TEST_P(FileSyncTest, OneWaitSeesThroughMoreSyncsThanMayBeUnderWayAtOnce) {
    if (GetParam().loop == Loop::PumpsOnly) GTEST_SKIP() << "a loop without waits";
    if (!GetParam().ring) GTEST_SKIP() << "in place, a wait syncs as many as its time allows";
    std::vector<Told> expected;
    for (int i = 0; i < 80; ++i) {
        const std::string name = "w" + std::to_string(i);
        WriteTestFile(persistent / name, name);
        Queue(persistent / name, name);
        expected.push_back({name, true, false});
    }
    inWait = true;
    Http::WaitForActivity(1.0);
    inWait = false;
    EXPECT_TRUE(told.empty());
    Step();
    EXPECT_EQ(told, expected);
}

namespace {

// Queues a sync of its own when it goes, as an owner whose destruction records what it left unfinished.
struct Owner {
    std::function<void()> onGone;
    ~Owner() {
        if (onGone) onGone();
    }
};

}  // namespace

// Callbacks that queue more, throw, or let go of the last reference to their owner (whose destructor queues
// a sync while the list is being told) leave the others told in order.
TEST_P(FileSyncTest, CallbacksMayQueueMoreThrowOrDropTheirOwner) {
    for (const char* name : {"a", "b", "c", "d", "later", "gone"}) WriteTestFile(persistent / name, name);
    auto owner = std::make_shared<Owner>();
    owner->onGone = [this] { Queue(persistent / "gone", "gone"); };
    std::weak_ptr<Owner> watch = owner;
    std::vector<std::string> order;
    Http::SyncBetweenFrames((persistent / "a").string(), [&](bool) {
        order.push_back("a");
        Queue(persistent / "later", "later");
    });
    Http::SyncBetweenFrames((persistent / "b").string(), [&](bool) {
        order.push_back("b");
        throw std::runtime_error("b failed");
    });
    Http::SyncBetweenFrames((persistent / "c").string(), [&, kept = owner](bool) {
        order.push_back("c");
        owner.reset();  // the closure holds the last reference now; it goes after this call
    });
    Http::SyncBetweenFrames((persistent / "d").string(), [&, watch](bool) {
        order.push_back(watch.expired() ? "d: owner gone" : "d: owner alive");
    });
    ASSERT_TRUE(TurnUntil([&] { return told.size() >= 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d: owner gone"}));
    EXPECT_EQ(told, (std::vector<Told>{{"later", true, false}, {"gone", true, false}}));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "b failed"));
}

// A reset with syncs under way drops their callbacks (and what they hold) without running them, closes
// every descriptor, and leaves the next sync working.
TEST_P(FileSyncTest, AResetWithSyncsUnderWayDropsThemAndTheNextSyncWorks) {
    const std::string block(1024 * 1024, 'r');
    auto token = std::make_shared<int>(0);
    bool called = false;
    for (int i = 0; i < 48; ++i) {
        WriteTestFile(persistent / ("r" + std::to_string(i)), block);
        Http::SyncBetweenFrames((persistent / ("r" + std::to_string(i))).string(),
                                [token, &called](bool) { called = true; });
    }
    Turn();          // hands them over (or syncs some in place)
    called = false;  // in place, a pump may tell some at once
    // Only a pump takes in what ended: a loop that only pumps has every sync it handed over open still.
    if (GetParam().ring && GetParam().loop == Loop::PumpsOnly) {
        EXPECT_GT(DescriptorsOf(sandbox), 0u) << "syncs are under way at the reset";
    }
    Statics::ResetAll();
    EXPECT_EQ(token.use_count(), 1) << "the callbacks went with the reset";
    EXPECT_EQ(DescriptorsOf(sandbox), 0u);
    for (int i = 0; i < 5; ++i) Turn();
    EXPECT_FALSE(called);

    Queue(persistent / "r0", "after");
    ASSERT_TRUE(TurnUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, (std::vector<Told>{{"after", true, false}}));
}

// A callback that resets every static stops the rest of the list; nothing of it survives, and syncs queued
// afterwards start afresh.
TEST_P(FileSyncTest, ACallbackThatResetsEverythingStopsTheRest) {
    for (const char* name : {"a", "b", "c"}) WriteTestFile(persistent / name, name);
    Http::SyncBetweenFrames((persistent / "a").string(), [this](bool synced) {
        told.push_back({"a", synced, inWait});
        Statics::ResetAll();
    });
    Queue(persistent / "b", "b");
    Queue(persistent / "c", "c");
    ASSERT_TRUE(TurnUntil([&] { return !told.empty(); }, false));
    for (int i = 0; i < 5; ++i) Turn(false);
    EXPECT_EQ(told, (std::vector<Told>{{"a", true, false}}));
    EXPECT_EQ(DescriptorsOf(sandbox), 0u);

    told.clear();
    Queue(persistent / "c", "c again");
    ASSERT_TRUE(TurnUntil([&] { return !told.empty(); }, false));
    EXPECT_EQ(told, (std::vector<Told>{{"c again", true, false}}));
}

// A ring that stops taking syncs is given up: what it held is synced again in place, and every sync is
// still told, in order.
TEST_P(FileSyncTest, ARingThatStopsWorkingLeavesTheSyncsToThePathInPlace) {
    if (!GetParam().ring) GTEST_SKIP() << "no ring to stop";
    std::vector<Told> expected;
    // Missing paths end as they are handed over, so the ring fails with ended syncs behind ones still
    // under way.
    const auto queueAll = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            const std::string name = "s" + std::to_string(i);
            const bool missing = i % 4 == 1;
            if (!missing) WriteTestFile(persistent / name, name);
            Queue(persistent / name, name);
            expected.push_back({name, !missing, false});
        }
    };
    queueAll(0, 24);
    Turn();  // the ring takes them
    FileSync::FailSubmissionsForTests(EBADFD);
    queueAll(24, 32);
    EXPECT_TRUE(TurnUntil([&] { return told.size() >= expected.size(); }));
    EXPECT_EQ(told, expected);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "io_uring stopped taking file syncs"));
    Statics::ResetAll();
    EXPECT_EQ(DescriptorsOf(sandbox), 0u);
}
