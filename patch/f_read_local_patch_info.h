// The state that loads everything a run knows locally: the app's own manifest, the sandbox and staged
// manifests and both patch caches. First state of the cover machine in V1 and of the download machine in V2.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_ReadLocalPatchInfo final : public FsmBase {
public:
    HGAME_FSM_STATE(F_ReadLocalPatchInfo, "CommonGameModule.Patch.F_ReadLocalPatchInfo")

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    void ReadStreamingABFile();
    void LoadStreamingABFile(int Result, const WebRequestArgs& eventArgs);
    void ReadCommonMainfest();
    void ReadTempCoreMainfestFile();
    void ReadTempCommonMainfest();
    // Records the failure and ends the run through F_EnterGame; the V2 download machine holds no
    // F_EnterGame, so there the manager ends the run through its cover machine.
    void Fail(ErrorCode code);
};

}  // namespace CommonGameModule::Patch
