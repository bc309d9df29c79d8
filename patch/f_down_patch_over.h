// The last state of the download machine: ends it through the manager's DownOver.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_DownPatchOver final : public FsmBase {
public:
    HGAME_FSM_STATE(F_DownPatchOver, "CommonGameModule.Patch.F_DownPatchOver")

protected:
    void OnEnter(const FsmPtr& fsm) override;
};

}  // namespace CommonGameModule::Patch
