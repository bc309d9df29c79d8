// Images (native size, aspect, slicing, fills), sprite atlases from descriptions, gradients, curves, colours.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/ui/animation_curve.h"
#include "engine/ui/color_utility.h"
#include "engine/ui/gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_atlas.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// The texture is 200 x 100 pixels; "wide" covers the lower left quarter and "panel" the right
// half. The expected values in the tests below are worked out from these numbers, so changing a
// rect, border or pixelsPerUnit here breaks them.
constexpr const char* kAtlas = R"({"name":"common","texture":{"name":"common_tex","width":200,"height":100},
  "sprites":[{"name":"wide","rect":[0,0,100,50]},
             {"name":"panel","rect":[100,0,100,100],"border":[10,20,30,40],"pixelsPerUnit":50}]})";
}

class ImageTest : public TestSupport::PlayerTest {
protected:
    // The image has no parent, so its size is exactly sizeDelta. The cast relies on Create having
    // been given RectTransform as the transform type.
    Image* NewImage(Vector2 size) {
        auto* go = GameObject::Create<RectTransform>("Image");
        static_cast<RectTransform*>(go->transform())->SetSizeDelta(size);
        return go->AddComponent<Image>();
    }
    // gtest builds a new fixture for each test, so the atlas is parsed again every time and no
    // test sees another's sprites.
    std::shared_ptr<SpriteAtlas> atlas = SpriteAtlas::FromJsonText(kAtlas);
};

TEST_F(ImageTest, AtlasSpritesCarryRectUvBorderAndPivot) {
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->name(), "common");
    EXPECT_EQ(atlas->spriteCount(), 2);
    EXPECT_EQ(atlas->GetSprite("missing"), nullptr);
    auto panel = atlas->GetSprite("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->textureName(), "common_tex");
    EXPECT_EQ(panel->outerUV(), (Vector4{0.5f, 0, 1, 1}));
    // Borders run left, bottom, right, top and move the outer UVs inward: x (100 + 10) / 200 =
    // 0.55, y 20 / 100 = 0.2, z (200 - 30) / 200 = 0.85, w (100 - 40) / 100 = 0.6.
    const Vector4 inner = panel->innerUV();
    EXPECT_NEAR(inner.x, 0.55f, 1e-6);
    EXPECT_NEAR(inner.y, 0.2f, 1e-6);
    EXPECT_NEAR(inner.z, 0.85f, 1e-6);
    EXPECT_NEAR(inner.w, 0.6f, 1e-6);
    // The description gives no pivot, so the centre of the 100 x 100 rect is used, in pixels.
    EXPECT_EQ(panel->pivot(), (Vector2{50, 50}));
    std::string error;
    // A sprite with neither a texture nor a rect fails the whole parse: the result is null and the
    // reason goes to the error string.
    EXPECT_FALSE(SpriteAtlas::FromJsonText(R"({"sprites":[{"name":"x"}]})", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ImageTest, NativeSizeAndPreservedAspect) {
    auto* image = NewImage({300, 300});
    image->SetNativeSize();  // no sprite: unchanged
    EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{300, 300}));
    image->SetSprite(atlas->GetSprite("wide"));
    image->SetPreserveAspect(true);
    // The mesh is rebuilt during the frame, so it has to be read after a Step.
    Step();
    const auto& v = image->mesh().vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].position.y, -75);  // 2:1 sprite in a square: centred, 300 x 150
    EXPECT_FLOAT_EQ(v[2].position.y, 75);
    // Vertex 2 is the upper right corner; "wide" ends at pixel 100 of 200, hence u = 0.5.
    EXPECT_FLOAT_EQ(v[2].uv0.x, 0.5f);

    // The anchors are pulled apart first so that the last check proves SetNativeSize brings them
    // back together.
    image->rectTransform()->SetAnchorMax({1, 1});
    image->SetSprite(atlas->GetSprite("panel"));  // 100 px at 50 px per unit
    image->SetNativeSize();
    EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vector2{200, 200}));
    EXPECT_EQ(image->rectTransform()->anchorMax(), image->rectTransform()->anchorMin());
}

TEST_F(ImageTest, SlicedAndFilledMeshes) {
    auto* image = NewImage({100, 200});
    image->SetSprite(atlas->GetSprite("panel"));
    image->SetType(Image::Type::Sliced);
    Step();
    EXPECT_EQ(image->mesh().vertices.size(), 36u);  // nine quads
    // Borders are sprite pixels at 50 px per unit: left 20, right 60 of the 100 wide rect.
    EXPECT_FLOAT_EQ(image->mesh().vertices[12].position.x, -50 + 20);  // the first quad of the middle column
    // Without the centre, eight quads of four vertices remain.
    image->SetFillCenter(false);
    Step();
    EXPECT_EQ(image->mesh().vertices.size(), 32u);

    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillAmount(0.25f);
    Step();
    ASSERT_EQ(image->mesh().vertices.size(), 4u);
    // A quarter of the 100 wide rect ends at -50 + 25 = -25. The UVs are cut in the same
    // proportion: 0.5 + 0.25 * 0.5 = 0.625.
    EXPECT_FLOAT_EQ(image->mesh().vertices[2].position.x, -25);
    EXPECT_FLOAT_EQ(image->mesh().vertices[2].uv0.x, 0.625f);
    // A negative amount draws nothing at all, rather than a mirrored quad.
    image->SetFillAmount(-1);
    Step();
    EXPECT_TRUE(image->mesh().vertices.empty());
}

TEST(GradientTest, BlendsStepsAndClamps) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::white());
    // Colour and alpha have separate key lists. Alpha goes from 1 at time 0 to 0.5 at time 1, so
    // halfway it is 0.75.
    g.SetKeys({{{0, 0, 1, 1}, 1}, {{1, 0, 0, 1}, 0}}, {{1, 0}, {0.5f, 1}});  // unsorted on purpose
    EXPECT_EQ(g.colorKeys()[0].color, (Color{1, 0, 0, 1}));
    const Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.75f);
    EXPECT_EQ(g.Evaluate(7), (Color{0, 0, 1, 0.5f}));
    g.mode = GradientMode::Fixed;
    // Fixed mode does not blend: between two keys it takes the later one, here the blue and the
    // 0.5 alpha at time 1.
    EXPECT_EQ(g.Evaluate(0.5f), (Color{0, 0, 1, 0.5f}));
    g.SetKeys({}, {});
    EXPECT_EQ(g.Evaluate(0.5f), Color::white());
}

TEST(AnimationCurveTest, HermiteSegmentsAndKeyMoves) {
    auto line = AnimationCurve::Linear(0, 0, 1, 200);
    EXPECT_FLOAT_EQ(line.Evaluate(0.25f), 50);
    EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(line.Evaluate(3), 200);
    auto last = line[line.length() - 1];
    last.time = 400;
    // MoveKey returns the index of the key after the move; an index outside the curve, as below,
    // gives -1.
    EXPECT_EQ(line.MoveKey(line.length() - 1, last), 1);
    EXPECT_FLOAT_EQ(line.keys().back().time, 400);
    EXPECT_FLOAT_EQ(line.Evaluate(400), 200);
    EXPECT_EQ(line.MoveKey(5, last), -1);
    auto ease = AnimationCurve::EaseInOut(0, 0, 2, 10);
    EXPECT_FLOAT_EQ(ease.Evaluate(1), 5);
    // A straight line would give 2.5 a quarter of the way along; the eased start stays below it.
    EXPECT_LT(ease.Evaluate(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

TEST(ColorUtilityTest, ParsesHtmlColours) {
    struct Case {
        const char* text;
        bool ok;
        Color32 color;
    };
    // Eight digits carry alpha (0x80 is 128), three digits are each doubled (F0A reads as FF00AA),
    // and names ignore case. Five digits, non-hex digits and unknown names are refused.
    const Case cases[] = {
        {"#FF0000", true, {255, 0, 0, 255}},
        {"#00ff0080", true, {0, 255, 0, 128}},
        {"#F0A", true, {255, 0, 170, 255}},
        {"yellow", true, {255, 255, 0, 255}},
        {"Red", true, {255, 0, 0, 255}},
        {"#GG0000", false, {}},
        {"#12345", false, {}},
        {"", false, {}},
        {"nope", false, {}},
    };
    for (const auto& c : cases) {
        // The odd starting colour is a marker: a failed parse must leave the output as it was.
        Color out{0.1f, 0.1f, 0.1f, 0.1f};
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(Color32::From(out), c.color) << c.text;
        } else {
            EXPECT_EQ(out, (Color{0.1f, 0.1f, 0.1f, 0.1f})) << c.text;
        }
    }
    // 0.5 * 255 is 127.5, which is rounded up to 128, or 80 in hex.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1, 0, 0.5f, 1}), "FF0080FF");
}
