// The patch manager: building the two machines, starting them, and the ends of a run.
#include "patch/patch_manager.h"

#include "engine/core/routine.h"
#include "framework/core/game_frame_entry.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/core/game_framework_exception.h"
#include "framework/log/c_log.h"
#include "framework/sdk/sdk_tool_manager.h"
#include "patch/f_cover_patch_info.h"
#include "patch/f_down_patch_over.h"
#include "patch/f_down_patch_res.h"
#include "patch/f_enter_game.h"
#include "patch/f_get_remote_common_patch.h"
#include "patch/f_get_remote_core_patch.h"
#include "patch/f_read_local_patch_info.h"
#include "patch/f_remote_version.h"
#include "patch/package_folder.h"
#include "patch/patch_helper.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::FsmState;
using GameFramework::GameFrameworkException;
using GameFramework::IFsm;
using GameFramework::LogTAG;

namespace {
// The bound serves twice: as the size of one piece and as the size up to which a cache is not
// worth a coroutine.
constexpr std::size_t kRecordsFreedAFrame = 2048;

// The cache is taken by value, so the coroutine itself is the holder that keeps it alive between
// frames. The use count is tested again before each piece.
Engine::Routine ReleaseInPieces(std::shared_ptr<PatchCache> cache) {
    // Only a cache nobody else holds is emptied; one still held by another goes with its last holder.
    while (cache.use_count() == 1 && cache->ForgetSome(kRecordsFreedAFrame)) co_await Engine::NextFrame();
}

// Lets go of a cache; a large one is freed a piece a frame, as tens of thousands of records freed at once
// hold up a frame.
void ReleaseLater(std::shared_ptr<PatchCache> cache) {
    // At 2048 records the cache is simply let go when this parameter dies; at 2049 a coroutine
    // takes it over.
    if (!cache || cache->Count() <= kRecordsFreedAFrame) return;
    GameFramework::UpdateManager::Instance()->StartCoroutine(ReleaseInPieces(std::move(cache)));
}
}  // namespace

std::shared_ptr<PatchManager> PatchManager::Create(GameFramework::TeamType teamType,
                                                   Patch::PatchProcess patchProcess) {
    // The manager must be owned by a shared_ptr before InitPatchManager runs, as that calls
    // shared_from_this; this is why the set-up is not in the constructor.
    auto manager = std::make_shared<PatchManager>(Key{});
    manager->InitPatchManager(VaroSDK::SDKToolManager::GetGameNewCDNDomainByTeam(teamType), patchProcess);
    return manager;
}

std::shared_ptr<PatchManager> PatchManager::Create(const std::string& BaseUrl,
                                                   Patch::PatchProcess patchProcess) {
    auto manager = std::make_shared<PatchManager>(Key{});
    manager->InitPatchManager(BaseUrl, patchProcess);
    return manager;
}

// Builds both machines first and sets the URL roots last, so a throw on the way leaves the roots
// untouched. The local read state belongs to the machine that runs first: the cover machine in a
// V1 pass, the download machine otherwise.
void PatchManager::InitPatchManager(const std::string& BaseUrl, Patch::PatchProcess patchProcess) {
    PatchProcess = patchProcess;
    const auto fsmManager = GameFramework::GameFrameEntry::GetModule<GameFramework::FsmManager>();
    // Checked before any machine exists, so there is nothing to undo on this throw.
    if (!fsmManager) throw GameFrameworkException("FSM manager is invalid.");
    m_FsmManager = fsmManager;
    const auto self = shared_from_this();
    const bool v1 = patchProcess == Patch::PatchProcess::V1;
    // A later pass reads no version record of its own.
    if (v1) RemoteVersion = PatchHelper::LastRemoteVersion;

    std::vector<std::shared_ptr<FsmState<PatchManager>>> cover;
    if (v1) cover.push_back(std::make_shared<F_ReadLocalPatchInfo>());
    cover.push_back(std::make_shared<F_CoverPatchInfo>());
    cover.push_back(std::make_shared<F_EnterGame>());
    const auto coverFsm = fsmManager->CreateFsm<PatchManager>(kCoverPatchFsmName, self, cover);
    // Kept before the download machine is created; the members do not own the machines, so each
    // use has to lock them and allow for null.
    m_CoverPatchFsm = coverFsm;

    std::vector<std::shared_ptr<FsmState<PatchManager>>> down;
    if (!v1) down.push_back(std::make_shared<F_ReadLocalPatchInfo>());
    down.push_back(std::make_shared<F_RemoteVersion>());
    down.push_back(std::make_shared<F_GetRemoteCorePatch>());
    down.push_back(std::make_shared<F_GetRemoteCommonPatch>());
    down.push_back(std::make_shared<F_DownPatchRes>());
    down.push_back(std::make_shared<F_DownPatchOver>());
    try {
        m_DownPatchFsm = fsmManager->CreateFsm<PatchManager>(kDownPatchFsmName, self, down);
    } catch (...) {
        // Both machines or neither: a cover machine left behind would block every later manager's name.
        fsmManager->DestroyFsm(coverFsm);
        throw;
    }

    PatchHelper::InitPatchHelper(BaseUrl);
}

// Null also for a machine that was destroyed while somebody still holds a pointer to it, so a
// caller needs no second test.
PatchManager::FsmPtr PatchManager::CoverPatchFsm() const {
    auto fsm = m_CoverPatchFsm.lock();
    return fsm && !fsm->IsDestroyed() ? fsm : nullptr;
}

PatchManager::FsmPtr PatchManager::DownPatchFsm() const {
    auto fsm = m_DownPatchFsm.lock();
    return fsm && !fsm->IsDestroyed() ? fsm : nullptr;
}

// A missing machine or state throws to the caller. An error during the start itself does not: it
// ends the run through AbortRun, so a return from here does not prove that the machine is running.
void PatchManager::StartFsm(const std::weak_ptr<IFsm<PatchManager>>& machine, const char* name,
                            std::string_view state) {
    const auto fsm = machine.lock();
    if (!fsm || !fsm->HasState(state)) {
        // What the module says for a machine that was destroyed.
        throw GameFrameworkException("FSM '" + GameFramework::Fsm::FsmFullName(kFullTypeName, name) +
                                     "' can not start state '" + std::string(state) +
                                     "' which is not exist.");
    }
    try {
        fsm->Start(state);
    } catch (const std::exception& e) {
        AbortRun(fsm, state, e.what());
    }
}

// The first state follows the pass: V2 begins with the local read, whereas V1 begins with the
// remote version, as its download machine was built without the local read state.
void PatchManager::StartBackDownPatch() {
    // Holds the manager for the whole call: a failed start can raise the end event, and a handler
    // may drop the last outside reference.
    const auto self = shared_from_this();
    CLog::Log(LogTAG::Patch, "PatchSystem：StartBackDownPatch");
    const auto fsm = m_DownPatchFsm.lock();
    // Only a running machine is turned away here; a destroyed one goes on to StartFsm and throws
    // there.
    if (fsm && fsm->IsRunning()) {
        CLog::Error("PatchSystem：已经开始了静默下载");
        return;
    }
    StartFsm(m_DownPatchFsm, kDownPatchFsmName,
             PatchProcess == Patch::PatchProcess::V2 ? F_ReadLocalPatchInfo::kFullTypeName
                                                     : F_RemoteVersion::kFullTypeName);
}

// The mirror of StartBackDownPatch: V2 covers at once with what the download pass left in this
// manager, while V1 has to read the local files first. DownOver calls it for V2.
void PatchManager::CoverPatch() {
    const auto self = shared_from_this();
    CLog::Log(LogTAG::Patch, "CoverPatch");
    const auto fsm = m_CoverPatchFsm.lock();
    if (fsm && fsm->IsRunning()) {
        CLog::Error("PatchSystem：已经开始同步资源");
        return;
    }
    StartFsm(m_CoverPatchFsm, kCoverPatchFsmName,
             PatchProcess == Patch::PatchProcess::V2 ? F_CoverPatchInfo::kFullTypeName
                                                     : F_ReadLocalPatchInfo::kFullTypeName);
}

// Does nothing when the machine or the module is gone or the machine is already destroyed, so the
// various ends of a run may call it repeatedly and in any order.
void PatchManager::DestroyOwn(const std::weak_ptr<IFsm<PatchManager>>& machine) {
    const auto fsm = machine.lock();
    const auto fsmManager = m_FsmManager.lock();
    if (fsm && fsmManager && !fsm->IsDestroyed()) fsmManager->DestroyFsm(fsm);
}

// Drops the staged objects from memory only; the cache's file is ClearTmpData's business. The
// cache is moved out so that this manager no longer counts as a holder, which the release in
// pieces depends on.
void PatchManager::DropStagedData() {
    ReleaseLater(std::move(TempPatchCache));
    TempPatchCache = nullptr;
    TempCorePatchManifest = nullptr;
    TempCommonMainfest = nullptr;
    TempCorePatchTxt.clear();
    TempCommonPatchTxt.clear();
}

// The end of the download. V1 stops here without raising a result; V2 either raises 0 on a failure
// or goes on to the cover in the same call.
void PatchManager::DownOver() {
    const auto self = shared_from_this();
    DestroyOwn(m_DownPatchFsm);
    // What a V1 manager's background download staged is for the next run, which reads it from disk.
    if (PatchProcess == Patch::PatchProcess::V1) DropStagedData();
    CLog::Log(LogTAG::Patch, "PatchSystem：静默下载完成");
    if (PatchProcess == Patch::PatchProcess::V1) return;
    // Tested before the result code, so an incomplete core download stops the run whatever
    // DownPatchResult says.
    if (CoreDownloadFailed) {
        CLog::Warning("PatchSystem：核心资源下载未完成,不进行V2后续流程");
        RaiseUpdateOver(0);
        return;
    }
    // The codes are compared by order: HttpError and every value above it stop the run, and lower
    // values let the cover go ahead. A new code's position therefore decides its effect.
    if (static_cast<int>(DownPatchResult) >= static_cast<int>(ErrorCode::HttpError)) {
        CLog::Warning("PatchSystem：资源下载发生错误,不进行V2后续流程：" + ToString(DownPatchResult));
        RaiseUpdateOver(0);
        return;
    }
    CLog::Log(LogTAG::Patch, "PatchSystem：资源流程采取V2，强制更新资源");
    CoverPatch();
}

// The sandbox cache is asked first and the app's own manifest second. Without either of them the
// entry counts as unanswered.
bool PatchManager::AnsweredLocally(const GameFramework::PatchElementView& entry,
                                   const PackageFolder& folder) const {
    // The folder is passed along so that the cache can judge the entry against the package files
    // too, not by its records alone.
    if (PatchCache && PatchCache->ContainsByMD5(entry, folder)) return true;
    return AppPatchManifest &&
           (AppPatchManifest->ContainsByMD5(entry) || AppPatchManifest->CheckVer(entry) != 1);
}

// With no core manifest there is nothing to answer for, so the result is true.
bool PatchManager::CoreManifestAnswered() const {
    return !CorePatchManifest ||
           AnswersCoreEntries(*CorePatchManifest, 0, CorePatchManifest->DicPatchInfo().size());
}

// Checks entries from first up to but not including last, so a long manifest can be checked in
// slices. With 10 entries, first 8 and last 20, it checks 8 and 9; an empty range is true. It
// stops at the first entry without a local answer and logs that one only.
bool PatchManager::AnswersCoreEntries(const GameFramework::PatchManifest& manifest, std::size_t first,
                                      std::size_t last) const {
    const auto& entries = manifest.DicPatchInfo();
    // One folder object serves the whole range instead of one for each entry.
    const PackageFolder folder;
    for (std::size_t i = first; i < last && i < entries.size(); ++i) {
        const auto entry = entries[i];
        if (AnsweredLocally(entry, folder)) continue;
        CLog::Warning("PatchSystem：the core package [" + std::string(entry.EName) + "] (" +
                      std::string(entry.ObfuscatorName) + ") of version " +
                      std::to_string(manifest.ResourceVersion) + " has no verified local file");
        return false;
    }
    return true;
}

void PatchManager::ExecuteUpdateOver(int Code) {
    const auto self = shared_from_this();
    // Handlers run before the clean-up below, so they still find the cover machine and the staged
    // data in place.
    RaiseUpdateOver(Code);
    // By identity: a handler that built the next manager has registered its machines under the same names.
    DestroyOwn(m_CoverPatchFsm);
    ClearTmpData();
}

void PatchManager::RaiseUpdateOver(int Code) {
    if (m_UpdateOverRaised) {
        CLog::Warning("PatchSystem：this run has ended already; the result " + std::to_string(Code) +
                      " is not raised again");
        return;
    }
    // Set before the handlers are called: one that ends the run again from inside its call meets
    // the warning above instead of a second round of events.
    m_UpdateOverRaised = true;
    if (!PatchUpdateOverEventHandler.Empty())
        PatchUpdateOverEventHandler.Raise(shared_from_this(), *CoverPatchOverEventArgs::Create(Code));
}

void PatchManager::ClearTmpData() {
    // The file is cleared first, because DropStagedData gives the cache away.
    if (TempPatchCache) TempPatchCache->ClearCashFile();
    DropStagedData();
}

void PatchManager::DestroyAllFsm() {
    const auto self = shared_from_this();
    DestroyOwn(m_CoverPatchFsm);
    DestroyOwn(m_DownPatchFsm);
}

void PatchManager::ExecuteUpdateStartEvent() {
    if (!PatchUpdateStartEventHandler.Empty())
        PatchUpdateStartEventHandler.Raise(shared_from_this(), *PatchUpdateStartEventArgs::Create());
}

// For a V2 run, whose local read sits in the download machine; that is why this machine is
// destroyed. Listeners get 0, and the cause stays readable in CoverPatchResult.
void PatchManager::EndRunAfterLocalReadFailure() {
    const auto self = shared_from_this();
    DestroyOwn(m_DownPatchFsm);
    CLog::Warning("PatchSystem：the local read failed (" + ToString(CoverPatchResult) +
                  "); the V2 run ends without covering");
    RaiseUpdateOver(0);
}

// The common end for an error thrown in a machine. A V1 background download fails quietly: its
// staged data goes, its cover machine stays and no event is raised. In the other cases both
// machines go and listeners get 0.
void PatchManager::AbortRun(const FsmPtr& machine, std::string_view where, std::string_view error) {
    const auto self = shared_from_this();
    CLog::Error("PatchSystem：the patch run stops on an error in " + std::string(where) + ": " +
                std::string(error));
    // The null test matters: a null machine would otherwise equal an expired download machine and
    // pass for a background failure.
    const bool background =
        PatchProcess == Patch::PatchProcess::V1 && machine && machine == m_DownPatchFsm.lock();
    DestroyOwn(m_DownPatchFsm);
    if (background) {
        DropStagedData();
        return;
    }
    // An error of a later pass's cover machine (its local read and cover) is a failed read, as its local
    // read's own errors are.
    if (PatchProcess == Patch::PatchProcess::V1 && machine && machine == m_CoverPatchFsm.lock())
        CoverPatchResult = ErrorCode::AppPatchManifestReadError;
    // Both machines are gone before the event, so a handler can build the next manager under the
    // same machine names.
    DestroyOwn(m_CoverPatchFsm);
    RaiseUpdateOver(0);
}

}  // namespace CommonGameModule::Patch
