// The cover step (for now: straight on to F_EnterGame).
#include "patch/f_cover_patch_info.h"

#include "patch/f_enter_game.h"

namespace CommonGameModule::Patch {

void F_CoverPatchInfo::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    ChangeState<F_EnterGame>(fsm);
}

}  // namespace CommonGameModule::Patch
