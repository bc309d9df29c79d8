// The built hgame-app switching games as a player would, with --switch-demo pressing the sample game's
// buttons: the same game again and the second sample game through the hub scene of the app's content, the
// way back to the game menu, the host's game home starting a game, and a bad name from the host refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/app_process.h"
#include "tests/support/player_fixture.h"

namespace {

using AppTests::AppResult;

class AppSwitchTest : public TestSupport::PlayerTest {
protected:
    AppResult App(const std::string& args, int timeout = 60) {
        return AppTests::RunApp("--sandbox '" + (sandbox / "app-sandbox").string() + "' " + args, timeout);
    }
    // A device profile whose game home is the host's own, where the player picks hostGame.
    std::string HostHomeProfile(const std::string& hostGame) {
        const nlohmann::json profile = {
            {"packageName", "com.example.sample"},
            {"versionName", "1.0.0"},
            {"gameHomePageEngine", 0},
            {"cdnRoots",
             {{"cdn-hz", "${server}"}, {"cdn-xjp", "${server}"}, {"marrowinapposs", "${server}"}}},
            {"hostStartsGame", {{"goUnionGameHomeStatic", hostGame}}},
        };
        const auto file = sandbox / "host-home.json";
        TestSupport::WriteTestFile(file, profile.dump());
        return "--device '" + file.string() + "'";
    }
    static std::string Shipped(const std::string& game) {
        return std::string(HGAME_APP_DEMO_DIR) + "/data/assets/Android/" + game + "/";
    }
    static std::string Pressing(const std::string& game, const std::string& button) {
        return "hgame-app: switch demo: in \"" + game + "\" pressing \"" + button + "\"";
    }
    static std::string Stands(const std::string& game) {
        return "hgame-app: switch demo: the main scene of \"" + game +
               "\" stands, entered through the hub; its package is ";
    }
};

TEST_F(AppSwitchTest, HelpNamesTheSwitchDemo) {
    const auto run = App("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("  --switch-demo "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("4 a switch of\n--switch-demo found no button to press"), std::string::npos);
}

TEST_F(AppSwitchTest, TheGameStartsAgainThenTheSecondGameThenTheMenuEachThroughTheHub) {
    const auto run = App("--switch-demo");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.InOrder({
        // The launcher's way in: one patch run, one code module.
        "GameStart:补丁更新完成结果:1",
        "HotUpdateModuleLoaded, acs",
        "SampleGame: MineGameMain runs",
        // The same game again: its packages let go, the hub, the three modules, its own shipped copy.
        Pressing("sample", "StartSelf"),
        "SampleGame: \"sample\" calls StartGame(\"sample\", \"GameMenu\")",
        "SampleGame: ReadyExitGame: \"sample\" lets its packages go",
        "hgame-app: switch demo: scene \"GameFrameworkLoad\" loaded",
        "进入到GameFrameworkLoad场景",
        "模块Initialize完成",
        Stands("sample") + Shipped("sample"),
        // The second game: the version module reads its own list and locates its packages.
        Pressing("sample", "StartOther"),
        "SampleGame: \"sample\" calls StartGame(\"sample2\", \"GameMenu\")",
        "SampleGame: ReadyExitGame: \"sample\" lets its packages go",
        "进入到GameFrameworkLoad场景",
        "StreamingABFilesjar:file://" + std::string(HGAME_APP_DEMO_DIR) +
            "/data!/assets/Android/sample2/ABFiles.txt",
        "初始化VersionMondule完成",
        "AssetbundleModule初始化完成",
        "模块Initialize完成",
        // Its own scene (the other game of its buttons is the first one), from its own folder.
        "SampleGame: the switch buttons of \"sample2\" are ready (other game \"sample\"",
        Stands("sample2") + Shipped("sample2"),
        // Back to the menu: the game home is an engine game, so the menu scene of the app's content loads.
        Pressing("sample2", "BackToMenu"),
        "SampleGame: \"sample2\" calls BackToGameGameMenu()",
        "调用安卓getGameHomePageEngineStatic::  返回值为：[1]",
        "进入到GameFrameworkLoad场景",
        "hgame-app: switch demo: scene \"GameMenu\" loaded",
        "hgame-app: the switch demo is done; the scene \"GameMenu\" stands",
    }));
    EXPECT_EQ(run.Count("GameStart:补丁更新完成结果:"), 1) << "the hub starts no patch run";
    EXPECT_EQ(run.Count("HotUpdateModuleLoaded"), 1) << "the hub loads no code module";
    EXPECT_EQ(run.Count("进入到GameFrameworkLoad场景"), 3);
    EXPECT_EQ(run.Count("SampleGame: MineGameMain runs"), 2) << "the second game's scene is its own";
    EXPECT_EQ(run.Count("ReadyExitGame: "), 3);
    EXPECT_EQ(run.Count("游戏菜单场景是空的"), 0);
    EXPECT_EQ(run.Count("unknown scene"), 0);
}

TEST_F(AppSwitchTest, TheHostsOwnGameHomeStartsTheGameThePlayerPicksThere) {
    const auto run = App("--switch-demo " + HostHomeProfile("sample2"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.InOrder({
        Pressing("sample2", "BackToMenu"),
        "调用安卓getGameHomePageEngineStatic::  返回值为：[0]",
        "进入到GameFrameworkLoad场景",
        "ProfileDeviceHost: after goUnionGameHomeStatic the host starts the game \"sample2\"",
        "调用安卓goUnionGameHomeStatic",
        "收到平台层启动游戏需求:{\"gameName\":\"sample2\"}",
        "平台层通知启动Vorn游戏===sample2",
        "模块Initialize完成",
        Stands("sample2") + Shipped("sample2"),
        "hgame-app: the switch demo is done; the scene \"MineGameMain\" stands",
    }));
    EXPECT_EQ(run.Count("hgame-app: switch demo: scene \"GameMenu\" loaded"), 0);
}

TEST_F(AppSwitchTest, ANameFromTheHostThatIsNoPlainNameIsRefusedAndTheHubStays) {
    const auto run = App("--switch-demo " + HostHomeProfile("../outside"), 15);
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_TRUE(run.InOrder({
        "ProfileDeviceHost: after goUnionGameHomeStatic the host starts the game \"../outside\"",
        "调用安卓goUnionGameHomeStatic",
        "收到平台层启动游戏需求:{\"gameName\":\"../outside\"}",
        "showPelmorGame: refused the game name \"../outside\"; it is not a plain name",
        "hgame-app: the switch demo did not end within 15 s",
    }));
    EXPECT_EQ(run.Count("进入到GameFrameworkLoad场景"), 3);
    EXPECT_EQ(run.Count("模块Initialize完成"), 2) << "nothing started after the refused name";
    EXPECT_EQ(run.Count("平台层通知启动Vorn游戏"), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox))
        EXPECT_NE(entry.path().filename(), "outside") << entry.path();
}

}  // namespace
