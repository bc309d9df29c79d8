// The core package download (for now: on to the common step).
#include "patch/f_down_patch_res.h"

#include "patch/f_get_remote_common_patch.h"

namespace CommonGameModule::Patch {

void F_DownPatchRes::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    ChangeState<F_GetRemoteCommonPatch>(fsm);
}

}  // namespace CommonGameModule::Patch
