// The state that downloads and verifies the changed core packages into the package folder.
//
// Until the download step is built here it only hands on to the common step, as a run with nothing to
// download does, so that the machines and whole runs stand.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_DownPatchRes final : public FsmBase {
public:
    HGAME_FSM_STATE(F_DownPatchRes, "CommonGameModule.Patch.F_DownPatchRes")

protected:
    void OnEnter(const FsmPtr& fsm) override;
};

}  // namespace CommonGameModule::Patch
