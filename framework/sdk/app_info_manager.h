// The app component of the SDK bridge: package, version, locale, online parameters and the app's function
// switches, each asked of the device SDK in the bridge call pattern.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/device/device_host.h"

namespace VaroSDK {

class AppInfoManager : public Engine::Component {
public:
    // The live component, or null (none created yet, or destroyed).
    static AppInfoManager* Instance();

    // Host calls (null, 0 or false when the SDK is ignored); they need no component.
    static Engine::JavaString GetPackageName();
    static Engine::JavaString GetVersionName();
    // 100 selects the domestic content-server keys.
    static int GetLocaleCountryCode();
    static int GetLocaleLanguageCode();
    static int GetSystemLanguage();
    static Engine::JavaString GetOnlineConfigParams(const std::string& param);

    // Function switches and actions.
    static bool IsInstallVersion();
    static bool IsFirstStartVer();
    static bool IsWifi();
    static bool IsRootSystem();
    static bool ShowMoreGameStatic();
    // 0: the design mode is on.
    static int GetDesignModeStatic();
    static bool ShowPrivacyRecallStatic();
    static void OpenPrivacyRecallActStatic();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace VaroSDK
