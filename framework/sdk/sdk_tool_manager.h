// The tool component of the SDK bridge: content-server roots and team URLs, the game-collection host, test
// and debug flags, the domain mode, toasts and the exit dialog.
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/upcall.h"
#include "engine/device/device_host.h"
#include "framework/files/i_toast_presenter.h"
#include "framework/resources/i_store_asset_packs.h"
#include "framework/sdk/cdn_type.h"
#include "framework/sdk/team_type.h"
#include "framework/settings/i_install_info.h"

namespace VaroSDK {

// Shows the file services' toasts, answers the install day and debug flag of the global flags and finds
// the version module's store asset packs while it lives.
class SDKToolManager : public Engine::Component,
                       private GameFramework::IToastPresenter,
                       private GameFramework::IInstallInfo,
                       private GameFramework::IStoreAssetPacks {
public:
    static constexpr const char* kTestPackageToast = "请注意，这个包是测试包！！！！";
    static constexpr const char* kIllegalDomainToast = "错误!，非法的域名获取模式";

    // The live component, or null (none created yet, or destroyed).
    static SDKToolManager* Instance();

    // Loads the framework's domain configuration when the domain mode is active; set by the framework's host
    // object (none: the mode is logged and nothing is loaded).
    static inline std::function<void()> LoadDomainConfigHook;

    // Set at creation: the host's debug flag, or true when the SDK is ignored.
    bool IsDebugVer = false;
    // The domain mode is active (the online parameter "NetDType" is set and not "1").
    bool IsActiveD = false;

    // Host calls (null, 0 or false when the SDK is ignored); they need no component.
    // 2: the host uses its public information page.
    static int GetAppInfoPageVersion();
    static int GetDaysByFirstLaunch();
    static Engine::JavaString GetGameCDNDomainStatic(const std::string& key);
    // 1: the game home runs in the engine.
    static int GetGameHomePageEngineStatic();
    static bool IsAutoTestStatic();
    static bool IsDebugVersion();
    static Engine::JavaString GetGoogleAssetPath(const std::string& moduleName);
    static void VornGameStart_Override();
    static void ShowUnionGameStatic(int gameType, const std::string& gameName);
    static void GoUnionGameHomeStatic();
    static void ShowToast(const std::string& msg);
    static void ShowExitDialog();

    // Function switches and actions.
    static bool IsShowPolicy();
    static bool IsShowRealNameRegistration();
    static bool IsShowContactInformation();
    // 0: the licence number is shown.
    static int GetGameBanHaoType();
    // Also logs "调用代理层canShowOppoGameCenterStatic: 结果为:[...]" when the SDK is ignored.
    static bool CanShowOppoGameCenterStatic();
    static void GotoPrivacyPolicyStatic();
    static void GotoTermsServiceStatic();
    static void ShowGameBanHao();
    static void OpenOppoGameCenterStatic();

    // The content-server root for the app's region: keys "marrowinapposs" (Old) and "cdn-hz" (New) for the
    // country code 100, "cdn-xjp" otherwise. Null for another type in the domestic region, with no host call.
    static Engine::JavaString GetGameCDNDomainStatic_Override(GameFramework::CdnType type);
    // root/<team folder>/<Release|Test>/<game>/<platform>; "" when the host gives no root.
    static std::string GetGameNewCDNDomainByTeam(GameFramework::TeamType team);
    static bool IsGameHomePelmorEngine() { return GetGameHomePageEngineStatic() == 1; }

    void Awake() override;
    // The first frame: the test-package toast and the domain mode.
    void Start() override;
    void OnDestroy() override;
    // Stops answering the lower libraries now (the bridge is shut down before its object goes).
    void ReleaseUpcalls();

private:
    void Show(const std::string& msg) override { ShowToast(msg); }
    int DaysSinceFirstLaunch() override { return GetDaysByFirstLaunch(); }
    bool IsDebugBuild() override { return IsDebugVer; }
    std::string PackFolder(const std::string& moduleName) override {
        return GetGoogleAssetPath(moduleName).value_or("");
    }

    Engine::UpcallBinding<GameFramework::IToastPresenter> m_Toasts;
    Engine::UpcallBinding<GameFramework::IInstallInfo> m_InstallInfo;
    Engine::UpcallBinding<GameFramework::IStoreAssetPacks> m_AssetPacks;
};

}  // namespace VaroSDK
