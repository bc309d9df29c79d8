// Global flags: persisted values and their keys, the login id report, the new-day message, build kind, pause.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/time.h"
#include "engine/core/upcall.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"
#include "framework/settings/i_function_switches.h"
#include "framework/settings/i_install_info.h"
#include "framework/settings/i_user_data_reports.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {
// The SDK bridge's side of the global flags, scripted by each test and installed while the test runs.
struct ScriptedBridge final : IUserDataReports, IInstallInfo, IFunctionSwitches {
    void ClientError(int, const std::string&) override {}
    void UserDataSaved(const std::string&) override {}
    void LoginUserIdChanged(const std::string& preUserId, const std::string& userId) override {
        if (onLoginChange) onLoginChange(preUserId, userId);
    }
    int DaysSinceFirstLaunch() override { return installDay; }
    bool IsDebugBuild() override { return debug; }
    bool IsOpen(int function, bool) override { return function == openSwitch; }

    std::function<void(const std::string&, const std::string&)> onLoginChange;
    int installDay = 0;
    bool debug = false;
    int openSwitch = -1;

    void InstallAll() {
        reports = Engine::Upcall<IUserDataReports>::Install(*this);
        install = Engine::Upcall<IInstallInfo>::Install(*this);
        switches = Engine::Upcall<IFunctionSwitches>::Install(*this);
    }
    Engine::UpcallBinding<IUserDataReports> reports;
    Engine::UpcallBinding<IInstallInfo> install;
    Engine::UpcallBinding<IFunctionSwitches> switches;
};
}  // namespace

class GlobalDataTest : public TestSupport::PlayerTest {
protected:
    ScriptedBridge bridge;
};

TEST_F(GlobalDataTest, PersistedIntValuesUseTheirKeysAndDefaults) {
    struct Row {
        const char* key;
        int defaultValue;
        std::function<int()> get;
        std::function<void(int)> set;
    };
    const Row rows[] = {
        {"Day", 0, [] { return GlobalData::Day(); }, [](int v) { GlobalData::Day(v); }},
        {"GF_CommonGold", 0, [] { return GlobalData::CommonGold(); },
         [](int v) { GlobalData::CommonGold(v); }},
        {"GF_Vibration", 0, [] { return GlobalData::Vibration(); }, [](int v) { GlobalData::Vibration(v); }},
        {"GF_FirstStart", 0, [] { return GlobalData::IsFirstStart(); },
         [](int v) { GlobalData::IsFirstStart(v); }},
        {"GF_ClickUserProtocol", 0, [] { return GlobalData::ClickUserProtocol(); },
         [](int v) { GlobalData::ClickUserProtocol(v); }},
        {"GF_NoticeCount", 0, [] { return GlobalData::NoticeCount(); },
         [](int v) { GlobalData::NoticeCount(v); }},
        {"GF_IsShowEvaluate", 0, [] { return GlobalData::IsShowEvaluate(); },
         [](int v) { GlobalData::IsShowEvaluate(v); }},
        {"GF_LastShowEvaluateUIDay", -1, [] { return GlobalData::LastShowEvaluateUIDay(); },
         [](int v) { GlobalData::LastShowEvaluateUIDay(v); }},
        {"GF_ShowEvaluateUICount", 0, [] { return GlobalData::ShowEvaluateUICount(); },
         [](int v) { GlobalData::ShowEvaluateUICount(v); }},
        {"GF_IDFAIsOpen", 0, [] { return GlobalData::IDFAIsOpen(); },
         [](int v) { GlobalData::IDFAIsOpen(v); }},
        {"GF_ReceiveAward", 0, [] { return GlobalData::IDFAReceiveAward(); },
         [](int v) { GlobalData::IDFAReceiveAward(v); }},
        {"GF_LoginUserID", 0, [] { return GlobalData::IsSynLocalData(); },
         [](int v) { GlobalData::IsSynLocalData(v); }},
    };
    UserDataPrefs::OnInit();
    for (const auto& row : rows) {
        EXPECT_EQ(row.get(), row.defaultValue) << row.key;
        row.set(41);
        EXPECT_EQ(UserDataPrefs::GetInt(row.key, -7), 41) << row.key;
        EXPECT_EQ(row.get(), 41) << row.key;
    }
}

TEST_F(GlobalDataTest, PersistedFloatAndStringValues) {
    UserDataPrefs::OnInit();
    EXPECT_FLOAT_EQ(GlobalData::SoundGameVolume(), 1);
    EXPECT_FLOAT_EQ(GlobalData::MusicGameVolume(), 1);
    GlobalData::SoundGameVolume(0.5f);
    GlobalData::MusicGameVolume(0.25f);
    EXPECT_FLOAT_EQ(UserDataPrefs::GetFloat("SoundGameVolume"), 0.5f);
    EXPECT_FLOAT_EQ(UserDataPrefs::GetFloat("MusicGameVolume"), 0.25f);
    GlobalData::NoticeTouchtime("t1");
    GlobalData::IDFATouchtime("t2");
    GlobalData::MineGameMainGame("g");
    EXPECT_EQ(UserDataPrefs::GetString("GF_NoticeTouchtime"), "t1");
    EXPECT_EQ(UserDataPrefs::GetString("GF_IDFATouchtime"), "t2");
    EXPECT_EQ(UserDataPrefs::GetString("GF_MineGameMainGame"), "g");
}

TEST_F(GlobalDataTest, LoginIdChangeIsReportedThenStoredBesideTheSyncFlag) {
    std::vector<std::pair<std::string, std::string>> reports;
    bridge.onLoginChange = [&](const std::string& a, const std::string& b) {
        reports.emplace_back(a, b);
        EXPECT_EQ(GlobalData::LoginUserID(), a) << "reported before the new id is stored";
    };
    bridge.InstallAll();
    UserDataPrefs::OnInit();
    GlobalData::IsSynLocalData(1);
    GlobalData::LoginUserID("u1");
    GlobalData::LoginUserID("u2");
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{{"", "u1"}, {"u1", "u2"}}));
    EXPECT_EQ(GlobalData::LoginUserID(), "u2");
    EXPECT_EQ(GlobalData::IsSynLocalData(), 1);
}

TEST_F(GlobalDataTest, NewDayIsAnnouncedOncePerInstallDay) {
    std::vector<std::pair<int, int>> days;
    MsgDispatcher::AddEventListener("GameEnterNewDay",
                                    MsgDispatcher::EventHandler(this, "day", [&](const MsgArgs& a) {
                                        days.emplace_back(*a.Get<int>(0), *a.Get<int>(1));
                                    }));
    bridge.installDay = 3;
    bridge.InstallAll();
    UserDataPrefs::OnInit();
    GlobalData::Day(1);
    GlobalData::CheckNewDay();
    GlobalData::CheckNewDay();
    bridge.installDay = 4;
    GlobalData::CheckNewDay();
    EXPECT_EQ(days, (std::vector<std::pair<int, int>>{{3, 1}, {4, 3}}));
    EXPECT_EQ(GlobalData::Day(), 4);
}

TEST_F(GlobalDataTest, ReleaseVersionAndTheDebugSwitches) {
    bridge.debug = true;
    bridge.InstallAll();
    GlobalData::JumpVideo(true);
    GlobalData::HideVideo(true);
    EXPECT_FALSE(GlobalData::IsReleaseVersion());
    EXPECT_TRUE(GlobalData::JumpVideo());
    EXPECT_TRUE(GlobalData::HideVideo());
    AppSetting::IsVersionPackage = true;
    EXPECT_TRUE(GlobalData::IsReleaseVersion()) << "a release package whatever the SDK says";
    EXPECT_FALSE(GlobalData::JumpVideo());
    EXPECT_FALSE(GlobalData::HideVideo());
    AppSetting::IsVersionPackage = false;
    bridge.debug = false;
    EXPECT_TRUE(GlobalData::IsReleaseVersion());
}

TEST_F(GlobalDataTest, BridgeValuesComeFromTheInstalledBridgeOnlyWhileItIsInstalled) {
    bridge.openSwitch = 5;  // the bridge's AdsVideo
    bridge.installDay = 12;
    bridge.debug = true;
    const auto neutral = [] {
        EXPECT_EQ(GlobalData::InstallDay(), 0);
        EXPECT_FALSE(GlobalData::ActiveVideoBtn());
        EXPECT_TRUE(GlobalData::IsReleaseVersion()) << "no bridge: not a debug build";
    };
    neutral();
    bridge.InstallAll();
    EXPECT_TRUE(GlobalData::ActiveVideoBtn());
    EXPECT_EQ(GlobalData::InstallDay(), 12);
    EXPECT_FALSE(GlobalData::IsReleaseVersion());
    bridge.reports.Reset();
    bridge.install.Reset();
    bridge.switches.Reset();
    neutral();
}

TEST_F(GlobalDataTest, PauseForwardsToTheRegistryWithTheTimeScale) {
    GameFrameWorkMono::Init();
    EXPECT_FALSE(GlobalData::IsGamePause());
    GlobalData::PauseGame(true);
    EXPECT_TRUE(GlobalData::IsGamePause());
    EXPECT_EQ(Engine::Time::timeScale(), 0);
    GlobalData::PauseGame(false);
    EXPECT_FALSE(GlobalData::IsGamePause());
    EXPECT_EQ(Engine::Time::timeScale(), 1);
}
