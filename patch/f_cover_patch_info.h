// The state that covers what is staged (newer staged manifests become the sandbox ones, verified core
// packages move into the main cache, packages no manifest names any more are pruned), then enters the game.
//
// Until the cover step is built here it only changes to F_EnterGame, as a run with nothing staged does.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_CoverPatchInfo final : public FsmBase {
public:
    HGAME_FSM_STATE(F_CoverPatchInfo, "CommonGameModule.Patch.F_CoverPatchInfo")

protected:
    void OnEnter(const FsmPtr& fsm) override;
};

}  // namespace CommonGameModule::Patch
