// The end of the download machine.
#include "patch/f_down_patch_over.h"

#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

void F_DownPatchOver::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    manager->DownOver();
}

}  // namespace CommonGameModule::Patch
