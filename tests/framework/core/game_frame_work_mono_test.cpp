// The framework host: pause arbitration across its sources, focus, and the game-info table.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/log/c_log.h"
#include "framework/log/main_thread.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;
using Source = GameFrameWorkMono::EPauseSource;

// The fixture records each pause and focus message in arrival order, so a test can check what
// listeners were told as well as the host's state. It leaves Init to the tests: the order of Init,
// player events and PauseGame calls is what they vary. The player's application events and the
// game's own PauseGame calls feed one pause state with one current source, and the source decides
// which release counts.
class GameFrameWorkMonoTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        MsgDispatcher::AddEventListener("GF_NewGamePause",
                                        {&pauses, "pause", [this](const MsgArgs& a) {
                                             // The message must carry the paused flag at index 0
                                             // and the source at index 1, in these types, because
                                             // both pointers are dereferenced here.
                                             pauses.push_back({*a.Get<bool>(0), *a.Get<Source>(1)});
                                         }});
        MsgDispatcher::AddEventListener("GF_GameFocus", {&focus, "focus", [this](const MsgArgs& a) {
                                                             focus.push_back(*a.Get<bool>(0));
                                                         }});
    }
    // Equality over both fields lets a test compare the whole recorded sequence, so an extra,
    // missing or reordered message fails, as does a right state with the wrong source.
    struct Pause {
        bool paused;
        Source source;
        bool operator==(const Pause&) const = default;
    };
    std::vector<Pause> pauses;
    std::vector<bool> focus;
};

TEST_F(GameFrameWorkMonoTest, InitCreatesPersistentHostOnce) {
    GameFrameWorkMono::Init();
    EXPECT_TRUE(log->Contains("初始化GameFrameWorkMono"));
    auto* host = GameFrameWorkMono::Instance();
    EXPECT_TRUE(host->IsInitialized);
    EXPECT_EQ(host->gameObject()->name(), "GameFrameWorkMono");
    EXPECT_TRUE(host->gameObject()->keptAcrossLoads());
    // Asking again must give the same host, not a second one; UpdateManager below keeps the same
    // rule on an object of its own.
    EXPECT_EQ(GameFrameWorkMono::Instance(), host);
    auto* um = UpdateManager::Instance();
    EXPECT_EQ(um->gameObject()->name(), "UpdateManager");
    EXPECT_EQ(UpdateManager::Instance(), um);
}

// The host's Init records the thread it runs on as the main thread: the tagged log prints frame numbers on
// that thread only.
TEST_F(GameFrameWorkMonoTest, InitRecordsTheMainThread) {
    // Frames advance before Init so that the prefix has a number to show: "-3" can then only be
    // the current frame count, not a count begun by Init.
    StepFrames(3);
    EXPECT_FALSE(MainThread::IsCurrent());
    EXPECT_TRUE(CLog::Prefix().ends_with("-")) << "no frame before the host records the thread";
    GameFrameWorkMono::Init();
    EXPECT_EQ(MainThread::Id(), std::this_thread::get_id());
    EXPECT_TRUE(MainThread::IsCurrent());
    EXPECT_TRUE(CLog::Prefix().ends_with("-3"));
    // Starts as the wrong answer, so the check below fails unless the thread really stored its
    // result.
    bool otherIsMain = true;
    std::string otherPrefix;
    // The join in the same statement ends the thread before the captured locals are read, so they
    // need no lock.
    std::thread([&] {
        otherIsMain = MainThread::IsCurrent();
        otherPrefix = CLog::Prefix();
    }).join();
    EXPECT_FALSE(otherIsMain);
    EXPECT_TRUE(otherPrefix.ends_with("-"));
}

// A pause set through PauseGame outranks the player's events. Losing and regaining focus and the
// application's resume all leave it in force, and only PauseGame(false) ends it.
TEST_F(GameFrameWorkMonoTest, ActivePauseIsNotLiftedByFocusOrResume) {
    GameFrameWorkMono::Init();
    GameFrameEntry::PauseGame(true, true);
    EXPECT_EQ(Engine::Time::timeScale(), 0);
    player().SetApplicationFocus(false);
    player().SetApplicationFocus(true);
    player().SetApplicationPause(false);
    EXPECT_TRUE(GameFrameEntry::IsPauseGame());
    GameFrameEntry::PauseGame(false, true);
    EXPECT_FALSE(GameFrameEntry::IsPauseGame());
    EXPECT_TRUE(log->Contains("GamePause：游戏继续  来源[ActiveTriggerPause]"));
    // Just the start and the end are announced. The focus changes between them still reach the
    // focus listeners but add no pause message.
    EXPECT_EQ(pauses,
              (std::vector<Pause>{{true, Source::ActiveTriggerPause}, {false, Source::ActiveTriggerPause}}));
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

// Covers both directions of rank. First the game's pause takes over one begun by the application,
// then the game's release ends a pause that the application alone had set.
TEST_F(GameFrameWorkMonoTest, HigherSourceTakesOverAndLiftsLowerPause) {
    GameFrameWorkMono::Init();
    player().SetApplicationPause(true);
    GameFrameEntry::PauseGame(true, false);
    // The game was already paused, so the takeover changes PauseSource without a second message.
    EXPECT_EQ(pauses.size(), 1u);
    EXPECT_EQ(GameFrameWorkMono::Instance()->PauseSource, Source::ActiveTriggerPause);
    // The application's resume no longer matches the current source and ranks below it, so the
    // game stays paused.
    player().SetApplicationPause(false);
    EXPECT_TRUE(GameFrameEntry::IsPauseGame());
    GameFrameEntry::PauseGame(false, false);
    EXPECT_TRUE(log->Contains("GamePause：游戏继续  来源[ActiveTriggerPause]"));

    // Drops the first half's messages, so the comparison below covers the second half only.
    pauses.clear();
    player().SetApplicationPause(true);
    GameFrameEntry::PauseGame(false, false);
    EXPECT_TRUE(log->Contains(
        "GamePause：被更高优先级来源解除暂停  来源[ActiveTriggerPause]  当前状态来源[AppPause]"));
    // The closing message names AppPause, the source that held the pause, although
    // ActiveTriggerPause lifted it; only the log line names both.
    EXPECT_EQ(pauses, (std::vector<Pause>{{true, Source::AppPause}, {false, Source::AppPause}}));
}

TEST_F(GameFrameWorkMonoTest, EventsBeforeInitDoNothing) {
    // Instance without Init gives the events a host to reach, which must then pass nothing on.
    GameFrameWorkMono::Instance();
    player().SetApplicationPause(true);
    player().SetApplicationFocus(false);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(focus.empty());
}

// One row of the loading test. A loaded table may be empty: "[]" gives a table with no records,
// while a missing or malformed file leaves GameInfos unset.
struct GameInfoCase {
    const char* name;        // the case's test name
    const char* content;     // the "GADConfig" file, or null for none
    const char* expectLine;  // a line the log must hold ("" for none)
    bool loaded;
};

class GameInfoTest : public TestSupport::PlayerTest, public ::testing::WithParamInterface<GameInfoCase> {};

TEST_P(GameInfoTest, LoadsTheTableOnTheHostsFirstFrame) {
    const GameInfoCase& c = GetParam();
    // The file has to be in place before the host starts and its frames run. A null content writes
    // nothing, which is the missing-file case.
    if (c.content) TestSupport::WriteTestFile(dataPath / "assets" / "GADConfig", c.content);
    GameFrameWorkMono::Init();
    StepFrames(3);
    EXPECT_EQ(GameFrameEntry::GameInfos.has_value(), c.loaded);
    // Tests the first character, so expectLine must point to a string even when no line is
    // expected.
    if (*c.expectLine) {
        EXPECT_TRUE(log->Contains(c.expectLine)) << c.expectLine;
    }
}

// A repeated name is logged and the table still loads, whereas one field of the wrong type, here a
// number as GameName, rejects the whole table.
INSTANTIATE_TEST_SUITE_P(
    Files, GameInfoTest,
    ::testing::Values(
        GameInfoCase{"DuplicateName",
                     R"([{"GameIndex":1,"GameName":"a","GPAssetPackType":3,"GPAssetPackName":"p"},
                                         {"GameIndex":2,"GameName":"a"}])",
                     "多玩法信息表中有重复的GameName=[a]", true},
        GameInfoCase{"EmptyList", R"([])", "加载多玩法信息配置表成功[]", true},
        GameInfoCase{"NoFile", nullptr, "", false},
        GameInfoCase{"NotJson", "{not json", "GADConfig: the game-info table is not a JSON list", false},
        GameInfoCase{"WrongFieldType", R"([{"GameName":5}])",
                     "GADConfig: a game-info record has a field of the wrong type", false}),
    [](const ::testing::TestParamInfo<GameInfoCase>& paramInfo) {
        // GoogleTest builds the test's name from this, so each name must be unique and free of
        // spaces and punctuation.
        return std::string(paramInfo.param.name);
    });

// Three records with two names give two entries. The second "a" has another index and no pack
// fields, so if it replaced the first, the checks on "a" would show it.
TEST_F(GameFrameWorkMonoTest, FirstRecordOfADuplicateNameWins) {
    TestSupport::WriteTestFile(dataPath / "assets" / "GADConfig",
                               R"([{"GameIndex":1,"GameName":"a","GPAssetPackType":3,"GPAssetPackName":"p"},
                                   {"GameIndex":2,"GameName":"a"},{"GameIndex":3,"GameName":"b"}])");
    GameFrameWorkMono::Init();
    StepFrames(3);
    ASSERT_TRUE(GameFrameEntry::GameInfos);
    auto& table = *GameFrameEntry::GameInfos;
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("a").GameIndex, 1);
    // The number 3 in the file is read as the enumerator Ondemand.
    EXPECT_EQ(table.at("a").GPAssetPackType, GPAssetPackType::Ondemand);
    EXPECT_EQ(table.at("a").GPAssetPackName, "p");
}
