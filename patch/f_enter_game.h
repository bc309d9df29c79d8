// The last state of every run: decides its outcome, installs the manager as the resources module's
// package-location service, has the game's package manifest reloaded through it, and ends the run
// through the manager's ExecuteUpdateOver.
#pragma once
#include <memory>

#include "engine/core/routine.h"
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_EnterGame final : public FsmBase {
public:
    HGAME_FSM_STATE(F_EnterGame, "CommonGameModule.Patch.F_EnterGame")

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    // Runs on the framework's UpdateManager: reloads the manifest, waits for it, then ends with code 1.
    // A run whose machines were torn down meanwhile ends silently.
    static Engine::Routine LoadManifest(std::shared_ptr<PatchManager> manager);
};

}  // namespace CommonGameModule::Patch
