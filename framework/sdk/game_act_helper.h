// Typed static calls of the device SDK's app helper class (package, version, locale, switches, app actions).
#pragma once
#include <string>

#include "engine/device/device_host.h"

namespace VaroSDK::HostSDK {

using Engine::JavaString;

// Offers the app helper as static methods without any state, so callers need no object and the
// class itself imposes no call order. The methods form two groups: queries that bring back an int,
// a bool or text, and void actions that start something on the Java side. Adding one takes a
// declaration here and a call in game_act_helper.cpp that carries the Java method's exact name.
class GameActHelper {
public:
    // The package-qualified Java name given to JavaClass::Get; it must change together with the
    // Java class, since the build does not compare them.
    static constexpr const char* kClassName = "com.tessaly.game.GameActHelper";

    static JavaString getPackageName();
    static JavaString getVersionName();
    // 100: domestic keys.
    static int getLocaleCountryCode();
    static int getDaysByFirstLaunch();
    static int getLocaleLanguageCode();
    // 1: Simplified Chinese.
    static int getSystemLanguage();
    // The content-server root for the key.
    static JavaString getGameCDNDomainStatic(const std::string& key);
    static JavaString getGoogleAssetPath(const std::string& moduleName);
    // 2: public info page.
    static int getAppInfoPageVersion();
    static int getUnderAgeLimitLevelStatic();
    static bool isDebugVersion();
    // A UI-automation test run.
    static bool IsAutoTestStatic();
    static int getDesignModeStatic();
    static int getGameBanHaoType();
    // 1: engine game home.
    static int getGameHomePageEngineStatic();

    // For these switches false is also BridgeCall's neutral value, so a false result alone does
    // not show that the host answered.
    static bool isInstallVersion();
    static bool isFirstStartVer();
    static bool isWifi();
    static bool isRootSystem();
    static bool showMoreGameStatic();
    static bool isShowShare();
    static bool showLogin();
    static bool isShowFeedback();
    static bool isRequestLocationInEeaOrUnknownStatic();
    static bool isShowEvaluate();
    static bool isShowPolicy();
    static bool isShowRealNameRegistration();
    static bool isShowContactInformation();
    static bool canShowOppoGameCenterStatic();
    static bool showPrivacyRecallStatic();

    static void vornGameStart();
    static void showUnionGameStatic(int gameType, const std::string& gameName);
    static void goUnionGameHomeStatic();
    static void loginComStatic(int inOrOut);
    static void showFeedback();
    static void showGDPRDialogStatic();
    static void gotoPrivacyPolicyStatic();
    static void gotoTermsServiceStatic();
    static void showGameBanHao();
    static void openOppoGameCenterStatic();
    static void openPrivacyRecallActStatic();
    static void showToast(const std::string& msg);
    static void showExitDialog();
};

}  // namespace VaroSDK::HostSDK
