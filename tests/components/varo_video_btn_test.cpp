// The obsolete video button: its three-state gate on pointer clicks, submits in every state, and its
// not-ready event through destruction.
#include <gtest/gtest.h>

#include "components/varo_video_btn.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/components/components_fixture.h"

// The tests use the class its note warns about.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using Engine::LogLevel;
using GameFramework::VaroVideoBtn;
using GameFramework::SDK::BtnState;

// Real input is injected and travels through the event system and raycaster to one button on a
// canvas, and counters show which of its two events was raised. SetUp hooks clicks to the button's
// own event and notReady to the replaceable one. A tap also selects the button, which a later
// Submit relies on, because the key press goes to the selected object.
class VaroVideoBtnTest : public ComponentsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        events = Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
        auto* canvas = Engine::GameObject::Create<Engine::RectTransform>("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        auto* go = Engine::GameObject::Create<Engine::RectTransform>("Old", canvas->transform());
        static_cast<Engine::RectTransform*>(go->transform())->SetSizeDelta({200, 100});
        go->AddComponent<Engine::Image>();
        button = go->AddComponent<VaroVideoBtn>();
        button->onClick.AddListener([this] { ++clicks; });
        button->TSonClick()->AddListener([this] { ++notReady; });
    }
    // Two frames, one for the press and one for the release that completes the click.
    void Tap() {
        Engine::Input::InjectTap({540, 960});
        StepFrames(2);
    }
    void Submit() {
        Engine::Input::InjectKeyPress(Engine::KeyCode::Return);
        StepFrames(2);
    }

    Engine::EventSystem* events = nullptr;
    VaroVideoBtn* button = nullptr;
    int clicks = 0, notReady = 0;
};

TEST_F(VaroVideoBtnTest, GateDecidesWhatAPointerClickRaisesAndSubmitsAlwaysPass) {
    struct Case {
        const char* what;
        std::optional<BtnState> state;  // none: a new button
        bool interactable;
        int clicks, notReady;  // after one tap
        int submitClicks;      // after one submit
    };
    // The new-button row must stay first: all rows share one button, and a state once set cannot
    // be unset. The last two rows show the gate coming before interactable: ActiveNotClick still
    // raises the not-ready event on a disabled button, while Active passes the click on to
    // handling that refuses it.
    const Case cases[] = {
        {"new button", std::nullopt, true, 1, 0, 1},
        {"Active", BtnState::Active, true, 1, 0, 1},
        {"ActiveNotClick", BtnState::ActiveNotClick, true, 0, 1, 1},
        {"Hide", BtnState::Hide, true, 0, 0, 1},
        {"a value outside the three", static_cast<BtnState>(7), true, 0, 0, 1},
        {"Active, not interactable", BtnState::Active, false, 0, 0, 0},
        {"ActiveNotClick, not interactable", BtnState::ActiveNotClick, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.state) button->SetButtonState(*c.state);
        button->SetInteractable(c.interactable);
        clicks = notReady = 0;
        Tap();
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(notReady, c.notReady);
        // Without a selection the submit would reach nothing and its zero counts would prove
        // nothing, so the test stops here.
        ASSERT_EQ(events->currentSelectedGameObject(), button->gameObject()) << "the tap selected it";
        log->Clear();
        clicks = notReady = 0;
        Submit();
        EXPECT_EQ(clicks, c.submitClicks) << "a submit runs the button's own handling, whatever the gate";
        EXPECT_EQ(notReady, 0);
        // The line is logged even when the button is not interactable and the submit raises no
        // click.
        EXPECT_EQ(log->Texts(LogLevel::Info), std::vector<std::string>{"VaroVideoBtn+OnSubmit"});
    }
}

TEST_F(VaroVideoBtnTest, NotReadyEventIsReplaceableAndGoesWithTheButton) {
    button->SetButtonState(BtnState::ActiveNotClick);
    // The test shares ownership, so the event can still be inspected after the button is gone.
    auto replaced = std::make_shared<Engine::Event<>>();
    int replacedCalls = 0;
    replaced->AddListener([&] { ++replacedCalls; });
    button->TSonClick(replaced);
    Tap();
    EXPECT_EQ(replacedCalls, 1);
    // The listener from SetUp sits on the event that was replaced, so it no longer hears taps.
    EXPECT_EQ(notReady, 0);

    // A listener that destroys the button at once; the event is dropped with it, after its listeners ran.
    replaced->AddListener([this] { Engine::DestroyImmediate(button->gameObject()); });
    // The counting listener was added first and runs before the destroying one, hence 2. From here
    // on button dangles and must not be used.
    Tap();
    EXPECT_EQ(replacedCalls, 2);
    EXPECT_EQ(replaced->listenerCount(), 0) << "destruction removed the event's listeners";
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Exception"));
}
