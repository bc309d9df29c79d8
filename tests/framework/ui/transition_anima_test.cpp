// The fade overlay: its construction, fades on real time while the game clock is paused, immediate callbacks
// for a repeated request, a fade that stops the running one, input blocking, and recreation once destroyed.
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/transition_anima.h"
#include "framework/ui/utils.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

// The fixture reads the overlay through TransitionAnima::I() and drives it by stepping frames.
// Tests start a fade with Hide (towards black) or Show (towards clear), step past its end, then
// check alpha, callback counts and whether image and raycaster are switched on.
class TransitionAnimaTest : public TestSupport::PlayerTest {
protected:
    // I() makes the overlay when there is none, so calling this can create it.
    float Alpha() const { return TransitionAnima::I()->image()->color().a; }
    // Steps frames of dt real seconds until the time has passed.
    void StepSeconds(double seconds, double dt = 0.05) {
        // Whole frames are stepped: 0.25 s at 0.05 takes five, and 0.12 s would take three. The
        // small slack keeps a sum that rounding left just short of the target from adding one more
        // frame.
        for (double t = 0; t < seconds - 1e-9; t += dt) Step(dt);
    }
};

TEST_F(TransitionAnimaTest, TheOverlayIsOneBlackImageAboveEveryCanvasKeptAcrossLoads) {
    auto* anima = TransitionAnima::I();
    ASSERT_NE(anima, nullptr);
    EXPECT_EQ(TransitionAnima::I(), anima);
    auto* view = anima->gameObject();
    EXPECT_EQ(view->name(), "TransitionAnimaView");
    EXPECT_TRUE(view->keptAcrossLoads());
    EXPECT_TRUE(view->activeSelf());
    auto* canvas = view->GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, Engine::RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->sortingOrder, 9999);

    auto* img = view->transform()->Find("imgObj");
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->gameObject()->activeSelf());
    // Find answers a plain Transform; the cast relies on the image object having been made with a
    // RectTransform.
    auto* rect = static_cast<Engine::RectTransform*>(img);
    EXPECT_EQ(rect->sizeDelta(), (Engine::Vector2{4000, 4000}));
    EXPECT_EQ(rect->anchoredPosition(), (Engine::Vector2{0, 0}));
    // The raycaster sits on the image's object, not on the canvas object that GetComponent was
    // asked on above.
    EXPECT_EQ(img->gameObject()->GetComponent<Engine::GraphicRaycaster>(), anima->raycaster());
    EXPECT_EQ(anima->image()->color(), (Engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(anima->State(), TransitionAnimaType::None);

    Engine::SceneManager::RegisterScene("Other", [] {});
    Engine::SceneManager::LoadScene("Other");
    Step();
    EXPECT_EQ(TransitionAnima::I(), anima) << "the overlay outlives scene loads";
}

TEST_F(TransitionAnimaTest, HideFadesInOnRealTimeWhileTheGameClockIsPaused) {
    // With scale 0 a tween on game time would stay at alpha 0 and its callback would not come.
    Engine::Time::SetTimeScale(0);
    int calls = 0;
    TransitionAnima::I()->Hide([&] { ++calls; });
    EXPECT_EQ(TransitionAnima::I()->State(), TransitionAnimaType::Hide);
    EXPECT_TRUE(TransitionAnima::I()->image()->enabled());
    EXPECT_TRUE(TransitionAnima::I()->raycaster()->enabled());
    Step(0.05);  // the frame a tween is made in does not advance it
    StepSeconds(0.25);
    EXPECT_GT(Alpha(), 0.2f);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_EQ(calls, 0);
    // After the first frame, which does not count, this makes 0.25 + 0.3 = 0.55 s of fading,
    // enough to finish. The fade was still under way at 0.25 s.
    StepSeconds(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    EXPECT_TRUE(TransitionAnima::I()->image()->enabled()) << "the covered screen stays opaque";

    TransitionAnima::I()->Hide([&] { ++calls; });
    EXPECT_EQ(calls, 2) << "already hidden: the callback runs at once";
    EXPECT_FALSE(TransitionAnima::I()->IsFading());
    // A further second of frames shows that the immediate callback is not followed by a delayed
    // one.
    StepSeconds(1);
    EXPECT_EQ(calls, 2);
}

TEST_F(TransitionAnimaTest, ShowOnAFreshOverlayFadesFromBlackAndThenLetsTouchesThrough) {
    std::vector<std::string> order;
    TransitionAnima::I()->Show([&] {
        order.push_back("callback");
        EXPECT_TRUE(TransitionAnima::I()->image()->enabled())
            << "the image is switched off after the callback";
    });
    // Black is set inside Show itself; no frame has been stepped yet.
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    Step(0.05);
    StepSeconds(0.55);
    EXPECT_EQ(order, (std::vector<std::string>{"callback"}));
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(TransitionAnima::I()->image()->enabled());
    EXPECT_FALSE(TransitionAnima::I()->raycaster()->enabled());
    // The overlay is already shown, so this callback runs inside the call: the size is 2 with no
    // step in between.
    TransitionAnima::I()->Show([&] { order.push_back("again"); });
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(TransitionAnimaTest, AFadeStartedDuringAnotherStopsItAndItsCallbackStillRunsOnce) {
    int hidden = 0, shown = 0;
    auto* anima = TransitionAnima::I();
    anima->Hide([&] { ++hidden; });
    Step(0.05);
    StepSeconds(0.2);
    const float midway = Alpha();
    // Makes sure the Hide has really begun, so that the jump to 1.0 below comes from Show.
    ASSERT_GT(midway, 0.0f);
    anima->Show([&] { ++shown; });
    // The count is read before the next frame: Show runs the stopped fade's callback before it
    // returns.
    EXPECT_EQ(hidden, 1) << "the stopped fade completes its caller's callback";
    EXPECT_EQ(Engine::Tweens::TweensOf(anima->image()).size(), 1u) << "only the new fade runs";
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "Show starts from black";
    Step(0.05);
    StepSeconds(0.55);
    EXPECT_EQ(shown, 1);
    // Still one after the time at which the stopped Hide would have ended by itself.
    EXPECT_EQ(hidden, 1);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f) << "the earlier fade no longer pulls the colour back";
    EXPECT_FALSE(anima->image()->enabled());
}

TEST_F(TransitionAnimaTest, AShowCallbackThatHidesAgainKeepsTheOverlayOn) {
    auto* anima = TransitionAnima::I();
    int hidden = 0;
    // The inner Hide starts while the finished Show is still in its callback, before the step that
    // switches the image off. That step must give way to the new fade, or the Hide would run on a
    // disabled image and let touches through.
    anima->Show([&] { anima->Hide([&] { ++hidden; }); });
    Step(0.05);
    StepSeconds(0.55);
    EXPECT_EQ(anima->State(), TransitionAnimaType::Hide);
    EXPECT_TRUE(anima->image()->enabled());
    EXPECT_TRUE(anima->raycaster()->enabled());
    StepSeconds(0.6);
    EXPECT_EQ(hidden, 1);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(TransitionAnimaTest, OnlyACoveringOrFadingOverlayTakesTouches) {
    // Without an event system IsClickOnUI answers true for a touch anywhere, so the false results
    // below need one.
    Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    // The touch is not ended, so the checks below all ask about the same held finger. The
    // overlay's 4000 by 4000 image covers it.
    Engine::Input::InjectTouchBegan(0, {300, 400});
    Step();
    EXPECT_FALSE(Utils::IsClickOnUI()) << "nothing of the UI lies under the touch yet";
    auto* anima = TransitionAnima::I();
    EXPECT_FALSE(Utils::IsClickOnUI()) << "a freshly made, clear overlay lets touches through";
    EXPECT_FALSE(anima->raycaster()->enabled());
    EXPECT_FALSE(anima->image()->enabled());
    // A null callback is accepted by both Hide and Show. The raycaster is on as soon as Hide
    // returns, so the touch is taken before a frame has passed.
    anima->Hide(nullptr);
    EXPECT_TRUE(Utils::IsClickOnUI()) << "a fade in progress takes the touch";
    // One frame is lost to starting the tween, leaving 0.65 s, beyond the 0.55 s in which the
    // tests above see a fade finish.
    StepSeconds(0.7);
    EXPECT_TRUE(Utils::IsClickOnUI()) << "the covering overlay takes the touch";
    anima->Show(nullptr);
    StepSeconds(0.2);
    EXPECT_TRUE(Utils::IsClickOnUI()) << "so does the fade out";
    StepSeconds(0.5);
    EXPECT_FALSE(Utils::IsClickOnUI());
}

TEST_F(TransitionAnimaTest, ADestroyedOverlayIsMadeAgainOnNextUse) {
    auto* first = TransitionAnima::I();
    first->Hide(nullptr);
    Engine::Destroy(first->gameObject());
    // The step completes the destroy before I() is asked again.
    Step();
    auto* second = TransitionAnima::I();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The new overlay does not inherit the Hide state of the destroyed one, and the Show below
    // works on it as on a first overlay.
    EXPECT_EQ(second->State(), TransitionAnimaType::None);
    int shown = 0;
    second->Show([&] { ++shown; });
    StepSeconds(0.7);
    EXPECT_EQ(shown, 1);
}
