// Fetching and keeping the remote version record.
#include "patch/f_remote_version.h"

#include "framework/log/c_log.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/web_request_event_args.h"
#include "framework/settings/user_data_prefs.h"
#include "patch/app_version_info.h"
#include "patch/f_get_remote_common_patch.h"
#include "patch/f_get_remote_core_patch.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;
using GameFramework::WebRequestManager;

void F_RemoteVersion::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    // Set by hand on a test device: the test record in the same folder.
    const bool test = GameFramework::UserDataPrefs::GetInt("DeviceAuthorization", 0) != 0;
    const std::string url =
        PatchHelper::WebServerBaseUrl + (test ? "AppVersionInfo_test.txt" : "AppVersionInfo.txt");
    CLog::Log(LogTAG::Patch, "AppVersionInfoURL:" + url);
    SendWebRequest(url, &F_RemoteVersion::OnVersionFile);
}

void F_RemoteVersion::OnVersionFile(int code, const WebRequestArgs& eventArgs) {
    if (LoggedFailure(code, eventArgs)) return UpdatePatchFail(ErrorCode::HttpError);
    const auto* bytes = ResponseBytes(code, eventArgs);
    if (!bytes) return;

    const std::string text = PatchHelper::HttpBytesToString(*bytes);
    // The guard holds the parse and the store; every change of state stands outside it, so an error of the
    // next state is not reported as a bad version record (nor handled on a machine that is gone).
    Next next;
    try {
        next = StoreRecord(text);
    } catch (const std::exception& e) {
        CLog::Log(LogTAG::Patch, "PatchSystem:" + std::string(e.what()));
        UpdatePatchFail(ErrorCode::AppVersionReadException);
        return;
    }
    switch (next) {
        case Next::NoRecord: UpdatePatchFail(ErrorCode::AppVersionNull); break;
        case Next::CorePatch: ChangeState<F_GetRemoteCorePatch>(Machine()); break;
        case Next::CommonPatch: ChangeState<F_GetRemoteCommonPatch>(Machine()); break;
    }
}

F_RemoteVersion::Next F_RemoteVersion::StoreRecord(const std::string& text) {
    auto info = AppVersionInfo::FromJson(text);
    if (!info) return Next::NoRecord;
    const auto manager = Manager();
    manager->RemoteVersion = std::move(*info);
    PatchHelper::LastRemoteVersion = manager->RemoteVersion;
    const AppVersionInfo& remote = manager->RemoteVersion;
    PatchHelper::ResWebUrl = PatchHelper::OssBaseUrl + remote.CoreResURL.value_or("") +
                             std::to_string(remote.CoreResVersion) + "/";
    PatchHelper::ReporDownPatchFsmSuccess("F_RemoteVersion",
                                          "F_RemoteVersion下载完成:" + std::to_string(remote.CoreResVersion));
    // Only the sandbox core manifest counts: a staged one is not applied yet. Its version alone does not
    // say that its packages are there: one that a local file does not answer is fetched again.
    if (manager->CorePatchManifest && manager->CorePatchManifest->ResourceVersion >= remote.CoreResVersion &&
        manager->CoreManifestAnswered())
        return Next::CommonPatch;
    CLog::Log(LogTAG::Patch, "PatchSystem:准备拉取服务器Core补丁清单");
    return Next::CorePatch;
}

}  // namespace CommonGameModule::Patch
