// Frame time and clocks.
#include "engine/core/time.h"

#include <ctime>

#include "engine/core/statics.h"

namespace Engine {
namespace {
// Keeps a scaled and an unscaled timeline in one shared state that moves forward only in
// BeginFrame. The getters return what that step stored, so frame times hold still within a frame,
// while the attached clock and the wall clock are read at the moment of the call.
struct TimeState {
    std::int64_t frame = 0;
    double time = 0, delta = 0, unscaledTime = 0, unscaledDelta = 0, scale = 1;
    std::shared_ptr<Clock> clock;
    std::optional<LocalTimeOfDay> localOverride;
};
TimeState& S() {
    static TimeState s;
    return s;
}
const bool kReset = Statics::OnReset([] { S() = TimeState{}; }, Statics::Layer::Engine);
}  // namespace

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}
double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::int64_t Time::frameCount() { return S().frame; }
double Time::time() { return S().time; }
double Time::deltaTime() { return S().delta; }
double Time::unscaledTime() { return S().unscaledTime; }
double Time::unscaledDeltaTime() { return S().unscaledDelta; }
// Without a clock this falls back to the time of the current frame.
double Time::realtimeSinceStartup() { return S().clock ? S().clock->Now() : S().unscaledTime; }
double Time::timeScale() { return S().scale; }
// Takes effect at the next BeginFrame; the current delta is already worked out. A negative scale
// counts as 0, a pause.
void Time::SetTimeScale(double scale) { S().scale = scale < 0 ? 0 : scale; }

LocalTimeOfDay Time::LocalNow() {
    if (S().localOverride) return *S().localOverride;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Keeps only the part below a second: 61234 ms gives 234.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

void Time::SetLocalTimeOverride(std::optional<LocalTimeOfDay> fixed) { S().localOverride = fixed; }

void Time::AttachClock(std::shared_ptr<Clock> clock) { S().clock = std::move(clock); }
const std::shared_ptr<Clock>& Time::CurrentClock() { return S().clock; }

void Time::BeginFrame(double unscaledDelta) {
    auto& s = S();
    ++s.frame;
    s.unscaledDelta = unscaledDelta;
    s.unscaledTime += unscaledDelta;
    // With a scale of 0.5, a frame of 0.02 s adds 0.01 to time and 0.02 to unscaledTime.
    s.delta = unscaledDelta * s.scale;
    s.time += s.delta;
}

}  // namespace Engine
