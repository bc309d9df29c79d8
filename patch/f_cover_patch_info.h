// The state that covers what is staged (newer staged manifests become the sandbox ones, verified core
// packages move into the main cache, packages no manifest names any more are pruned), then enters the game.
// Everything it writes goes through one PatchCoverCommit, so the sandbox holds the old set or the new one.
#pragma once
#include <cstddef>
#include <memory>

#include "engine/core/routine.h"
#include "framework/manifest/patch_manifest.h"
#include "patch/frame_share.h"
#include "patch/fsm_base.h"
#include "patch/patch_cache.h"
#include "patch/patch_cover_commit.h"

namespace CommonGameModule::Patch {

class F_CoverPatchInfo final : public FsmBase {
public:
    HGAME_FSM_STATE(F_CoverPatchInfo, "CommonGameModule.Patch.F_CoverPatchInfo")
    F_CoverPatchInfo();
    ~F_CoverPatchInfo() override;

    // A bound of the cover's own on the real time a frame gives its pieces, within the run's share of it
    // (FrameShare), which alone bounds them by default; with 0, one piece a frame.
    static inline double CoverSecondsPerFrame = 1.0;
    // A piece's bounds, each a few milliseconds at most at 50,000 records: the temp cache's
    // records moved into the main cache, manifest entries or records looked at by the pruning, records
    // written into the cache's text.
    static constexpr std::size_t kRecordsAPiece = 512;
    static constexpr std::size_t kPrunedAPiece = 4096;
    static constexpr std::size_t kTextRecordsAPiece = 2048;

protected:
    void OnEnter(const FsmPtr& fsm) override;
    void OnLeave(const FsmPtr& fsm, bool isShutdown) override;

private:
    bool CoverCorePatchManifest(PatchCoverCommit& commit);
    bool CoverCommonPatchManifest(PatchCoverCommit& commit);
    // A piece of dropping the cache records no current manifest names (and naming the files they leave
    // unused for deletion); true once the pruning is over.
    bool ClearPatchCashe(PatchCoverCommit& commit);
    // One piece of the cover: a piece of the records, of the pruning, of the cache's text, of a staged
    // file, of the commit record or of making it current. Returns false once the cover is over.
    bool CoverStep();
    // Whether a piece of the commit ended its step; one that waits for a sync ends the frame's pieces.
    bool Pieced(PatchCoverCommit::Piece piece);
    // Puts back what the cover had made current in memory when its commit did not happen.
    void Restore();
    static Engine::Routine CoverRoutine(std::weak_ptr<FsmBase> state);

    // The cover under way: pieces run while a frame's share lasts, so that no frame builds, enciphers and
    // syncs everything.
    enum class Stage { Records, Prune, CacheText, Staging, Commit, Apply, Over };
    Stage m_Stage = Stage::Over;
    std::unique_ptr<PatchCoverCommit> m_Commit;
    struct Pruning;
    std::unique_ptr<Pruning> m_Pruning;
    std::unique_ptr<PatchCache::JsonBuilder> m_Text;
    // A staged file waits for its sync between frames: no more pieces this frame.
    bool m_Waits = false;
    bool m_CacheChanged = false, m_Core = false, m_Common = false;
    std::shared_ptr<GameFramework::PatchManifest> m_OldCore, m_OldCommon;
};

}  // namespace CommonGameModule::Patch
