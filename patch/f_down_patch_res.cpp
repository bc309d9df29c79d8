// The core package download: selection, attempts, verification across frames, records and progress.
#include "patch/f_down_patch_res.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "framework/core/game_frame_work_mono.h"
#include "framework/core/plain_name.h"
#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/net/download_manager.h"
#include "patch/f_get_remote_common_patch.h"
#include "patch/frame_share.h"
#include "patch/package_folder.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::DownloadAgent;
using GameFramework::DownloadManager;
using GameFramework::LogTAG;

namespace {
constexpr float kMegabytes = 1.0f / F_DownPatchRes::ByteToMFactor;

}  // namespace

void F_DownPatchRes::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    manager->TempPatchCache = Patch::PatchCache::LoadCache(PatchDefine::Path_TempPatchCashe());
    m_Finished = false;
    m_Refused = 0;
    m_SyncResults.clear();
    ++m_SyncGeneration;
    m_Placed.clear();
    m_Round.reset();
    RemoveLeftovers();
    // The staged core manifest is written and synced while the downloads run (megabytes at tens of thousands
    // of packages); only its rename waits for them to succeed.
    BeginSave();
    m_Selected.clear();
    m_SelectedUpTo = 0;

    dicTaskPatch.clear();
    auto* downloads = DownloadManager::Instance();
    std::weak_ptr<FsmBase> weak = weak_from_this();
    const auto alive = [weak] { return !weak.expired(); };
    const auto self = [weak] { return std::static_pointer_cast<F_DownPatchRes>(weak.lock()); };
    m_Tokens[0] = downloads->DownloadStart.Add(
        [self](Engine::Object*, const GameFramework::DownloadStartEventArgs& e) {
            if (auto s = self()) s->RunStep([&] { s->OnDownloadStart(e.SerialId); });
        },
        alive);
    m_Tokens[1] = downloads->DownloadSuccess.Add(
        [self](Engine::Object*, const GameFramework::DownloadSuccessEventArgs& e) {
            if (auto s = self()) s->RunStep([&] { s->OnDownloadSuccess(e.SerialId, e.Md5); });
        },
        alive);
    m_Tokens[2] = downloads->DownloadFailure.Add(
        [self](Engine::Object*, const GameFramework::DownloadFailureEventArgs& e) {
            if (auto s = self())
                s->RunStep(
                    [&] { s->OnDownloadFailure(e.SerialId, e.ErrorMessage, e.DownloadUri, e.DownloadPath); });
        },
        alive);
    m_Subscribed = true;
    // Tens of thousands of entries are looked at across frames, from the rest of this frame's share on.
    if (SelectStep()) RunSteps(&F_DownPatchRes::SelectStep, &F_DownPatchRes::m_Selecting, StartAt::NextFrame);
}

bool F_DownPatchRes::SelectStep() {
    if (m_Finished) return false;  // the state was left
    const FrameShare share;
    const auto manager = Manager();
    if (const auto& remote = manager->TempCorePatchManifest) {
        const auto& entries = remote->DicPatchInfo();
        do {
            const std::size_t last = std::min(entries.size(), m_SelectedUpTo + kSelectedAPiece);
            SelectPackages(*remote, m_SelectedUpTo, last);
            m_SelectedUpTo = last;
        } while (m_SelectedUpTo < entries.size() && share.Left(1.0));
        if (m_SelectedUpTo < entries.size()) return true;
    }
    std::vector<PatchElement> list = std::exchange(m_Selected, {});
    CLog::Log(LogTAG::Patch, "PatchSystem:下载文件总个数：" + std::to_string(list.size()));
    if (list.empty()) {
        if (m_Refused > 0) {
            PatchHelper::ReportDownPatchFsmFail("DownPatchRes", "清单中有非法的文件名");
            Finish(false);
            return false;
        }
        PatchHelper::ReporDownPatchFsmSuccess("DownPatchRes", "不需要下载");
        Finish(true);
        return false;
    }
    downPatchInfo = std::make_shared<DownPatchInfo>();
    manager->DownInfo = downPatchInfo;
    downPatchInfo->TotalCount = static_cast<std::int32_t>(list.size());
    float total = 0;
    for (const auto& element : list) total += static_cast<float>(element.Size);
    downPatchInfo->TotalSize = total * kMegabytes;
    PatchHelper::ReportDownSumCount(downPatchInfo);
    TryAgain(std::move(list));
    return false;
}

void F_DownPatchRes::SelectPackages(const GameFramework::PatchManifest& remote, std::size_t first,
                                    std::size_t last) {
    const auto manager = Manager();
    auto& list = m_Selected;
    const PackageFolder folder;
    for (std::size_t i = first; i < last; ++i) {
        const auto entry = remote.DicPatchInfo()[i];
        if (manager->AnsweredLocally(entry, folder)) continue;
        if (manager->TempPatchCache && manager->TempPatchCache->ContainsByMD5(entry, folder)) continue;
        if (!GameFramework::IsPlainName(entry.ObfuscatorName)) {
            // The name becomes a path in the sandbox: a remote manifest must not reach outside it.
            CLog::Error("PatchSystem:[" + std::string(entry.EName) + "] has the stored file name [" +
                        std::string(entry.ObfuscatorName) +
                        "], which is not a plain file name; it is not downloaded");
            ++m_Refused;
            continue;
        }
        PatchElement element = entry.ToElement();
        element.IsEncrypAB = remote.IsEncrypAB;
        list.push_back(std::move(element));
    }
}

void F_DownPatchRes::RemoveLeftovers() {
    // What an interrupted run left half done: never verified, never recorded.
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (auto it = std::filesystem::directory_iterator(PatchDefine::PrePatchAseetsPath(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Downloads write their ".verify" file in place; older runs wrote a ".download" file beside it.
        if (name.ends_with(kUnverified) ||
            name.ends_with(std::string(kUnverified) + DownloadAgent::kTemporaryExtension))
            stale.push_back(it->path());
    }
    for (const auto& path : stale) std::filesystem::remove(path, ec);
}

void F_DownPatchRes::TryAgain(std::vector<PatchElement> list) {
    ++DownloadCount;
    dicTaskPatch.clear();
    dicFailTask.clear();
    m_Unqueued = std::move(list);
    m_NextQueued = 0;
    RunSteps(&F_DownPatchRes::QueueStep, &F_DownPatchRes::m_Queueing, StartAt::Now);
}

bool F_DownPatchRes::QueueStep() {
    if (m_Finished) return false;
    auto* downloads = DownloadManager::Instance();
    const std::string& folder = PatchDefine::PrePatchAseetsPath();
    const double start = RealSeconds();
    // The ".verify" name already keeps unchecked bytes apart from the package's own, so each download
    // writes it in place: no temporary file and no rename before the check's own.
    while (m_NextQueued < m_Unqueued.size() && downloads->WaitingTaskCount() < QueuedAhead) {
        auto& element = m_Unqueued[m_NextQueued++];
        const int serialId = downloads->AddDownload(
            folder + element.ObfuscatorName + kUnverified, PatchHelper::ResWebUrl + element.ObfuscatorName,
            kPriority, std::any(), GameFramework::DownloadWrite::InPlace, GameFramework::DownloadDigest::Md5);
        dicTaskPatch.insert_or_assign(serialId, std::move(element));
        if (m_NextQueued < m_Unqueued.size() && RealSeconds() - start >= QueueSecondsPerFrame) return true;
    }
    if (m_NextQueued < m_Unqueued.size()) return true;
    // Every package is in dicTaskPatch now; the emptied list lets its storage go.
    m_Unqueued = std::vector<PatchElement>();
    m_NextQueued = 0;
    return false;
}

void F_DownPatchRes::OnDownloadStart(int serialId) {
    auto it = dicTaskPatch.find(serialId);
    if (it == dicTaskPatch.end()) return;
    CLog::Log(LogTAG::Patch, "PatchSystem:DownPatch下载开始" + std::to_string(serialId));
    PatchHelper::ReportDownStart(it->second.EName);
}

void F_DownPatchRes::OnDownloadSuccess(int serialId, const std::string& md5) {
    CLog::Log(LogTAG::Patch, "PatchSystem:DownPatch下载成功事件" + std::to_string(serialId));
    auto it = dicTaskPatch.find(serialId);
    if (it == dicTaskPatch.end() || m_Finished) return;
    // The task stays in the map until its verification is over, so the attempt waits for it.
    Check check;
    check.serialId = serialId;
    check.element = it->second;
    check.transferMd5 = md5;
    m_Checks.push_back(std::move(check));
    // From the frame's end on: the downloads that end in the same pump as this one are checked with it, in
    // this frame, rather than a frame later.
    RunSteps(&F_DownPatchRes::VerifyStep, &F_DownPatchRes::m_Verifying, StartAt::FrameEnd);
}

void F_DownPatchRes::RunSteps(bool (F_DownPatchRes::*step)(), bool F_DownPatchRes::*running, StartAt start) {
    if (this->*running) return;
    this->*running = true;
    GameFramework::UpdateManager::Instance()->StartCoroutine(
        StepRoutine(weak_from_this(), step, running, start));
}

Engine::Routine F_DownPatchRes::StepRoutine(std::weak_ptr<FsmBase> weak, bool (F_DownPatchRes::*step)(),
                                            bool F_DownPatchRes::*running, StartAt start) {
    if (start == StartAt::FrameEnd) co_await Engine::WaitForEndOfFrame();
    if (start == StartAt::NextFrame) co_await Engine::NextFrame();
    while (true) {
        {
            const auto state = std::static_pointer_cast<F_DownPatchRes>(weak.lock());
            if (!state) co_return;
            bool more = false;
            state->RunStep([&] { more = (state.get()->*step)(); });
            if (!more) {
                state.get()->*running = false;
                co_return;
            }
        }
        co_await Engine::NextFrame();
    }
}

void F_DownPatchRes::Completed(Check& check) {
    const auto manager = Manager();
    const std::string name = check.element.EName;
    if (check.verified) {
        CLog::Log(LogTAG::Patch, "PatchSystem:Cache download file : " + name + " : " +
                                     std::to_string(check.element.Version));
    } else {
        CLog::Warning("PatchSystem:[" + name + "]文件校验失败");
        // An unverified file is never used; it goes, and the package is fetched again like a failed transfer.
        if (const auto path = PatchDefine::PackagePath(check.element.ObfuscatorName);
            path &&
            !(manager->TempPatchCache && manager->TempPatchCache->NamesFile(check.element.ObfuscatorName)) &&
            !(manager->PatchCache && manager->PatchCache->NamesFile(check.element.ObfuscatorName)))
            GameFramework::FileManager::Instance().DelFile(*path);
    }
    dicTaskPatch.erase(check.serialId);
    if (!check.verified) {
        dicFailTask.push_back(check.element);
        CheckDownTask();
        PatchHelper::ReportDownFail(name);
        return;
    }
    downPatchInfo->DownCount += 1;
    downPatchInfo->DownSize += static_cast<float>(check.element.Size) * kMegabytes;
    CLog::Log(LogTAG::Patch, "PatchSystem:DownPatch下载成功事件" + std::to_string(dicTaskPatch.size()));
    PatchHelper::ReportDownOver(name, downPatchInfo);
    CheckDownTask();
}

void F_DownPatchRes::OnDownloadFailure(int serialId, const std::string& error, const std::string& uri,
                                       const std::string& path) {
    CLog::Log(LogTAG::Patch, "PatchSystem:DownPatch下载失败事件" + std::to_string(serialId) + error + uri);
    auto it = dicTaskPatch.find(serialId);
    if (it == dicTaskPatch.end() || m_Finished) return;
    // What a broken transfer left behind is of no use.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    const std::string name = it->second.EName;
    dicFailTask.push_back(std::move(it->second));
    dicTaskPatch.erase(it);
    CheckDownTask();
    PatchHelper::ReportDownFail(name);
}

void F_DownPatchRes::CheckDownTask() {
    if (m_Finished || !dicTaskPatch.empty() || !m_Unqueued.empty()) return;
    if (!dicFailTask.empty()) {
        if (DownloadCount < kMaxAttempts) {
            TryAgain(dicFailTask);
            return;
        }
        PatchHelper::ReportDownPatchFsmFail("DownPatchRes", "重试次数超过3次");
        Finish(false);
        return;
    }
    if (m_Refused > 0) {
        PatchHelper::ReportDownPatchFsmFail("DownPatchRes", "清单中有非法的文件名");
        Finish(false);
        return;
    }
    CLog::Log(LogTAG::Patch, "PatchSystem:DownPatch下载成完成");
    PatchHelper::ReporDownPatchFsmSuccess("DownPatchRes", "下载完成");
    Finish(true);
}

void F_DownPatchRes::Finish(bool success) {
    if (m_Finished) return;
    m_Finished = true;
    m_Checks.clear();
    m_Placed.clear();
    m_Round.reset();
    m_Unqueued.clear();
    if (!success) {
        m_Save.reset();
        return Finished(false);
    }
    if (!m_Save) return Finished(SaveFailed(""));
    // Usually written and synced during the downloads: then only the rename is left.
    if (EndSave(m_Save->Next())) return;
    RunSteps(&F_DownPatchRes::SaveStep, &F_DownPatchRes::m_Saving, StartAt::Now);
}

void F_DownPatchRes::BeginSave() {
    m_Save.reset();
    const std::string path = PatchDefine::Path_TempCoreMainfestFile();
    if (!GameFramework::FileManager::Instance().EnsureFolder(path)) return;
    // From a copy: the cover moves the text itself into its commit.
    m_Save = std::make_unique<PieceSave>(path, Manager()->TempCorePatchTxt);
    RunSteps(&F_DownPatchRes::SaveStep, &F_DownPatchRes::m_Saving, StartAt::NextFrame);
}

bool F_DownPatchRes::SaveStep() {
    if (!m_Save) return false;
    const FrameShare share;
    PieceSave::Step step;
    do step = m_Save->Next();
    while (step == PieceSave::Step::More && share.Left(1.0));
    if (step == PieceSave::Step::More || step == PieceSave::Step::Waits) return true;
    // Durable or failed: once the downloads are over (which waited for it), it decides what follows.
    if (m_Finished) EndSave(step);
    return false;
}

bool F_DownPatchRes::EndSave(PieceSave::Step step) {
    if (step == PieceSave::Step::Synced) step = m_Save->Rename();
    if (step != PieceSave::Step::Saved && step != PieceSave::Step::Failed) return false;
    const bool saved = step == PieceSave::Step::Saved || SaveFailed(m_Save->Error());
    m_Save.reset();
    Finished(saved);
    return true;
}

bool F_DownPatchRes::SaveFailed(const std::string& error) {
    GameFramework::FileManager::Instance().SaveFailed(error);
    CLog::Error(
        "PatchSystem:the staged core manifest could not be saved; the core download counts as failed");
    return false;
}

void F_DownPatchRes::Finished(bool success) {
    if (!success) {
        // Nothing of this core version may be covered: the verified packages stay recorded in the temp
        // cache for the next run, the staged manifest goes from memory and the run ends with code 0.
        const auto manager = Manager();
        manager->CoreDownloadFailed = true;
        manager->TempCorePatchManifest = nullptr;
        manager->TempCorePatchTxt.clear();
    }
    ChangeState<F_GetRemoteCommonPatch>(Machine());
}

void F_DownPatchRes::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    // The download manager may already be gone at shutdown.
    if (auto* downloads = DownloadManager::Instance()) {
        downloads->DownloadStart.Remove(m_Tokens[0]);
        downloads->DownloadSuccess.Remove(m_Tokens[1]);
        downloads->DownloadFailure.Remove(m_Tokens[2]);
    }
}

void F_DownPatchRes::OnLeave(const FsmPtr& fsm, bool isShutdown) {
    FsmBase::OnLeave(fsm, isShutdown);
    Unsubscribe();
    m_Finished = true;
    m_Unqueued.clear();
    m_Checks.clear();
    m_Placed.clear();
    m_Round.reset();
    // Left while the staged core manifest was being saved: the previous file stays.
    m_Save.reset();
    m_Selected.clear();
}

}  // namespace CommonGameModule::Patch
