// The background scaler: size and shift for a table of screen and texture ratios, the top canvas found
// through inactive ancestors, and nothing done without a root canvas or a parent rectangle.
#include <gtest/gtest.h>

#include "engine/core/screen.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/ui_bg_scaler.h"

using namespace Engine;
using UIComponment::HorizontalAnchor;
using UIComponment::UIBGScaler;

class BackgroundScalerTest : public TextEffectsTest::Scene {
protected:
    // The fields are set after AddComponent, so the scaler must not take them before the next
    // Step; a layout computed while the component is being added would use the defaults.
    UIBGScaler* Background(Transform* parent, Vector2 texture, HorizontalAnchor anchor) {
        auto* go = GameObject::Create<RectTransform>("BG", parent);
        auto* scaler = go->AddComponent<UIBGScaler>();
        scaler->textureOriginSize = texture;
        scaler->horizontalAnchor = anchor;
        return scaler;
    }
};

TEST_F(BackgroundScalerTest, CoversTheCanvasAtTheTexturesRatioAndAlignsASide) {
    // The input of one layout, then the expected size and horizontal shift; the vertical shift is
    // 0 in each case.
    struct Case {
        int screenW, screenH;
        Vector2 texture;
        HorizontalAnchor anchor;
        Vector2 size;
        float x;
    };
    // The larger of the two scales wins, so the canvas is covered and the surplus hangs over. For
    // a 100 x 1000 texture on 1080 x 1920 the scales are 10.8 and 1.92, which gives 1080 x 10800.
    // A side shift needs surplus width: 1920 - 1080 leaves 840, half of it is 420, while on the
    // wide screen the width fits exactly and Left and Right stay at 0.
    const Case cases[] = {
        {1080, 1920, {2048, 2048}, HorizontalAnchor::Center, {1920, 1920}, 0},
        {1080, 1920, {2048, 2048}, HorizontalAnchor::Left, {1920, 1920}, 420},
        {1080, 1920, {2048, 2048}, HorizontalAnchor::Right, {1920, 1920}, -420},
        {1920, 1080, {2048, 2048}, HorizontalAnchor::Left, {1920, 1920}, 0},
        {1920, 1080, {2048, 2048}, HorizontalAnchor::Right, {1920, 1920}, 0},
        {1080, 1920, {1080, 1920}, HorizontalAnchor::Left, {1080, 1920}, 0},    // equal ratios
        {1080, 1920, {2000, 1000}, HorizontalAnchor::Center, {3840, 1920}, 0},  // a wide texture: height
                                                                                // fills
        {1080, 1920, {100, 1000}, HorizontalAnchor::Right, {1080, 10800}, 0},   // a tall one: width fills
        {1000, 1001, {3, 7}, HorizontalAnchor::Center, {1000, 2334}, 0},        // 2333.33 rounds up
    };
    for (const auto& c : cases) {
        Screen::SetResolution(c.screenW, c.screenH);
        auto* scaler = Background(canvas, c.texture, c.anchor);
        Step();
        auto* rect = static_cast<RectTransform*>(scaler->transform());
        // With both anchors at the centre, sizeDelta is the size itself, which the next checks
        // rely on.
        EXPECT_EQ(rect->anchorMin(), (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rect->anchorMax(), (Vector2{0.5f, 0.5f}));
        EXPECT_EQ(rect->sizeDelta(), c.size) << c.screenW << "x" << c.screenH;
        EXPECT_EQ(rect->anchoredPosition(), (Vector2{c.x, 0})) << c.screenW << "x" << c.screenH;
        // Each case starts with a new background, because the resolution changes between them.
        DestroyImmediate(scaler->gameObject());
    }

    // A canvas 99.5 wide (a scale factor of 2 on a 199-pixel screen), texture of the same ratio: up to 100.
    Screen::SetResolution(199, 199);
    canvas->GetComponent<Canvas>()->SetScaleFactor(2);
    auto* scaler = Background(canvas, {2048, 2048}, HorizontalAnchor::Center);
    Step();
    EXPECT_EQ(static_cast<RectTransform*>(scaler->transform())->sizeDelta(), (Vector2{100, 100}));
}

TEST_F(BackgroundScalerTest, CentresOnTheScreenFromANestedParentAndFindsTheRootThroughInactiveAncestors) {
    auto* panel = GameObject::Create<RectTransform>("Panel", canvas);
    // The panel's small size and its offset must not matter: the background is measured against
    // the root canvas and only its position is converted into the panel's space.
    Rect(panel)->SetSizeDelta({300, 300});
    Rect(panel)->SetAnchoredPosition({100, -50});
    auto* nested = panel->AddComponent<Canvas>();  // a nested canvas is no root
    auto* scaler = Background(panel->transform(), {2048, 1024}, HorizontalAnchor::Left);
    // Asked before the first Step, so the search up the parents cannot depend on the scaler having
    // started.
    EXPECT_EQ(scaler->GetTopCanvas(), canvas->GetComponent<Canvas>());
    EXPECT_NE(scaler->GetTopCanvas(), nested);
    Step();
    auto* rect = static_cast<RectTransform*>(scaler->transform());
    EXPECT_EQ(rect->sizeDelta(), (Vector2{3840, 1920}));
    // The screen centre in the panel's space is (-100, 50); Left moves by (1080 - 3840) * -0.5.
    EXPECT_EQ(rect->anchoredPosition(), (Vector2{-100 + 1380, 50}));

    // A lookup that skips inactive objects would fail from here on, since the scaler's own parent
    // is now switched off.
    panel->SetActive(false);
    EXPECT_EQ(scaler->GetTopCanvas(), canvas->GetComponent<Canvas>());
}

TEST_F(BackgroundScalerTest, WithoutARootCanvasOrAParentRectOrWithADegenerateSizeNothingChanges) {
    auto* loose = GameObject::Create<RectTransform>("Loose");
    // No canvas anywhere above, so there is no size to cover.
    auto* noCanvas = Background(loose->transform(), {2048, 2048}, HorizontalAnchor::Left);
    auto* noParent = GameObject::Create<RectTransform>("Top")->AddComponent<UIBGScaler>();
    // The canvas is on the scaler's own object, which leaves it without a parent rectangle to be
    // placed in.
    noParent->gameObject()->AddComponent<Canvas>();
    // A height of 0 gives the texture no usable ratio.
    auto* flat = Background(canvas, {2048, 0}, HorizontalAnchor::Center);
    // Created without a RectTransform: the root canvas can be found, but the direct parent has no
    // rectangle.
    auto* plainParent = GameObject::Create("Plain", canvas);
    auto* plainChild = Background(plainParent->transform(), {2048, 2048}, HorizontalAnchor::Center);
    Step();
    for (auto* s : {noCanvas, noParent, flat, plainChild}) {
        auto* rect = static_cast<RectTransform*>(s->transform());
        // 100 x 100 is what a new RectTransform starts with, so it shows that the scaler wrote
        // nothing.
        EXPECT_EQ(rect->sizeDelta(), (Vector2{100, 100})) << s->gameObject()->name();
        if (s != noParent) {  // a root canvas's own rect is placed by the canvas
            EXPECT_EQ(rect->anchoredPosition(), (Vector2{0, 0})) << s->gameObject()->name();
        }
    }
    // A screen without area is the other degenerate size: here the canvas gives no ratio, although
    // the texture is fine.
    Screen::SetResolution(0, 0);
    auto* zero = Background(canvas, {2048, 2048}, HorizontalAnchor::Center);
    Step();
    EXPECT_EQ(static_cast<RectTransform*>(zero->transform())->sizeDelta(), (Vector2{100, 100}));
}
