// The vertical three-stop gradient: colours by relative height, the middle stop, alpha, and what a disabled
// or degenerate mesh gets.
#include <gtest/gtest.h>

#include <limits>

#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/text_up_down_gradient.h"

using namespace Engine;
using UIComponment::TextUpDownGradient;

class VerticalGradientTest : public TextEffectsTest::Scene {};

TEST_F(VerticalGradientTest, CenterColorBlendsBottomToMiddleToTop) {
    TextUpDownGradient g;
    const Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255};
    struct Case {
        float center, t;
        Color32 expected;
    };
    const Case cases[] = {
        {0.5f, 0, black},
        {0.5f, 0.5f, {127, 127, 127, 255}},
        {0.5f, 1, white},
        {0.5f, 0.25f, {63, 63, 63, 255}},
        {0.25f, 0.125f, {63, 63, 63, 255}},
        {0.25f, 0.625f, {191, 191, 191, 255}},
        {0.25f, 2, white},
        {0, 0.9f, black},
        {1, 0.1f, white},
        {0.5f, -1, black},
        {std::numeric_limits<float>::quiet_NaN(), 0.9f, {127, 127, 127, 255}},  // the middle stop
        {0.5f, std::numeric_limits<float>::quiet_NaN(), {127, 127, 127, 255}},
    };
    for (const auto& c : cases) {
        g.center = c.center;
        EXPECT_EQ(g.CenterColor(black, white, c.t), c.expected) << c.center << " at " << c.t;
    }
    g.center = 0.5f;
    EXPECT_EQ(g.CenterColor({0, 0, 0, 0}, {255, 255, 255, 255}, 0.75f), (Color32{191, 191, 191, 191}));
}

TEST_F(VerticalGradientTest, EveryVertexTakesTheColourOfItsHeight) {
    auto* text = MakeText({100, 40});
    text->SetColor({1, 0, 0, 0.5f});
    text->SetText("a\nb");  // "a" from y 20 to 10, "b" from 8 to -2
    auto* gradient = text->gameObject()->AddComponent<TextUpDownGradient>();
    Step();
    auto v = text->mesh().vertices;
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].color, (Color32{255, 255, 255, 255}));  // the top, alpha included
    EXPECT_EQ(v[6].color, (Color32{0, 0, 0, 255}));        // the bottom
    EXPECT_EQ(v[3].color, gradient->CenterColor({0, 0, 0, 255}, {255, 255, 255, 255}, 12.f / 22.f));

    gradient->bottomColor = {255, 255, 255, 0};  // fading out towards the bottom
    gradient->center = 0;
    text->SetAllDirty();
    Step();
    EXPECT_EQ(text->mesh().vertices[0].color, (Color32{255, 255, 255, 0}));  // center 0: all bottom colour
    gradient->center = 1;
    text->SetAllDirty();
    Step();
    EXPECT_EQ(text->mesh().vertices[7].color, (Color32{255, 255, 255, 255}));

    gradient->SetEnabled(false);
    Step();
    EXPECT_EQ(text->mesh().vertices[0].color, (Color32{255, 0, 0, 128}));  // the text's own colour

    // Nothing to do for an empty mesh; one height for every vertex gives the top colour.
    gradient->SetEnabled(true);
    text->SetText("");
    Step();
    EXPECT_TRUE(text->mesh().vertices.empty());
    VertexHelper flat;
    for (int i = 0; i < 3; ++i) flat.AddVert({static_cast<float>(i), 5, 0}, {1, 2, 3, 4}, {});
    gradient->ModifyMesh(flat);
    EXPECT_EQ(flat.vertices()[1].color, gradient->topColor);
}
