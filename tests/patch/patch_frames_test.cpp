// How many frames a patch run takes when the loopback server answers at once and every sync is done before
// the next frame: a state that is done hands over in its frame, an answer is acted on in the frame it
// arrives, and small work is not spread over frames it does not need. Frames are counted, not timed.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "framework/net/download_manager.h"
#include "patch/frame_share.h"
#include "tests/patch/patch_fixture.h"

namespace PatchTests {
namespace {

class PatchFramesTest : public PatchTest {
protected:
    void SetUp() override {
        PatchTest::SetUp();
        Publish();
        // The share of a frame is not what is counted here: a piece that takes long on a busy machine
        // must not move the run's work into the next frame.
        m_Share = {FrameShare::Least, FrameShare::Most};
        FrameShare::Least = FrameShare::Most = 60;
        m_Sink = Engine::Debug::AddSink([this](Engine::LogLevel, const std::string& line) {
            const std::string prefix = "Enter 'CommonGameModule.Patch.";
            const auto at = line.find(prefix);
            if (at == std::string::npos) return;
            const auto begin = at + prefix.size();
            // The first entry of each state counts (a later pass enters the local read again).
            entered.try_emplace(line.substr(begin, line.find('\'', begin) - begin),
                                Engine::Time::frameCount());
        });
    }
    void TearDown() override {
        Engine::Debug::RemoveSink(m_Sink);
        std::tie(FrameShare::Least, FrameShare::Most) = m_Share;
        PatchTest::TearDown();
    }

    // Between frames, waits until nothing has happened for a while: every answer of the loopback server and
    // every sync between frames is in by then, so that the frames a run takes are its own.
    static void WaitUntilQuiet() {
        using Clock = std::chrono::steady_clock;
        constexpr double kQuiet = 0.1;
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < deadline) {
            const auto before = Clock::now();
            Engine::Http::WaitForActivity(kQuiet);
            if (Clock::now() - before >= std::chrono::duration<double>(kQuiet * 0.9)) return;
        }
    }

    // Runs a V2 run from its start to its completion event, a frame at a time; the frame of the event.
    std::int64_t RunCountingFrames() {
        auto manager = NewManager(PatchProcess::V2);
        auto* downloads = GameFramework::DownloadManager::Instance();
        const auto token = downloads->DownloadSuccess.Add(
            [this](Engine::Object*, const GameFramework::DownloadSuccessEventArgs&) {
                if (firstDownload < 0) firstDownload = Engine::Time::frameCount();
                lastDownload = Engine::Time::frameCount();
            });
        manager->PatchUpdateOverEventHandler.Add(
            {this, "frame", [this](const std::shared_ptr<PatchManager>&, const CoverPatchOverEventArgs&) {
                 endFrame = Engine::Time::frameCount();
             }});
        startFrame = Engine::Time::frameCount();
        manager->StartBackDownPatch();
        manager.reset();
        for (int i = 0; i < 100 && codes.empty(); ++i) {
            Step();
            WaitUntilQuiet();
        }
        downloads->DownloadSuccess.Remove(token);
        return endFrame;
    }
    // Frames from the state's entry to the other's (0: the same frame).
    std::int64_t Between(const std::string& from, const std::string& to) const {
        if (!entered.contains(from) || !entered.contains(to)) {
            ADD_FAILURE() << from << " or " << to << " was not entered";
            return -1;
        }
        return entered.at(to) - entered.at(from);
    }

    std::map<std::string, std::int64_t> entered;
    std::int64_t startFrame = -1, firstDownload = -1, lastDownload = -1, endFrame = -1;

private:
    Engine::Debug::SinkId m_Sink = 0;
    std::pair<double, double> m_Share;
};

// Each step that waits for the server takes the one wait after the frame it asked in: the local read, the
// version record and the core manifest each hand over in the next frame, and the downloads start in the
// frame the core manifest came. After the downloads the syncs between frames (the packages', their
// folder's, the journal's) and the common manifest take a frame each (the staged core manifest was saved
// and synced during the downloads: only its rename is left); the cover starts in the frame the common
// manifest came and takes a frame for each of its syncs between frames (the staged files', then their
// names', the commit record's name, the names made current, the deletions'), and the game's package
// manifest opens in the frame after and loads in the one after that.
TEST_F(PatchFramesTest, ARunWhoseAnswersAreReadyAtOnceTakesAFrameOnlyForEachWait) {
    RunCountingFrames();
    ASSERT_EQ(codes, std::vector<int>{1});
    ASSERT_EQ(entered.count("F_ReadLocalPatchInfo"), 1u);
    EXPECT_EQ(entered.at("F_ReadLocalPatchInfo"), startFrame) << "the machine starts when asked";
    // The local read's request starts in the first frame (the pool's step) and is answered in the second.
    EXPECT_EQ(Between("F_ReadLocalPatchInfo", "F_RemoteVersion"), 2);
    EXPECT_EQ(Between("F_RemoteVersion", "F_GetRemoteCorePatch"), 1);
    EXPECT_EQ(Between("F_GetRemoteCorePatch", "F_DownPatchRes"), 1);
    EXPECT_EQ(firstDownload - entered.at("F_DownPatchRes"), 1) << "the downloads start in the state's frame";
    ASSERT_TRUE(entered.contains("F_GetRemoteCommonPatch"));
    EXPECT_LE(entered.at("F_GetRemoteCommonPatch") - lastDownload, 3)
        << "the packages' syncs, their folder's and the journal's take a frame each";
    EXPECT_EQ(Between("F_GetRemoteCommonPatch", "F_DownPatchOver"), 1);
    EXPECT_EQ(Between("F_DownPatchOver", "F_CoverPatchInfo"), 0) << "the cover starts as the download ends";
    EXPECT_EQ(Between("F_CoverPatchInfo", "F_EnterGame"), 5)
        << "a small cover takes a frame for each of its five syncs, each waiting for the one before";
    EXPECT_LE(endFrame - entered.at("F_EnterGame"), 2);
    EXPECT_LE(endFrame - startFrame, 16);
}

// A run that finds everything current asks for the version record only: the download side ends in the frame
// the record came, and the run once the game's package manifest is loaded (two frames later).
TEST_F(PatchFramesTest, ARunWithNothingToFetchEndsAFewFramesAfterItsVersionRecord) {
    RunCountingFrames();
    ASSERT_EQ(codes, std::vector<int>{1});
    codes.clear();
    entered.clear();
    RunCountingFrames();
    ASSERT_EQ(codes, std::vector<int>{1});
    EXPECT_FALSE(entered.contains("F_GetRemoteCorePatch"));
    EXPECT_EQ(Between("F_ReadLocalPatchInfo", "F_RemoteVersion"), 2);
    EXPECT_EQ(Between("F_RemoteVersion", "F_GetRemoteCommonPatch"), 1);
    EXPECT_EQ(Between("F_GetRemoteCommonPatch", "F_CoverPatchInfo"), 0) << "no common manifest to fetch";
    EXPECT_EQ(Between("F_CoverPatchInfo", "F_EnterGame"), 0);
    EXPECT_LE(endFrame - startFrame, 5);
}

}  // namespace
}  // namespace PatchTests
