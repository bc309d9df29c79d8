// A named blackboard value of a state machine: one value of any type that can be read, replaced and reset.
#pragma once
#include <any>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "framework/core/game_framework_exception.h"

namespace GameFramework {

class Variable {
public:
    virtual ~Variable() = default;

    virtual const std::type_info& GetValueType() const = 0;
    virtual std::any GetValue() const = 0;
    // Throws when the value is not of the variable's type: a silent conversion would lose data.
    virtual void SetValue(const std::any& value) = 0;
    // Back to the type's default value.
    virtual void Reset() = 0;
};

// A variable holding a value of type V; the value is also a public field for typed access.
template <class V>
class GenericVariable : public Variable {
public:
    GenericVariable() = default;
    explicit GenericVariable(V value) : Value(std::move(value)) {}

    V Value{};

    const std::type_info& GetValueType() const override { return typeid(V); }
    std::any GetValue() const override { return Value; }
    void SetValue(const std::any& value) override {
        if constexpr (std::is_same_v<V, std::any>) {
            Value = value;
            return;
        }
        const V* typed = std::any_cast<V>(&value);
        if (!typed) throw GameFrameworkException("Variable value type is invalid.");
        Value = *typed;
    }
    void Reset() override { Value = V{}; }
};

using VarBoolean = GenericVariable<bool>;
using VarInt32 = GenericVariable<std::int32_t>;
using VarInt64 = GenericVariable<std::int64_t>;
using VarSingle = GenericVariable<float>;
using VarDouble = GenericVariable<double>;
using VarString = GenericVariable<std::string>;
// Any value at all, for the blackboard's "object" entries.
using VarObject = GenericVariable<std::any>;

}  // namespace GameFramework
