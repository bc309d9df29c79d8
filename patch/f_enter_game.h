// The last state of every run: decides its outcome and ends it through the manager's ExecuteUpdateOver.
//
// Until the enter step is built here (installing the manager as the package-location service and
// reloading the game's package manifest first) it ends the run at once: code 0 after an earlier failure
// or with neither a core nor a common manifest, else code 1.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_EnterGame final : public FsmBase {
public:
    HGAME_FSM_STATE(F_EnterGame, "CommonGameModule.Patch.F_EnterGame")

protected:
    void OnEnter(const FsmPtr& fsm) override;
};

}  // namespace CommonGameModule::Patch
