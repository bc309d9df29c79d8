// The cover step: core and common manifests, the temp cache's records, pruning, in one commit.
#include "patch/f_cover_patch_info.h"

#include <algorithm>
#include <cstdint>
#include <list>
#include <set>
#include <span>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "framework/core/game_frame_work_mono.h"
#include "framework/files/file_manager.h"
#include "framework/log/c_log.h"
#include "patch/f_enter_game.h"
#include "patch/frame_share.h"
#include "patch/patch_define.h"
#include "patch/patch_helper.h"
#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

using GameFramework::CLog;
using GameFramework::LogTAG;

namespace {
int VersionOf(const std::shared_ptr<GameFramework::PatchManifest>& manifest) {
    return manifest ? manifest->ResourceVersion : -1;
}
}  // namespace

// Where the pruning stands between pieces. It holds the manifests whose texts its views point into, and the
// cache it walks.
struct F_CoverPatchInfo::Pruning {
    std::shared_ptr<GameFramework::PatchManifest> core, common;
    std::shared_ptr<Patch::PatchCache> cache;
    // MD5s and stored names of every current entry: views into the manifests' texts, so tens of thousands
    // of entries are looked up without a copy of each.
    std::unordered_set<std::string_view> needed, named;
    enum class Step { Entries, Records, Remove, Delete } step = Step::Entries;
    std::size_t manifest = 0, entry = 0;
    std::list<PatchElement>::const_iterator record;
    std::uint64_t drops = 0;
    std::vector<PatchElement> drop;
    std::size_t removed = 0, decided = 0;
    std::set<std::string, std::less<>> deleted;
};

F_CoverPatchInfo::F_CoverPatchInfo() = default;
F_CoverPatchInfo::~F_CoverPatchInfo() = default;

void F_CoverPatchInfo::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    PatchCoverCommit::Recover();
    m_OldCore = manager->CorePatchManifest;
    m_OldCommon = manager->CommonMainfest;
    m_Commit = std::make_unique<PatchCoverCommit>();
    m_Core = CoverCorePatchManifest(*m_Commit);
    m_Common = CoverCommonPatchManifest(*m_Commit);
    m_CacheChanged = m_Core;
    if (!m_Core && !m_Common) {
        // Nothing to write: the game is entered at once.
        m_Stage = Stage::Commit;
        while (CoverStep()) {
        }
        return;
    }
    m_Stage = Stage::Records;
    // The rest runs in pieces, from this frame's share on; until the commit record is written the sandbox
    // holds the old set.
    GameFramework::UpdateManager::Instance()->StartCoroutine(CoverRoutine(weak_from_this()));
}

Engine::Routine F_CoverPatchInfo::CoverRoutine(std::weak_ptr<FsmBase> weak) {
    // The first pieces run in the frame the cover is entered, in what is left of its share.
    for (bool first = true;; first = false) {
        if (!first) co_await Engine::NextFrame();
        const auto state = std::static_pointer_cast<F_CoverPatchInfo>(weak.lock());
        if (!state || state->m_Stage == Stage::Over) co_return;
        bool more = false;
        state->m_Waits = false;
        state->RunStep([&] {
            const FrameShare share;
            bool recorded = false;
            try {
                // Pieces go on while the frame's share lasts: most take well under a millisecond, and one a
                // frame would add a frame each to the end of every run.
                do {
                    recorded = state->m_Stage == Stage::Apply;
                    more = state->CoverStep();
                } while (more && !state->m_Waits && share.Left(CoverSecondsPerFrame));
            } catch (...) {
                // Before the record nothing was made current: the run goes on with what the sandbox holds.
                // After it the new set stands, and the next start completes it.
                state->m_Stage = Stage::Over;
                if (recorded)
                    state->m_Commit.reset();
                else
                    state->Restore();
                throw;
            }
        });
        if (!more) co_return;
    }
}

bool F_CoverPatchInfo::CoverStep() {
    switch (m_Stage) {
        case Stage::Records:
            // Moved, not copied: tens of thousands of records are never held twice. Nothing reads the temp
            // cache's records after the cover, whose end deletes its file; a cover dropped reads them again.
            if (m_Core && Manager()->TempPatchCache &&
                Manager()->PatchCache->TakeRecordsFrom(*Manager()->TempPatchCache, kRecordsAPiece))
                return true;
            m_Stage = Stage::Prune;
            return true;
        case Stage::Prune:
            if (ClearPatchCashe(*m_Commit)) m_Stage = Stage::CacheText;
            return true;
        case Stage::CacheText:
            if (m_CacheChanged) {
                // Built once, after pruning, a slice of records a piece; its place among the files is kept.
                if (!m_Text) m_Text = std::make_unique<Patch::PatchCache::JsonBuilder>(Manager()->PatchCache);
                if (!m_Text->Step(kTextRecordsAPiece)) return true;
                m_Commit->Replace(PatchDefine::PatchCache, m_Text->Take());
                m_Text.reset();
            }
            m_Stage = Stage::Staging;
            return true;
        case Stage::Staging:
            if (Pieced(m_Commit->StagePiece())) m_Stage = Stage::Commit;
            return true;
        case Stage::Commit:
            // From its end on the new set counts, whatever stops the run.
            if (Pieced(m_Commit->RecordPiece())) m_Stage = Stage::Apply;
            return true;
        case Stage::Apply:
            if (!Pieced(m_Commit->ApplyPiece())) return true;
            break;
        case Stage::Over: return false;
    }
    m_Stage = Stage::Over;
    m_Commit.reset();
    m_Pruning.reset();
    m_OldCore.reset();
    m_OldCommon.reset();
    if (m_Core) PatchHelper::ReportCoverPatchSuccess(true);
    if (m_Common) PatchHelper::ReportCoverPatchSuccess(false);
    ChangeState<F_EnterGame>(Machine());
    return false;
}

bool F_CoverPatchInfo::Pieced(PatchCoverCommit::Piece piece) {
    if (piece == PatchCoverCommit::Piece::Waits) m_Waits = true;
    return piece == PatchCoverCommit::Piece::Done;
}

void F_CoverPatchInfo::Restore() {
    const auto manager = Manager();
    m_Pruning.reset();
    m_Text.reset();
    manager->CorePatchManifest = m_OldCore;
    manager->CommonMainfest = m_OldCommon;
    manager->PatchCache = Patch::PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
    // What the cover moved out of the staged set is read back from the staged files, which hold it still.
    if (m_Core && manager->TempPatchCache)
        manager->TempPatchCache = Patch::PatchCache::LoadCache(PatchDefine::Path_TempPatchCashe());
    if (m_Core)
        manager->TempCorePatchTxt =
            GameFramework::FileManager::Instance().ReadFilByEncrypt(PatchDefine::Path_TempCoreMainfestFile());
    m_Commit.reset();
    m_OldCore.reset();
    m_OldCommon.reset();
}

void F_CoverPatchInfo::OnLeave(const FsmPtr& fsm, bool isShutdown) {
    FsmBase::OnLeave(fsm, isShutdown);
    // Left before its commit record (the run was stopped): what is staged never counts, and memory says so
    // too. Left once it stands under its name: it is completed, and the new set made current, now.
    if (m_Stage == Stage::Commit && m_Commit->Recorded()) try {
            m_Commit->WriteRecord();
            m_Stage = Stage::Apply;
        } catch (const std::exception& e) {
            CLog::Error(std::string(e.what()));  // the record is gone: the old set stands
        }
    if (m_Stage == Stage::Apply) {
        m_Stage = Stage::Over;
        try {
            m_Commit->ApplyRecorded();
        } catch (const std::exception& e) {
            CLog::Error(std::string(e.what()));  // the next start completes it
        }
        m_Commit.reset();
    } else if (m_Stage != Stage::Over) {
        m_Stage = Stage::Over;
        Restore();
    }
}

bool F_CoverPatchInfo::CoverCorePatchManifest(PatchCoverCommit& commit) {
    const auto manager = Manager();
    const int s = VersionOf(manager->CorePatchManifest);
    const int t = VersionOf(manager->TempCorePatchManifest);
    // At the same version the staged set repairs a sandbox whose manifest local files do not answer (its
    // packages went, or it is not the text the server now gives for that version); so it does at a lower
    // one, which the server went back to: the sandbox's own version can no longer be fetched whole.
    const bool repairs = t >= 0 && s >= t && !manager->CoreManifestAnswered();
    if (s >= t && !repairs) return false;
    CLog::Log(LogTAG::Patch, "PatchSystem:Temp目录的版本比沙盒的版本大 执行替换逻辑:" + std::to_string(t) +
                                 ">" + std::to_string(s));
    manager->CorePatchManifest = manager->TempCorePatchManifest;
    // Moved: the text of tens of thousands of entries is held once, and nothing reads it after the cover
    // (a later pass reads the staged file again).
    commit.Replace(PatchDefine::CoreMainfestFile, std::exchange(manager->TempCorePatchTxt, {}));
    if (!manager->PatchCache)
        manager->PatchCache = std::make_shared<Patch::PatchCache>(PatchDefine::Path_PatchCashe());
    // The temp cache's records move in the pieces that follow (Stage::Records). The cache's text is built
    // once, after pruning; its place among the files is kept.
    commit.Replace(PatchDefine::PatchCache, std::string());
    return true;
}

bool F_CoverPatchInfo::CoverCommonPatchManifest(PatchCoverCommit& commit) {
    const auto manager = Manager();
    if (VersionOf(manager->CommonMainfest) >= VersionOf(manager->TempCommonMainfest)) return false;
    // A staged manifest above what the server offers is not the server's (a damaged or foreign file).
    if (const int offered = manager->RemoteVersion.CommonResVersion;
        offered > 0 && VersionOf(manager->TempCommonMainfest) > offered) {
        CLog::Warning("PatchSystem：the staged manifest " + PatchDefine::Path_TempCommonMainfestFile() +
                      " has version " + std::to_string(VersionOf(manager->TempCommonMainfest)) +
                      ", above the server's " + std::to_string(offered) + "; it is not covered");
        return false;
    }
    CLog::Log(LogTAG::Patch, "PatchSystem:Temp目录的版本比沙盒的版本大 执行替换逻辑");
    manager->CommonMainfest = manager->TempCommonMainfest;
    commit.Replace(PatchDefine::CommonMainfestFile, manager->TempCommonPatchTxt);
    return true;
}

bool F_CoverPatchInfo::ClearPatchCashe(PatchCoverCommit& commit) {
    if (!m_Pruning) {
        const auto manager = Manager();
        if (!manager->CorePatchManifest || !manager->CommonMainfest || !manager->PatchCache) {
            CLog::Warning("PatchSystem:清单文件不全，不进行资源优化");
            return true;
        }
        m_Pruning = std::make_unique<Pruning>();
        auto& p = *m_Pruning;
        p.core = manager->CorePatchManifest;
        p.common = manager->CommonMainfest;
        p.cache = manager->PatchCache;
        const std::size_t entries = p.core->DicPatchInfo().size() + p.common->DicPatchInfo().size();
        p.needed.reserve(entries);
        p.named.reserve(entries);
        return false;
    }
    // A record is kept by its MD5: two entries of one content share it, and the one it was written for may
    // be gone while the other still needs it. A file stays while a remaining record or a current manifest
    // entry names it: two packages of one content share a stored name, and a package's new version may be
    // stored under its old name.
    auto& p = *m_Pruning;
    std::size_t budget = kPrunedAPiece;
    switch (p.step) {
        case Pruning::Step::Entries: {
            const GameFramework::PatchManifest* manifests[] = {p.core.get(), p.common.get()};
            while (budget > 0 && p.manifest < 2) {
                const auto& table = manifests[p.manifest]->DicPatchInfo();
                if (p.entry >= table.size()) {
                    ++p.manifest;
                    p.entry = 0;
                    continue;
                }
                const auto entry = table[p.entry++];
                p.needed.emplace(entry.MD5);
                p.named.emplace(entry.ObfuscatorName);
                --budget;
            }
            if (p.manifest < 2) return false;
            p.step = Pruning::Step::Records;
            p.record = p.cache->Records().begin();
            p.drops = p.cache->Drops();
            return false;
        }
        case Pruning::Step::Records: {
            // A record dropped meanwhile (a download writing a name) may have been the walk's place.
            if (p.drops != p.cache->Drops()) {
                p.drop.clear();
                p.record = p.cache->Records().begin();
                p.drops = p.cache->Drops();
            }
            const auto end = p.cache->Records().end();
            for (; budget > 0 && p.record != end; --budget, ++p.record)
                if (!p.needed.contains(p.record->MD5)) p.drop.push_back(*p.record);
            if (p.record != end) return false;
            if (p.drop.empty()) {
                m_Pruning.reset();
                return true;
            }
            p.step = Pruning::Step::Remove;
            return false;
        }
        case Pruning::Step::Remove: {
            const std::size_t count = std::min(budget, p.drop.size() - p.removed);
            p.cache->RemoveRecords(std::span(p.drop).subspan(p.removed, count));
            p.removed += count;
            // Which files go is decided once every dropped record is gone: a remaining one keeps its file.
            if (p.removed == p.drop.size()) p.step = Pruning::Step::Delete;
            return false;
        }
        case Pruning::Step::Delete: break;
    }
    for (; budget > 0 && p.decided < p.drop.size(); --budget) {
        const auto& record = p.drop[p.decided++];
        if (p.named.contains(record.ObfuscatorName) || p.cache->NamesFile(record.ObfuscatorName)) continue;
        if (!PatchDefine::PackagePath(record.ObfuscatorName)) continue;  // refused with its line
        if (p.deleted.insert(record.ObfuscatorName).second) commit.Delete(record.ObfuscatorName);
    }
    if (p.decided < p.drop.size()) return false;
    if (!commit.NamesFile(PatchDefine::PatchCache)) commit.Replace(PatchDefine::PatchCache, std::string());
    m_CacheChanged = true;
    m_Pruning.reset();
    return true;
}

}  // namespace CommonGameModule::Patch
