// The last state of every run: decides its outcome, installs the manager as the resources module's
// package-location service, has the game's package manifest reloaded through it, and ends the run
// through the manager's ExecuteUpdateOver.
#pragma once
#include <cstddef>
#include <memory>

#include "engine/core/routine.h"
#include "patch/frame_share.h"
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_EnterGame final : public FsmBase {
public:
    HGAME_FSM_STATE(F_EnterGame, "CommonGameModule.Patch.F_EnterGame")

    // A bound of the check's own on the real time a frame gives it, within the run's share of it
    // (FrameShare), which alone bounds it by default; at least one piece of EntriesAPiece entries a frame.
    static inline double AnswerSecondsPerFrame = 1.0;
    static inline std::size_t EntriesAPiece = 256;

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    // Runs on the framework's UpdateManager: checks that local files answer the core manifest, a share of
    // a frame at a time (a manifest of tens of thousands of entries asks as many files), reloads the
    // game's manifest, waits for it, then ends with code 1. A run whose machines were torn down meanwhile
    // ends silently.
    static Engine::Routine Conclude(std::shared_ptr<PatchManager> manager);
};

}  // namespace CommonGameModule::Patch
