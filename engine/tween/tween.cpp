// Tween stepping, easing and the list of live tweens.
#include "engine/tween/tween.h"

#include <cmath>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"

namespace Engine {
namespace {
// Holds the list of live tweens and moves each one along once per frame. Tweens::StepAll calls
// Step on every listed tween, which spends the frame's time on the delay, then on loops, and
// passes the resulting fraction through Apply and EaseValue to the subclass's setter. Finish is
// the shared ending for a tween that runs out, is completed early or is killed with completion.
// Killing only sets a flag; the list lets go of killed tweens at the end of StepAll.
struct TweenState {
    std::vector<std::shared_ptr<Tween>> tweens;
    Ease defaultEase = Ease::OutQuad;
};
// The state is built on first use, so static initialisers in other files can reach it whatever
// order they run in.
TweenState& S() {
    static TweenState s;
    return s;
}
// Assigning a fresh state drops the list's references without running kill callbacks and puts the
// default ease back to OutQuad.
const bool kReset = Statics::OnReset([] { S() = TweenState{}; }, Statics::Layer::Engine);

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
// A frame spanning more loops than this completes the rest on later frames.
constexpr int kMaxLoopsPerStep = 1000;
}  // namespace

float EaseValue(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The two halves meet at 0.5: t = 0.25 gives 0.125, and t = 0.5 takes the second branch,
        // -1 + 3 * 0.5 = 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 + 4 * (t - 1) * (t - 1) * (t - 1);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        // Dips below zero before rising: t = 0.5 gives about 0.338 - 0.425 = -0.088, so setters
        // must accept values outside the start-to-end range.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float c = kBack * 1.525f;
            return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
    }
    return t;
}

// A negative, infinite or NaN duration becomes 0, which the stepping code treats as a loop that
// ends at once.
Tween::Tween(float duration)
    : duration_(std::isfinite(duration) && duration > 0 ? duration : 0),
      ease_(S().defaultEase),
      createdFrame_(Time::frameCount()) {}

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Zero counts as one loop and any negative count becomes -1, the endless case.
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType_ = type;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    delay_ = delayLeft_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}
Tween& Tween::SetUpdate(bool independentUpdate) {
    independent_ = independentUpdate;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}
Tween& Tween::SetTarget(const Object* target) {
    // Kept apart from the reference so that TargetGone can tell a destroyed target from a tween
    // that never had one.
    hasTarget_ = target != nullptr;
    targetRef_ = Ref<const Object>(target);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    onStepComplete_ = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    onUpdate_ = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    onKill_ = std::move(callback);
    return *this;
}

void Tween::Run(const std::function<void()>& callback) const {
    if (!callback) return;
    auto keep = callback;  // the callback may replace itself or kill the tween
    try {
        keep();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in tween callback: ") + e.what());
    } catch (...) {
        Debug::LogError("Exception in tween callback");
    }
}

void Tween::Apply(float t) {
    // Checked on each call because a callback earlier in the same step may have destroyed the
    // target.
    if (TargetGone()) return;
    const float p = EaseValue(ease_, t);
    try {
        ApplyAt(p);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in tween setter: ") + e.what());
    } catch (...) {
        Debug::LogError("Exception in tween setter");
    }
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    // Callbacks may release the last outside reference, so this one keeps the tween alive until
    // the method returns. It requires the tween to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (complete && !complete_ && !TargetGone()) Finish();
    if (killed_) return;  // the completion callback killed it
    // Set before the kill callback, so a Kill made inside it returns at once and the callback runs
    // only once.
    killed_ = true;
    playing_ = false;
    if (!TargetGone()) Run(onKill_);
}

void Tween::Pause() { playing_ = false; }
void Tween::Play() {
    // A completed tween stays stopped here; Restart is what clears the completed flag.
    if (!killed_ && !complete_) playing_ = true;
}

void Tween::Restart() {
    if (killed_ || TargetGone()) return;
    // The start value is captured only if that has not happened yet, so a restarted tween returns
    // to its original start and does not read the current value.
    if (!started_) {
        Startup();
        started_ = true;
    }
    position_ = 0;
    completedLoops_ = 0;
    forward_ = true;
    complete_ = false;
    delayLeft_ = delay_;
    playing_ = true;
    Apply(0);
}

void Tween::Complete() {
    if (killed_ || complete_ || TargetGone()) return;
    auto keep = shared_from_this();
    Finish();
    if (autoKill_ && !killed_) Kill();
}

// Puts the value at the end of the last loop and runs the completion callback.
void Tween::Finish() {
    if (!started_) {
        Startup();
        started_ = true;
    }
    // An even number of yoyo loops ends where it began: two loops go 0 to 1 to 0, while three end
    // at 1.
    const bool endsBackwards = loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0;
    Apply(endsBackwards ? 0.f : 1.f);
    position_ = duration_;
    // The flags are settled before the callback, which therefore sees the tween as complete and
    // stopped.
    complete_ = true;
    playing_ = false;
    Run(onComplete_);
}

void Tween::Step() {
    if (killed_) return;
    if (TargetGone()) {
        killed_ = true;  // the target went away: end without callbacks
        playing_ = false;
        return;
    }
    if (!playing_ || Time::frameCount() == createdFrame_) return;
    auto keep = shared_from_this();
    float dt = static_cast<float>(independent_ ? Time::unscaledDeltaTime() : Time::deltaTime());
    if (delayLeft_ > 0) {
        if (dt < delayLeft_) {
            delayLeft_ -= dt;
            return;
        }
        // Time left over from the delay goes into the first loop: 0.1 of delay and a frame of 0.25
        // leave 0.15.
        dt -= delayLeft_;
        delayLeft_ = 0;
    }
    if (!started_) {
        Startup();
        started_ = true;
    }
    position_ += dt;
    // Each pass ends one loop and carries the rest over. With duration 0.5, position 1.2 and
    // endless loops, two passes leave 0.2, drawn below as 0.4 of the third loop.
    for (int pass = 0; position_ >= duration_ && pass < kMaxLoopsPerStep; ++pass) {
        ++completedLoops_;
        if (loops_ >= 0 && completedLoops_ >= loops_) {
            Finish();
            if (autoKill_ && !killed_) Kill();
            return;
        }
        Apply(forward_ || loopType_ == LoopType::Restart ? 1.f : 0.f);
        position_ = duration_ > 0 ? position_ - duration_ : 0;
        if (loopType_ == LoopType::Yoyo) forward_ = !forward_;
        Run(onStepComplete_);
        // The step callback may have killed or paused the tween, so nothing more is applied this
        // frame; a paused tween keeps its carried position.
        if (killed_ || !playing_) return;
        if (duration_ <= 0) break;  // one loop per frame when loops take no time
    }
    // The cap matters when the pass limit stops the loop with more than one duration still to
    // spend.
    const float t = duration_ > 0 ? std::min(position_ / duration_, 1.f) : 1.f;
    Apply(forward_ ? t : 1 - t);
    Run(onUpdate_);
}

namespace Tweens {

Ease defaultEase() { return S().defaultEase; }
void SetDefaultEase(Ease ease) { S().defaultEase = ease; }

void Register(std::shared_ptr<Tween> tween) {
    if (tween) S().tweens.push_back(std::move(tween));
}

int Kill(const Object* target, bool complete) {
    int n = 0;
    // TweensOf returns its own list, so kill callbacks can register tweens without disturbing this
    // loop. A null target yields an empty list and a count of 0.
    for (auto& t : TweensOf(target)) {
        t->Kill(complete);
        ++n;
    }
    return n;
}

int KillAll(bool complete) {
    // Works on a copy for the same reason, and tests each tween at its turn because an earlier
    // callback may already have killed it.
    auto all = S().tweens;
    int n = 0;
    for (auto& t : all)
        if (t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

std::vector<std::shared_ptr<Tween>> TweensOf(const Object* target) {
    std::vector<std::shared_ptr<Tween>> out;
    if (!target) return out;
    for (auto& t : S().tweens)
        if (t->IsActive() && t->target() == target) out.push_back(t);
    return out;
}

bool IsTweening(const Object* target) { return !TweensOf(target).empty(); }

int activeCount() {
    int n = 0;
    for (auto& t : S().tweens)
        if (t->IsActive()) ++n;
    return n;
}

void StepAll() {
    auto snapshot = S().tweens;  // callbacks may make or kill tweens
    for (auto& t : snapshot) t->Step();
    // Sweeps the live list rather than the snapshot, so tweens made by callbacks during this step
    // stay for the next frame.
    std::erase_if(S().tweens, [](const std::shared_ptr<Tween>& t) { return !t->IsActive(); });
}

}  // namespace Tweens
}  // namespace Engine
