// The app component's host calls.
#include "framework/sdk/app_info_manager.h"

#include "framework/sdk/base_activity_helper.h"
#include "framework/sdk/bridge_call.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/game_act_helper.h"

namespace VaroSDK {

using GameFramework::LogTAG;
using H = HostSDK::GameActHelper;

// Answers questions about the app and device by forwarding them to the host's static helpers
// through BridgeCall. Each forwarder passes a log tag, the host method's name and the function to
// call, and returns the bridge's result unchanged. The component itself holds no data: Awake and
// OnDestroy only register and release the live instance, and the static calls do not depend on it.
AppInfoManager* AppInfoManager::Instance() { return BridgeInstance<AppInfoManager>::Get(); }

void AppInfoManager::Awake() { BridgeInstance<AppInfoManager>::Set(this); }

void AppInfoManager::OnDestroy() { BridgeInstance<AppInfoManager>::Release(this); }

// The string comes back as a JavaString rather than a std::string, so a caller can tell null from
// empty and must allow for null.
Engine::JavaString AppInfoManager::GetPackageName() {
    return BridgeCall::Get(LogTAG::SDK, "getPackageName", H::getPackageName);
}
Engine::JavaString AppInfoManager::GetVersionName() {
    return BridgeCall::Get(LogTAG::SDK, "getVersionName", H::getVersionName);
}
int AppInfoManager::GetLocaleCountryCode() {
    return BridgeCall::Get(LogTAG::SDK, "getLocaleCountryCode", H::getLocaleCountryCode);
}
int AppInfoManager::GetLocaleLanguageCode() {
    return BridgeCall::Get(LogTAG::SDK, "getLocaleLanguageCode", H::getLocaleLanguageCode);
}
int AppInfoManager::GetSystemLanguage() {
    return BridgeCall::Get(LogTAG::SDK, "getSystemLanguage", H::getSystemLanguage);
}
// Asks BaseActivityHelper, unlike the other calls, which use GameActHelper. The lambda binds the
// parameter because the bridge calls its function without arguments; capturing by reference
// suffices as the result is needed before this returns. The last argument gives the bridge the
// parameter as text.
Engine::JavaString AppInfoManager::GetOnlineConfigParams(const std::string& param) {
    return BridgeCall::Get(
        LogTAG::SDK, "getOnlineConfigParams",
        [&] { return HostSDK::BaseActivityHelper::getOnlineConfigParams(param); }, "param[" + param + "]");
}

bool AppInfoManager::IsInstallVersion() {
    return BridgeCall::Get(LogTAG::SDK, "isInstallVersion", H::isInstallVersion);
}
bool AppInfoManager::IsFirstStartVer() {
    return BridgeCall::Get(LogTAG::SDK, "isFirstStartVer", H::isFirstStartVer);
}
bool AppInfoManager::IsWifi() { return BridgeCall::Get(LogTAG::SDK, "isWifi", H::isWifi); }
bool AppInfoManager::IsRootSystem() { return BridgeCall::Get(LogTAG::SDK, "isRootSystem", H::isRootSystem); }
bool AppInfoManager::ShowMoreGameStatic() {
    return BridgeCall::Get(LogTAG::SDK, "showMoreGameStatic", H::showMoreGameStatic);
}
int AppInfoManager::GetDesignModeStatic() {
    return BridgeCall::Get(LogTAG::SDK, "getDesignModeStatic", H::getDesignModeStatic);
}
bool AppInfoManager::ShowPrivacyRecallStatic() {
    return BridgeCall::Get(LogTAG::SDK, "showPrivacyRecallStatic", H::showPrivacyRecallStatic);
}
void AppInfoManager::OpenPrivacyRecallActStatic() {
    BridgeCall::Do(LogTAG::SDK, "openPrivacyRecallActStatic", H::openPrivacyRecallActStatic);
}

}  // namespace VaroSDK
