// One patch run: its two state machines (cover and download), the manifests and caches the states load
// and change, the run's result codes and remote version record, and the completion event the launcher
// waits for.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/full_type_name.h"
#include "framework/fsm/fsm_manager.h"
#include "framework/fsm/i_fsm.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/resources/i_bundle_services.h"
#include "framework/sdk/team_type.h"
#include "patch/app_version_info.h"
#include "patch/down_patch_info.h"
#include "patch/error_code.h"
#include "patch/patch_cache.h"
#include "patch/patch_event.h"
#include "patch/patch_process.h"
#include "patch/patch_update_event_args.h"

namespace CommonGameModule::Patch {

// Lifetimes: a machine's states hold the manager, so a run that waits for the network keeps its manager
// alive without any reference from the caller; the manager holds its machines and the state-machine module
// weakly. Every operation that can end the run holds the manager while it runs, so a completion handler
// may drop the last reference (or build the next manager) safely.
// After a successful run the manager is the resources module's package-location service: it answers
// from the app manifest, the sandbox core and common manifests and the main cache.
//
// The machines run in this order (they are created with the common manifest state before the download):
//   download (V2): F_ReadLocalPatchInfo -> F_RemoteVersion -> F_GetRemoteCorePatch -> F_DownPatchRes
//                  -> F_GetRemoteCommonPatch -> F_DownPatchOver -> DownOver
//                  (an up-to-date, locally answered core skips to F_GetRemoteCommonPatch; a failure goes
//                  to F_DownPatchOver through UpdatePatchFail)
//   cover:         [F_ReadLocalPatchInfo (V1)] -> F_CoverPatchInfo -> F_EnterGame -> ExecuteUpdateOver
//   DownOver starts the cover machine in V2, or ends a failed run with code 0; V1 starts at the cover.
class PatchManager : public std::enable_shared_from_this<PatchManager>,
                     public GameFramework::IBundleServices {
    struct Key {};

public:
    HGAME_FULL_TYPE_NAME(PatchManager, "CommonGameModule.Patch.PatchManager")
    // Both contain the full-width colon (U+FF1A); every manager uses the same two names.
    static constexpr const char* kCoverPatchFsmName = "PatchSystem：PatchManagerCoverPatch";
    static constexpr const char* kDownPatchFsmName = "PatchSystem：PatchManagerPatchFsm";
    using FsmPtr = std::shared_ptr<GameFramework::IFsm<PatchManager>>;

    // The manager of a team's content root (the SDK bridge's GetGameNewCDNDomainByTeam). Throws
    // GameFrameworkException "FSM manager is invalid." without a state-machine module, and the module's
    // "Already exist FSM '...'." while another manager's machines are registered (then nothing of this
    // manager stays registered).
    static std::shared_ptr<PatchManager> Create(GameFramework::TeamType teamType,
                                                Patch::PatchProcess patchProcess);
    // The manager of a LAN test server's base URL.
    static std::shared_ptr<PatchManager> Create(const std::string& BaseUrl, Patch::PatchProcess patchProcess);
    explicit PatchManager(Key) {}
    PatchManager(const PatchManager&) = delete;
    PatchManager& operator=(const PatchManager&) = delete;

    // The server's version record: the empty record until F_RemoteVersion reads one.
    AppVersionInfo RemoteVersion;
    // Main cache of verified packages ("PatchCache.Cache").
    std::shared_ptr<Patch::PatchCache> PatchCache;
    // The packages shipped inside the app ("ABFiles.txt" of the streaming assets).
    std::shared_ptr<GameFramework::PatchManifest> AppPatchManifest;
    // Sandbox core ("Mainfest.fest") and common ("Common.fest") manifests.
    std::shared_ptr<GameFramework::PatchManifest> CorePatchManifest;
    std::shared_ptr<GameFramework::PatchManifest> CommonMainfest;
    // Verified packages not covered yet ("Temp/PatchCache.Cache").
    std::shared_ptr<Patch::PatchCache> TempPatchCache;
    // The staged core manifest and the text written to the sandbox when it is covered.
    std::shared_ptr<GameFramework::PatchManifest> TempCorePatchManifest;
    std::string TempCorePatchTxt;
    std::shared_ptr<GameFramework::PatchManifest> TempCommonMainfest;
    std::string TempCommonPatchTxt;
    // Result of the local-read and cover side, and of the download side.
    ErrorCode CoverPatchResult = ErrorCode::None;
    ErrorCode DownPatchResult = ErrorCode::None;
    // Set when the core download ended with packages missing or unverified: the run then covers nothing
    // and ends with code 0, and the verified packages stay in the temp cache for the next run.
    bool CoreDownloadFailed = false;
    // The running download's progress record.
    std::shared_ptr<DownPatchInfo> DownInfo;
    Patch::PatchProcess PatchProcess = Patch::PatchProcess::V2;

    PatchEvent<PatchUpdateStartEventArgs> PatchUpdateStartEventHandler;
    // Raised once per run with Code 1 (success) or 0 (failure) and this manager as sender.
    PatchEvent<CoverPatchOverEventArgs> PatchUpdateOverEventHandler;

    // Starts the download machine (V2: at F_ReadLocalPatchInfo, V1: at F_RemoteVersion) unless it runs.
    void StartBackDownPatch();
    // Starts the cover machine (V2: at F_CoverPatchInfo, V1: at F_ReadLocalPatchInfo) unless it runs.
    void CoverPatch();
    // The end of the download machine (F_DownPatchOver): destroys it; in V2 ends a failed run
    // (DownPatchResult 2 or more) with code 0, or goes on to cover.
    void DownOver();
    // The end of the run (F_EnterGame): the completion event, then this manager's cover machine is
    // destroyed, then ClearTmpData.
    void ExecuteUpdateOver(int Code);
    // Deletes the loaded temp cache's file and drops the staged data from memory (the staged manifest files
    // stay).
    void ClearTmpData();
    // Destroys this manager's cover machine, then its download machine; a newer manager's machines of the
    // same names are left alone.
    void DestroyAllFsm();
    void ExecuteUpdateStartEvent();

    // The package-location service. Names are lower-cased (GetAssetBundleInfo keeps the game's own
    // manifest name as it is); a package counts as cached only under its manifest entry's exact MD5.
    bool CheckContentIntegrity(const std::string& bundleName) override;
    GameFramework::BundleAssetInfo GetAssetBundleInfo(const std::string& bundleName) override;
    GameFramework::RawAssetInfo GetRawAssetInfo(const std::string& assetName) override;
    // True exactly when GetAssetBundleInfo of the lower-cased name answers with a local file.
    bool CheckHaveLocalAsset(const std::string& bundleName) override;

    // Whether a local file answers the core manifest entry: the main cache's record with its own file, or
    // the app's copy (the same MD5, or a version at least the entry's, which is never fetched).
    // Asked of the package folder held open for many entries.
    bool AnsweredLocally(const GameFramework::PatchElementView& entry, const PackageFolder& folder) const;
    // Whether every entry of the sandbox core manifest is answered locally (true without one); warns
    // naming the first package that is not. Asks the cache and the package folder, never hashes.
    bool CoreManifestAnswered() const;
    // The same over entries [first, last) of manifest, so that a large one is checked a piece at a time.
    bool AnswersCoreEntries(const GameFramework::PatchManifest& manifest, std::size_t first,
                            std::size_t last) const;

    // A package the game refused to use (its code's signature did not verify): every main-cache record
    // stored under its file and the file itself go, so the next run fetches it again or the app's copy
    // answers. A cache that cannot be saved is logged; its records are gone from memory all the same.
    void DiscardPackage(const std::string& bundleName);

    // This manager's machines, null once destroyed.
    FsmPtr CoverPatchFsm() const;
    FsmPtr DownPatchFsm() const;

    // F_ReadLocalPatchInfo of a V2 run could not read. Its machine holds no F_EnterGame, so the run ends as
    // a failed V2 download does: the download machine is destroyed, then the completion event with code 0;
    // the cover machine never runs and the staged data stays for the next run.
    void EndRunAfterLocalReadFailure();
    // An error escaped a state's work (in state where): the run ends with code 0 and this manager's machines
    // are destroyed; a V1 manager's background download just ends. The staged data and the temp cache stay,
    // so the next run resumes.
    void AbortRun(const FsmPtr& machine, std::string_view where, std::string_view error);

private:
    // GetAssetBundleInfo's answer; logs only when loud.
    GameFramework::BundleAssetInfo LocateBundle(const std::string& name, bool loud) const;
    GameFramework::BundleAssetInfo LocateCommonBundle(const std::string& name,
                                                      const GameFramework::PatchElementView& entry,
                                                      bool loud) const;
    // The main cache's record of a manifest entry (by its MD5, with the entry's own file present), or null.
    const PatchElement* CachedRecord(const GameFramework::PatchElementView& entry) const;
    bool _CheckContentIntegrity(const std::string& bundleName);
    bool CheckContentIntegrity(const std::string& fileName, const std::string& md5);
    void CacheDownloadPatchFile(const std::string& bundleName);

    void InitPatchManager(const std::string& BaseUrl, Patch::PatchProcess patchProcess);
    // Raises the completion event unless this run has raised it already.
    void RaiseUpdateOver(int Code);
    // Starts a machine at a state; an error of the states it runs ends the run. A machine that is gone or
    // lacks the state is refused with the state-machine module's text.
    void StartFsm(const std::weak_ptr<GameFramework::IFsm<PatchManager>>& machine, const char* name,
                  std::string_view state);
    void DestroyOwn(const std::weak_ptr<GameFramework::IFsm<PatchManager>>& machine);
    void DropStagedData();

    std::weak_ptr<GameFramework::FsmManager> m_FsmManager;
    std::weak_ptr<GameFramework::IFsm<PatchManager>> m_CoverPatchFsm;
    std::weak_ptr<GameFramework::IFsm<PatchManager>> m_DownPatchFsm;
    bool m_UpdateOverRaised = false;
};

}  // namespace CommonGameModule::Patch
