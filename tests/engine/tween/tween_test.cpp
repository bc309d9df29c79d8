// Tweens: scaled and unscaled time, easing, loops, delays, callbacks that kill, targets that disappear.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/tween_shortcuts.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// Starts a one-second linear tween of value in its Update, once.
class Starter : public Component {
public:
    float value = 0;
    void Update() override {
        // Without this guard each frame would start another tween on the same value.
        if (started) return;
        started = true;
        Tweens::To<float>([this] { return value; }, [this](float v) { value = v; }, 1.f, 1.f)
            ->SetEase(Ease::Linear);
    }
    bool started = false;
};
}  // namespace

class TweenTest : public TestSupport::PlayerTest {
protected:
    // The getter and setter hold a reference to value, so the caller's float must outlive the
    // tween. Linear easing replaces the default curve, which lets tests expect plain fractions of
    // the duration.
    std::shared_ptr<Tweener<float>> Linear(float& value, float end, float duration) {
        auto t =
            Tweens::To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};

TEST_F(TweenTest, ScaledTweensStopAtTimeScaleZeroWhileUnscaledOnesRun) {
    Time::SetTimeScale(0);
    float scaled = 0, unscaled = 0;
    int scaledDone = 0, unscaledDone = 0;
    Linear(scaled, 1, 1)->OnComplete([&] { ++scaledDone; });
    // SetUpdate(true) puts this tween on unscaled time, so it advances although the time scale is
    // 0.
    Linear(unscaled, 1, 1)->SetUpdate(true).OnComplete([&] { ++unscaledDone; });
    const float expected[] = {0.25f, 0.5f, 0.75f, 1};
    for (float e : expected) {
        Step(0.25);
        EXPECT_FLOAT_EQ(unscaled, e);
        EXPECT_EQ(scaled, 0);
    }
    EXPECT_EQ(unscaledDone, 1);
    EXPECT_EQ(scaledDone, 0);
    // The finished tween has left the count; the frozen one is still waiting.
    EXPECT_EQ(Tweens::activeCount(), 1);
    Time::SetTimeScale(2);
    // Two frames of 0.25 s at scale 2 make the full second the scaled tween needs.
    StepFrames(2, 0.25);
    EXPECT_FLOAT_EQ(scaled, 1);
    EXPECT_EQ(scaledDone, 1);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

TEST_F(TweenTest, EasingDelayAndTheFrameOfCreation) {
    float quad = 0, back = 0, delayed = 0;
    Tweens::To<float>([&] { return quad; }, [&](float v) { quad = v; }, 1.f, 1.f);  // default ease: OutQuad
    Linear(back, 1, 1)->SetEase(Ease::OutBack);
    Linear(delayed, 1, 1)->SetDelay(0.5f);
    Step(0.5);
    // OutQuad at half time gives 1 - (1 - 0.5)^2 = 0.75.
    EXPECT_FLOAT_EQ(quad, 0.75f);
    EXPECT_GT(back, 1);  // overshoots before settling
    EXPECT_EQ(delayed, 0);
    Step(0.75);
    // 1.25 s have passed, less the 0.5 s delay: 0.75 of the one-second run.
    EXPECT_FLOAT_EQ(delayed, 0.75f);
    EXPECT_FLOAT_EQ(back, 1);

    auto* starter = GameObject::Create("Starter")->AddComponent<Starter>();
    Step(0.25);  // made during this frame's Update: does not advance yet
    EXPECT_EQ(starter->value, 0);
    Step(0.25);
    EXPECT_FLOAT_EQ(starter->value, 0.25f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndEndlessRestartableTweens) {
    float restart = 0, yoyo = 0;
    int steps = 0;
    Linear(restart, 1, 1)->SetLoops(2).OnStepComplete([&] { ++steps; });
    Linear(yoyo, 1, 1)->SetLoops(2, LoopType::Yoyo);
    Step(0.5);
    Step(1);
    // At 1.5 s both are halfway through their second loop: restart climbs again from 0, while yoyo
    // is on its way back from 1.
    EXPECT_FLOAT_EQ(restart, 0.5f);
    EXPECT_FLOAT_EQ(yoyo, 0.5f);
    Step(0.25);
    EXPECT_FLOAT_EQ(yoyo, 0.25f);
    Step(1);
    EXPECT_FLOAT_EQ(restart, 1);
    EXPECT_EQ(yoyo, 0);  // an even number of yoyo loops ends where it began
    // Two finished loops give one step callback, not two.
    EXPECT_EQ(steps, 1);

    // Built paused and endless, then pointed somewhere else and restarted (the scrolling banner's pattern).
    auto* go = GameObject::Create<RectTransform>("Banner");
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetAnchoredPosition({10, 0});
    auto scroll = Tweens::AnchorPos(rt, {100, 100}, 2);
    scroll->SetEase(Ease::Linear).SetLoops(-1).SetAutoKill(false).Pause();
    Step(1);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{10, 0}));
    // The start stays at x = 10, so the new path covers -200 in 2 s: one second after the restart
    // x is 10 - 100 = -90.
    scroll->ChangeEndValue({-190, 0});
    scroll->Restart();
    Step(1);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{-90, 0}));
    Step(1.5);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{-40, 0}));  // half a second into the second loop
    EXPECT_TRUE(scroll->IsPlaying());
    EXPECT_EQ(Tweens::Kill(rt), 1);  // killed without completing: stays where it is
    Step(1);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{-40, 0}));
}

TEST_F(TweenTest, KillingInsideCallbacksAndCompletingKills) {
    float a = 0, b = 0, c = 0;
    std::shared_ptr<Tweener<float>> ta = Linear(a, 1, 1);
    int updates = 0, killed = 0, completed = 0;
    ta->OnUpdate([&] {
        ++updates;
        // Kills the tween from within its own update; the second step below must not call this
        // again.
        ta->Kill();
    });
    ta->OnKill([&] { ++killed; });
    auto tb = Linear(b, 1, 0.5f);
    tb->OnComplete([&] {
        ++completed;
        tb->Kill();
        // Ends the remaining tweens while the frame is still working through them. The first is
        // already dead by then, so its OnKill does not run a second time.
        Tweens::KillAll();
    });
    // Created last, so its turn in the frame comes after the tween whose callback kills it.
    auto tc = Linear(c, 1, 10);
    Step(0.5);
    Step(0.5);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tc->IsActive());
    EXPECT_EQ(c, 0);  // killed by an earlier tween's callback before its own turn in that frame
    EXPECT_EQ(Tweens::activeCount(), 0);

    float d = 0;
    auto td = Linear(d, 5, 10);
    td->OnComplete([&] { ++completed; });
    // No step is needed: the end value is written and OnComplete runs inside Kill, taking
    // completed from 1 to 2.
    td->Kill(true);  // complete first: jumps to the end
    EXPECT_EQ(d, 5);
    EXPECT_EQ(completed, 2);
    ta.reset();  // dropping the handle inside nothing is fine too
}

TEST_F(TweenTest, TweensOfDestroyedTargetsEndSilently) {
    auto* go = GameObject::Create<RectTransform>("Overlay");
    auto* image = go->AddComponent<Image>();
    image->SetColor({0, 0, 0, 0});
    auto* group = go->AddComponent<CanvasGroup>();
    int calls = 0;
    Tweens::Fade(image, 1, 0.5f)->SetUpdate(true).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    Tweens::Fade(group, 0, 0.5f)->OnComplete([&] { ++calls; });
    Step(0.25);
    EXPECT_FLOAT_EQ(image->color().a, 0.75f);  // OutQuad at half time
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_TRUE(Tweens::IsTweening(image));
    Destroy(go);
    // Destruction waits for the end of this frame. The tweens stand at 0.35 s of 0.5 s at most, so
    // they cannot complete before their target is gone; the next step would carry them past the
    // end.
    Step(0.1);
    Step(0.5);
    // Losing the target runs neither OnComplete nor OnKill.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Tweens::activeCount(), 0);
    // The cast selects the overload for graphics; a null target yields a null handle, so a caller
    // chaining on the result must check it first.
    EXPECT_EQ(Tweens::Fade(static_cast<Graphic*>(nullptr), 1, 1), nullptr);
}

TEST_F(TweenTest, SliderValueTweenGoesThroughSetValueAndStopsOnKill) {
    auto* go = GameObject::Create<RectTransform>("Progress");
    auto* slider = go->AddComponent<Slider>();
    // Set before the listener is added, so this change is not counted.
    slider->SetValue(0.1f);
    int heard = 0;
    slider->onValueChanged.AddListener([&](float) { ++heard; });
    Tweens::Value(slider, 0.5f, 10)->SetEase(Ease::Linear);
    Step(5);
    // Half of the 10 s from 0.1 to 0.5 gives 0.1 + 0.2 = 0.3, and the single step notifies the
    // listener once.
    EXPECT_FLOAT_EQ(slider->value(), 0.3f);
    EXPECT_EQ(heard, 1);
    Tweens::Kill(slider);
    // Set after the kill, so the value must stay; a tween still alive would overwrite it in the
    // next step.
    slider->SetValue(0.1f);
    Step(5);
    EXPECT_FLOAT_EQ(slider->value(), 0.1f);
}
