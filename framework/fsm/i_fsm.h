// The interface of a state machine over an owner of type T, as states and callers see it.
#pragma once
#include <any>
#include <concepts>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/full_type_name.h"
#include "framework/fsm/variable.h"

namespace GameFramework {

template <class T>
class FsmState;

template <class T>
class IFsm {
public:
    virtual ~IFsm() = default;

    virtual const std::string& Name() const = 0;
    virtual const std::string& FullName() const = 0;
    // The machine holds its owner weakly (see Fsm); null once the owner is gone.
    virtual std::shared_ptr<T> Owner() const = 0;
    virtual int FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual std::shared_ptr<FsmState<T>> CurrentState() const = 0;
    virtual float CurrentStateTime() const = 0;

    // A state type is given by its class or by the class's full name.
    template <class S>
    requires HasFullTypeName<S>
    void Start() { Start(std::string_view(S::kFullTypeName)); }
    virtual void Start(std::string_view stateType) = 0;

    template <class S>
    requires HasFullTypeName<S>
    bool HasState() const { return HasState(std::string_view(S::kFullTypeName)); }
    virtual bool HasState(std::string_view stateType) const = 0;

    template <class S>
    requires HasFullTypeName<S> std::shared_ptr<S> GetState()
    const { return std::dynamic_pointer_cast<S>(GetState(std::string_view(S::kFullTypeName))); }
    virtual std::shared_ptr<FsmState<T>> GetState(std::string_view stateType) const = 0;

    virtual void FireEvent(const std::any& sender, int eventId) = 0;
    virtual void FireEvent(const std::any& sender, int eventId, const std::any& userData) = 0;

    virtual bool HasData(std::string_view name) const = 0;
    virtual std::shared_ptr<Variable> GetData(std::string_view name) const = 0;
    // Null when the name is unknown or holds another kind of variable.
    template <std::derived_from<Variable> V>
    std::shared_ptr<V> GetData(std::string_view name) const {
        return std::dynamic_pointer_cast<V>(GetData(name));
    }
    virtual void SetData(std::string_view name, std::shared_ptr<Variable> data) = 0;
    template <std::derived_from<Variable> V>
    void SetData(std::string_view name, std::shared_ptr<V> data) {
        SetData(name, std::shared_ptr<Variable>(std::move(data)));
    }
    template <std::derived_from<Variable> V>
    void SetData(std::string_view name, V data) {
        SetData(name, std::shared_ptr<Variable>(std::make_shared<V>(std::move(data))));
    }
    virtual bool RemoveData(std::string_view name) = 0;

protected:
    friend class FsmState<T>;
    // Reached through FsmState::ChangeState only.
    virtual void ChangeState(std::string_view stateType) = 0;
};

}  // namespace GameFramework
