// The base of a state: hooks the machine calls, state changes, and per-state event handlers.
#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "framework/core/full_type_name.h"
#include "framework/core/game_framework_exception.h"
#include "framework/fsm/fsm_event_handler.h"
#include "framework/fsm/i_fsm.h"

namespace GameFramework {

namespace Fsm {
template <class T>
class Fsm;
}

// Declares a state class's full name, the key of the state in its machine, in one line:
//   HGAME_FSM_STATE(F_RemoteVersion, "CommonGameModule.Patch.F_RemoteVersion")
// A state class without it is abstract and cannot be created.
#define HGAME_FSM_STATE(Class, FullName)                                 \
    HGAME_FULL_TYPE_NAME(Class, FullName)                                \
    const char* StateFullName() const override { return kFullTypeName; } \
    const std::type_info& StateNameClass() const override { return typeid(Class); }

template <class T>
class FsmState {
public:
    using FsmPtr = std::shared_ptr<IFsm<T>>;

    virtual ~FsmState() = default;
    FsmState(const FsmState&) = delete;
    FsmState& operator=(const FsmState&) = delete;

    // Written by HGAME_FSM_STATE: the key of the state and the class that declared it (a class derived
    // from a state without declaring its own name is refused when a machine is built).
    virtual const char* StateFullName() const = 0;
    virtual const std::type_info& StateNameClass() const = 0;

protected:
    FsmState() = default;

    // Derived states call the base first.
    virtual void OnInit(const FsmPtr& fsm) { (void)fsm; }
    virtual void OnEnter(const FsmPtr& fsm) { (void)fsm; }
    virtual void OnUpdate(const FsmPtr& fsm, float elapseSeconds, float realElapseSeconds) {
        (void)fsm;
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    virtual void OnLeave(const FsmPtr& fsm, bool isShutdown) {
        (void)fsm;
        (void)isShutdown;
    }
    virtual void OnDestroy(const FsmPtr& fsm) {
        (void)fsm;
        m_EventHandlers.clear();
    }

    template <class S>
    requires HasFullTypeName<S>
    void ChangeState(const FsmPtr& fsm) { ChangeState(fsm, std::string_view(S::kFullTypeName)); }
    void ChangeState(const FsmPtr& fsm, std::string_view stateType) {
        if (!fsm) throw GameFrameworkException("FSM is invalid.");
        fsm->ChangeState(stateType);
    }

    void SubscribeEvent(int eventId, FsmEventHandler<T> handler) {
        if (!handler) throw GameFrameworkException("Event handler is invalid.");
        m_EventHandlers[eventId].push_back(std::move(handler));
    }
    // Removes the last registration of the handler.
    void UnsubscribeEvent(int eventId, const FsmEventHandler<T>& handler) {
        if (!handler) throw GameFrameworkException("Event handler is invalid.");
        RemoveLastRegistration(m_EventHandlers, eventId, handler);
    }

private:
    friend class Fsm::Fsm<T>;

    // The machine's entry for a fired event; a handler may (un)subscribe meanwhile, so a snapshot is called.
    void OnEvent(const FsmPtr& fsm, const std::any& sender, int eventId, const std::any& userData) {
        auto it = m_EventHandlers.find(eventId);
        if (it == m_EventHandlers.end()) return;
        const std::vector<FsmEventHandler<T>> handlers = it->second;
        for (const auto& handler : handlers)
            if (handler.Alive()) handler(fsm, sender, userData);
    }

    std::map<int, std::vector<FsmEventHandler<T>>> m_EventHandlers;
};

}  // namespace GameFramework
