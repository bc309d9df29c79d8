// Global flags, their reset, and the forwarding of pause, install day and build kind.
#include "framework/settings/global_data.h"

#include "engine/core/statics.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/msg_dispatcher.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/i_function_switches.h"
#include "framework/settings/i_install_info.h"
#include "framework/settings/i_user_data_reports.h"

namespace GameFramework {

// Keeps the process-wide flags as plain statics and gets the other answers elsewhere at each call:
// from the bridges behind Engine::Upcall, from GameFrameEntry for pausing and from the user-data
// store for the day and the login id. The start values stand both in these definitions and in the
// reset hook, and the two lists have to agree.
std::string GlobalData::MineAppName = "-1";
int GlobalData::EngineType = 0;
std::string GlobalData::GameName;
ELangType GlobalData::appDefaultLangType = ELangType::ZH_CN;
LocalELangLibrary GlobalData::localELangLibrary = LocalELangLibrary::ZH_CN;
bool GlobalData::IsUseApplicationFocus = true;
bool GlobalData::IsFirstStartGame = true;
bool GlobalData::IsLookVideo = false;
bool GlobalData::UseGameCollectionNetVersion = false;
bool GlobalData::s_JumpVideo = false;
bool GlobalData::s_HideVideo = false;

namespace {
const bool kReset = Engine::Statics::OnReset(
    [] {
        GlobalData::MineAppName = "-1";
        GlobalData::EngineType = 0;
        GlobalData::GameName.clear();
        GlobalData::appDefaultLangType = ELangType::ZH_CN;
        GlobalData::localELangLibrary = LocalELangLibrary::ZH_CN;
        GlobalData::IsUseApplicationFocus = true;
        GlobalData::IsFirstStartGame = true;
        GlobalData::IsLookVideo = false;
        GlobalData::UseGameCollectionNetVersion = false;
        // The two switches are private, so the hook resets them through their setters.
        GlobalData::JumpVideo(false);
        GlobalData::HideVideo(false);
    },
    Engine::Statics::Layer::Framework);
}  // namespace

// The build kind is tested at each read, not when the switch is set: a switch turned on stays
// stored in a release build but reads as false.
bool GlobalData::JumpVideo() { return !IsReleaseVersion() && s_JumpVideo; }
void GlobalData::JumpVideo(bool on) { s_JumpVideo = on; }
bool GlobalData::HideVideo() { return !IsReleaseVersion() && s_HideVideo; }
void GlobalData::HideVideo(bool on) { s_HideVideo = on; }

bool GlobalData::ActiveVideoBtn() {
    return Engine::Upcall<IFunctionSwitches>::Get().IsOpen(IFunctionSwitches::kAdsVideo, false);
}
int GlobalData::InstallDay() { return Engine::Upcall<IInstallInfo>::Get().DaysSinceFirstLaunch(); }
bool GlobalData::IsReleaseVersion() {
    // IsVersionPackage decides first, and the bridge is asked only when it is false.
    return AppSetting::IsVersionPackage || !Engine::Upcall<IInstallInfo>::Get().IsDebugBuild();
}
bool GlobalData::IsGamePause() { return GameFrameEntry::IsPauseGame(); }
void GlobalData::PauseGame(bool pause) { GameFrameEntry::PauseGame(pause, true); }

void GlobalData::CheckNewDay() {
    const int installDay = InstallDay();
    const int oldDay = Day();
    // Tests for a difference, not for a later day, so a day that moves backwards counts too. With
    // 3 stored and install day 5, 5 is stored and the message carries (5, 3). With nothing stored
    // Day() is 0, so install day 0 sends no message.
    if (oldDay == installDay) return;
    // Stored before the message goes out, so once the store is loaded a receiver that reads Day()
    // gets the new day.
    Day(installDay);
    MsgDispatcher::SendMessage("GameEnterNewDay", MsgArgs::Of(installDay, oldDay));
}

void GlobalData::LoginUserID(const std::string& v) {
    // The report has to come first because the old id is read from the store; after the write both
    // arguments would be the new id. Setting the same id again is reported as well.
    Engine::Upcall<IUserDataReports>::Get().LoginUserIdChanged(LoginUserID(), v);
    UserDataPrefs::SetString("GF_LoginUserID", v);
}

}  // namespace GameFramework
