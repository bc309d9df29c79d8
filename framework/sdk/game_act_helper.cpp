// Static calls of the device SDK's app helper class, each through the one kept class object.
#include "framework/sdk/game_act_helper.h"

#include "engine/device/java_class.h"

namespace VaroSDK::HostSDK {
namespace {
// Turns each GameActHelper method into one static Java call made through Java(), which asks
// JavaClass::Get for the class on every use. Queries name their result type as a template
// argument, while actions use the plain form and return nothing, so their callers get no success
// flag. The Java method name is plain text that the compiler cannot check, so a misspelling still
// builds and shows only at run time. No method here tests IsIgnoreSDK; BridgeCall does so before
// it runs a host call, and code that calls these methods directly skips that test.
Engine::JavaClass& Java() { return Engine::JavaClass::Get(GameActHelper::kClassName); }
}  // namespace

JavaString GameActHelper::getPackageName() { return Java().CallStatic<JavaString>("getPackageName"); }
JavaString GameActHelper::getVersionName() { return Java().CallStatic<JavaString>("getVersionName"); }
// Through BridgeCall an ignored SDK yields 0, which differs from the 100 that stands for domestic
// keys.
int GameActHelper::getLocaleCountryCode() { return Java().CallStatic<int>("getLocaleCountryCode"); }
int GameActHelper::getDaysByFirstLaunch() { return Java().CallStatic<int>("getDaysByFirstLaunch"); }
int GameActHelper::getLocaleLanguageCode() { return Java().CallStatic<int>("getLocaleLanguageCode"); }
int GameActHelper::getSystemLanguage() { return Java().CallStatic<int>("getSystemLanguage"); }
JavaString GameActHelper::getGameCDNDomainStatic(const std::string& key) {
    return Java().CallStatic<JavaString>("getGameCDNDomainStatic", key);
}
JavaString GameActHelper::getGoogleAssetPath(const std::string& moduleName) {
    return Java().CallStatic<JavaString>("getGoogleAssetPath", moduleName);
}
// Called through BridgeCall with the SDK ignored, this gives 0 rather than 2, so the result does
// not point to the public information page.
int GameActHelper::getAppInfoPageVersion() { return Java().CallStatic<int>("getAppInfoPageVersion"); }
int GameActHelper::getUnderAgeLimitLevelStatic() {
    return Java().CallStatic<int>("getUnderAgeLimitLevelStatic");
}
bool GameActHelper::isDebugVersion() { return Java().CallStatic<bool>("isDebugVersion"); }
bool GameActHelper::IsAutoTestStatic() { return Java().CallStatic<bool>("IsAutoTestStatic"); }
int GameActHelper::getDesignModeStatic() { return Java().CallStatic<int>("getDesignModeStatic"); }
int GameActHelper::getGameBanHaoType() { return Java().CallStatic<int>("getGameBanHaoType"); }
int GameActHelper::getGameHomePageEngineStatic() {
    return Java().CallStatic<int>("getGameHomePageEngineStatic");
}
bool GameActHelper::isInstallVersion() { return Java().CallStatic<bool>("isInstallVersion"); }
bool GameActHelper::isFirstStartVer() { return Java().CallStatic<bool>("isFirstStartVer"); }
bool GameActHelper::isWifi() { return Java().CallStatic<bool>("isWifi"); }
bool GameActHelper::isRootSystem() { return Java().CallStatic<bool>("isRootSystem"); }
bool GameActHelper::showMoreGameStatic() { return Java().CallStatic<bool>("showMoreGameStatic"); }
// The host's raw switch; AppUserManager::IsShowShare_Override is false in a version package
// whatever this returns, so the two can differ.
bool GameActHelper::isShowShare() { return Java().CallStatic<bool>("isShowShare"); }
bool GameActHelper::showLogin() { return Java().CallStatic<bool>("showLogin"); }
bool GameActHelper::isShowFeedback() { return Java().CallStatic<bool>("isShowFeedback"); }
bool GameActHelper::isRequestLocationInEeaOrUnknownStatic() {
    return Java().CallStatic<bool>("isRequestLocationInEeaOrUnknownStatic");
}
bool GameActHelper::isShowEvaluate() { return Java().CallStatic<bool>("isShowEvaluate"); }
bool GameActHelper::isShowPolicy() { return Java().CallStatic<bool>("isShowPolicy"); }
bool GameActHelper::isShowRealNameRegistration() {
    return Java().CallStatic<bool>("isShowRealNameRegistration");
}
bool GameActHelper::isShowContactInformation() { return Java().CallStatic<bool>("isShowContactInformation"); }
bool GameActHelper::canShowOppoGameCenterStatic() {
    return Java().CallStatic<bool>("canShowOppoGameCenterStatic");
}
bool GameActHelper::showPrivacyRecallStatic() { return Java().CallStatic<bool>("showPrivacyRecallStatic"); }
// Void calls such as this one go through BridgeCall::Do or Quiet, because Get rejects a void
// result at compile time.
void GameActHelper::vornGameStart() { Java().CallStatic("vornGameStart"); }
// The arguments reach Java in this order, int first and then text, so changing it here needs the
// same change on the Java side.
void GameActHelper::showUnionGameStatic(int gameType, const std::string& gameName) {
    Java().CallStatic("showUnionGameStatic", gameType, gameName);
}
void GameActHelper::goUnionGameHomeStatic() { Java().CallStatic("goUnionGameHomeStatic"); }
// inOrOut is passed on unchecked, so callers must supply a value that the Java method understands.
void GameActHelper::loginComStatic(int inOrOut) { Java().CallStatic("loginComStatic", inOrOut); }
void GameActHelper::showFeedback() { Java().CallStatic("showFeedback"); }
void GameActHelper::showGDPRDialogStatic() { Java().CallStatic("showGDPRDialogStatic"); }
void GameActHelper::gotoPrivacyPolicyStatic() { Java().CallStatic("gotoPrivacyPolicyStatic"); }
void GameActHelper::gotoTermsServiceStatic() { Java().CallStatic("gotoTermsServiceStatic"); }
void GameActHelper::showGameBanHao() { Java().CallStatic("showGameBanHao"); }
void GameActHelper::openOppoGameCenterStatic() { Java().CallStatic("openOppoGameCenterStatic"); }
void GameActHelper::openPrivacyRecallActStatic() { Java().CallStatic("openPrivacyRecallActStatic"); }
void GameActHelper::showToast(const std::string& msg) { Java().CallStatic("showToast", msg); }
void GameActHelper::showExitDialog() { Java().CallStatic("showExitDialog"); }

}  // namespace VaroSDK::HostSDK
