// The core download's verify pipeline: each transfer's digest, the sync of its bytes, its rename into place,
// then a round of placed files through their folder's sync, the journal's records and the journal's sync.
#include <filesystem>

#include "engine/core/local_file.h"
#include "engine/core/time.h"
#include "engine/net/http_client.h"
#include "framework/log/c_log.h"
#include "framework/net/download_agent.h"
#include "patch/f_down_patch_res.h"
#include "patch/patch_define.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;

namespace {
constexpr std::uint64_t kHashChunk = std::uint64_t{1024} * 1024;
}  // namespace

bool F_DownPatchRes::VerifyStep() {
    if (m_Finished) return false;
    const double start = BudgetStart();
    // Held for the step: the entries looked up below are views into its text.
    const auto manifest = Manager()->TempCorePatchManifest;
    std::vector<Check> done;
    // Checks waiting for their sync do not hold up the ones behind them.
    for (auto it = m_Checks.begin(); it != m_Checks.end();) {
        const Progress progress = StepCheck(*it, manifest.get(), start);
        if (progress == Progress::SpentShare) break;
        if (progress == Progress::Waits) {
            ++it;
            continue;
        }
        // A verified file in place is recorded once the folder holding it is synced.
        if (it->verified)
            m_Placed.push_back(std::move(*it));
        else
            done.push_back(std::move(*it));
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

double F_DownPatchRes::BudgetStart() {
    if (Engine::Time::frameCount() != m_BudgetFrame) {
        m_BudgetFrame = Engine::Time::frameCount();
        m_BudgetUsed = 0;
    }
    return RealSeconds() - m_BudgetUsed;
}

F_DownPatchRes::Progress F_DownPatchRes::StepCheck(Check& check, const GameFramework::PatchManifest* manifest,
                                                   double start) {
    // A check still waiting for its sync is passed over before anything is looked up: many wait at once,
    // and every step walks past them.
    const auto synced =
        check.stage == Check::Stage::Syncing ? m_SyncResults.find(check.serialId) : m_SyncResults.end();
    if (check.stage == Check::Stage::Syncing && synced == m_SyncResults.end()) return Progress::Waits;
    const std::string& name = check.element.EName;
    const auto found = manifest ? manifest->Find(name) : std::nullopt;
    if (!found) {
        CLog::Warning("PatchSystem:Not found check content file in Temp Core patch manifest : " + name);
        if (synced != m_SyncResults.end()) m_SyncResults.erase(synced);
        // Nothing can vouch for these bytes any more. The stored name was checked to be plain when selected.
        std::error_code ec;
        std::filesystem::remove(
            PatchDefine::PrePatchAseetsPath() + check.element.ObfuscatorName + kUnverified, ec);
        return Progress::Done;
    }
    if (check.stage == Check::Stage::Syncing) {
        const bool ok = synced->second;
        if (ok && !check.finalClaim) {
            check.finalClaim = GameFramework::DownloadPathClaim::TryTake(
                PatchDefine::PrePatchAseetsPath() + check.element.ObfuscatorName,
                GameFramework::DownloadAgent::kTemporaryExtension);
            if (!check.finalClaim) return Progress::Waits;  // a download of the resources module writes it
        }
        m_SyncResults.erase(synced);
        PlaceSynced(check, ok);
        return Progress::Done;
    }
    return HashCheck(check, *found, start);
}

F_DownPatchRes::Progress F_DownPatchRes::HashCheck(Check& check, const GameFramework::PatchElementView& entry,
                                                   double start) {
    if (RealSeconds() - start >= kVerifySecondsPerFrame) return Progress::SpentShare;
    // The file the download wrote, under the stored name it was selected with (the one its record names).
    std::string path = PatchDefine::PrePatchAseetsPath() + check.element.ObfuscatorName + kUnverified;
    try {
        // The transfer hashed the bytes as it wrote them; only a download without that digest is read back.
        if (check.transferMd5.empty() && !check.hasher)
            check.hasher = std::make_unique<GameFramework::MD5FileHasher>(path);
        if (check.hasher)
            while (!check.hasher->Step(kHashChunk))
                if (RealSeconds() - start >= kVerifySecondsPerFrame) break;
        if (check.hasher && !check.hasher->IsDone()) return Progress::SpentShare;
        const std::string digest = check.hasher ? check.hasher->Hex() : check.transferMd5;
        check.hasher.reset();
        if (digest == entry.MD5) {
            check.stage = Check::Stage::Syncing;
            QueueSync(check.serialId, std::move(path));
            return Progress::Waits;
        }
        std::error_code ec;
        std::filesystem::remove(path, ec);
    } catch (const std::exception& e) {
        CLog::Warning("PatchSystem:[" + check.element.EName + "] cannot be read for its check: " + e.what());
        check.hasher.reset();
    }
    return Progress::Done;
}

void F_DownPatchRes::PlaceSynced(Check& check, bool synced) {
    const std::string final = PatchDefine::PrePatchAseetsPath() + check.element.ObfuscatorName;
    const std::string path = final + kUnverified;
    const std::string& name = check.element.EName;
    check.verified = synced;
    std::error_code ec;
    std::string error;
    if (check.verified) {
        if (!Engine::RenameFile(path, final, &error)) {
            CLog::Warning("PatchSystem:[" + name + "] cannot be put in place: " + error);
            check.verified = false;
        } else if (const auto& cache = Manager()->PatchCache) {
            // The file now holds these bytes: a record of other content under its name no longer vouches.
            cache->ForgetOtherContent(check.element.ObfuscatorName, check.element.MD5);
        }
    } else {
        CLog::Warning("PatchSystem:[" + name + "] could not be synced to disk");
    }
    if (!check.verified) std::filesystem::remove(path, ec);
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
    // The renames that put the files in place are durable (their folder synced) before the records that
    // name them are written, and a record counts once the journal holding it is synced. Both syncs run
    // between frames, one round of files at a time, while the checks behind them go on.
    if (m_Round && m_Round->told &&
        (m_Round->stage == RecordRound::Stage::Folder ? JournalRound() : SettleJournal()) == Progress::Done) {
        // The round's outcome is in synced.
        for (auto& check : m_Round->checks) {
            check.verified = m_Round->synced;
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

F_DownPatchRes::Progress F_DownPatchRes::JournalRound() {
    RecordRound& round = *m_Round;
    const auto& cache = Manager()->TempPatchCache;
    if (!round.synced || !cache) {
        CLog::Error("PatchSystem:the package folder could not be synced");
        round.synced = false;
        return Progress::Done;
    }
    for (const auto& check : round.checks) cache->RecordVerified(check.element);
    try {
        cache->WriteJournal();
    } catch (const std::exception& e) {
        CLog::Error(std::string(e.what()));  // the records went again with the failed write
        round.synced = false;
        return Progress::Done;
    }
    round.stage = RecordRound::Stage::Journal;
    round.told = false;
    QueueRoundSync(cache->JournalPath());
    return Progress::Waits;
}

F_DownPatchRes::Progress F_DownPatchRes::SettleJournal() {
    RecordRound& round = *m_Round;
    const auto& cache = Manager()->TempPatchCache;
    round.synced = round.synced && cache;
    if (cache) cache->JournalSynced(round.synced);
    if (!round.synced)
        CLog::Error("PatchSystem：the cache journal " + (cache ? cache->JournalPath() : std::string()) +
                    " could not be synced");
    return Progress::Done;
}

}  // namespace CommonGameModule::Patch
