// The base of every patch state: the machine it belongs to, the enter and leave lines, the download side's
// failure exit, and web requests whose callbacks reach the state only while it is still current.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/fsm/fsm_state.h"
#include "framework/fsm/i_fsm.h"
#include "framework/manifest/patch_manifest.h"
#include "framework/net/web_request_manager.h"
#include "patch/error_code.h"
#include "patch/frame_share.h"

namespace CommonGameModule::Patch {

class PatchManager;

class FsmBase : public GameFramework::FsmState<PatchManager>, public std::enable_shared_from_this<FsmBase> {
public:
    using FsmPtr = std::shared_ptr<GameFramework::IFsm<PatchManager>>;
    using WebRequestArgs = GameFramework::GameFrameworkEventArgs;

    // The download side's only exit that records a result: reports it (activity_success for IgnorePatch,
    // which counts as success; activity_fail for a real failure), stores it as the owner's DownPatchResult
    // and changes to F_DownPatchOver.
    void UpdatePatchFail(ErrorCode errorCode);
    // The sandbox core manifest (M + "Mainfest.fest") into the owner's CorePatchManifest when not empty.
    void ReadCoreMainfestFile();
    // The manifest of an enciphered sandbox file and its text; null (and no text) for a missing or empty
    // file. A file that cannot be read or parsed warns naming it and counts as absent; a staged one is
    // disposable and is deleted too, so the run fetches it again.
    static std::shared_ptr<GameFramework::PatchManifest> ReadManifestFile(const std::string& path,
                                                                          std::string& text, bool staged);

protected:
    FsmBase() = default;

    void OnInit(const FsmPtr& fsm) override;
    // Logs "Enter '<full state name>' procedure." (tag Fsm, colour 4688BC).
    void OnEnter(const FsmPtr& fsm) override;
    // Logs "Leave '<full state name>' procedure.".
    void OnLeave(const FsmPtr& fsm, bool isShutdown) override;

    // The owning manager, held by the state for as long as the state lives: a machine's states keep their
    // manager alive while a run waits for the network, as the launcher keeps no reference of its own.
    const std::shared_ptr<PatchManager>& Manager() const { return m_Manager; }
    // The machine, or null once it is gone.
    FsmPtr Machine() const { return m_ProcedureOwner.lock(); }
    // The wall clock in seconds, for a frame's share of work: real time whatever clock the frames run on.
    static double RealSeconds() { return FrameShare::Now(); }

    // Starts a web request. Its callback runs method only while this state is the current state of its
    // live machine (a machine destroyed or moved on meanwhile ignores the answer), through RunStep.
    template <class S>
    void SendWebRequest(const std::string& uri, void (S::*method)(int, const WebRequestArgs&)) {
        std::weak_ptr<FsmBase> weakState = weak_from_this();
        std::weak_ptr<GameFramework::IFsm<PatchManager>> weakMachine = m_ProcedureOwner;
        GameFramework::WebRequestManager::Instance()->AddWebRequest(
            uri, [weakState, weakMachine, method](int code, const WebRequestArgs& e) {
                const auto state = weakState.lock();
                const auto machine = weakMachine.lock();
                if (!state || !machine || machine->IsDestroyed() ||
                    machine->CurrentState().get() != state.get())
                    return;
                state->RunStep([&] { (static_cast<S*>(state.get())->*method)(code, e); });
            });
    }

    // A request's failure as "<message><uri>", logged as "PatchSystem:<message><uri>"; nothing for any other
    // answer.
    static std::optional<std::string> LoggedFailure(int code, const WebRequestArgs& eventArgs);
    // The body of a successful answer; null for a failure or a progress report.
    static const std::string* ResponseBytes(int code, const WebRequestArgs& eventArgs);

    // Runs work of this state that no machine call encloses (a request's callback). Anything it throws
    // ends the run through the manager, with one completion event, instead of leaving it waiting.
    void RunStep(const std::function<void()>& step);

    // The machine the state belongs to, stored by OnInit.
    std::weak_ptr<GameFramework::IFsm<PatchManager>> m_ProcedureOwner;

private:
    std::shared_ptr<PatchManager> m_Manager;
};

}  // namespace CommonGameModule::Patch
