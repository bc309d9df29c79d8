// The state that fetches the remote common manifest and stages it as "Temp/Common.fest" (its packages are
// fetched on demand later), then ends the download machine.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_GetRemoteCommonPatch final : public FsmBase {
public:
    HGAME_FSM_STATE(F_GetRemoteCommonPatch, "CommonGameModule.Patch.F_GetRemoteCommonPatch")

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    void OnCommonManifest(int code, const WebRequestArgs& eventArgs);
    void StoreCommonManifest(const std::string& text);
};

}  // namespace CommonGameModule::Patch
