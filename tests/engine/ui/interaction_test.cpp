// Pointer events through the event system: raycasts on canvases, buttons, sliders, toggles, screen-to-local
// points.
#include <gtest/gtest.h>

#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform_utility.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;

namespace {
// Records the pointer events its object receives.
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    std::vector<std::string> events;
    // Starts as a non-null marker that is never dereferenced, so a later null check proves that a
    // click really stored a null camera.
    Camera* pressCamera = reinterpret_cast<Camera*>(1);
    Vector2 clickPosition{};
    void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
    // The camera and position are copied out during the call, so tests can use them after the
    // event has ended.
    void OnPointerClick(PointerEventData& e) override {
        events.push_back("click");
        pressCamera = e.pressEventCamera();
        clickPosition = e.position;
    }
};
}  // namespace

class InteractionTest : public UITest::UIScene {};

TEST_F(InteractionTest, TapOnButtonClicksItThroughTheEventSystem) {
    auto* canvas = MakeCanvas("Canvas");
    auto* image = MakeImage("Button", canvas, {200, 100});
    auto* button = image->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });

    // The tap is spread over two frames, press then release, which is why the count is checked
    // after each Step.
    Input::InjectTap({540, 960});
    Step();
    EXPECT_EQ(clicks, 0);  // pressed, not released yet
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(0));
    Step();
    EXPECT_EQ(clicks, 1);

    // The button is centred on the screen and covers x 440 to 640 and y 910 to 1010. x = 690
    // misses it, while (639, 1009) is still inside.
    Tap({540 + 150, 960});  // beside the button
    EXPECT_EQ(clicks, 1);
    Tap({540 + 99, 960 + 49});  // just inside the corner
    EXPECT_EQ(clicks, 2);

    // Pressed on the button, released elsewhere: no click.
    Input::InjectTouchBegan(0, {540, 960});
    // The touch leaves the button before it ends, so press and release have different targets.
    Input::InjectTouchMoved(0, {10, 10});
    Input::InjectTouchEnded(0);
    StepFrames(3);
    EXPECT_EQ(clicks, 2);

    button->SetInteractable(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);
    button->SetInteractable(true);
    // The group sits on the canvas, an ancestor of the button, and still blocks it: the button's
    // own flag is true again by now.
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);
    group->interactable = true;

    // A mouse click works the same way.
    Input::InjectClick({540, 960});
    // One frame for the press and one for the release.
    StepFrames(2);
    EXPECT_EQ(clicks, 3);
}

TEST_F(InteractionTest, TopmostGraphicTakesThePointer) {
    // The second argument is the sort order: the canvas with 5 lies above the one with 0.
    auto* low = MakeCanvas("Low", 0);
    auto* high = MakeCanvas("High", 5);
    auto* under = MakeImage("Under", low, {400, 400})->gameObject()->AddComponent<PointerProbe>();
    auto* overImage = MakeImage("Over", high, {400, 400});
    auto* over = overImage->gameObject()->AddComponent<PointerProbe>();
    // Within a canvas the later sibling draws on top.
    auto* first = MakeImage("First", low, {100, 100}, {300, 0})->gameObject()->AddComponent<PointerProbe>();
    auto* second = MakeImage("Second", low, {100, 100}, {300, 0})->gameObject()->AddComponent<PointerProbe>();

    Tap({540, 960});
    // The release is reported before the click.
    EXPECT_EQ(over->events, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(under->events.empty());

    overImage->raycastTarget = false;  // no longer a target: the pointer reaches the lower canvas
    Tap({540, 960});
    EXPECT_EQ(under->events.size(), 3u);
    overImage->raycastTarget = true;
    // A group that does not block raycasts takes every graphic under its canvas out of the hit
    // test, even though the image's own raycastTarget is on again.
    high->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap({540, 960});
    // Six in total: three events from each of the two taps that got through.
    EXPECT_EQ(under->events.size(), 6u);

    // x = 840 lies outside the 400 wide images, which end at 740, and in the middle of First and
    // Second, which share the same place.
    Tap({540 + 300, 960});
    EXPECT_EQ(second->events.size(), 3u);
    EXPECT_TRUE(first->events.empty());
    // Sibling order alone decides between the two, so moving Second to the front of the list puts
    // First on top.
    second->transform()->SetAsFirstSibling();
    Tap({540 + 300, 960});
    EXPECT_EQ(first->events.size(), 3u);
    // The value was stored by the first tap of this test and replaced the marker.
    EXPECT_EQ(over->pressCamera, nullptr);  // overlay canvases have no event camera
}

TEST_F(InteractionTest, CameraCanvasClickCarriesThePressCameraAndMapsToLocalPoints) {
    auto* camObject = GameObject::Create("Camera");
    camObject->transform()->localPosition = {0, 0, -10};
    auto* cam = camObject->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 9.6f;  // 0.01 world units per pixel on a 1920-high screen
    auto* canvas = MakeCanvas("Canvas", 0, cam);
    // The target covers x 540 to 740 on screen, with its centre at 640.
    auto* target = MakeImage("Target", canvas, {200, 200}, {100, 0});
    auto* probe = target->gameObject()->AddComponent<PointerProbe>();

    // The point (690, 1010) is 50 right of and 50 above the target's centre, which gives the local
    // point (50, 50) below.
    Tap({540 + 150, 960 + 50});
    ASSERT_EQ(probe->events.size(), 3u);
    EXPECT_EQ(probe->pressCamera, cam);
    Vector2 local;
    // A canvas drawn by a camera needs that same camera to turn the screen point back into a local
    // one, so the camera from the click is passed on.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(
        target->rectTransform(), probe->clickPosition, probe->pressCamera, local));
    EXPECT_NEAR(local.x, 50, 1e-3);
    EXPECT_NEAR(local.y, 50, 1e-3);
    // x = 490 is left of the target's edge at 540, so the event count stays at three.
    Tap({540 - 50, 960});  // left of the target
    EXPECT_EQ(probe->events.size(), 3u);
}

TEST_F(InteractionTest, ScreenPointToLocalPointUnderScalerAndDegenerateRects) {
    auto* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // 1080 / 540 and 1920 / 960 are both 2, so the result does not depend on how the scaler weighs
    // width against height.
    scaler->referenceResolution = {540, 960};  // scale 2
    auto* panel = MakeImage("Panel", canvas, {100, 100}, {50, 0})->rectTransform();
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {540, 960}, nullptr, local));
    EXPECT_NEAR(local.x, -50,
                1e-4);  // the panel centre is 50 canvas units = 100 pixels right of the screen centre
    EXPECT_NEAR(local.y, 0, 1e-4);
    // The panel is 100 units or 200 pixels wide and spans x 540 to 740: 739 is inside and 741
    // outside.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(panel, {540 + 100 + 99, 960}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(panel, {540 + 100 + 101, 960}));

    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, nullptr, local));
    // A zero scale flattens the rect, so no local point can be worked out. Both calls must report
    // failure instead of dividing by zero.
    panel->localScale = {0, 1, 1};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(panel, {540, 960}, nullptr, local));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(panel, {540, 960}));
}

TEST_F(InteractionTest, SliderFollowsPressAndDragAndTogglesFlip) {
    auto* canvas = MakeCanvas("Canvas");
    auto* area = MakeImage("Slider", canvas, {400, 40});
    auto* fillArea = GameObject::Create<RectTransform>("Fill Area", area->transform());
    auto* fillRt = Rect(fillArea);
    // The fill area is stretched over the whole slider, so the fill's anchors are fractions of the
    // slider's full width.
    fillRt->SetAnchorMin({0, 0});
    fillRt->SetAnchorMax({1, 1});
    fillRt->SetSizeDelta({0, 0});
    auto* fill = GameObject::Create<RectTransform>("Fill", fillRt);
    auto* slider = area->gameObject()->AddComponent<Slider>();
    std::vector<float> changes;
    slider->onValueChanged.AddListener([&](float v) { changes.push_back(v); });
    // From here on the slider drives the fill's anchorMax.x to match its value, as checked after
    // the press.
    slider->SetFillRect(Rect(fill));

    // The slider covers x 340 to 740, so 440 is (440 - 340) / 400 = 0.25 and the drag to 640 gives
    // 0.75.
    Input::InjectTouchBegan(0, {540 - 100, 960});  // a quarter of the way along
    Step();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    EXPECT_FLOAT_EQ(Rect(fill)->anchorMax().x, 0.25f);
    Input::InjectTouchMoved(0, {540 + 100, 970});
    Input::InjectTouchEnded(0);
    StepFrames(2);
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    // One notice for the press and one for the drag; the release changes no value and adds none.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f}));

    slider->SetMaxValue(0);  // min equals max: value and fill collapse, nothing NaN
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->normalizedValue(), 0);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // Whole numbers round to the nearest, so 3.6 becomes 4; values above the maximum are clamped
    // to it.
    slider->SetValue(3.6f);
    EXPECT_EQ(slider->value(), 4);
    slider->SetValue(99);
    EXPECT_EQ(slider->value(), 10);

    auto* box = MakeImage("Toggle", canvas, {80, 80}, {0, 300});
    auto* check = MakeImage("Check", box->transform(), {60, 60});
    // The check mark covers most of the box, so it is taken out of the hit test and the tap lands
    // on the box itself.
    check->raycastTarget = false;
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> values;
    toggle->onValueChanged.AddListener([&](bool on) { values.push_back(on); });
    // The toggle starts on, so the first tap turns it off and hides the check mark by setting its
    // alpha to 0. The second turns it on again.
    Tap({540, 960 + 300});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(check->canvasRendererAlpha(), 0);
    Tap({540, 960 + 300});
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    // The state changes without a call to the listeners, so the list still holds two values.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(InteractionTest, ListenerOwnedByDestroyedObjectIsSkippedAndHandlersMayDestroyTheButton) {
    auto* canvas = MakeCanvas("Canvas");
    auto* button = MakeImage("Button", canvas, {200, 100})->gameObject()->AddComponent<Button>();
    auto* owner = GameObject::Create("Owner");
    int ownedCalls = 0, calls = 0;
    // This listener is tied to the owner object and must be dropped once the owner is destroyed;
    // the one below has no owner.
    button->onClick.AddListener(owner, [&] { ++ownedCalls; });
    button->onClick.AddListener([&] {
        ++calls;
        // The button is destroyed while its own click event is still calling listeners. The
        // pointer must not be used after this, so the test looks the object up by name.
        DestroyImmediate(button->gameObject());
    });
    DestroyImmediate(owner);
    Tap({540, 960});
    EXPECT_EQ(ownedCalls, 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(GameObject::Find("Button"), nullptr);
    // The second tap proves that nothing is left in the hit test or the event system that still
    // reaches the destroyed button.
    Tap({540, 960});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(log->Contains(LogLevel::Error, "Exception"));
}
