// The state that fetches the content server's version record and chooses between fetching the remote core
// manifest and going straight to the common one.
#pragma once
#include "patch/fsm_base.h"

namespace CommonGameModule::Patch {

class F_RemoteVersion final : public FsmBase {
public:
    HGAME_FSM_STATE(F_RemoteVersion, "CommonGameModule.Patch.F_RemoteVersion")

protected:
    void OnEnter(const FsmPtr& fsm) override;

private:
    enum class Next { NoRecord, CorePatch, CommonPatch };
    void OnVersionFile(int code, const WebRequestArgs& eventArgs);
    // Parses the record and keeps it with the core patch's URL; which step follows.
    Next StoreRecord(const std::string& text);
};

}  // namespace CommonGameModule::Patch
