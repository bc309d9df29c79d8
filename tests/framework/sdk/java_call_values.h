// Short forms for the device-call tests: string arguments and answers, and operations wrapped so a table can
// hold calls of any result kind.
#pragma once
#include <functional>
#include <string>

#include "engine/device/device_host.h"

namespace TestSupport {

inline Engine::JavaArg S(std::string s) { return Engine::JavaArg{std::move(s)}; }
inline Engine::JavaValue Text(const char* s) { return Engine::JavaString(s); }

// An operation with a result, as the host value it returns.
template <class F>
std::function<Engine::JavaValue()> Returning(F f) {
    return [f] { return Engine::JavaValue(f()); };
}
// An action, as no value.
template <class F>
std::function<Engine::JavaValue()> Void(F f) {
    return [f] {
        f();
        return Engine::JavaValue();
    };
}

}  // namespace TestSupport
