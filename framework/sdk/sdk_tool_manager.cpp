// The tool component: its host calls, the content-server key choice and team URLs, the first-frame checks,
// and its answers to the lower libraries (toast, install day, debug flag, store asset packs).
#include "framework/sdk/sdk_tool_manager.h"

#include "engine/core/statics.h"
#include "framework/log/c_log.h"
#include "framework/sdk/app_info_manager.h"
#include "framework/sdk/bridge_call.h"
#include "framework/sdk/bridge_instance.h"
#include "framework/sdk/game_act_helper.h"
#include "framework/sdk/report_manager.h"
#include "framework/sdk/sdk_define.h"
#include "framework/settings/app_setting.h"
#include "framework/settings/global_data.h"

namespace VaroSDK {

using GameFramework::AppSetting;
using GameFramework::CdnType;
using GameFramework::CLog;
using GameFramework::LogTAG;
using GameFramework::TeamType;
using H = HostSDK::GameActHelper;

namespace {
constexpr int kDomesticCountryCode = 100;
const bool kReset = Engine::Statics::OnReset([] { SDKToolManager::LoadDomainConfigHook = nullptr; },
                                             Engine::Statics::Layer::Framework);
}  // namespace

SDKToolManager* SDKToolManager::Instance() { return BridgeInstance<SDKToolManager>::Get(); }

void SDKToolManager::Awake() {
    BridgeInstance<SDKToolManager>::Set(this);
    IsDebugVer = IsDebugVersion();
    if (AppSetting::IsIgnoreSDK) IsDebugVer = true;
    m_Toasts = Engine::Upcall<GameFramework::IToastPresenter>::Install(*this);
    m_InstallInfo = Engine::Upcall<GameFramework::IInstallInfo>::Install(*this);
    m_AssetPacks = Engine::Upcall<GameFramework::IStoreAssetPacks>::Install(*this);
}

void SDKToolManager::OnDestroy() {
    ReleaseUpcalls();
    BridgeInstance<SDKToolManager>::Release(this);
}

void SDKToolManager::ReleaseUpcalls() {
    m_Toasts.Reset();
    m_InstallInfo.Reset();
    m_AssetPacks.Reset();
}

void SDKToolManager::Start() {
    if (!AppSetting::IsVersionPackage && IsDebugVer) ShowToast(kTestPackageToast);

    const auto mode = AppInfoManager::GetOnlineConfigParams(SdkDefine::DParam);
    IsActiveD = mode && !mode->empty() && *mode != "1";
    if (!IsDebugVer && IsActiveD) {
        ShowToast(kIllegalDomainToast);
        if (auto* reports = ReportManager::Instance()) {
            auto report =
                reports->GetNewReportJsonData<NewReport::JsonProperties::activity_start>(true, false);
            report->activity_name = "GetDomain_illegal";
            ReportManager::OnNewEvent(*report);
        } else {
            CLog::Error("SDKToolManager: no ReportManager; the illegal domain mode is not reported");
        }
        // A release build never takes its domains from an illegal mode.
        IsActiveD = false;
        return;
    }
    if (!IsActiveD) return;
    CLog::SDKLog("准备加载域名配置");
    if (LoadDomainConfigHook)
        LoadDomainConfigHook();
    else
        CLog::Warning("SDKToolManager: no domain configuration loader is installed");
}

Engine::JavaString SDKToolManager::GetGameCDNDomainStatic_Override(CdnType type) {
    const int code = AppInfoManager::GetLocaleCountryCode();
    const char* key = "cdn-xjp";
    if (code == kDomesticCountryCode) {
        if (type == CdnType::Old)
            key = "marrowinapposs";
        else if (type == CdnType::New)
            key = "cdn-hz";
        else
            return std::nullopt;
    }
    return GetGameCDNDomainStatic(key);
}

std::string SDKToolManager::GetGameNewCDNDomainByTeam(TeamType team) {
    const auto root = GetGameCDNDomainStatic_Override(CdnType::New);
    std::string url;
    if (root && !root->empty()) {
        url = *root + "/" + GameFramework::TeamFolder(team) + "/" +
              (GameFramework::GlobalData::IsReleaseVersion() ? "Release" : "Test") + "/" +
              AppSetting::MineGameName() + "/" + AppSetting::PlatformName();
    } else {
        // An empty base lets the patch system's own check catch it, where "/app-3/..." would pass as
        // relative.
        CLog::Warning("SDKToolManager: the host gave no content-server root; the team URL is empty");
    }
    CLog::SDKLog("获取的CDN地址：" + url);
    return url;
}

int SDKToolManager::GetAppInfoPageVersion() {
    return BridgeCall::Get(LogTAG::SDK, "getAppInfoPageVersion", H::getAppInfoPageVersion);
}
int SDKToolManager::GetDaysByFirstLaunch() {
    return BridgeCall::Get(LogTAG::SDK, "getDaysByFirstLaunch", H::getDaysByFirstLaunch);
}
Engine::JavaString SDKToolManager::GetGameCDNDomainStatic(const std::string& key) {
    return BridgeCall::Get(
        LogTAG::SDK, "getGameCDNDomainStatic", [&] { return H::getGameCDNDomainStatic(key); },
        "key[" + key + "]");
}
int SDKToolManager::GetGameHomePageEngineStatic() {
    return BridgeCall::Get(LogTAG::SDK, "getGameHomePageEngineStatic", H::getGameHomePageEngineStatic);
}
bool SDKToolManager::IsAutoTestStatic() {
    return BridgeCall::Get(LogTAG::SDK, "IsAutoTestStatic", H::IsAutoTestStatic);
}
bool SDKToolManager::IsDebugVersion() {
    return BridgeCall::Get(LogTAG::SDK, "isDebugVersion", H::isDebugVersion);
}
Engine::JavaString SDKToolManager::GetGoogleAssetPath(const std::string& moduleName) {
    return BridgeCall::Get(
        LogTAG::SDK, "getGoogleAssetPath", [&] { return H::getGoogleAssetPath(moduleName); },
        "moduleName[" + moduleName + "]");
}
void SDKToolManager::VornGameStart_Override() {
    BridgeCall::Do(LogTAG::SDK, "vornGameStart", H::vornGameStart);
}
void SDKToolManager::ShowUnionGameStatic(int gameType, const std::string& gameName) {
    BridgeCall::Do(
        LogTAG::SDK, "showUnionGameStatic", [&] { H::showUnionGameStatic(gameType, gameName); },
        "gameType[" + std::to_string(gameType) + "]gameName[" + gameName + "]");
}
void SDKToolManager::GoUnionGameHomeStatic() {
    BridgeCall::Do(LogTAG::SDK, "goUnionGameHomeStatic", H::goUnionGameHomeStatic);
}
void SDKToolManager::ShowToast(const std::string& msg) {
    BridgeCall::Do(
        LogTAG::SDK, "showToast", [&] { H::showToast(msg); }, "msg[" + msg + "]");
}
void SDKToolManager::ShowExitDialog() { BridgeCall::Do(LogTAG::SDK, "showExitDialog", H::showExitDialog); }

bool SDKToolManager::IsShowPolicy() { return BridgeCall::Get(LogTAG::SDK, "isShowPolicy", H::isShowPolicy); }
bool SDKToolManager::IsShowRealNameRegistration() {
    return BridgeCall::Get(LogTAG::SDK, "isShowRealNameRegistration", H::isShowRealNameRegistration);
}
bool SDKToolManager::IsShowContactInformation() {
    return BridgeCall::Get(LogTAG::SDK, "isShowContactInformation", H::isShowContactInformation);
}
int SDKToolManager::GetGameBanHaoType() {
    return BridgeCall::Get(LogTAG::SDK, "getGameBanHaoType", H::getGameBanHaoType);
}
bool SDKToolManager::CanShowOppoGameCenterStatic() {
    const bool state =
        BridgeCall::Get(LogTAG::SDK, "canShowOppoGameCenterStatic", H::canShowOppoGameCenterStatic);
    CLog::SDKLog("调用代理层canShowOppoGameCenterStatic: 结果为:[" + GameFramework::LogText(state) + "]");
    return state;
}
void SDKToolManager::GotoPrivacyPolicyStatic() {
    BridgeCall::Do(LogTAG::SDK, "gotoPrivacyPolicyStatic", H::gotoPrivacyPolicyStatic);
}
void SDKToolManager::GotoTermsServiceStatic() {
    BridgeCall::Do(LogTAG::SDK, "gotoTermsServiceStatic", H::gotoTermsServiceStatic);
}
void SDKToolManager::ShowGameBanHao() { BridgeCall::Do(LogTAG::SDK, "showGameBanHao", H::showGameBanHao); }
void SDKToolManager::OpenOppoGameCenterStatic() {
    BridgeCall::Do(LogTAG::SDK, "openOppoGameCenterStatic", H::openOppoGameCenterStatic);
}

}  // namespace VaroSDK
