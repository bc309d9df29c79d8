// The base of every state machine whatever its owner type: what the manager needs to keep and tick it.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace GameFramework::Fsm {

class FsmBase : public std::enable_shared_from_this<FsmBase> {
public:
    virtual ~FsmBase() = default;

    // "" when created without a name.
    virtual const std::string& Name() const = 0;
    virtual const std::string& FullName() const = 0;
    // The owner type's full name.
    virtual const char* OwnerType() const = 0;
    virtual int FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    // The current state's full class name, absent when not running.
    virtual std::optional<std::string> CurrentStateName() const = 0;
    virtual float CurrentStateTime() const = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    // Leaves the current state, destroys every state and empties the machine (used by the manager).
    virtual void Shutdown() = 0;
};

// The key of a machine: the owner type's full name, then "." and the name unless the name is empty.
inline std::string FsmFullName(std::string_view ownerType, std::string_view name) {
    std::string out(ownerType);
    if (!name.empty()) {
        out += '.';
        out += name;
    }
    return out;
}

}  // namespace GameFramework::Fsm
