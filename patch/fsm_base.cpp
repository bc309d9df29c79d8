// The patch states' common operations.
#include "patch/fsm_base.h"

#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/manifest/patch_manifest.h"
#include "patch/f_down_patch_over.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;

void FsmBase::OnInit(const FsmPtr& fsm) {
    FsmState::OnInit(fsm);
    m_ProcedureOwner = fsm;
    m_Manager = fsm ? fsm->Owner() : nullptr;
}

void FsmBase::OnEnter(const FsmPtr& fsm) {
    FsmState::OnEnter(fsm);
    CLog::LogByColor(LogTAG::Fsm, "4688BC", "Enter '" + std::string(StateFullName()) + "' procedure.");
}

void FsmBase::OnLeave(const FsmPtr& fsm, bool isShutdown) {
    FsmState::OnLeave(fsm, isShutdown);
    CLog::LogByColor(LogTAG::Fsm, "4688BC", "Leave '" + std::string(StateFullName()) + "' procedure.");
}

std::optional<std::string> FsmBase::LoggedFailure(int code, const WebRequestArgs& eventArgs) {
    if (code != GameFramework::WebRequestManager::kFailure) return std::nullopt;
    const auto& e = dynamic_cast<const GameFramework::WebRequestFailureEventArgs&>(eventArgs);
    std::string failure = e.ErrorMessage + e.WebRequestUri;
    CLog::Log(LogTAG::Patch, "PatchSystem:" + failure);
    return failure;
}

const std::string* FsmBase::ResponseBytes(int code, const WebRequestArgs& eventArgs) {
    if (code != GameFramework::WebRequestManager::kSuccess) return nullptr;
    return &dynamic_cast<const GameFramework::WebRequestSuccessEventArgs&>(eventArgs).GetWebResponseBytes();
}

void FsmBase::RunStep(const std::function<void()>& step) {
    const auto self = shared_from_this();
    const auto manager = m_Manager;
    const auto machine = Machine();
    try {
        step();
    } catch (const std::exception& e) {
        if (manager) manager->AbortRun(machine, StateFullName(), e.what());
    } catch (...) {
        if (manager) manager->AbortRun(machine, StateFullName(), "unknown exception");
    }
}

void FsmBase::UpdatePatchFail(ErrorCode errorCode) {
    const auto fsm = Machine();
    const auto manager = m_Manager;
    if (errorCode == ErrorCode::IgnorePatch)
        PatchHelper::ReporDownPatchFsmSuccess(StateFullName(), ToString(errorCode));
    else
        PatchHelper::ReportDownPatchFsmFail(StateFullName(), ToString(errorCode));
    manager->DownPatchResult = errorCode;
    ChangeState<F_DownPatchOver>(fsm);
}

std::shared_ptr<GameFramework::PatchManifest> FsmBase::ReadManifestFile(const std::string& path,
                                                                        std::string& text, bool staged) {
    try {
        text = GameFramework::FileManager::Instance().ReadFilByEncrypt(path);
        if (text.empty()) return nullptr;
        return std::make_shared<GameFramework::PatchManifest>(text);
    } catch (const std::exception& e) {
        text.clear();
        if (!staged) {
            // The app's shipped manifest answers meanwhile, and the run fetches the current one.
            CLog::Warning("PatchSystem：the manifest " + path +
                          " cannot be read and counts as absent: " + e.what());
            return nullptr;
        }
        CLog::Warning("PatchSystem：the staged manifest " + path +
                      " cannot be read; it is dropped: " + e.what());
        GameFramework::FileManager::Instance().DelFile(path);
        return nullptr;
    }
}

void FsmBase::ReadCoreMainfestFile() {
    std::string text;
    if (auto manifest = ReadManifestFile(PatchDefine::Path_CoreMainfestFile(), text, false)) {
        m_Manager->CorePatchManifest = std::move(manifest);
        CLog::Log(LogTAG::Patch, "PatchSystem:沙盒核心资源补丁清单读取完成");
    } else {
        CLog::Log(LogTAG::Patch, "PatchSystem:沙盒核心资源补丁清单读取完成---清单为空");
    }
}

}  // namespace CommonGameModule::Patch
