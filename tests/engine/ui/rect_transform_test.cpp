// Rect layout: anchors, pivot and offsets; root canvases sized to the screen; size-change notices; fitters.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// With no parent the result is a root rect, laid out from its sizeDelta alone. The cast holds
// because RectTransform is the type passed to Create.
RectTransform* NewRect(const char* name, Transform* parent = nullptr) {
    return static_cast<RectTransform*>(GameObject::Create<RectTransform>(name, parent)->transform());
}

// Counts size-change notices. Tests add it after the set-up sizes are written, so that only later
// changes are counted.
class SizeProbe : public Component {
public:
    int changes = 0;
    void OnRectTransformDimensionsChange() override { ++changes; }
};

// The rect is in the transform's own space with the pivot at the origin, so x and y are the lower
// left corner as seen from the pivot.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}
}  // namespace

class RectTransformTest : public TestSupport::PlayerTest {
protected:
    // The resolution is set before the canvas exists, so the canvas takes its first size from it.
    RectTransform* MakeCanvas(int w, int h) {
        Screen::SetResolution(w, h);
        auto* rt = NewRect("Canvas");
        canvas = rt->gameObject()->AddComponent<Canvas>();
        return rt;
    }
    // Set by MakeCanvas, and null in tests that do not call it.
    Canvas* canvas = nullptr;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizeDecideRectAndPlacement) {
    auto* root = NewRect("Root");
    root->SetSizeDelta({400, 200});  // no parent rect: size is sizeDelta, centred on the pivot
    ExpectRect(root->rect(), -200, -100, 400, 200);

    // The rect is measured from the child's own pivot and local from the parent's pivot, so the
    // two move independently.
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect rect;
        Vector2 local;
    };
    const Case cases[] = {
        // Point anchor in the centre, centred pivot.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {-50, -25, 100, 50}, {10, 20}},
        // Stretch over the parent with insets of 10 on each side.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {-190, -90, 380, 180}, {0, 0}},
        // Lower-left corner anchor, pivot at the lower-left.
        {{0, 0}, {0, 0}, {0, 0}, {30, 40}, {5, 6}, {0, 0, 30, 40}, {-195, -94}},
        // Top stretch band, pivot on top.
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 50}, {0, -10}, {-200, -50, 400, 50}, {0, 90}},
    };
    // With a 400 x 200 parent, the stretched child is 400 - 20 by 200 - 20. The corner child sits
    // at (-200 + 5, -100 + 6) = (-195, -94), and the top band at y = 100 - 10 = 90.
    for (const auto& c : cases) {
        auto* child = NewRect("Child", root);
        child->SetAnchorMin(c.anchorMin);
        child->SetAnchorMax(c.anchorMax);
        child->SetPivot(c.pivot);
        child->SetSizeDelta(c.sizeDelta);
        child->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(child->rect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
        EXPECT_FLOAT_EQ(child->localPosition.x, c.local.x);
        EXPECT_FLOAT_EQ(child->localPosition.y, c.local.y);
    }

    // Offsets are the corners relative to the anchors, and setting them moves and resizes.
    auto* band = NewRect("Band", root);
    band->SetAnchorMin({0, 0});
    band->SetAnchorMax({1, 1});
    // The width is 400 - 10 - 30 = 360 and the height 200 - 20 - 40 = 140. The anchored position
    // is the shift of the centre: (10 - 30) / 2 = -10 and (20 - 40) / 2 = -10.
    band->SetOffsetMin({10, 20});
    band->SetOffsetMax({-30, -40});
    ExpectRect(band->rect(), -180, -70, 360, 140);
    EXPECT_EQ(band->offsetMin(), (Vector2{10, 20}));
    EXPECT_EQ(band->offsetMax(), (Vector2{-30, -40}));
    EXPECT_EQ(band->anchoredPosition(), (Vector2{-10, -10}));
}

TEST_F(RectTransformTest, ParentResizeMovesChildrenAndNotifiesOnlyChangedSizes) {
    auto* root = NewRect("Root");
    auto* fill = NewRect("Fill", root);
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    fill->SetSizeDelta({0, 0});
    auto* corner = NewRect("Corner", root);
    // Both anchors are on the parent's upper right corner, so the parent's size affects this
    // child's position but not its size.
    corner->SetAnchorMin({1, 1});
    corner->SetAnchorMax({1, 1});
    auto* fillProbe = fill->gameObject()->AddComponent<SizeProbe>();
    auto* cornerProbe = corner->gameObject()->AddComponent<SizeProbe>();

    root->SetSizeDelta({300, 100});
    EXPECT_EQ(fillProbe->changes, 1);
    EXPECT_EQ(cornerProbe->changes, 0);             // a point-anchored child keeps its size...
    EXPECT_FLOAT_EQ(corner->localPosition.x, 150);  // ...and moves with its anchor
    EXPECT_FLOAT_EQ(corner->localPosition.y, 50);
    // Writing the same size again must not send a second notice.
    root->SetSizeDelta({300, 100});
    EXPECT_EQ(fillProbe->changes, 1);
}

TEST_F(RectTransformTest, DirectLocalPositionWritesAndReparentingKeepTheRightValue) {
    auto* root = NewRect("Root");
    root->SetSizeDelta({200, 200});
    auto* child = NewRect("Child", root);
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({0, 0});
    // The lower left corner of a 200 wide parent centred on its pivot is at -100.
    EXPECT_FLOAT_EQ(child->localPosition.x, -100);
    // localPosition is a plain field, so anchoredPosition has to pick up the direct write: -90 +
    // 100 = 10 and -80 + 100 = 20.
    child->localPosition = {-90, -80, 0};
    EXPECT_EQ(child->anchoredPosition(), (Vector2{10, 20}));
    root->SetSizeDelta({400, 400});  // the anchored position stays; the local position follows the anchor
    // The anchor corner is now at -200, so the local position is -200 + 10 = -190 and -200 + 20 =
    // -180.
    EXPECT_FLOAT_EQ(child->localPosition.x, -190);
    EXPECT_FLOAT_EQ(child->localPosition.y, -180);

    auto* other = NewRect("Other");
    other->SetSizeDelta({100, 100});
    other->localPosition = {1000, 0, 0};
    // Copied before the move, because it is the value that must survive it.
    const Vector3 world = child->position();
    // Passing true keeps the world position. Seen from the new parent at x = 1000, whose left edge
    // is 50 further left, the anchored x is -190 - 1000 + 50 = -1140.
    child->SetParent(other, true);
    EXPECT_FLOAT_EQ(child->position().x, world.x);
    EXPECT_FLOAT_EQ(child->anchoredPosition().x, world.x - 1000 + 50);
    // Passing false keeps the anchored position instead, so the same -1140 holds under the old
    // parent and the world position changes.
    child->SetParent(root, false);
    EXPECT_FLOAT_EQ(child->anchoredPosition().x, world.x - 1000 + 50);
}

TEST_F(RectTransformTest, RootCanvasSpansScreenThroughItsScaler) {
    auto* rt = MakeCanvas(1080, 2340);
    auto* scaler = rt->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0;  // match the width: scale 1, height grows
    // The rect is read without a Step, so changes to the scaler's fields must already show in it.
    ExpectRect(rt->rect(), -540, -1170, 1080, 2340);
    scaler->matchWidthOrHeight = 1;  // match the height
    // 2340 / 1920 is 1.21875; dividing the screen height by it gives back the reference height of
    // 1920.
    const float s = 2340.f / 1920.f;
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5);
    EXPECT_NEAR(rt->rect().height, 1920, 1e-3);

    auto* panel = NewRect("Panel", rt);
    panel->SetAnchorMin({0, 0});
    panel->SetAnchorMax({1, 1});
    panel->SetSizeDelta({0, 0});
    auto* probe = panel->gameObject()->AddComponent<SizeProbe>();
    // Lets the first layout settle before the rotation, so its notices do not mix with the ones
    // counted below.
    Step();
    std::array<Vector3, 4> corners;
    panel->GetWorldCorners(corners);  // overlay canvases put world units on screen pixels
    // Corner 0 is the lower left and corner 2 the upper right.
    EXPECT_NEAR(corners[0].x, 0, 1e-3);
    EXPECT_NEAR(corners[0].y, 0, 1e-3);
    EXPECT_NEAR(corners[2].x, 1080, 1e-3);
    EXPECT_NEAR(corners[2].y, 2340, 1e-3);

    Screen::SetResolution(2340, 1080);  // rotation: the next frame re-lays out the tree
    // Read after the resolution change, so only notices sent during the next frame count, and
    // there must be exactly one.
    const int before = probe->changes;
    Step();
    EXPECT_EQ(probe->changes, before + 1);
    panel->GetWorldCorners(corners);
    EXPECT_NEAR(corners[2].x, 2340, 1e-3);
}

TEST_F(RectTransformTest, ZeroScreenProducesNoNaN) {
    auto* rt = MakeCanvas(0, 0);
    auto* scaler = rt->gameObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // The zero width of both the screen and the reference would make the scale 0 / 0; the canvas
    // has to fall back to a scale of 1.
    scaler->referenceResolution = {0, 1920};
    auto* child = NewRect("Child", rt);
    child->SetAnchorMin({0, 0});
    child->SetAnchorMax({1, 1});
    auto* fitter = child->gameObject()->AddComponent<AspectRatioFitter>();
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    // 0 / 0 is NaN, fed in on purpose: the fitter must not let it reach the rect or the corners.
    fitter->SetAspectRatio(0.f / 0.f);
    Step();
    EXPECT_EQ(canvas->scaleFactor(), 1);
    std::array<Vector3, 4> corners;
    child->GetWorldCorners(corners);
    for (auto& c : corners) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y));
    EXPECT_TRUE(std::isfinite(child->rect().width));
}

TEST_F(RectTransformTest, AspectRatioFitterModes) {
    auto* parent = NewRect("Parent");
    parent->SetSizeDelta({400, 200});
    auto* rt = NewRect("Fitted", parent);
    rt->SetSizeDelta({100, 100});
    auto* fitter = rt->gameObject()->AddComponent<AspectRatioFitter>();
    fitter->SetAspectRatio(2);
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::WidthControlsHeight);
    // The width of 100 divided by the ratio 2 gives 50.
    EXPECT_FLOAT_EQ(rt->rect().height, 50);
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::HeightControlsWidth);
    // Starts from the height of 50 left by the previous mode: 50 * 2 = 100. The steps of this test
    // build on each other and cannot be reordered freely.
    EXPECT_FLOAT_EQ(rt->rect().width, 100);
    fitter->SetAspectRatio(1);
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    // The largest square that fits in 400 x 200 has a side of 200; the smallest that covers it,
    // checked next, has a side of 400.
    ExpectRect(rt->rect(), -100, -100, 200, 200);
    fitter->SetAspectMode(AspectRatioFitter::AspectMode::EnvelopeParent);
    ExpectRect(rt->rect(), -200, -200, 400, 400);
    parent->SetSizeDelta({100, 300});  // the fitter follows its parent
    // To cover 100 x 300, a square needs a side of 300. No setter of the fitter is called, so the
    // parent's change alone triggers the new fit.
    ExpectRect(rt->rect(), -150, -150, 300, 300);
}
