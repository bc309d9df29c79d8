// The state machine over an owner of type T: its states by full class name, the current state, a
// blackboard of named values, and the calls of the states' hooks in their fixed order.
#pragma once
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/core/full_type_name.h"
#include "framework/core/game_framework_exception.h"
#include "framework/fsm/fsm_base.h"
#include "framework/fsm/fsm_state.h"
#include "framework/fsm/i_fsm.h"
#include "framework/fsm/variable.h"

namespace GameFramework::Fsm {

// Lifetimes: a machine is a shared object; every hook call holds the machine, the state it runs and the
// owner, so a hook may destroy its own machine (or drop the last reference to the owner) and return safely.
// The owner is held weakly: a machine never keeps its owner alive and the owner may hold its machines
// without a cycle; Owner() is null only once the owner is gone.
template <class T>
class Fsm final : public FsmBase, public IFsm<T> {
    static_assert(HasFullTypeName<T>, "an owner type declares its full name with HGAME_FULL_TYPE_NAME");
    struct Key {};

public:
    using StatePtr = std::shared_ptr<FsmState<T>>;
    using FsmPtr = std::shared_ptr<IFsm<T>>;

    // Builds a machine and calls each state's OnInit in array order as it is added.
    static std::shared_ptr<Fsm> Create(std::string_view name, const std::shared_ptr<T>& owner,
                                       const std::vector<StatePtr>& states) {
        if (!owner) throw GameFrameworkException("FSM owner is invalid.");
        if (states.empty()) throw GameFrameworkException("FSM states is invalid.");
        auto fsm = std::make_shared<Fsm>(Key{}, std::string(name), owner);
        const FsmPtr self = fsm;
        for (const auto& state : states) {
            if (!state) throw GameFrameworkException("FSM states is invalid.");
            const std::string key = state->StateFullName();
            const FsmState<T>& object = *state;
            if (typeid(object) != state->StateNameClass())
                throw GameFrameworkException("FSM '" + fsm->m_FullName + "' state '" + key +
                                             "' is used by a class that does not declare its own full name.");
            if (fsm->FindState(key))
                throw GameFrameworkException("FSM '" + fsm->m_FullName + "' state '" + key +
                                             "' is already exist.");
            fsm->m_States.emplace_back(key, state);
            state->OnInit(self);
        }
        return fsm;
    }

    Fsm(Key, std::string name, const std::shared_ptr<T>& owner)
        : m_Name(std::move(name)), m_FullName(FsmFullName(T::kFullTypeName, m_Name)), m_Owner(owner) {}

    using IFsm<T>::Start;
    using IFsm<T>::HasState;
    using IFsm<T>::GetState;
    using IFsm<T>::GetData;
    using IFsm<T>::SetData;

    const std::string& Name() const override { return m_Name; }
    const std::string& FullName() const override { return m_FullName; }
    const char* OwnerType() const override { return T::kFullTypeName; }
    std::shared_ptr<T> Owner() const override { return m_Owner.lock(); }
    int FsmStateCount() const override { return static_cast<int>(m_States.size()); }
    bool IsRunning() const override { return m_CurrentState != nullptr; }
    bool IsDestroyed() const override { return m_IsDestroyed; }
    StatePtr CurrentState() const override { return m_CurrentState; }
    std::optional<std::string> CurrentStateName() const override {
        if (!m_CurrentState) return std::nullopt;
        return std::string(m_CurrentState->StateFullName());
    }
    float CurrentStateTime() const override { return m_CurrentStateTime; }

    void Start(std::string_view stateType) override {
        if (IsRunning()) throw GameFrameworkException("FSM is running, can not start again.");
        StatePtr state = FindState(stateType);
        if (!state)
            throw GameFrameworkException("FSM '" + m_FullName + "' can not start state '" +
                                         std::string(stateType) + "' which is not exist.");
        const Hold hold(*this);
        m_CurrentStateTime = 0;
        m_CurrentState = state;
        state->OnEnter(hold.fsm);
    }

    bool HasState(std::string_view stateType) const override { return FindState(stateType) != nullptr; }
    StatePtr GetState(std::string_view stateType) const override { return FindState(stateType); }

    void FireEvent(const std::any& sender, int eventId) override { FireEvent(sender, eventId, std::any()); }
    void FireEvent(const std::any& sender, int eventId, const std::any& userData) override {
        if (!m_CurrentState) throw GameFrameworkException("Current state is invalid.");
        const Hold hold(*this);
        StatePtr state = m_CurrentState;
        state->OnEvent(hold.fsm, sender, eventId, userData);
    }

    bool HasData(std::string_view name) const override {
        CheckDataName(name);
        return m_Datas.find(name) != m_Datas.end();
    }
    std::shared_ptr<Variable> GetData(std::string_view name) const override {
        CheckDataName(name);
        auto it = m_Datas.find(name);
        return it == m_Datas.end() ? nullptr : it->second;
    }
    void SetData(std::string_view name, std::shared_ptr<Variable> data) override {
        CheckDataName(name);
        m_Datas.insert_or_assign(std::string(name), std::move(data));
    }
    bool RemoveData(std::string_view name) override {
        CheckDataName(name);
        auto it = m_Datas.find(name);
        if (it == m_Datas.end()) return false;
        m_Datas.erase(it);
        return true;
    }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        if (!m_CurrentState) return;
        const Hold hold(*this);
        StatePtr state = m_CurrentState;
        m_CurrentStateTime += elapseSeconds;
        state->OnUpdate(hold.fsm, elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override {
        // A hook of this shutdown may ask for it again (DestroyFsm from OnLeave or OnDestroy): once is
        // enough.
        if (m_IsDestroyed || m_ShuttingDown) return;
        const Hold hold(*this);
        m_ShuttingDown = true;
        try {
            if (m_CurrentState) {
                StatePtr current = m_CurrentState;
                current->OnLeave(hold.fsm, true);
                m_CurrentState = nullptr;
                m_CurrentStateTime = 0;
            }
            const auto states = m_States;
            for (const auto& entry : states) entry.second->OnDestroy(hold.fsm);
        } catch (...) {
            m_ShuttingDown = false;
            throw;
        }
        m_States.clear();
        m_Datas.clear();
        m_IsDestroyed = true;
        m_ShuttingDown = false;
    }

protected:
    void ChangeState(std::string_view stateType) override {
        if (!m_CurrentState) throw GameFrameworkException("Current state is invalid.");
        StatePtr target = FindState(stateType);
        if (!target)
            throw GameFrameworkException("FSM '" + m_FullName + "' can not change state to '" +
                                         std::string(stateType) + "' which is not exist.");
        const Hold hold(*this);
        StatePtr current = m_CurrentState;
        current->OnLeave(hold.fsm, false);
        // A machine destroyed by the leaving state stays destroyed: its states were already destroyed.
        if (m_IsDestroyed || m_ShuttingDown) return;
        m_CurrentStateTime = 0;
        m_CurrentState = target;
        target->OnEnter(hold.fsm);
    }

private:
    // What a hook call keeps alive while it runs.
    struct Hold {
        explicit Hold(Fsm& machine)
            : fsm(std::static_pointer_cast<Fsm>(machine.shared_from_this())), owner(machine.m_Owner.lock()) {}
        FsmPtr fsm;
        std::shared_ptr<T> owner;
    };

    StatePtr FindState(std::string_view key) const {
        for (const auto& entry : m_States)
            if (entry.first == key) return entry.second;
        return nullptr;
    }
    static void CheckDataName(std::string_view name) {
        if (name.empty()) throw GameFrameworkException("Data name is invalid.");
    }

    std::string m_Name;
    std::string m_FullName;
    std::weak_ptr<T> m_Owner;
    // In the order the states were added (their OnDestroy order); few enough for a linear search.
    std::vector<std::pair<std::string, StatePtr>> m_States;
    std::map<std::string, std::shared_ptr<Variable>, std::less<>> m_Datas;
    StatePtr m_CurrentState;
    float m_CurrentStateTime = 0;
    bool m_IsDestroyed = false;
    bool m_ShuttingDown = false;
};

}  // namespace GameFramework::Fsm
