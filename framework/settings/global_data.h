// Process-wide game state: the game to start, the build kind, language defaults, pause forwarding and the
// values kept per user in the user-data store.
#pragma once
#include <string>

#include "framework/settings/lang_type.h"
#include "framework/settings/user_data_prefs.h"

namespace GameFramework {

class GlobalData {
public:
    // The game the hub scene starts: "-1" none (the device's game home), "0" the engine's game home.
    static std::string MineAppName;
    static int EngineType;
    static std::string GameName;
    static ELangType appDefaultLangType;
    static LocalELangLibrary localELangLibrary;
    static bool IsUseApplicationFocus;
    static bool IsFirstStartGame;
    static bool IsLookVideo;
    static bool UseGameCollectionNetVersion;

    // Debug switches; always false in a release build.
    static bool JumpVideo();
    static void JumpVideo(bool on);
    static bool HideVideo();
    static void HideVideo(bool on);

    // The SDK bridge's AdsVideo switch.
    static bool ActiveVideoBtn();
    // Days since the first launch, from the SDK bridge.
    static int InstallDay();
    // A release package, or a build whose SDK is not in debug mode.
    static bool IsReleaseVersion();
    static bool IsGamePause();
    // Pauses or resumes the game through the module registry, time scale included.
    static void PauseGame(bool pause);

    // Sends "GameEnterNewDay" (new day, old day) when the stored Day is not the install day, and stores it.
    static void CheckNewDay();

    // Values of the user-data store (nothing is stored before the store is loaded).
    static float SoundGameVolume() { return UserDataPrefs::GetFloat("SoundGameVolume", 1); }
    static void SoundGameVolume(float v) { UserDataPrefs::SetFloat("SoundGameVolume", v); }
    static float MusicGameVolume() { return UserDataPrefs::GetFloat("MusicGameVolume", 1); }
    static void MusicGameVolume(float v) { UserDataPrefs::SetFloat("MusicGameVolume", v); }
    static int Day() { return UserDataPrefs::GetInt("Day", 0); }
    static void Day(int v) { UserDataPrefs::SetInt("Day", v); }
    static int CommonGold() { return UserDataPrefs::GetInt("GF_CommonGold", 0); }
    static void CommonGold(int v) { UserDataPrefs::SetInt("GF_CommonGold", v); }
    static int Vibration() { return UserDataPrefs::GetInt("GF_Vibration", 0); }
    static void Vibration(int v) { UserDataPrefs::SetInt("GF_Vibration", v); }
    static int IsFirstStart() { return UserDataPrefs::GetInt("GF_FirstStart", 0); }
    static void IsFirstStart(int v) { UserDataPrefs::SetInt("GF_FirstStart", v); }
    static int ClickUserProtocol() { return UserDataPrefs::GetInt("GF_ClickUserProtocol", 0); }
    static void ClickUserProtocol(int v) { UserDataPrefs::SetInt("GF_ClickUserProtocol", v); }
    static int NoticeCount() { return UserDataPrefs::GetInt("GF_NoticeCount", 0); }
    static void NoticeCount(int v) { UserDataPrefs::SetInt("GF_NoticeCount", v); }
    static std::string NoticeTouchtime() { return UserDataPrefs::GetString("GF_NoticeTouchtime", ""); }
    static void NoticeTouchtime(const std::string& v) { UserDataPrefs::SetString("GF_NoticeTouchtime", v); }
    static int IsShowEvaluate() { return UserDataPrefs::GetInt("GF_IsShowEvaluate", 0); }
    static void IsShowEvaluate(int v) { UserDataPrefs::SetInt("GF_IsShowEvaluate", v); }
    static int LastShowEvaluateUIDay() { return UserDataPrefs::GetInt("GF_LastShowEvaluateUIDay", -1); }
    static void LastShowEvaluateUIDay(int v) { UserDataPrefs::SetInt("GF_LastShowEvaluateUIDay", v); }
    static int ShowEvaluateUICount() { return UserDataPrefs::GetInt("GF_ShowEvaluateUICount", 0); }
    static void ShowEvaluateUICount(int v) { UserDataPrefs::SetInt("GF_ShowEvaluateUICount", v); }
    static int IDFAIsOpen() { return UserDataPrefs::GetInt("GF_IDFAIsOpen", 0); }
    static void IDFAIsOpen(int v) { UserDataPrefs::SetInt("GF_IDFAIsOpen", v); }
    static int IDFAReceiveAward() { return UserDataPrefs::GetInt("GF_ReceiveAward", 0); }
    static void IDFAReceiveAward(int v) { UserDataPrefs::SetInt("GF_ReceiveAward", v); }
    static std::string IDFATouchtime() { return UserDataPrefs::GetString("GF_IDFATouchtime", ""); }
    static void IDFATouchtime(const std::string& v) { UserDataPrefs::SetString("GF_IDFATouchtime", v); }
    static std::string MineGameMainGame() { return UserDataPrefs::GetString("GF_MineGameMainGame", ""); }
    static void MineGameMainGame(const std::string& v) { UserDataPrefs::SetString("GF_MineGameMainGame", v); }
    // The user id and the synchronisation flag share the record "GF_LoginUserID" (string and int slots).
    static std::string LoginUserID() { return UserDataPrefs::GetString("GF_LoginUserID", ""); }
    // Reports the change (old stored id, new id) to the analytics bridge, then stores the new id.
    static void LoginUserID(const std::string& v);
    static int IsSynLocalData() { return UserDataPrefs::GetInt("GF_LoginUserID", 0); }
    static void IsSynLocalData(int v) { UserDataPrefs::SetInt("GF_LoginUserID", v); }

private:
    static bool s_JumpVideo;
    static bool s_HideVideo;
};

}  // namespace GameFramework
