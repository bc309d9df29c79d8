// Fetching the remote core manifest.
#include "patch/f_get_remote_core_patch.h"

#include <stdexcept>

#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/web_request_event_args.h"
#include "framework/settings/app_setting.h"
#include "patch/f_down_patch_res.h"
#include "patch/f_get_remote_common_patch.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;
using GameFramework::WebRequestManager;

void F_GetRemoteCorePatch::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    if (Manager()->RemoteVersion.CoreResVersion <= 0) {
        PatchHelper::ReporDownPatchFsmSuccess("RemoteCorePatch", "不需要下载");
        ChangeState<F_GetRemoteCommonPatch>(fsm);
        return;
    }
    const std::string url = PatchHelper::ResWebUrl + "ABFiles.txt";
    CLog::Log(LogTAG::Patch, "RemoteCorePatch" + url);
    SendWebRequest(url, &F_GetRemoteCorePatch::OnCoreManifest);
}

void F_GetRemoteCorePatch::OnCoreManifest(int code, const WebRequestArgs& eventArgs) {
    if (const auto failure = LoggedFailure(code, eventArgs)) {
        PatchHelper::ReportDownPatchFsmFail("RemoteCorePatch", *failure);
        // Without the current core manifest nothing says the sandbox is up to date: the run fails.
        Manager()->CoreDownloadFailed = true;
        ChangeState<F_GetRemoteCommonPatch>(Machine());
        return;
    }
    const auto* response = ResponseBytes(code, eventArgs);
    if (!response) return;

    const auto manager = Manager();
    const auto& bytes = *response;
    // The guard holds the decoding (a damaged enciphered text is a bad manifest too), the parse and the
    // store; the change to the download step stands outside it. What the local read staged stays in place
    // until the new manifest has parsed.
    try {
        std::string text = GameFramework::AppSetting::IsReleaseAB
                               ? GameFramework::FileManager::Instance().DecryptString(bytes)
                               : PatchHelper::HttpBytesToString(bytes);
        auto manifest = std::make_shared<GameFramework::PatchManifest>(text);
        // An empty or cut body reads as an older version: it is not the core patch the record names.
        if (const int wanted = manager->RemoteVersion.CoreResVersion; manifest->ResourceVersion < wanted)
            throw std::runtime_error("the core manifest has version " +
                                     std::to_string(manifest->ResourceVersion) +
                                     ", below the version record's " + std::to_string(wanted));
        manager->TempCorePatchManifest = std::move(manifest);
        manager->TempCorePatchTxt = std::move(text);
        PatchHelper::ReporDownPatchFsmSuccess("RemoteCorePatch", "下载成功");
    } catch (const std::exception& e) {
        PatchHelper::ReportDownPatchFsmFail("RemoteCorePatch", "解析RemoteCorePatch文件错误");
        CLog::Warning("PatchSystem:解析RemoteCorePatch文件发送错误" + std::string(e.what()));
        manager->CoreDownloadFailed = true;
        ChangeState<F_GetRemoteCommonPatch>(Machine());
        return;
    }
    ChangeState<F_DownPatchRes>(Machine());
}

}  // namespace CommonGameModule::Patch
