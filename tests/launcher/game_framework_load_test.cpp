// The hub scene: each of its branches (a game, a menu scene, the host's home, the first entry waiting for the
// host, a later entry showing the collection page), the module queue's order and pacing, the previous game's
// modules shut down, refused game names and a second start from the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/game_frame_entry.h"
#include "framework/fsm/fsm_manager.h"
#include "framework/resources/resources_module.h"
#include "framework/resources/version_mondule.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"
#include "framework/ui/ui_module.h"
#include "tests/launcher/hub_fixture.h"

using namespace GameFramework;
using HotGameStart::GameFrameworkLoad;
using Reply = ProbeModuleBase::Reply;

namespace {
constexpr const char* kEnter = "进入到GameFrameworkLoad场景";
constexpr const char* kInitOver = "模块Initialize完成";

std::vector<std::string> ModuleNames() {
    std::vector<std::string> names;
    for (const auto& m : GameFrameEntry::GetAllModule()) names.push_back(m->ModuleName());
    return names;
}
}  // namespace

TEST_F(HubTest, AGameStartsItsThreeModulesInOrderThenItsMainScene) {
    GlobalData::MineAppName = "demo";
    EnterHub();
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Info, kEnter));
    EXPECT_EQ(AppSetting::MineGameName(), "demo");
    ASSERT_TRUE(WaitForMainScene("demo"));

    const auto names = Journal().Names();
    const std::vector<std::string> expected = {
        kEnter, "初始化VersionMondule完成", "AssetbundleModule初始化完成", kInitOver, "scene MineGameMain"};
    std::vector<std::string> seen;
    for (const auto& n : names)
        if (n != "scene GameFrameworkLoad") seen.push_back(n);
    EXPECT_EQ(seen, expected);
    // The asset-package module starts on a frame after the version module called back, the resources module
    // after that one, and the modules are done a frame later still.
    EXPECT_LT(Journal().FrameOf("初始化VersionMondule完成"),
              Journal().FrameOf("AssetbundleModule初始化完成"));
    EXPECT_GE(Journal().FrameOf(kInitOver), Journal().FrameOf("AssetbundleModule初始化完成") + 2);
    EXPECT_EQ(ModuleNames(),
              (std::vector<std::string>{"VersionMondule", "AssetbundleModule", "ResourcesModule"}));
    EXPECT_TRUE(GameFrameEntry::IsStarted());
    EXPECT_FALSE(Engine::GameObject::Find(GameFrameworkLoad::kSceneName)) << "the hub ends with its scene";
    EXPECT_TRUE(host->Calls().empty()) << "no host home or collection page";
}

TEST_F(HubTest, TheFirstEntryWithoutAGameWaitsThenTheHostsGameStartsItsModulesOnePerFrame) {
    EnterHub();
    EXPECT_FALSE(GameFrameworkLoad::IsFirstEnterLoadScene);
    StepFrames(30);
    EXPECT_TRUE(ModuleNames().empty()) << "nothing starts before the host asks";
    EXPECT_EQ(Hub()->StartedGame(), "");

    // Modules registered while the hub waits join the queue by priority: one calls back at once, one twice
    // (again while a later one still initialises), one three frames late, one from an Update that runs
    // before the hub's in the same frame.
    AddProbe<Probe<200, kTop>>(Reply::AtOnce);
    AddProbe<Probe<128, kTwice>>(Reply::Twice, 2);
    auto slow = AddProbe<Probe<125, kSlow>>(Reply::Later, 3);
    AddProbe<Probe<124, kQuick>>(Reply::AtOnce);
    auto low = AddProbe<Probe<10, kLow>>(Reply::Later, 0);
    HostStartsGame("demo");
    ASSERT_TRUE(WaitForMainScene("demo"));
    EXPECT_EQ(GlobalData::MineAppName, "demo");
    EXPECT_EQ(AppSetting::MineGameName(), "demo");

    std::vector<std::string> queueEvents;
    for (const auto& n : Journal().Names()) {
        if (n.ends_with(".Start") || n.starts_with("scene ") || n == kEnter) continue;
        queueEvents.push_back(n);
        if (n == kInitOver) break;
    }
    EXPECT_EQ(queueEvents,
              (std::vector<std::string>{"Top.Init", "Top.callback", "初始化VersionMondule完成", "Twice.Init",
                                        "Twice.callback", "Slow.Init", "Twice.callback", "Slow.callback",
                                        "Quick.Init", "Quick.callback", "AssetbundleModule初始化完成",
                                        "Low.Init", "Low.callback", kInitOver}));
    const auto& j = Journal();
    EXPECT_GT(j.FrameOf("Twice.Init"), j.FrameOf("初始化VersionMondule完成"));
    EXPECT_GT(j.FrameOf("Slow.Init"), j.FrameOf("Twice.callback"));
    EXPECT_GT(j.FrameOf("Quick.Init"), j.FrameOf("Slow.callback"));
    EXPECT_GE(j.FrameOf("Low.Init"), j.FrameOf("AssetbundleModule初始化完成") + 2)
        << "the resources module between";
    EXPECT_GT(j.FrameOf(kInitOver), j.FrameOf("Low.callback"))
        << "a callback before the hub's step waits a frame";
    std::vector<std::int64_t> initFrames;
    for (const auto& e : j.entries)
        if (e.what.ends_with(".Init")) initFrames.push_back(e.frame);
    for (size_t i = 1; i < initFrames.size(); ++i) EXPECT_LT(initFrames[i - 1], initFrames[i]);
    EXPECT_EQ(slow->inits, 1);
    EXPECT_EQ(low->inits, 1);
    const auto all = j.Names();
    EXPECT_GT(std::find(all.begin(), all.end(), "Low.Start"), std::find(all.begin(), all.end(), kInitOver))
        << "every module starts once all are initialised";
    EXPECT_EQ(j.Count("scene MineGameMain"), 1);
}

TEST_F(HubTest, AModuleThatNeverCallsBackStopsTheQueue) {
    EnterHub();
    AddProbe<Probe<125, kMute>>(Reply::Never);
    HostStartsGame("demo");
    ASSERT_TRUE(StepUntilReal([] { return Journal().Count("Mute.Init") == 1; }));
    StepFrames(120);
    EXPECT_EQ(Journal().Count("AssetbundleModule初始化完成"), 0);
    EXPECT_EQ(Journal().Count(kInitOver), 0);
    ASSERT_TRUE(Hub());
    EXPECT_TRUE(Hub()->IsStartInitialize);
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), GameFrameworkLoad::kSceneName);
}

TEST_F(HubTest, MenuHomeAndCollectionPageBranchesStartNoGame) {
    struct Case {
        const char* name;
        bool goMenu;
        std::string app;
        std::string menuScene;
        bool firstEntry;
        std::string scene;     // the active scene afterwards
        std::string hostCall;  // the one host call, "" for none
        std::string error;
    };
    const std::string hub = GameFrameworkLoad::kSceneName;
    constexpr const char* G = VaroSDK::HostSDK::GameActHelper::kClassName;
    const std::vector<Case> cases = {
        {"menu, device home", true, "-1", "GameMenu", false, hub, std::string(G) + ".goUnionGameHomeStatic()",
         ""},
        {"menu, engine home", true, "0", "GameMenu", false, "GameMenu", "", ""},
        {"menu from a game", true, "demo", "GameMenu", false, "GameMenu", "", ""},
        {"menu without a scene", true, "demo", "", false, hub, "", "游戏菜单场景是空的"},
        {"later entry without a game", false, "-1", "", false, hub,
         std::string(G) + ".showUnionGameStatic(3, \"puzzle\")", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Engine::SceneManager::RegisterScene("GameMenu", [] { Engine::GameObject::Create("GameMenu-root"); });
        AppSetting::MineGameName("launcher");
        GameFrameEntry::IsGoGameMenu = c.goMenu;
        GameFrameEntry::GameMenuSceneName = c.menuScene;
        GlobalData::MineAppName = c.app;
        GlobalData::EngineType = 3;
        GlobalData::GameName = "puzzle";
        GameFrameworkLoad::IsFirstEnterLoadScene = c.firstEntry;
        EnterHub();
        StepFrames(30);

        EXPECT_TRUE(log->Contains(Engine::LogLevel::Info, kEnter));
        EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), c.scene);
        std::vector<std::string> calls;
        for (const auto& call : host->Calls()) calls.push_back(Engine::ToString(call));
        EXPECT_EQ(calls,
                  c.hostCall.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hostCall});
        if (!c.error.empty()) {
            EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, c.error));
        }
        EXPECT_TRUE(ModuleNames().empty());
        EXPECT_EQ(AppSetting::MineGameName(), "launcher");
        EXPECT_EQ(GameFrameEntry::IsGoGameMenu, c.goMenu) << "left as it is";
        EXPECT_EQ(GlobalData::MineAppName, c.app);
    }
}

TEST_F(HubTest, ThePreviousGamesModulesAreShutDownAndLeftOutOfTheQueue) {
    auto fsm = GameFrameEntry::GetModule<FsmManager>();
    auto old = AddProbe<Probe<50, kOld>>(Reply::AtOnce);
    GameFrameEntry::Initialize(fsm, nullptr);
    GameFrameEntry::Initialize(old, nullptr);
    GameFrameEntry::Start();
    GlobalData::MineAppName = "demo";
    EnterHub();
    EXPECT_EQ(Journal().FrameOf("Old.Shutdown"), Journal().FrameOf(kEnter));
    EXPECT_EQ(ModuleNames(),
              (std::vector<std::string>{"VersionMondule", "AssetbundleModule", "ResourcesModule"}));
    ASSERT_TRUE(WaitForMainScene("demo"));
    EXPECT_FALSE(GameFrameEntry::HaveModule<FsmManager>());
    EXPECT_EQ(old->inits, 1) << "initialised by the previous game only";
    EXPECT_FALSE(old->IsInit);
    EXPECT_EQ(Journal().Count("Old.Start"), 1);
}

TEST_F(HubTest, TheUIModulesWindowsCloseWhenTheHubIsCreated) {
    auto ui = GameFrameEntry::GetModule<UIModule>();
    GameFrameEntry::Initialize(ui, nullptr);
    struct Window : UIWindow {
        using UIWindow::UIWindow;
        void OnClose() override { ProbeModuleBase::Journal().Add("window closed"); }
    };
    ui->OpenWindow(std::make_shared<Window>("Shop", Engine::GameObject::Create("Shop")));
    GlobalData::MineAppName = "demo";
    EnterHub();
    const auto names = Journal().Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "window closed") << "closed before the hub starts";
    EXPECT_EQ(Journal().Count("window closed"), 1);
}

TEST_F(HubTest, AGameNameThatIsNotAPlainNameIsRefusedAndTheHubStays) {
    const std::vector<std::string> badNames = {
        "../evil", "a/b", "..", "", "x\\y", "/abs", std::string("nu\0l", 4)};
    for (const std::string& bad : badNames) {
        SCOPED_TRACE(bad);
        Fresh();
        AppSetting::MineGameName("launcher");
        GlobalData::MineAppName = bad;
        EnterHub();
        StepFrames(10);
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "is not a plain name"));
        EXPECT_EQ(AppSetting::MineGameName(), "launcher");
        EXPECT_TRUE(ModuleNames().empty());
        ASSERT_TRUE(Hub());
        EXPECT_EQ(Hub()->StartedGame(), "");
        EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), GameFrameworkLoad::kSceneName);
    }
    // The hub that stayed still starts the game the host asks for; a bad name from the host is refused too.
    HostStartsGame("../evil");
    StepFrames(5);
    EXPECT_EQ(Hub()->StartedGame(), "");
    HostStartsGame("second");
    ASSERT_TRUE(WaitForMainScene("second"));
    EXPECT_EQ(AppSetting::MineGameName(), "second");
}

TEST_F(HubTest, ASecondStartFromTheHostWhileTheQueueRunsIsIgnored) {
    struct Case {
        const char* name;
        std::string entryApp;                // the hand-over game, "-1": wait for the host
        std::vector<std::string> hostGames;  // the host's calls, one per frame
    };
    for (const Case& c : {Case{"entered with a game", "demo", {"second", "demo"}},
                          Case{"started by the host", "-1", {"demo", "second", "demo"}}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        GlobalData::MineAppName = c.entryApp;
        EnterHub();
        auto slow = AddProbe<Probe<125, kSlow>>(Reply::Later, 5);
        for (const auto& game : c.hostGames) {
            HostStartsGame(game);
            Step();
        }
        ASSERT_TRUE(WaitForMainScene("demo"));
        const auto& j = Journal();
        EXPECT_EQ(j.Count("初始化VersionMondule完成"), 1);
        EXPECT_EQ(j.Count("AssetbundleModule初始化完成"), 1);
        EXPECT_EQ(j.Count(kInitOver), 1);
        // Registered after the hub took its queue when it entered with a game, so only started then.
        EXPECT_EQ(slow->inits, c.entryApp == "-1" ? 1 : 0);
        EXPECT_EQ(GlobalData::MineAppName, "demo");
        EXPECT_EQ(AppSetting::MineGameName(), "demo");
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "is already starting"));

        // Once the hub is gone the host's call reaches no hub.
        HostStartsGame("second");
        StepFrames(30);
        EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "the hub scene is gone"));
        EXPECT_EQ(GlobalData::MineAppName, "demo");
        EXPECT_EQ(j.Count("scene MineGameMain"), 1);
    }
}
