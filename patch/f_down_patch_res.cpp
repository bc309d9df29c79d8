// The core package download: selection, attempts, verification across frames, records and progress.
#include "patch/f_down_patch_res.h"

#include <filesystem>

#include "engine/core/local_file.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/core/plain_name.h"
#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "framework/net/download_manager.h"
#include "patch/f_get_remote_common_patch.h"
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
constexpr std::uint64_t kHashChunk = 1024 * 1024;
// A transfer lands beside its final name and replaces it only once verified, so a bad download never
// overwrites the verified copy an older record still uses.
constexpr const char* kUnverified = ".verify";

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
    std::vector<PatchElement> list = SelectPackages();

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

    CLog::Log(LogTAG::Patch, "PatchSystem:下载文件总个数：" + std::to_string(list.size()));
    if (list.empty()) {
        if (m_Refused > 0) {
            PatchHelper::ReportDownPatchFsmFail("DownPatchRes", "清单中有非法的文件名");
            Finish(false);
            return;
        }
        PatchHelper::ReporDownPatchFsmSuccess("DownPatchRes", "不需要下载");
        Finish(true);
        return;
    }
    downPatchInfo = std::make_shared<DownPatchInfo>();
    manager->DownInfo = downPatchInfo;
    downPatchInfo->TotalCount = static_cast<std::int32_t>(list.size());
    float total = 0;
    for (const auto& element : list) total += static_cast<float>(element.Size);
    downPatchInfo->TotalSize = total * kMegabytes;
    PatchHelper::ReportDownSumCount(downPatchInfo);
    TryAgain(std::move(list));
}

std::vector<PatchElement> F_DownPatchRes::SelectPackages() {
    const auto manager = Manager();
    std::vector<PatchElement> list;
    const auto& remote = manager->TempCorePatchManifest;
    if (!remote) return list;
    const auto& app = manager->AppPatchManifest;
    for (const auto entry : remote->DicPatchInfo()) {
        if (manager->PatchCache && manager->PatchCache->ContainsByMD5(entry)) continue;
        if (manager->TempPatchCache && manager->TempPatchCache->ContainsByMD5(entry)) continue;
        if (app && app->ContainsByMD5(entry)) continue;
        if (app && app->CheckVer(entry) != 1) continue;
        if (!GameFramework::IsPlainName(entry.ObfuscatorName)) {
            // The name becomes a path in the sandbox: a remote manifest must not reach outside it.
            CLog::Error("PatchSystem:[" + std::string(entry.EName) + "] has the stored file name [" +
                        std::string(entry.ObfuscatorName) +
                        "], which is not a plain file name; it is not downloaded");
            ++m_Refused;
            continue;
        }
        PatchElement element = entry.ToElement();
        element.IsEncrypAB = remote->IsEncrypAB;
        list.push_back(std::move(element));
    }
    return list;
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
    auto* downloads = DownloadManager::Instance();
    const std::string& folder = PatchDefine::PrePatchAseetsPath();
    // The ".verify" name already keeps unchecked bytes apart from the package's own, so each download
    // writes it in place: no temporary file and no rename before the check's own.
    for (auto& element : list) {
        const int serialId = downloads->AddDownload(
            folder + element.ObfuscatorName + kUnverified, PatchHelper::ResWebUrl + element.ObfuscatorName,
            kPriority, std::any(), GameFramework::DownloadWrite::InPlace);
        dicTaskPatch.insert_or_assign(serialId, std::move(element));
    }
    dicFailTask.clear();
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
    if (!m_Verifying) {
        m_Verifying = true;
        GameFramework::UpdateManager::Instance()->StartCoroutine(VerifyRoutine(weak_from_this()));
    }
}

Engine::Routine F_DownPatchRes::VerifyRoutine(std::weak_ptr<FsmBase> weak) {
    while (true) {
        {
            const auto state = std::static_pointer_cast<F_DownPatchRes>(weak.lock());
            if (!state) co_return;
            bool more = false;
            state->RunStep([&] { more = state->VerifyStep(); });
            if (!more) {
                state->m_Verifying = false;
                co_return;
            }
        }
        co_await Engine::NextFrame();
    }
}

bool F_DownPatchRes::VerifyStep() {
    if (m_Finished) return false;
    const auto manager = Manager();
    // Several success events of one frame share its budget.
    if (Engine::Time::frameCount() != m_BudgetFrame) {
        m_BudgetFrame = Engine::Time::frameCount();
        m_BudgetUsed = 0;
    }
    const double start = RealSeconds() - m_BudgetUsed;
    // Held for the step: the entries looked up below are views into its text.
    const auto manifest = manager->TempCorePatchManifest;
    std::vector<Check> done;
    // Each check goes through: digest (read back only when the transfer kept none), then the sync of its
    // bytes between frames, then the move into place and its record. Checks waiting for their sync do not
    // hold up the ones behind them.
    for (auto it = m_Checks.begin(); it != m_Checks.end();) {
        Check& check = *it;
        const std::string& name = check.element.EName;
        bool finished = false;
        // A check still waiting for its sync is passed over before anything is looked up: many wait at
        // once, and every step walks past them.
        const auto synced =
            check.stage == Check::Stage::Syncing ? m_SyncResults.find(check.serialId) : m_SyncResults.end();
        if (check.stage == Check::Stage::Syncing && synced == m_SyncResults.end()) {
            ++it;
            continue;
        }
        // The file the download wrote, under the stored name it was selected with (the one its record names);
        // the name was checked to be plain then.
        const std::string final = PatchDefine::PrePatchAseetsPath() + check.element.ObfuscatorName;
        std::string path = final + kUnverified;
        const auto found = manifest ? manifest->Find(name) : std::nullopt;
        if (!found) {
            CLog::Warning("PatchSystem:Not found check content file in Temp Core patch manifest : " + name);
            if (synced != m_SyncResults.end()) m_SyncResults.erase(synced);
            // Nothing can vouch for these bytes any more.
            std::error_code ec;
            std::filesystem::remove(path, ec);
            finished = true;
        } else if (const GameFramework::PatchElementView& entry = *found;
                   check.stage == Check::Stage::Syncing) {
            check.verified = synced->second;
            m_SyncResults.erase(synced);
            finished = true;
            std::error_code ec;
            std::string error;
            if (check.verified) {
                if (!Engine::RenameFile(path, final, &error)) {
                    CLog::Warning("PatchSystem:[" + name + "] cannot be put in place: " + error);
                    check.verified = false;
                }
            } else {
                CLog::Warning("PatchSystem:[" + name + "] could not be synced to disk");
            }
            if (!check.verified) std::filesystem::remove(path, ec);
        } else {
            if (RealSeconds() - start >= kVerifySecondsPerFrame) break;
            try {
                // The transfer hashed the bytes as it wrote them; only a download without that digest is
                // read back.
                if (check.transferMd5.empty() && !check.hasher)
                    check.hasher = std::make_unique<GameFramework::MD5FileHasher>(path);
                if (check.hasher)
                    while (!check.hasher->Step(kHashChunk))
                        if (RealSeconds() - start >= kVerifySecondsPerFrame) break;
                if (check.hasher && !check.hasher->IsDone()) break;  // the budget is spent
                const std::string digest = check.hasher ? check.hasher->Hex() : check.transferMd5;
                check.hasher.reset();
                if (digest == entry.MD5) {
                    check.stage = Check::Stage::Syncing;
                    QueueSync(check.serialId, std::move(path));
                    ++it;
                    continue;
                }
                finished = true;
                std::error_code ec;
                std::filesystem::remove(path, ec);
            } catch (const std::exception& e) {
                CLog::Warning("PatchSystem:[" + name + "] cannot be read for its check: " + e.what());
                check.hasher.reset();
                finished = true;
            }
        }
        if (!finished) break;
        // A verified file in place is recorded once the folder holding it is synced.
        if (check.verified)
            m_Placed.push_back(std::move(check));
        else
            done.push_back(std::move(check));
        it = m_Checks.erase(it);
    }
    StepRecordRound(done);
    m_BudgetUsed = RealSeconds() - start;
    for (auto& check : done) {
        if (m_Finished) break;
        Completed(check);
    }
    return (!m_Checks.empty() || !m_Placed.empty() || m_Round) && !m_Finished;
}

void F_DownPatchRes::QueueSync(int serialId, std::string path) {
    std::weak_ptr<FsmBase> weak = weak_from_this();
    const int generation = m_SyncGeneration;
    Engine::Http::SyncBetweenFrames(std::move(path), [weak, serialId, generation](bool synced) {
        const auto state = std::static_pointer_cast<F_DownPatchRes>(weak.lock());
        if (state && !state->m_Finished && state->m_SyncGeneration == generation)
            state->m_SyncResults[serialId] = synced;
    });
}

void F_DownPatchRes::QueueRoundSync(const std::string& path) {
    std::weak_ptr<FsmBase> weak = weak_from_this();
    const int round = ++m_RoundSerial;
    Engine::Http::SyncBetweenFrames(path, [weak, round](bool synced) {
        const auto state = std::static_pointer_cast<F_DownPatchRes>(weak.lock());
        if (!state || state->m_Finished || !state->m_Round || state->m_RoundSerial != round) return;
        state->m_Round->told = true;
        state->m_Round->synced = synced;
    });
}

void F_DownPatchRes::StepRecordRound(std::vector<Check>& done) {
    const auto manager = Manager();
    const auto& cache = manager->TempPatchCache;
    // The renames that put the files in place are durable (their folder synced) before the records that
    // name them are written, and a record counts once the journal holding it is synced. Both syncs run
    // between frames, one round of files at a time, while the checks behind them go on.
    if (m_Round && m_Round->told) {
        RecordRound& round = *m_Round;
        bool ok = round.synced && cache;
        if (round.stage == RecordRound::Stage::Folder) {
            if (ok) {
                for (const auto& check : round.checks) {
                    PatchElement recorded = check.element;
                    cache->RecordVerified(recorded);
                }
                try {
                    cache->WriteJournal();
                    round.stage = RecordRound::Stage::Journal;
                    round.told = false;
                    QueueRoundSync(cache->JournalPath());
                    return;
                } catch (const std::exception& e) {
                    CLog::Error(std::string(e.what()));  // the records went again with the failed write
                    ok = false;
                }
            } else {
                CLog::Error("PatchSystem:the package folder could not be synced");
            }
        } else {
            cache->JournalSynced(ok);
            if (!ok)
                CLog::Error("PatchSystem：the cache journal " + cache->JournalPath() +
                            " could not be synced");
        }
        for (auto& check : round.checks) {
            check.verified = ok;
            done.push_back(std::move(check));
        }
        m_Round.reset();
    }
    if (!m_Round && !m_Placed.empty()) {
        m_Round.emplace();
        m_Round->checks = std::move(m_Placed);
        m_Placed.clear();
        QueueRoundSync(PatchDefine::PrePatchAseetsPath());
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
    if (m_Finished || !dicTaskPatch.empty()) return;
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
    const auto manager = Manager();
    if (success && !GameFramework::FileManager::Instance().SaveFileByEncrypt(
                       PatchDefine::Path_TempCoreMainfestFile(), manager->TempCorePatchTxt, false)) {
        CLog::Error(
            "PatchSystem:the staged core manifest could not be saved; the core download counts as failed");
        success = false;
    }
    if (!success) {
        // Nothing of this core version may be covered: the verified packages stay recorded in the temp
        // cache for the next run, the staged manifest goes from memory and the run ends with code 0.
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
    m_Checks.clear();
    m_Placed.clear();
    m_Round.reset();
}

}  // namespace CommonGameModule::Patch
