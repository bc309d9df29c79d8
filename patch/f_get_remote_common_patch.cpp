// Fetching and staging the remote common manifest.
#include "patch/f_get_remote_common_patch.h"

#include <stdexcept>

#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/web_request_event_args.h"
#include "patch/f_down_patch_over.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;
using GameFramework::PatchManifest;
using GameFramework::WebRequestManager;

void F_GetRemoteCommonPatch::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    const AppVersionInfo& remote = manager->RemoteVersion;
    if (remote.CommonResVersion <= 0) {
        UpdatePatchFail(ErrorCode::IgnorePatch);
        return;
    }
    if (manager->CommonMainfest && manager->CommonMainfest->ResourceVersion >= remote.CommonResVersion) {
        PatchHelper::ReporDownPatchFsmSuccess("RemoteCommonPatch", "不需要下载");
        CLog::Log(LogTAG::Patch, "PatchSystem:CommonPatch为空 或者版本比本地的小");
        ChangeState<F_DownPatchOver>(fsm);
        return;
    }
    CLog::Log(LogTAG::Patch, "准备拉取服务器图库补丁清单");
    SendWebRequest(PatchHelper::OssBaseUrl + remote.CommonResURL.value_or("") + "ABFiles.txt",
                   &F_GetRemoteCommonPatch::OnCommonManifest);
}

void F_GetRemoteCommonPatch::OnCommonManifest(int code, const WebRequestArgs& eventArgs) {
    if (LoggedFailure(code, eventArgs)) return UpdatePatchFail(ErrorCode::HttpError);
    const auto* bytes = ResponseBytes(code, eventArgs);
    if (!bytes) return;

    // Always plain text, whatever IsReleaseAB says.
    const std::string text = PatchHelper::HttpBytesToString(*bytes);
    // The guard holds the parse, the save and the store; the end of the machine stands outside it.
    try {
        StoreCommonManifest(text);
    } catch (const std::exception& e) {
        CLog::Warning("PatchSystem:解析CommonPatch文件发送错误" + std::string(e.what()));
        UpdatePatchFail(ErrorCode::CommonPatchReadException);
        return;
    }
    PatchHelper::ReporDownPatchFsmSuccess("RemoteCommonPatch", "下载完成");
    ChangeState<F_DownPatchOver>(Machine());
}

void F_GetRemoteCommonPatch::StoreCommonManifest(const std::string& text) {
    // Parsed before it is staged: a text that does not parse never replaces "Temp/Common.fest", where every
    // later run's local read would fail on it before it could fetch a corrected one.
    std::shared_ptr<PatchManifest> manifest;
    if (!text.empty()) manifest = std::make_shared<PatchManifest>(text);
    const std::string path = PatchDefine::Path_TempCommonMainfestFile();
    if (!GameFramework::FileManager::Instance().SaveFileByEncrypt(path, text, false))
        throw std::runtime_error("the staged common manifest could not be saved: " + path);
    const auto manager = Manager();
    if (!manager->CommonMainfest) {
        CLog::Log(LogTAG::Patch, "PatchSystem:当前公共库补丁清单为Null");
        if (manifest) CLog::Log(LogTAG::Patch, "PatchSystem:使用Temp目录的补丁清单");
    }
    // The staged manifest is the one just saved, so this run's cover makes it current ("Common.fest");
    // otherwise a run that never passes V1 would fetch it again at every start.
    manager->TempCommonMainfest = std::move(manifest);
    manager->TempCommonPatchTxt = text;
}

}  // namespace CommonGameModule::Patch
