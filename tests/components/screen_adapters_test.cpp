// The screen adapters on real canvases and cameras: each adapter's outcome for a table of screen sizes and
// designs (portrait, landscape, square, extreme ratios, zero), a rotation re-adapting with its delayed line,
// and degenerate inputs that leave everything as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "components/canvas_adaptive.h"
#include "components/screen_fit_camera.h"
#include "engine/core/camera.h"
#include "engine/core/screen.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "framework/settings/app_setting.h"
#include "tests/components/components_fixture.h"

using namespace GameFramework;
using Engine::AspectRatioFitter;
using Engine::CanvasScaler;
using Engine::LogLevel;
using Mode = Engine::AspectRatioFitter::AspectMode;

// Each test builds canvases or cameras through the engine, changes the fake screen with
// SetResolution and reads back what the adapter under test wrote to its neighbours. A canvas
// adapter acts while MakeCanvas activates it and again in a frame after the screen size changes,
// whereas the camera adapter waits for its first frame. The screen size, the AppSetting statics
// and the log are shared by everything in a test, so the order of resizing, creating, stepping and
// clearing the log decides what an expectation sees.
class ScreenAdaptersTest : public ComponentsTest::Fixture {
protected:
    // A canvas with a scaler of that reference and an adapter with match values 0.2 / 0.8.
    CanvasAdaptive* MakeCanvas(Engine::Vector2 reference, bool withFitter = false) {
        auto* go = Engine::GameObject::Create<Engine::RectTransform>("Canvas");
        // Kept inactive while it is assembled, so the adapter wakes only at the SetActive(true)
        // below, with its scaler, factors and reference in place. Adding it to an active object
        // would let it adapt with default values.
        go->SetActive(false);
        go->AddComponent<Engine::Canvas>();
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = reference;
        if (withFitter) go->AddComponent<AspectRatioFitter>();
        auto* adapter = go->AddComponent<CanvasAdaptive>();
        adapter->widthControlsHeightFactor = 0.2f;
        adapter->heightControlsWidthFactor = 0.8f;
        // The opposite of what the screen table puts in the AppSetting flag of the same name, so a
        // copy from component to setting becomes visible.
        adapter->isHeightCtrWidthFixedWidth = false;
        adapter->whRatioConst = 99;  // overwritten at creation
        go->SetActive(true);
        return adapter;
    }
    static CanvasScaler* Scaler(CanvasAdaptive* a) { return a->GetComponent<CanvasScaler>(); }
    static AspectRatioFitter* Fitter(CanvasAdaptive* a) { return a->GetComponent<AspectRatioFitter>(); }
};

// No frame is stepped here: everything expected must have happened by the time MakeCanvas returns.
TEST_F(ScreenAdaptersTest, CanvasAdaptiveForScreensAndDesigns) {
    // mode and match belong together: 0.2 goes with WidthControlsHeight and 0.8 with
    // HeightControlsWidth, the two factors MakeCanvas sets.
    struct Case {
        const char* what;
        Engine::Vector2 reference;
        int width, height;
        bool portrait;
        Mode mode;
        float match;
    };
    // The rows compare width / height of screen and design. A screen ratio up to the design's
    // gives WidthControlsHeight, a larger one HeightControlsWidth. For 1080 x 1920 (0.5625), the
    // tall phone has 1080 / 2340 = 0.46 and the tablet 1536 / 2048 = 0.75; an equal ratio falls on
    // the width side. The orientation comes from the design alone, so a landscape screen still
    // leaves portrait true.
    const Case cases[] = {
        {"portrait design, tall phone", {1080, 1920}, 1080, 2340, true, Mode::WidthControlsHeight, 0.2f},
        {"portrait design, tablet", {1080, 1920}, 1536, 2048, true, Mode::HeightControlsWidth, 0.8f},
        {"portrait design, its own ratio", {1080, 1920}, 1080, 1920, true, Mode::WidthControlsHeight, 0.2f},
        {"portrait design, landscape screen",
         {1080, 1920},
         2340,
         1080,
         true,
         Mode::HeightControlsWidth,
         0.8f},
        {"portrait design, square screen", {1080, 1920}, 1000, 1000, true, Mode::HeightControlsWidth, 0.8f},
        {"portrait design, a sliver", {1080, 1920}, 10, 10000, true, Mode::WidthControlsHeight, 0.2f},
        {"portrait design, a band", {1080, 1920}, 10000, 10, true, Mode::HeightControlsWidth, 0.8f},
        {"landscape design, tablet", {1920, 1080}, 2048, 1536, false, Mode::WidthControlsHeight, 0.2f},
        {"landscape design, portrait screen",
         {1920, 1080},
         1080,
         2340,
         false,
         Mode::WidthControlsHeight,
         0.2f},
        {"square design counts as landscape",
         {1000, 1000},
         1536,
         2048,
         false,
         Mode::WidthControlsHeight,
         0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Screen::SetResolution(c.width, c.height);
        // Set to true before each creation, since the previous row left it false and the check
        // below would otherwise pass without the adapter writing anything.
        AppSetting::isHeightCtrWidthFixedWidth = true;
        CanvasAdaptive* adapter = MakeCanvas(c.reference);
        EXPECT_FLOAT_EQ(adapter->whRatioConst, c.reference.x / c.reference.y);
        EXPECT_EQ(AppSetting::IsPortrait, c.portrait);
        EXPECT_FALSE(AppSetting::isHeightCtrWidthFixedWidth);
        // An assertion that ends the test, because the lines below dereference the fitter.
        ASSERT_TRUE(Fitter(adapter)) << "the fitter is added when missing";
        EXPECT_EQ(Fitter(adapter)->aspectMode(), c.mode);
        // The cast keeps the division in floating point; as integers 1080 / 2340 would be 0.
        EXPECT_FLOAT_EQ(Fitter(adapter)->aspectRatio(), static_cast<float>(c.width) / c.height);
        EXPECT_FLOAT_EQ(Scaler(adapter)->matchWidthOrHeight, c.match);
        // Removed at once so that no adapter of an earlier row is alive to react when the next row
        // changes the screen.
        Engine::DestroyImmediate(adapter->gameObject());
    }
}

TEST_F(ScreenAdaptersTest, RotationAdaptsAgainAndPrintsOneSecondLater) {
    Engine::Screen::SetResolution(1080, 2340);
    CanvasAdaptive* adapter = MakeCanvas({1080, 1920}, /*withFitter=*/true);
    EXPECT_EQ(adapter->GetComponents<AspectRatioFitter>().size(), 1u) << "an existing fitter is used";
    log->Clear();
    // After 30 frames the one-second wait is still running; the 40 that follow carry it past its
    // end.
    StepFrames(30);
    EXPECT_EQ(CountLines("DesignResolutionInfo:"), 0);
    StepFrames(40);
    // Comparing the whole list also proves that nothing else was logged at Info level. The text
    // must match to the character, including the full-width commas around scaleY.
    EXPECT_EQ(log->Texts(LogLevel::Info),
              std::vector<std::string>{"DesignResolutionInfo:{designWidth=1080, designHeight=1920 , "
                                       "scaleX=0，scaleY=0，scaleWidth=1080, scaleHeight=2340}"});

    log->Clear();
    Engine::Screen::SetResolution(2340, 1080);
    // Unlike creation, a new screen size is picked up by a frame, so one step is needed before the
    // fitter is read.
    Step();
    EXPECT_EQ(Fitter(adapter)->aspectMode(), Mode::HeightControlsWidth);
    EXPECT_FLOAT_EQ(Fitter(adapter)->aspectRatio(), 2340.f / 1080);
    StepFrames(70);
    EXPECT_EQ(CountLines("scaleWidth=2340, scaleHeight=1080}"), 1)
        << "one new line, no more without a change";

    // Deactivated while its print waits: no line.
    log->Clear();
    Engine::Screen::SetResolution(1080, 1920);
    // This frame lets the adapter notice the new size and start its delayed print. Without it, the
    // deactivation would have nothing to cancel.
    Step();
    adapter->gameObject()->SetActive(false);
    StepFrames(70);
    EXPECT_EQ(CountLines("DesignResolutionInfo:"), 0);
}

TEST_F(ScreenAdaptersTest, ZeroSizedScreensAndDesignsLeaveEverythingAsItWas) {
    Engine::Screen::SetResolution(1080, 2340);
    CanvasAdaptive* adapter = MakeCanvas({1080, 1920});
    // 1080 / 2340, about 0.46, the last good ratio that each zero size must leave in place.
    const float ratio = Fitter(adapter)->aspectRatio();
    // Plain division would give 0 for the first pair, infinity for the second and NaN for the
    // third.
    for (auto [w, h] : {std::pair{0, 1920}, std::pair{1080, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        Engine::Screen::SetResolution(w, h);
        StepFrames(3);
        EXPECT_FLOAT_EQ(Fitter(adapter)->aspectRatio(), ratio);
        EXPECT_TRUE(std::isfinite(Fitter(adapter)->aspectRatio()));
        EXPECT_EQ(Fitter(adapter)->aspectMode(), Mode::WidthControlsHeight);
    }
    // A canvas created on a zero screen adapts once the screen has a size.
    Engine::DestroyImmediate(adapter->gameObject());
    // Depends on the loop's last pair: the screen is still 0 x 0 here, so the fitter is added but
    // keeps its initial mode.
    CanvasAdaptive* late = MakeCanvas({1080, 1920});
    EXPECT_EQ(Fitter(late)->aspectMode(), Mode::None);
    Engine::Screen::SetResolution(1536, 2048);
    Step();
    EXPECT_EQ(Fitter(late)->aspectMode(), Mode::HeightControlsWidth);
    Engine::DestroyImmediate(late->gameObject());

    // A reference without height: an error line, the orientation untouched, nothing adapted.
    AppSetting::IsPortrait = true;
    log->Clear();
    CanvasAdaptive* flat = MakeCanvas({1080, 0});
    StepFrames(70);
    // Exactly one error after 70 frames shows that the bad reference is not reported again every
    // frame.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "reference resolution of 'Canvas' is 1080 x 0"));
    // It was set to true beforehand because 1080 / 0 is infinite and would read as landscape; a
    // write would show as false.
    EXPECT_TRUE(AppSetting::IsPortrait);
    EXPECT_EQ(Fitter(flat)->aspectMode(), Mode::None);
    EXPECT_EQ(CountLines("DesignResolutionInfo:"), 0);

    // No scaler at all.
    log->Clear();
    auto* bare = Engine::GameObject::Create<Engine::RectTransform>("Bare");
    // Added to an active object, as there are no fields to set before it wakes.
    bare->AddComponent<CanvasAdaptive>();
    StepFrames(70);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "CanvasAdaptive: 'Bare' has no CanvasScaler"));
    // The flat canvas is still alive, so a single error also means that it has stayed silent since
    // the log was cleared.
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
}

TEST_F(ScreenAdaptersTest, ScreenFitCameraWidensOnlyWhenTheDesignWidthDoesNotFit) {
    struct Case {
        const char* what;
        int width, height;
        float size, expected;
    };
    // In each widened row expected * width / height is 3.6: 6.4 * 9 / 16, 360 / 100, 2.025 * 16 /
    // 9. A size whose half-width already reaches that stays, as 5 does on the square screen, while
    // 3 grows to 3.6. A zero or negative size is too narrow on any screen, and a screen with a
    // zero side changes nothing.
    const Case cases[] = {
        {"portrait 9 x 16", 9, 16, 5, 6.4f},
        {"landscape 16 x 9", 16, 9, 5, 5},
        {"square", 100, 100, 5, 5},
        {"square, small view", 100, 100, 3, 3.6f},
        {"extreme portrait", 1, 100, 5, 360},
        {"extreme landscape", 100, 1, 5, 5},
        {"zero width", 0, 100, 5, 5},
        {"zero height", 100, 0, 5, 5},
        {"no size", 9, 16, 0, 6.4f},
        {"negative size", 9, 16, -2, 6.4f},
        {"no size, landscape", 16, 9, 0, 2.025f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Screen::SetResolution(c.width, c.height);
        auto* go = Engine::GameObject::Create("Camera");
        auto* camera = go->AddComponent<Engine::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = c.size;
        go->AddComponent<ScreenFitCamera>();
        Step();
        // Near 360 neighbouring floats lie about 0.00003 apart, so this tolerance still allows for
        // rounding in the largest row.
        EXPECT_NEAR(camera->orthographicSize, c.expected, 1e-4);
        EXPECT_TRUE(std::isfinite(camera->orthographicSize));
        // It acts at its first frame only.
        Engine::Screen::SetResolution(1, 1000);
        // A second adaptation on this 1 x 1000 screen would give 3.6 * 1000 = 3600, far from every
        // expected value.
        StepFrames(2);
        EXPECT_NEAR(camera->orthographicSize, c.expected, 1e-4);
        Engine::DestroyImmediate(go);
    }
    log->Clear();
    Engine::GameObject::Create("NoCamera")->AddComponent<ScreenFitCamera>();
    // The missing camera is reported at the first frame, so the step has to come before the check.
    Step();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "ScreenFitCamera: 'NoCamera' has no Camera"));
}
