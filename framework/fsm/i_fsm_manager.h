// The interface of the state-machine module: machines keyed by owner type and name.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/full_type_name.h"
#include "framework/core/game_framework_exception.h"
#include "framework/fsm/fsm.h"
#include "framework/fsm/fsm_base.h"
#include "framework/fsm/i_fsm.h"

namespace GameFramework {

class IFsmManager {
public:
    virtual ~IFsmManager() = default;

    virtual int Count() const = 0;

    template <HasFullTypeName T>
    bool HasFsm() const {
        return HasFsm<T>("");
    }
    template <HasFullTypeName T>
    bool HasFsm(std::string_view name) const {
        return FindFsm(Fsm::FsmFullName(T::kFullTypeName, name)) != nullptr;
    }

    template <HasFullTypeName T>
    std::shared_ptr<IFsm<T>> GetFsm() const {
        return GetFsm<T>("");
    }
    template <HasFullTypeName T>
    std::shared_ptr<IFsm<T>> GetFsm(std::string_view name) const {
        return std::dynamic_pointer_cast<Fsm::Fsm<T>>(FindFsm(Fsm::FsmFullName(T::kFullTypeName, name)));
    }

    // Every machine, in creation order.
    virtual std::vector<std::shared_ptr<Fsm::FsmBase>> GetAllFsms() const = 0;

    template <HasFullTypeName T>
    std::shared_ptr<IFsm<T>> CreateFsm(const std::shared_ptr<T>& owner,
                                       const std::vector<std::shared_ptr<FsmState<T>>>& states) {
        return CreateFsm<T>("", owner, states);
    }
    template <HasFullTypeName T>
    std::shared_ptr<IFsm<T>> CreateFsm(std::string_view name, const std::shared_ptr<T>& owner,
                                       const std::vector<std::shared_ptr<FsmState<T>>>& states) {
        const std::string fullName = Fsm::FsmFullName(T::kFullTypeName, name);
        if (FindFsm(fullName)) throw GameFrameworkException("Already exist FSM '" + fullName + "'.");
        auto fsm = Fsm::Fsm<T>::Create(name, owner, states);
        AddFsm(fsm);
        return fsm;
    }

    template <HasFullTypeName T>
    bool DestroyFsm() {
        return DestroyFsm<T>("");
    }
    template <HasFullTypeName T>
    bool DestroyFsm(std::string_view name) {
        return DestroyFsmByFullName(Fsm::FsmFullName(T::kFullTypeName, name), nullptr);
    }
    // Destroys this very machine: a newer machine that took the same name is left alone.
    template <HasFullTypeName T>
    bool DestroyFsm(const std::shared_ptr<IFsm<T>>& fsm) {
        if (!fsm) throw GameFrameworkException("FSM is invalid.");
        auto machine = std::dynamic_pointer_cast<Fsm::Fsm<T>>(fsm);
        if (!machine) return false;
        return DestroyFsmByFullName(machine->FullName(), machine.get());
    }

protected:
    virtual std::shared_ptr<Fsm::FsmBase> FindFsm(std::string_view fullName) const = 0;
    virtual void AddFsm(std::shared_ptr<Fsm::FsmBase> fsm) = 0;
    // Shuts down and removes the machine of that full name, when it is `only` (or any when null).
    virtual bool DestroyFsmByFullName(std::string_view fullName, const Fsm::FsmBase* only) = 0;
};

}  // namespace GameFramework
