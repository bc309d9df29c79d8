// The registry's three game switches as the SDK bridge carries them out: the order of their effects (the
// fade first, "ReadyExitGame", the banner, the hand-over values, the hub scene last), the kept menu scene,
// the game-home answer, this engine's type refused, and no switch at all without a live bridge.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/sdk/ads_manager_template.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/game_switching.h"
#include "framework/sdk/varo_sdk_manager.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"
#include "framework/ui/transition_anima.h"
#include "tests/framework/sdk/bridge_fixture.h"

using namespace GameFramework;
using namespace VaroSDK;

namespace {
constexpr const char* kAds = HostSDK::AdsManagerTemplate::kClassName;
constexpr const char* kGame = HostSDK::GameActHelper::kClassName;
constexpr const char* kHub = "GameFrameworkLoad";
}  // namespace

// Writes each effect into a journal with the hand-over values as they stand at that moment.
class GameSwitchingTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        VaroSDKManager::Instance();
        // Start values that no test passes to a switch, so a journal line shows whether a
        // hand-over value is still the old one.
        GameFrameEntry::GameMenuSceneName = "OldMenu";
        GameFrameEntry::IsGoGameMenu = true;
        GlobalData::MineAppName = "first";
        MsgDispatcher::AddEventListener(
            "ReadyExitGame", MsgDispatcher::EventHandler(this, "ReadyExitGame", [this](const MsgArgs& args) {
                EXPECT_TRUE(args.IsAbsent()) << "sent without arguments";
                // Written before the test's own handler runs, so a handler that throws still
                // leaves its line.
                Note("ReadyExitGame");
                if (readyExitGame) readyExitGame();
            }));
        for (const char* method : {"hideBannerStatic"})
            host->AnswerWith(kAds, method, [this, method](const Engine::JavaArgs&) {
                Note(method);
                return Engine::JavaValue{};
            });
        // gameHomeAnswer is read when the bridge asks, so a test can change it between cases
        // without scripting the host again.
        host->AnswerWith(kGame, "getGameHomePageEngineStatic", [this](const Engine::JavaArgs&) {
            Note("getGameHomePageEngineStatic");
            return Engine::JavaValue{gameHomeAnswer};
        });
        Engine::SceneManager::RegisterScene(kHub, [this] { Note("scene"); });
    }

    // Adds one line per effect, for example "scene menu=OldMenu goMenu=0 app=second engine=0 name=
    // covered". Since the values are read here and not at the end of the test, a line proves which
    // assignments came before the effect and which had not happened yet.
    void Note(const std::string& what) {
        std::string line = what;
        line += " menu=" + GameFrameEntry::GameMenuSceneName;
        line += " goMenu=" + std::string(GameFrameEntry::IsGoGameMenu ? "1" : "0");
        line += " app=" + GlobalData::MineAppName;
        line += " engine=" + std::to_string(GlobalData::EngineType) + " name=" + GlobalData::GameName;
        // Whether the fade overlay covers the screen fully at that moment.
        if (auto* view = Engine::GameObject::Find(TransitionAnima::kObjectName)) {
            auto* image = view->GetComponent<TransitionAnima>()->image();
            line += image && image->color().a >= 1 ? " covered" : " visible";
        }
        journal.push_back(line);
    }

    // Frames of the fade's first half: nothing may happen before the overlay covers the screen.
    void StepHalfFade() {
        StepFrames(15);
        // The message is built just when the check fails, that is when the journal has an entry,
        // so front() has something to read.
        EXPECT_TRUE(journal.empty()) << journal.front();
    }
    void StepUntilHub() {
        // Stops in the frame in which the hub scene loads, or after 120 steps if it does not, so a
        // stuck switch fails the caller's check instead of hanging the test.
        for (int i = 0; i < 120 && (journal.empty() || !journal.back().starts_with("scene")); ++i) Step();
    }

    std::vector<std::string> journal;
    std::function<void()> readyExitGame;
    int gameHomeAnswer = 0;
};

TEST_F(GameSwitchingTest, StartGameFadesThenSendsHidesTheBannerAndHandsOverBeforeTheHubLoads) {
    struct Case {
        std::string menuSceneName;
        std::string keptMenu;
    };
    for (const Case& c : {Case{"Menu", "Menu"}, Case{"", "OldMenu"}}) {
        SCOPED_TRACE("menu scene \"" + c.menuSceneName + "\"");
        journal.clear();
        // Both cases share one fixture, and a switch leaves goMenu=0 and app=second behind;
        // without this reset the second case would not match its "before" text.
        GameFrameEntry::GameMenuSceneName = "OldMenu";
        GameFrameEntry::IsGoGameMenu = true;
        GlobalData::MineAppName = "first";
        // The first case finds no overlay. The second finds the one that still covered the screen
        // when the previous switch reached the hub, and the 40 frames give it time to settle
        // before a new fade starts.
        if (auto* view = Engine::GameObject::Find(TransitionAnima::kObjectName))
            view->GetComponent<TransitionAnima>()->Show(nullptr);
        StepFrames(40);

        GameFrameEntry::StartGame("second", c.menuSceneName);
        StepHalfFade();
        StepUntilHub();
        // The menu name has already been handed over when ReadyExitGame is sent, while goMenu and
        // app still hold their old values. "Menu" replaces the old name; an empty name leaves
        // "OldMenu" in place.
        const std::string before = " menu=" + c.keptMenu + " goMenu=1 app=first engine=0 name= covered";
        EXPECT_EQ(journal, (std::vector<std::string>{
                               "ReadyExitGame" + before,
                               "hideBannerStatic" + before,
                               "scene menu=" + c.keptMenu + " goMenu=0 app=second engine=0 name= covered",
                           }));
        EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), kHub);
    }
}

TEST_F(GameSwitchingTest, BackToGameGameMenuHidesTheBannerFirstAndAsksWhichGameHomeToReturnTo) {
    struct Case {
        const char* name;
        int gameHome;
        bool ignoreSDK;
        std::string app;
    };
    // A host answer of 1 hands over app "0", and 0 hands over "-1". With the SDK ignored the
    // scripted 1 is not asked for, so the result is "-1" again.
    for (const Case& c : {Case{"engine game home", 1, false, "0"}, Case{"device game home", 0, false, "-1"},
                          Case{"SDK ignored", 1, true, "-1"}}) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // Starts at false because this switch sets the flag to true; from the fixture's true the
        // change would not show.
        GameFrameEntry::IsGoGameMenu = false;
        GlobalData::MineAppName = "first";
        gameHomeAnswer = c.gameHome;
        AppSetting::IsIgnoreSDK = c.ignoreSDK;
        if (auto* view = Engine::GameObject::Find(TransitionAnima::kObjectName))
            view->GetComponent<TransitionAnima>()->Show(nullptr);
        StepFrames(40);

        GameFrameEntry::BackToGameGameMenu();
        StepHalfFade();
        StepUntilHub();
        const std::string before = " menu=OldMenu goMenu=0 app=first engine=0 name= covered";
        std::vector<std::string> expected;
        // The reverse of StartGame, where the banner is hidden after ReadyExitGame.
        if (!c.ignoreSDK) expected.push_back("hideBannerStatic" + before);
        expected.push_back("ReadyExitGame" + before);
        // goMenu is already 1 here while app is still "first": the flag is set before the
        // question, and the app name waits for the answer.
        if (!c.ignoreSDK)
            expected.push_back(
                "getGameHomePageEngineStatic menu=OldMenu goMenu=1 app=first engine=0 name= covered");
        expected.push_back("scene menu=OldMenu goMenu=1 app=" + c.app + " engine=0 name= covered");
        EXPECT_EQ(journal, expected);
    }
}

TEST_F(GameSwitchingTest, StartOtherEngineGameHandsOverAtOnceWithoutAFadeOrTheBanner) {
    // No Step follows before the first check, so the line it finds was written inside the call
    // itself.
    GameFrameEntry::StartOtherEngineGame(2, "puzzle");
    EXPECT_EQ(journal,
              (std::vector<std::string>{"ReadyExitGame menu=OldMenu goMenu=1 app=first engine=0 name="}))
        << "sent at once, before any value changes";
    Step();
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "ReadyExitGame menu=OldMenu goMenu=1 app=first engine=0 name=",
                           "scene menu=OldMenu goMenu=0 app=-1 engine=2 name=puzzle",
                       }));
    EXPECT_FALSE(Engine::GameObject::Find(TransitionAnima::kObjectName)) << "no fade overlay was made";
    EXPECT_TRUE(CallsOf("hideBannerStatic").empty());
}

TEST_F(GameSwitchingTest, StartOtherEngineGameWithThisEnginesTypeChangesNothing) {
    // Values other than the 0 and empty text seen in the other tests, so overwriting and resetting
    // would both be noticed.
    GlobalData::EngineType = 3;
    GlobalData::GameName = "kept";
    GameFrameEntry::StartOtherEngineGame(1, "puzzle");
    StepFrames(60);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, GameSwitching::kThisEngineError));
    EXPECT_EQ(GlobalData::MineAppName, "first");
    EXPECT_EQ(GlobalData::EngineType, 3);
    EXPECT_EQ(GlobalData::GameName, "kept");
    EXPECT_TRUE(GameFrameEntry::IsGoGameMenu);
    EXPECT_NE(Engine::SceneManager::ActiveSceneName(), kHub);
    // The call list has not been cleared since SetUp, so building the bridge must not have reached
    // the host either.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameSwitchingTest, AReadyExitGameHandlerThatThrowsStillEndsInTheHub) {
    readyExitGame = [] { throw std::runtime_error("save failed"); };
    GameFrameEntry::StartGame("second", "");
    StepUntilHub();
    ASSERT_FALSE(journal.empty());
    // The exception must not cut the sequence short: the hand-over and the scene load still
    // follow, with the screen covered.
    EXPECT_EQ(journal.back(), "scene menu=OldMenu goMenu=0 app=second engine=0 name= covered");
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "save failed"));
}

TEST_F(GameSwitchingTest, WithoutALiveBridgeNoSwitchHappens) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Case> ends = {
        {"shut down", [] { VaroSDKManager::Instance()->Shutdown(); }},
        {"destroyed", [] { Engine::DestroyImmediate(VaroSDKManager::Instance()->gameObject()); }},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> switches = {
        {"StartGame", [] { GameFrameEntry::StartGame("second", "Menu"); }},
        {"BackToGameGameMenu", [] { GameFrameEntry::BackToGameGameMenu(); }},
        {"StartOtherEngineGame", [] { GameFrameEntry::StartOtherEngineGame(2, "puzzle"); }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        end.end();
        Step();
        for (const auto& [name, call] : switches) {
            SCOPED_TRACE(name);
            // Without this, the second ending could pass on errors that the switches logged after
            // the first.
            log->Clear();
            call();
            StepFrames(60);
            EXPECT_TRUE(journal.empty());
            EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, std::string("GameFrameEntry.") + name));
            EXPECT_EQ(GlobalData::MineAppName, "first");
            EXPECT_EQ(GameFrameEntry::GameMenuSceneName, "OldMenu");
            EXPECT_TRUE(GameFrameEntry::IsGoGameMenu);
        }
        // A new bridge carries switches out again.
        VaroSDKManager::Instance();
        // This switch sends ReadyExitGame within the call, so one entry is there before any Step;
        // the faded ones would need many frames.
        GameFrameEntry::StartOtherEngineGame(2, "puzzle");
        EXPECT_EQ(journal.size(), 1u);
        // Lets the hub load now, so its scene line is cleared with the rest and does not fall into
        // the next round's empty-journal checks. The flag and the app name then return to the
        // values those checks compare with.
        Step();
        journal.clear();
        GameFrameEntry::IsGoGameMenu = true;
        GlobalData::MineAppName = "first";
    }
}
