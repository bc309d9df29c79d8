// The tagged log's lines byte for byte, its tag mask and its switch.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "engine/core/game_object.h"
#include "framework/log/c_log.h"
#include "framework/log/main_thread.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using Engine::LogLevel;

namespace {
// Stands in for an enum the log has no built-in text for; the ToString overload beside it supplies
// the Angry seen in the warning line.
enum class Mood { Calm, Angry };
std::string ToString(Mood m) { return m == Mood::Calm ? "Calm" : "Angry"; }
}  // namespace

class CLogTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Pins the clock so the prefix is fixed: 9, 41, 7 and 250 print as 09:41:07:250. The
        // stepping that follows brings the frame number to 1520.
        Engine::Time::SetLocalTimeOverride(Engine::LocalTimeOfDay{9, 41, 7, 250});
        while (Engine::Time::frameCount() < 1520) Step();
        // Without this call the frame part of the prefix stays empty even on the test's own
        // thread, as CLogBeforeHostTest shows.
        MainThread::Record();
        log->Clear();
    }
    // Gives an empty string when nothing was logged, because back() on an empty container is
    // undefined.
    std::string Last() const { return log->Lines().empty() ? "" : log->Lines().back().text; }
};

TEST_F(CLogTest, ExampleLinesByteForByte) {
    CLog::Log(std::string("Start"), 3, nullptr);
    // A call without a tag prints as GameTAG1, only the tag is coloured, and the values are joined
    // with a comma and a space.
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#F1EB0C>[GameTAG1:] </color>Start, 3, null");
    CLog::LogByColor(LogTAG::Fsm, "4688BC", "Enter");
    // With a colour given, the closing tag comes after the message, so the whole text is coloured.
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#4688BC>[Fsm:]Enter</color>");
    CLog::Error("x");
    EXPECT_EQ(log->Lines().back().level, LogLevel::Error);
    EXPECT_EQ(Last(), "[09:41:07:250-1520]x");
    CLog::Warning("w", true, 1080.0f, 0.5, Mood::Angry, std::optional<int>());
    EXPECT_EQ(log->Lines().back().level, LogLevel::Warning);
    EXPECT_EQ(Last(), "[09:41:07:250-1520]w, True, 1080, 0.5, Angry, null");
    CLog::Log(LogTAG::Patch);
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#F1EB0C>[Patch:] </color>");
    CLog::ReportLog("r");
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#00FF00>[Report:]r</color>");
    CLog::LogByColor(LogTAG::UI, "", "plain");
    // An empty colour falls back to the default one and to the layout that colours the tag alone.
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#F1EB0C>[UI:] </color>plain");
    CLog::LogProcedure("p");
    // LogProcedure and Sys lines carry no time or frame prefix.
    EXPECT_EQ(Last(), "<color=#4688BC>[Fsm:]p</color>");
    CLog::Sys("s");
    EXPECT_EQ(Last(), "<color=#FF8000>[SYS:]s</color>");
}

TEST_F(CLogTest, OtherThreadsHaveEmptyFrame) {
    std::string line;
    // The join ends the thread before line is read, so the two threads never touch the string
    // together.
    std::thread([&] { line = CLog::Prefix(); }).join();
    EXPECT_EQ(line, "[09:41:07:250-");
}

class CLogBeforeHostTest : public TestSupport::PlayerTest {};

TEST_F(CLogBeforeHostTest, LineBeforeTheHostRecordsTheMainThreadHasEmptyFrame) {
    Engine::Time::SetLocalTimeOverride(Engine::LocalTimeOfDay{1, 2, 3, 4});
    Step();
    CLog::Error("e");
    EXPECT_EQ(log->Lines().back().text, "[01:02:03:004-]e");
}

TEST_F(CLogTest, TagMaskNeedsEveryBitAndReplacesTheOldMask) {
    // This tag is already off before the test sets any mask.
    CLog::Log(LogTAG::AssetBundlesDetailed, "hidden");
    EXPECT_TRUE(log->Lines().empty());
    CLog::Log(LogTAG::Patch | LogTAG::Fsm, "both");
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#F1EB0C>[Fsm, Patch:] </color>both");

    CLog::ActiveLogTag(LogTAG::AssetBundlesDetailed);
    log->Clear();
    CLog::Log(LogTAG::AssetBundlesDetailed, "shown");
    // The new mask holds one tag only, so the untagged call, which was visible under the old mask,
    // is dropped too.
    CLog::Log("silenced");
    CLog::Log(LogTAG::Patch | LogTAG::Fsm, "silenced");
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_NE(Last().find("shown"), std::string::npos);
    EXPECT_EQ(ToString(static_cast<LogTAG>(0)), "0");

    // One active bit of a combined tag is not enough.
    CLog::ActiveLogTag(LogTAG::Patch);
    log->Clear();
    CLog::Log(LogTAG::Patch | LogTAG::Fsm, "needs Fsm too");
    CLog::LogByColor(LogTAG::Patch | LogTAG::Fsm, "4688BC", "needs Fsm too");
    EXPECT_TRUE(log->Lines().empty()) << Last();
    CLog::Log(LogTAG::Patch, "alone");
    EXPECT_EQ(log->Lines().size(), 1u);
    CLog::ActiveLogTag(LogTAG::Patch | LogTAG::Fsm | LogTAG::UI);
    CLog::Log(LogTAG::Patch | LogTAG::Fsm, "both");
    EXPECT_EQ(Last(), "[09:41:07:250-1520]<color=#F1EB0C>[Fsm, Patch:] </color>both");
}

TEST_F(CLogTest, SwitchSilencesAllButErrors) {
    CLog::SetIsShowLog(false);
    // The switch reports its own change, even when it turns the log off.
    EXPECT_EQ(Last(), "关闭日志");
    log->Clear();
    CLog::Log("a");
    CLog::LogByColor(LogTAG::Fsm, "4688BC", "b");
    CLog::Warning("c");
    CLog::LogProcedure("d");
    CLog::Sys("e");
    EXPECT_TRUE(log->Lines().empty());
    CLog::Error("f");
    EXPECT_EQ(log->Lines().size(), 1u);
    CLog::SetIsShowLog(true);
    EXPECT_EQ(Last(), "开启日志");
}

TEST(CLogColour, HtmlStringClampsAndRounds) {
    EXPECT_EQ(CLog::ToHtmlStringRGB({0, 1, 0, 0.2f}), "00FF00");
    // -1 clamps to 00 and 2 to FF; 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex. Alpha
    // has no digits in the result.
    EXPECT_EQ(CLog::ToHtmlStringRGB({-1, 2, 0.5f, 1}), "00FF80");
}
