// The cover step: core and common manifests, the temp cache's records, pruning, in one commit.
#include "patch/f_cover_patch_info.h"

#include <set>
#include <string_view>

#include "framework/log/c_log.h"
#include "patch/f_enter_game.h"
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

void F_CoverPatchInfo::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    PatchCoverCommit::Recover();
    const auto oldCore = manager->CorePatchManifest;
    const auto oldCommon = manager->CommonMainfest;
    PatchCoverCommit commit;
    const bool a = CoverCorePatchManifest(commit);
    const bool b = CoverCommonPatchManifest(commit);
    if (a || b) ClearPatchCashe(commit);
    try {
        commit.Commit();
    } catch (...) {
        // Nothing was made current: the run goes on with what the sandbox holds.
        manager->CorePatchManifest = oldCore;
        manager->CommonMainfest = oldCommon;
        manager->PatchCache = Patch::PatchCache::LoadCache(PatchDefine::Path_PatchCashe());
        throw;
    }
    if (a) PatchHelper::ReportCoverPatchSuccess(true);
    if (b) PatchHelper::ReportCoverPatchSuccess(false);
    ChangeState<F_EnterGame>(fsm);
}

bool F_CoverPatchInfo::CoverCorePatchManifest(PatchCoverCommit& commit) {
    const auto manager = Manager();
    const int s = VersionOf(manager->CorePatchManifest);
    const int t = VersionOf(manager->TempCorePatchManifest);
    if (s >= t) return false;
    CLog::Log(LogTAG::Patch, "PatchSystem:Temp目录的版本比沙盒的版本大 执行替换逻辑:" + std::to_string(t) +
                                 ">" + std::to_string(s));
    manager->CorePatchManifest = manager->TempCorePatchManifest;
    commit.Replace(PatchDefine::CoreMainfestFile, manager->TempCorePatchTxt);
    if (!manager->PatchCache)
        manager->PatchCache = std::make_shared<Patch::PatchCache>(PatchDefine::Path_PatchCashe());
    if (manager->TempPatchCache) manager->PatchCache->AddRecords(manager->TempPatchCache->DicPatchInfo());
    commit.Replace(PatchDefine::PatchCache, manager->PatchCache->ToJson());
    return true;
}

bool F_CoverPatchInfo::CoverCommonPatchManifest(PatchCoverCommit& commit) {
    const auto manager = Manager();
    if (VersionOf(manager->CommonMainfest) >= VersionOf(manager->TempCommonMainfest)) return false;
    CLog::Log(LogTAG::Patch, "PatchSystem:Temp目录的版本比沙盒的版本大 执行替换逻辑");
    manager->CommonMainfest = manager->TempCommonMainfest;
    commit.Replace(PatchDefine::CommonMainfestFile, manager->TempCommonPatchTxt);
    return true;
}

void F_CoverPatchInfo::ClearPatchCashe(PatchCoverCommit& commit) {
    const auto manager = Manager();
    const auto& core = manager->CorePatchManifest;
    const auto& common = manager->CommonMainfest;
    const auto& cache = manager->PatchCache;
    if (!core || !common || !cache) {
        CLog::Warning("PatchSystem:清单文件不全，不进行资源优化");
        return;
    }
    std::vector<PatchElement> drop;
    for (const auto& record : cache->DicPatchInfo())
        if (!core->ContainsByMD5(record) && !common->ContainsByMD5(record)) drop.push_back(record);
    if (drop.empty()) return;
    cache->RemoveRecords(drop);
    // A file stays while a remaining record or a current manifest entry names it: two packages of one
    // content share a stored name, and a package's new version may be stored under its old name.
    std::set<std::string, std::less<>> named;
    for (const auto* manifest : {core.get(), common.get()})
        for (const auto entry : manifest->DicPatchInfo()) named.emplace(entry.ObfuscatorName);
    std::set<std::string, std::less<>> deleted;
    for (const auto& record : drop) {
        if (named.contains(record.ObfuscatorName) || cache->NamesFile(record.ObfuscatorName)) continue;
        if (!PatchDefine::PackagePath(record.ObfuscatorName)) continue;  // refused with its line
        if (deleted.insert(record.ObfuscatorName).second) commit.Delete(record.ObfuscatorName);
    }
    commit.Replace(PatchDefine::PatchCache, cache->ToJson());
}

}  // namespace CommonGameModule::Patch
