// Frame-stepped routines as C++20 coroutines, and what they can wait for.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/ref.h"

namespace Engine {

class AsyncOperation;
class Component;
struct RoutineState;
using RoutineHandle = std::shared_ptr<RoutineState>;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Operation, Child };
    Kind kind = Kind::None;
    long long frame = 0;  // the frame in which the wait began
    double until = 0;
    std::function<bool()> condition;
    std::shared_ptr<AsyncOperation> operation;
    RoutineHandle child;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // co_await of a routine runs it as a child on the same component and resumes when it ends.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    Handle handle_;
};

// A running routine, shared between the scheduler and whoever wants to stop it.
struct RoutineState {
    Routine::Handle handle;
    Ref<Component> owner;
    std::string ownerName;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
};

namespace detail {
template <RoutineWait::Kind K>
struct SimpleAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
long long CurrentFrame();
double CurrentTime();
double CurrentRealtime();
RoutineHandle StartChild(RoutineState* parent, Routine child);
RoutineState* CurrentRoutine();
}  // namespace detail

template <RoutineWait::Kind K>
void detail::SimpleAwaiter<K>::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w = RoutineWait{};
    w.kind = K;
    w.frame = CurrentFrame();
    if constexpr (K == RoutineWait::Kind::Seconds) w.until = CurrentTime() + seconds;
    if constexpr (K == RoutineWait::Kind::SecondsRealtime) w.until = CurrentRealtime() + seconds;
}

inline detail::SimpleAwaiter<RoutineWait::Kind::NextFrame> NextFrame() { return {}; }
inline detail::SimpleAwaiter<RoutineWait::Kind::EndOfFrame> WaitForEndOfFrame() { return {}; }
inline detail::SimpleAwaiter<RoutineWait::Kind::Seconds> WaitForSeconds(double s) { return {s}; }
inline detail::SimpleAwaiter<RoutineWait::Kind::SecondsRealtime> WaitForSecondsRealtime(double s) {
    return {s};
}

struct UntilAwaiter {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) {
        auto& w = h.promise().wait;
        w = RoutineWait{};
        w.kind = RoutineWait::Kind::Until;
        w.frame = detail::CurrentFrame();
        w.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
// GCC 12 destroys a lambda temporary written inside a co_await expression twice, so a condition lambda there
// may capture only what is trivially destructible (references, raw pointers, numbers): the routine's own
// locals outlive the wait, so capture them by reference. A named condition (an lvalue) is always fine.
template <class F>
constexpr void CheckConditionCapture() {
    static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                  "WaitUntil/WaitWhile: capture by reference here (GCC 12 destroys lambda temporaries in "
                  "co_await twice), or pass a named condition");
}
template <class F>
UntilAwaiter WaitUntil(F&& condition) {
    CheckConditionCapture<F>();
    return {std::function<bool()>(std::forward<F>(condition))};
}
template <class F>
UntilAwaiter WaitWhile(F&& condition) {
    CheckConditionCapture<F>();
    return {[c = std::function<bool()>(std::forward<F>(condition))] { return !c(); }};
}

struct OperationAwaiter {
    std::shared_ptr<AsyncOperation> operation;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline OperationAwaiter WaitFor(std::shared_ptr<AsyncOperation> operation) { return {std::move(operation)}; }

struct Routine::ChildAwaiter {
    Routine child;
    RoutineHandle state;
    bool await_ready();
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
inline Routine::ChildAwaiter Routine::operator co_await() && {
    return ChildAwaiter{std::move(*this), nullptr};
}

}  // namespace Engine
