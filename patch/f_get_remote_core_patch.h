// The state that fetches the remote core manifest into memory (its packages are downloaded next); any
// failure here goes on to the common step without a result code.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_GetRemoteCorePatch final : public FsmBase {
public:
    HGAME_FSM_STATE(F_GetRemoteCorePatch, "CommonGameModule.Patch.F_GetRemoteCorePatch")

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    void OnCoreManifest(int code, const WebRequestArgs& eventArgs);
};

}  // namespace CommonGameModule::Patch
