// Frame time: scaled and unscaled clocks, time scale, frame count, and the wall clock the logs print.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace Engine {

// A monotonic source of seconds; the player reads it for real time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    double Now() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

// Time moves only when a test (or the player's Step) advances it.
class ManualClock final : public Clock {
public:
    double Now() const override { return now_; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0;
};

struct LocalTimeOfDay {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Time {
public:
    static std::int64_t frameCount();
    static double time();               // scaled seconds since start-up
    static double deltaTime();          // scaled seconds of this frame
    static double unscaledTime();       // real seconds as frames saw them
    static double unscaledDeltaTime();  // real seconds of this frame
    static double realtimeSinceStartup();
    static double timeScale();
    static void SetTimeScale(double scale);

    // The local wall-clock time of day; tests pin it to print fixed log lines.
    static LocalTimeOfDay LocalNow();
    static void SetLocalTimeOverride(std::optional<LocalTimeOfDay> fixed);

    // Driven by the player only.
    static void AttachClock(std::shared_ptr<Clock> clock);
    static const std::shared_ptr<Clock>& CurrentClock();
    static void BeginFrame(double unscaledDelta);
};

}  // namespace Engine
