// Reading the local manifests and caches at the start of a run.
#include "patch/f_read_local_patch_info.h"

#include "patch/patch_cover_commit.h"

#include "engine/core/log.h"
#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/web_request_event_args.h"
#include "framework/settings/app_setting.h"
#include "patch/f_cover_patch_info.h"
#include "patch/f_enter_game.h"
#include "patch/f_remote_version.h"
#include "patch/patch_cache.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::AppSetting;
using GameFramework::CLog;
using GameFramework::FileManager;
using GameFramework::LogTAG;
using GameFramework::PatchManifest;

void F_ReadLocalPatchInfo::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    // A cover that a power cut interrupted is finished (or dropped) before anything is read.
    PatchCoverCommit::Recover();
    ReadStreamingABFile();
}

void F_ReadLocalPatchInfo::ReadStreamingABFile() {
    SendWebRequest(AppSetting::StreamingAssetsURL() + "ABFiles.txt",
                   &F_ReadLocalPatchInfo::LoadStreamingABFile);
}

void F_ReadLocalPatchInfo::LoadStreamingABFile(int Result, const WebRequestArgs& eventArgs) {
    if (Result == GameFramework::WebRequestManager::kFailure) {
        CLog::Warning("PatchSystem:APP本地ABFile文件未找到");
        Fail(ErrorCode::HttpError);
        return;
    }
    const auto* response = ResponseBytes(Result, eventArgs);
    if (!response) return;

    const auto manager = Manager();
    // The guard holds the reading only: an error of a later state, entered by the change below, is that
    // state's, not a read error of this one.
    try {
        const auto& bytes = *response;
        std::string text = AppSetting::IsReleaseAB ? FileManager::Instance().DecryptString(bytes)
                                                   : PatchHelper::HttpBytesToString(bytes);
        manager->AppPatchManifest = std::make_shared<PatchManifest>(std::move(text));
        CLog::Log(LogTAG::Patch, "PatchSystem:读取StreamingPatchManifest完成");
        ReadCoreMainfestFile();
        manager->PatchCache = PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
        ReadCommonMainfest();
        ReadTempCoreMainfestFile();
        manager->TempPatchCache = PatchCache::LoadCache(PatchDefine::Path_TempPatchCashe());
        ReadTempCommonMainfest();
    } catch (const std::exception& e) {
        CLog::Warning("PatchSystem:解析StreamingPatchManifest文件发送错误" + std::string(e.what()));
        Fail(ErrorCode::AppPatchManifestReadError);
        return;
    }
    if (manager->PatchProcess == PatchProcess::V2)
        ChangeState<F_RemoteVersion>(Machine());
    else
        ChangeState<F_CoverPatchInfo>(Machine());
}

void F_ReadLocalPatchInfo::Fail(ErrorCode code) {
    const auto manager = Manager();
    manager->CoverPatchResult = code;
    const auto fsm = Machine();
    if (fsm && fsm->HasState<F_EnterGame>())
        ChangeState<F_EnterGame>(fsm);
    else
        manager->EndRunAfterLocalReadFailure();
}

void F_ReadLocalPatchInfo::ReadCommonMainfest() {
    std::string text;
    if (auto manifest = ReadManifestFile(PatchDefine::Path_CommonMainfestFile(), text, false)) {
        Manager()->CommonMainfest = std::move(manifest);
        CLog::Log(LogTAG::Patch, "PatchSystem:沙盒Common资源补丁清单读取完成");
    } else {
        CLog::Log(LogTAG::Patch, "PatchSystem:沙盒Common资源补丁清单读取完成---清单为空");
    }
}

void F_ReadLocalPatchInfo::ReadTempCoreMainfestFile() {
    const auto manager = Manager();
    if (auto manifest =
            ReadManifestFile(PatchDefine::Path_TempCoreMainfestFile(), manager->TempCorePatchTxt, true)) {
        manager->TempCorePatchManifest = std::move(manifest);
        CLog::Log(LogTAG::Patch, "PatchSystem:Temp核心资源补丁清单读取完成");
    } else {
        CLog::Log(LogTAG::Patch, "PatchSystem:Temp核心资源补丁清单读取完成---清单为空");
    }
}

void F_ReadLocalPatchInfo::ReadTempCommonMainfest() {
    const auto manager = Manager();
    const std::string path = PatchDefine::Path_TempCommonMainfestFile();
    Engine::Debug::Log(path);
    if (auto manifest = ReadManifestFile(path, manager->TempCommonPatchTxt, true)) {
        manager->TempCommonMainfest = std::move(manifest);
        CLog::Log(LogTAG::Patch, "PatchSystem:Temp Common资源补丁清单读取完成");
    } else {
        CLog::Log(LogTAG::Patch, "PatchSystem:Temp Common资源补丁清单读取完成---清单为空");
    }
}

}  // namespace CommonGameModule::Patch
