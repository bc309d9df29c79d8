// The URL roots and the decoding of downloaded text.
#include "patch/patch_helper.h"

#include "engine/core/statics.h"
#include "engine/core/utf8.h"
#include "framework/log/c_log.h"
#include "framework/sdk/app_info_manager.h"
#include "framework/sdk/cdn_type.h"
#include "framework/sdk/sdk_tool_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;

// These roots are plain process-wide strings without a lock; InitPatchHelper fills the first two
// and leaves ResWebUrl to the version read.
std::string PatchHelper::WebServerBaseUrl;
std::string PatchHelper::OssBaseUrl;
std::string PatchHelper::ResWebUrl;
AppVersionInfo PatchHelper::LastRemoteVersion;

namespace {
// All four values are cleared together, so no root or version record of an earlier session
// outlives a reset.
const bool kReset = Engine::Statics::OnReset(
    [] {
        PatchHelper::WebServerBaseUrl.clear();
        PatchHelper::OssBaseUrl.clear();
        PatchHelper::ResWebUrl.clear();
        PatchHelper::LastRemoteVersion = AppVersionInfo{};
    },
    Engine::Statics::Layer::Patch);
}  // namespace

void PatchHelper::InitPatchHelper(const std::string& BaseUrl) {
    if (BaseUrl.empty()) {
        CLog::Error("补丁系统云存储资源CDN地址错误");
        return;
    }
    // With base "B", package "p" and version "v" this gives "B/p/v/". A missing name counts as
    // empty text and its slash stays.
    WebServerBaseUrl = BaseUrl + "/" + VaroSDK::AppInfoManager::GetPackageName().value_or("") + "/" +
                       VaroSDK::AppInfoManager::GetVersionName().value_or("") + "/";
    // This root comes from the SDK bridge alone; BaseUrl has no part in it.
    OssBaseUrl =
        VaroSDK::SDKToolManager::GetGameCDNDomainStatic_Override(GameFramework::CdnType::New).value_or("") +
        "/";
    CLog::Log(LogTAG::Patch, "WebServerBaseUrl=" + WebServerBaseUrl);
    CLog::Log(LogTAG::Patch, "OssBaseUrl=" + OssBaseUrl);
}

std::string PatchHelper::HttpBytesToString(std::string_view Bytes) { return Engine::Utf8::ToValid(Bytes); }

}  // namespace CommonGameModule::Patch
