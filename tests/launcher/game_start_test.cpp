// The launcher's start chain on real scenes, with content made by the packer on the loopback server: the
// first pass into the game, restarts and the network-error dialog, a refused code module, the return
// through ReStart and the wait for the LAN panel in a test build.
#include <gtest/gtest.h>

#include "engine/core/player_prefs.h"
#include "engine/core/statics.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"
#include "framework/ui/transition_anima.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "tests/launcher/game_start_fixture.h"

using HotGameStart::CodeModuleLoad;
using HotGameStart::GameStart;

TEST_F(GameStartTest, AFreshSandboxPatchesLoadsTheCodeAndEntersTheMainScene) {
    Publish();
    Boot();
    ASSERT_TRUE(WaitForGame()) << "the game's main scene never loaded";
    StepFrames(5);

    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "MineGameMain");
    EXPECT_EQ(scenes.front(), "HGameStart");
    int at = -1;
    for (const char* line : {"GameStart:热更新启动场景", "GameStart:VersionMondule初始化完成",
                             "GameStart:资源模块初始化完成，开始初始化其他次级模块",
                             "GameStart:核心模块初始化完成", "GameStart:补丁更新完成结果:1", "res:120"}) {
        const int next = LineOf(line, at + 1);
        EXPECT_GT(next, at) << line;
        at = next;
    }
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:"), 1);
    EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1);
    EXPECT_TRUE(GameStart::SetUpDownPatch && GameStart::LoadDllFinished && GameStart::PatchUpdateSuccess);
    EXPECT_EQ(GameStart::RemoteClientVersion, "120");
    EXPECT_EQ(GameStart::RemoteAppVersion, "1.0.0");
    EXPECT_EQ(http->RequestCount(VersionPath()), 1);
    // The loading screen stays (kept across loads) until the game's code closes it.
    ASSERT_NE(HotGameStart::HManager::Instance(), nullptr);
    EXPECT_NE(HotGameStart::HManager::Instance()->LoadingUI(), nullptr);
    bool gameRuns = false;
    for (auto* go : Engine::World::Current().AllObjects()) gameRuns |= go->name() == "GameRoot";
    EXPECT_TRUE(gameRuns);
}

TEST_F(GameStartTest, AServerThatIsDownGivesThreeRestartsThenTheDialogWhoseOkSucceedsOnceItIsBack) {
    Publish();
    http->SetFault(VersionPath(), {.status = 503});
    Boot();
    ASSERT_TRUE(StepUntilReal([] { return Dialog() != nullptr; }, 20)) << "no dialog";
    StepFrames(10);
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:0"), 4) << "three automatic restarts, then the dialog";
    EXPECT_EQ(http->RequestCount(VersionPath()), 4);
    EXPECT_FALSE(Entered());
    EXPECT_FALSE(GameStart::PatchUpdateSuccess);
    EXPECT_TRUE(GameStart::SetUpDownPatch);

    // A second series while the server is still down: four more failures, the dialog again.
    Dialog()->OnClickOk();
    ASSERT_TRUE(StepUntilReal([&] { return Count("GameStart:补丁更新完成结果:0") == 8 && Dialog(); }, 20));
    EXPECT_EQ(http->RequestCount(VersionPath()), 8);

    http->ClearFaults();
    Dialog()->OnClickOk();
    ASSERT_TRUE(WaitForGame());
    EXPECT_EQ(http->RequestCount(VersionPath()), 9);
    EXPECT_TRUE(GameStart::PatchUpdateSuccess && GameStart::LoadDllFinished);
    EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1);
}

TEST_F(GameStartTest, AFailedRunFollowedByASuccessfulRestartLoadsTheCodeOnce) {
    Publish();
    http->SetFault(VersionPath(), {.status = 500, .times = 2});
    Boot();
    ASSERT_TRUE(WaitForGame());
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:0"), 2);
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:1"), 1);
    EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1);
    EXPECT_EQ(Dialog(), nullptr);
}

// A module the app's key does not vouch for is never loaded: the game is not entered and the user is asked.
TEST_F(GameStartTest, ARefusedCodeModuleKeepsTheGameClosedAndShowsTheDialog) {
    struct Case {
        const char* name;
        bool sign;
        bool foreignKey;
    };
    for (const Case c : {Case{"unsigned", false, false}, Case{"signed by another key", true, true}}) {
        SCOPED_TRACE(c.name);
        for (auto& entry : description["packages"][0]["entries"])
            if (entry["name"] == "acs.bytes") entry["sign"] = c.sign;
        if (c.foreignKey) {
            ContentPacker::SigningKey::Generate(sandbox / "keys/other.pem", sandbox / "keys/other.pub");
            description["signing"]["privateKey"] = "keys/other.pem";
        }
        std::filesystem::remove_all(dataPath);
        Publish();
        if (c.foreignKey) {
            // The app keeps the key it shipped with: the project settings of the first key.
            const auto settings = dataPath / "assets/Android/ProjectSettings.json";
            auto json = ReadJson(settings);
            json["CodeSigningPublicKey"] = publicKey;
            TestSupport::WriteTestFile(settings, json.dump());
        }
        StartAgain();
        ASSERT_TRUE(StepUntilReal([] { return Dialog() != nullptr; }, 20)) << "no dialog";
        StepFrames(10);
        EXPECT_FALSE(Entered());
        EXPECT_FALSE(GameStart::LoadDllFinished);
        EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 0);
        EXPECT_GE(Count("GameStart: the game's code did not load"), 1);
        EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "HGameStart");
    }
}

// A refused code package does not stay the sandbox's copy: once the server offers a good one at the same
// version, the user's retry and the next start both fetch it and enter the game.
TEST_F(GameStartTest, ARefusedCodePackageIsFetchedAgainOnceTheServerIsRepaired) {
    const auto sign = [&](bool on) {
        for (auto& entry : description["packages"][0]["entries"])
            if (entry["name"] == "acs.bytes") entry["sign"] = on;
    };
    // Only the server has the code package: the sandbox copy is the one that must heal.
    description["app"]["packages"] = {"scene/minegamemain.pelmor.pelmor3d"};
    for (const bool retryInProcess : {true, false}) {
        SCOPED_TRACE(retryInProcess ? "the dialog's retry" : "the next start");
        std::filesystem::remove_all(sandbox / "persistent");
        sign(false);
        std::filesystem::remove_all(dataPath);
        Publish();
        StartAgain();
        ASSERT_TRUE(StepUntilReal([] { return Dialog() != nullptr; }, 20)) << "no dialog";
        EXPECT_FALSE(Entered());
        // The same version, now signed: only the code package's bytes and digest change.
        sign(true);
        std::filesystem::remove_all(dataPath);
        Publish();
        if (retryInProcess) {
            Dialog()->OnClickOk();
        } else {
            StartAgain();
        }
        ASSERT_TRUE(WaitForGame()) << "the repaired package never loaded";
        EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1);
    }
}

TEST_F(GameStartTest, ReStartReturnsToTheLauncherCoversAndEntersAgainWithoutLoadingTheCodeAgain) {
    Publish();
    Boot();
    ASSERT_TRUE(WaitForGame());
    StepFrames(5);
    bool readyExit = false;
    GameFramework::MsgDispatcher::AddEventListener(
        "ReadyExitGame", {&readyExit, "test", [&](const GameFramework::MsgArgs&) { readyExit = true; }});

    // What covering the staged patch leaves in the sandbox, should this run's patch system not have moved it
    // there itself: the second pass starts from the sandbox's manifests.
    const std::string manifests = CommonGameModule::Patch::PatchDefine::PrePatchMainfestPath();
    if (!std::filesystem::exists(manifests + "Common.fest") &&
        !std::filesystem::exists(manifests + "Mainfest.fest"))
        std::filesystem::copy_file(manifests + "Temp/Common.fest", manifests + "Common.fest");

    // The versions the first pass read; the second pass reads no version record of its own.
    const std::string clientVersion = GameStart::RemoteClientVersion,
                      appVersion = GameStart::RemoteAppVersion;
    EXPECT_FALSE(clientVersion.empty() || appVersion.empty());
    GameStart::ReStart();
    ASSERT_TRUE(WaitForGame(2)) << "the second pass never entered the game";
    StepUntilReal([] { return !GameFramework::TransitionAnima::I()->IsFading(); }, 5);

    EXPECT_TRUE(readyExit);
    std::vector<std::string> expected{"HGameStart", "MineGameMain", "HGameStart", "MineGameMain"};
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + std::min<size_t>(scenes.size(), 4)),
              expected);
    EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1) << "the code is loaded once per process";
    EXPECT_EQ(Count("GameStart:热更新启动场景"), 2);
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:1"), 2);
    EXPECT_EQ(http->RequestCount(VersionPath()), 1) << "the second pass covers what was staged, offline";
    EXPECT_EQ(GameStart::RemoteClientVersion, clientVersion);
    EXPECT_EQ(GameStart::RemoteAppVersion, appVersion);
    EXPECT_EQ(GameFramework::TransitionAnima::I()->State(), GameFramework::TransitionAnimaType::Show);
}

// Nothing staged to cover: the second pass fails as a first one would, and the user sees the dialog above the
// black overlay, which is lifted first.
TEST_F(GameStartTest, AFailedSecondPassLiftsTheOverlayAndShowsTheDialog) {
    Publish();
    Boot();
    ASSERT_TRUE(WaitForGame());
    const std::string manifests = CommonGameModule::Patch::PatchDefine::PrePatchMainfestPath();
    std::filesystem::remove_all(manifests);

    GameStart::ReStart();
    ASSERT_TRUE(StepUntilReal([] { return Dialog() != nullptr; }, 20)) << "no dialog";
    StepUntilReal([] { return !GameFramework::TransitionAnima::I()->IsFading(); }, 5);
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:0"), 4);
    EXPECT_EQ(GameFramework::TransitionAnima::I()->State(), GameFramework::TransitionAnimaType::Show);
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "HGameStart");
    EXPECT_EQ(http->RequestCount(VersionPath()), 1) << "a second pass never fetches the version";
    EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1);
}

TEST_F(GameStartTest, ATestBuildWaitsForTheLanPanelsStartAndThenPatchesFromTheLanServer) {
    description = MakeDescription("lan/app-3/Test/demo/Android", "lan");
    SetRelease(false);
    Publish();
    Engine::PlayerPrefs::SetInt(GameStart::LanTestMode, 1);
    GameStart::LanTestServerRoot = http->Url("lan/");
    Boot();
    StepFrames(60);
    EXPECT_TRUE(http->AllRequests().empty()) << "no patch run before the panel's start";
    ASSERT_NE(HotGameStart::HManager::Instance(), nullptr);
    ASSERT_TRUE(HotGameStart::HManager::Instance()->StartCall());

    HotGameStart::HManager::Instance()->OnLANStart();
    ASSERT_TRUE(WaitForGame());
    EXPECT_EQ(http->RequestCount(VersionPath()), 1);
    EXPECT_EQ(CommonGameModule::Patch::PatchHelper::OssBaseUrl, http->Url("lan/"));
}

// The sandbox cannot hold the game's folders (here the launcher's own folder is a file): nothing is patched,
// the user is asked at once, and OK tries the folders again.
TEST_F(GameStartTest, ASandboxThatCannotHoldTheGamesFoldersShowsTheDialogWhoseOkTriesAgain) {
    Publish();
    const auto blocker = persistent / "LocalFile";
    TestSupport::WriteTestFile(blocker, "not a folder");
    Boot();
    ASSERT_TRUE(StepUntilReal([] { return Dialog() != nullptr; }, 20)) << "no dialog";
    EXPECT_GE(Count("GameStart: the game's folders cannot be made in the sandbox"), 1);
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:"), 0) << "no patch run starts without the folders";
    EXPECT_EQ(http->RequestCount(VersionPath()), 0);

    std::filesystem::remove(blocker);
    Dialog()->OnClickOk();
    ASSERT_TRUE(WaitForGame());
    EXPECT_EQ(Count("GameStart:补丁更新完成结果:1"), 1);
}

// Patched and loaded, yet the main scene is in no package: the launcher scene stays and the user is asked.
TEST_F(GameStartTest, AMainSceneThatDoesNotLoadShowsTheDialogInsteadOfWaitingForEver) {
    description["packages"].erase(1);
    description["app"]["packages"] = {"data/xrd.pelmor3d"};
    description["core"]["packages"] = {"data/xrd.pelmor3d"};
    Publish();
    Boot();
    ASSERT_TRUE(StepUntilReal([] { return Dialog() != nullptr; }, 20)) << "no dialog";
    EXPECT_GE(Count("GameStart: the main scene MineGameMain did not load; the game is not entered"), 1);
    EXPECT_FALSE(Entered());
    EXPECT_EQ(Engine::SceneManager::ActiveSceneName(), "HGameStart");
    EXPECT_EQ(Count(CodeModuleLoad::kModuleLoadLabel), 1);
}

// The languages are the scene's, beside the game's name: a GameStart the scene's JSON describes is the one
// that runs, its languages set as their numbers there; the app still names the game.
TEST_F(GameStartTest, TheLaunchersLanguagesComeFromTheScenesJson) {
    auto screens = ReadJson(LauncherResources() / "HGameStart.scene.json");
    screens["roots"].push_back(nlohmann::json::parse(R"({"name": "Start", "components": [
        {"type": "HotGameStart.GameStart", "fields": {"langLibrary": 5, "appDefaultLangType": 2}}]})"));
    HotGameStart::RegisterLauncherScene(std::move(screens), "demo");
    Publish();
    Boot();
    ASSERT_TRUE(WaitForGame());
    EXPECT_EQ(GameFramework::GlobalData::localELangLibrary,
              GameFramework::LocalELangLibrary::ZH_CN | GameFramework::LocalELangLibrary::EN);
    EXPECT_EQ(GameFramework::GlobalData::appDefaultLangType, GameFramework::ELangType::EN);
    EXPECT_EQ(GameFramework::AppSetting::MineGameName(), "demo");
    EXPECT_EQ(Count("GameStart:热更新启动场景"), 1) << "one start chain";
}
