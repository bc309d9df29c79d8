// The state that covers what is staged (newer staged manifests become the sandbox ones, verified core
// packages move into the main cache, packages no manifest names any more are pruned), then enters the game.
// Everything it writes goes through one PatchCoverCommit, so the sandbox holds the old set or the new one.
#pragma once
#include "patch/fsm_base.h"
#include "patch/patch_cover_commit.h"

namespace CommonGameModule::Patch {

class F_CoverPatchInfo final : public FsmBase {
public:
    HGAME_FSM_STATE(F_CoverPatchInfo, "CommonGameModule.Patch.F_CoverPatchInfo")

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    bool CoverCorePatchManifest(PatchCoverCommit& commit);
    bool CoverCommonPatchManifest(PatchCoverCommit& commit);
    void ClearPatchCashe(PatchCoverCommit& commit);
};

}  // namespace CommonGameModule::Patch
