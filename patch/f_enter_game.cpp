// The end of a run (for now without the package service and the manifest reload).
#include "patch/f_enter_game.h"

#include "patch/patch_manager.h"

namespace CommonGameModule::Patch {

void F_EnterGame::OnEnter(const FsmPtr& fsm) {
    FsmBase::OnEnter(fsm);
    const auto manager = Manager();
    if (manager->CoverPatchResult != ErrorCode::None) {
        manager->ExecuteUpdateOver(0);
        return;
    }
    if (!manager->CorePatchManifest && !manager->CommonMainfest) {
        manager->ExecuteUpdateOver(0);
        return;
    }
    manager->ExecuteUpdateOver(1);
}

}  // namespace CommonGameModule::Patch
