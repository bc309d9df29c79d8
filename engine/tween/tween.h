// Tweens of values over scaled or unscaled time, stepped once per frame by the player (after the routines).
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack
};
enum class LoopType { Restart, Yoyo };

// The eased progress for t in 0..1.
float EaseValue(Ease ease, float t);

// A tween starts advancing on the first frame after it was made (the frame it is made in does not count),
// after its delay; it captures its start value then. Settings chain (t->SetEase(..).SetLoops(..)). Kill,
// Pause and Restart are safe at any time, also inside the tween's own callbacks. A tween whose target object
// is destroyed ends silently (no callbacks). A callback or setter that throws is logged and the tween goes
// on.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease ease);
    // loops -1 repeats without end; Yoyo plays every second loop backwards.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // true: unscaled (real) time, which the time scale does not slow; false (the default): scaled time.
    Tween& SetUpdate(bool independentUpdate);
    // false keeps a completed tween (paused at its end) until it is killed, so it can be restarted.
    Tween& SetAutoKill(bool autoKill);
    Tween& SetTarget(const Object* target);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // complete = true jumps to the end and runs the completion callback first.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    // Back to the start (delay included) and playing.
    void Restart();
    // Jumps to the end and completes.
    void Complete();

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsComplete() const { return complete_; }
    float Duration() const { return duration_; }
    float Elapsed() const { return position_; }
    int CompletedLoops() const { return completedLoops_; }
    const void* target() const { return hasTarget_ ? targetRef_.Identity() : nullptr; }

    // Advances by this frame's time; the frame step calls it.
    void Step();

protected:
    explicit Tween(float duration);
    // Captures the start value.
    virtual void Startup() = 0;
    // Sets the value at eased progress p (0 start, 1 end; overshoots for back eases).
    virtual void ApplyAt(float p) = 0;
    bool started_ = false;

private:
    void Apply(float t);
    void Finish();
    void Run(const std::function<void()>& callback) const;
    bool TargetGone() const { return hasTarget_ && !targetRef_; }

    float duration_;
    Ease ease_;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    float delay_ = 0, delayLeft_ = 0;
    bool independent_ = false;
    bool autoKill_ = true;
    bool hasTarget_ = false;
    Ref<const Object> targetRef_;
    std::function<void()> onComplete_, onStepComplete_, onUpdate_, onKill_;
    float position_ = 0;
    int completedLoops_ = 0;
    bool forward_ = true;
    bool playing_ = true;
    bool complete_ = false;
    bool killed_ = false;
    long long createdFrame_ = 0;
};

template <class T>
class Tweener : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    Tweener(Getter getter, Setter setter, T end, float duration)
        : Tween(duration), getter_(std::move(getter)), setter_(std::move(setter)), end_(end) {}

    // Keeps the duration; snapStartValue re-reads the start from the getter now.
    Tweener& ChangeEndValue(T end, bool snapStartValue = false) {
        end_ = end;
        if (snapStartValue) {
            start_ = getter_();
            started_ = true;
        }
        return *this;
    }
    T startValue() const { return start_; }
    T endValue() const { return end_; }

protected:
    void Startup() override { start_ = getter_(); }
    void ApplyAt(float p) override { setter_(Lerp(start_, end_, p)); }

private:
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
    }
    static Color Lerp(Color a, Color b, float t) {
        return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
    }
    Getter getter_;
    Setter setter_;
    T start_{};
    T end_;
};

namespace Tweens {

// The ease a new tween starts with (OutQuad unless changed).
Ease defaultEase();
void SetDefaultEase(Ease ease);

// A tween of any value the getter reads and the setter writes: float, Vector2, Vector3 or Color.
template <class T>
std::shared_ptr<Tweener<T>> To(typename Tweener<T>::Getter getter, typename Tweener<T>::Setter setter, T end,
                               float duration);

// Kills the tweens of a target (see Tween::Kill); returns how many.
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Object* target);
std::vector<std::shared_ptr<Tween>> TweensOf(const Object* target);
int activeCount();

// Frame step.
void StepAll();

// Hands a new tween to the stepper (To does it).
void Register(std::shared_ptr<Tween> tween);

}  // namespace Tweens

template <class T>
std::shared_ptr<Tweener<T>> Tweens::To(typename Tweener<T>::Getter getter, typename Tweener<T>::Setter setter,
                                       T end, float duration) {
    auto t = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), end, duration);
    Register(t);
    return t;
}

}  // namespace Engine
