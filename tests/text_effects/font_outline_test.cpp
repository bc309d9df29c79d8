// The outline effect: the outline pass on glyph triangles, letter spacing, shadow, gradients and curve,
// exact vertex streams, the template material and its parameters, canvas channels, and degenerate meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/screen.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/font_outline.h"
#include "text_effects/image_text.h"
#include "text_effects/text_up_down_gradient.h"

using namespace Engine;
using GameFramework::FontOutline;
using GameFramework::ImageText;

namespace {
UIVertex V(float x, float y, float u, float v) {
    UIVertex out;
    out.position = {x, y, 0};
    out.uv0 = {u, v, 0, 0};
    return out;
}

// The glyph quad (0, 0) to (10, 20) with uv0 (0, 0) to (0.1, 0.2), as the triangles (top-left, top-right,
// bottom-right) and (bottom-right, bottom-left, top-left).
std::vector<UIVertex> Quad(float x0 = 0, float y0 = 0, float x1 = 10, float y1 = 20) {
    // The texture range stays 0.1 by 0.2 whatever the corners are. At the default size that is
    // 0.01 per unit on both axes, which the expected coordinates of the outline pass build on.
    const UIVertex tl = V(x0, y1, 0, 0.2f), tr = V(x1, y1, 0.1f, 0.2f), br = V(x1, y0, 0.1f, 0),
                   bl = V(x0, y0, 0, 0);
    return {tl, tr, br, br, bl, tl};
}

void ExpectNear(Vector4 a, Vector4 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-6) << what;
    EXPECT_NEAR(a.y, b.y, 1e-6) << what;
    EXPECT_NEAR(a.z, b.z, 1e-6) << what;
    EXPECT_NEAR(a.w, b.w, 1e-6) << what;
}

// Looks at the position and the first three texture coordinates, the values a division by a zero
// extent could spoil; colour and uv3 are not checked.
bool AllFinite(const std::vector<UIVertex>& stream) {
    for (const auto& v : stream)
        for (float f :
             {v.position.x, v.position.y, v.position.z, v.uv0.x, v.uv0.y, v.uv1.x, v.uv1.y, v.uv2.x, v.uv2.y})
            if (!std::isfinite(f)) return false;
    return true;
}

std::shared_ptr<Material> Template(const char* shader = FontOutline::OutlineShaderName) {
    auto m = std::make_shared<Material>(shader);
    m->SetName("Outline");
    // A property the effect does not set itself: finding 7 on the text's material later shows that
    // the template's values were copied.
    m->SetFloat("_Custom", 7);
    return m;
}

// The alpha keys are equal at both ends, so the evaluated alpha is constant. It is separate from
// the alpha inside the two key colours.
Gradient TwoColours(Color top, Color bottom, float alpha = 1) {
    Gradient g;
    g.SetKeys({{top, 0}, {bottom, 1}}, {{alpha, 0}, {alpha, 1}});
    return g;
}
}  // namespace

class FontOutlineTest : public TextEffectsTest::Scene {
protected:
    // Each call makes a new text and points both members at the new pair. Earlier texts stay in
    // the scene until destroyed, so the loops below destroy theirs at the end of each round. The
    // defaults of the effect apply unless the test changes them before the next frame.
    FontOutline* Outlined(const std::string& content, Vector2 size = {100, 20}) {
        text = MakeText(size);
        text->SetText(content);
        outline = text->gameObject()->AddComponent<FontOutline>();
        return outline;
    }
    // Not cleared when the objects are destroyed: after a DestroyImmediate both are stale until
    // the next Outlined().
    Text* text = nullptr;
    FontOutline* outline = nullptr;
};

TEST_F(FontOutlineTest, TheOutlinePassGrowsEachGlyphAndExtendsItsTextureCoordinates) {
    auto* effect = Outlined("");
    auto verts = Quad();
    // The vertices are handed straight to the effect with a width of 3, so no frame is needed.
    // Each corner moves 3 away from the centre (5, 10): the top left goes from (0, 20) to (-3,
    // 23). The texture follows at 0.01 per unit, so 0 becomes -0.03 and 0.2 becomes 0.23.
    effect->_ProcessVertices(verts, 3);
    const Vector3 corners[] = {{-3, 23, 0}, {13, 23, 0}, {13, -3, 0}, {13, -3, 0}, {-3, -3, 0}, {-3, 23, 0}};
    const Vector4 uvs[] = {{-0.03f, 0.23f, 0, 0}, {0.13f, 0.23f, 0, 0},   {0.13f, -0.03f, 0, 0},
                           {0.13f, -0.03f, 0, 0}, {-0.03f, -0.03f, 0, 0}, {-0.03f, 0.23f, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(verts[i].position, corners[i]) << i;
        ExpectNear(verts[i].uv0, uvs[i], "uv0 " + std::to_string(i));
        ExpectNear(verts[i].uv1, {0, 0, 0, 0}, "uv1");
        // uv1 and uv2 keep the smallest and largest texture coordinates the glyph had before it
        // grew, so the added border can be told from the glyph's own area.
        ExpectNear(verts[i].uv2, {0.1f, 0.2f, 0, 0}, "uv2");
    }

    // A trailing incomplete triangle stays as it was; collapsed and flat triangles stay finite.
    std::vector<UIVertex> odd = {V(1, 1, 0, 0), V(1, 1, 0, 0), V(1, 1, 0, 0), V(5, 5, 1, 1), V(6, 6, 1, 1)};
    // Five vertices make one whole triangle and two left over. The three equal points are their
    // own centre, and a corner that is not beyond the centre moves to the negative side: (1, 1)
    // with width 2 becomes (-1, -1).
    effect->_ProcessVertices(odd, 2);
    EXPECT_EQ(odd[0].position, (Vector3{-1, -1, 0}));  // a point moves, and stays a point
    EXPECT_EQ(odd[1].position, odd[0].position);
    EXPECT_EQ(odd[3].position, (Vector3{5, 5, 0}));
    std::vector<UIVertex> flat = {V(0, 0, 0, 0), V(10, 0, 1, 0), V(20, 0, 2, 0)};
    effect->_ProcessVertices(flat, 2);
    // The flat triangle has no height to divide a texture step by, and the point has no width
    // either; neither may leave an infinity or a NaN in the stream.
    EXPECT_TRUE(AllFinite(odd) && AllFinite(flat));

    EXPECT_EQ(FontOutline::_Min(3, 1, 2), 1);
    // The vector form works per component: x comes from the second argument and y from the first.
    EXPECT_EQ(FontOutline::_Max(Vector2{1, 5}, Vector2{4, 2}, Vector2{3, 3}), (Vector2{4, 5}));
}

TEST_F(FontOutlineTest, TheMeshBuildOutlinesTheTextWithTheScreenRatio) {
    struct Case {
        int width, height;
        float ratio;
    };
    // The expected ratio is the smaller of width / 1080 and height / 1920: 540 x 1920 gives
    // min(0.5, 1) = 0.5, and 2160 x 1920 gives min(2, 1) = 1.
    for (const Case c :
         {Case{1080, 1920, 1}, Case{540, 1920, 0.5f}, Case{2160, 1920, 1}, Case{1080, 960, 0.5f}}) {
        Screen::SetResolution(c.width, c.height);
        auto* effect = Outlined("a");
        Step();
        EXPECT_FLOAT_EQ(effect->ratio(), c.ratio) << c.width << "x" << c.height;
        // "a" is the 10 x 10 glyph at the upper left of a 100 x 20 rect: (-50, 0) to (-40, 10), uv0 0..1.
        const auto v = Stream(text);
        ASSERT_EQ(v.size(), 6u);
        // 3 is the width the effect has when the test sets none; at ratio 0.5 the outline is 1.5.
        // The glyph spans 10 units and a texture range of 1, so the coordinates move by w / 10,
        // here 0.15.
        const float w = 3 * c.ratio;
        EXPECT_EQ(v[0].position, (Vector3{-50 - w, 10 + w, 0}));
        EXPECT_EQ(v[2].position, (Vector3{-40 + w, -w, 0}));
        EXPECT_NEAR(v[0].uv0.x, -w / 10, 1e-6);
        EXPECT_NEAR(v[2].uv0.y, -w / 10, 1e-6);
        EXPECT_EQ(v[4].uv1, (Vector4{0, 0, 0, 0}));
        EXPECT_EQ(v[4].uv2, (Vector4{1, 1, 0, 0}));
        DestroyImmediate(text->gameObject());
    }
    // Back to ratio 1, which the unscaled amounts 10 and 8 below depend on.
    Screen::SetResolution(1080, 1920);

    // Widths that are no finite number: none outlines nothing, infinities the editor's widest (10, 8).
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Negative infinity ends at -10, and a negative width pulls the corners inwards: the glyph's
    // left edge goes from -50 to -40.
    for (const auto& [width, grown] : {std::pair{nan, 0.f}, std::pair{inf, 10.f}, std::pair{-inf, -10.f}}) {
        auto* effect = Outlined("a");
        effect->OutlineWidth = width;
        effect->UseShadow = true;
        effect->ShadowOutlineWidth = width;
        Step();
        const auto v = Stream(text);
        // The shadow's six vertices come first and the glyph's six follow. No shadow offset is
        // set, so the two differ only by how far they grew.
        ASSERT_EQ(v.size(), 12u);
        EXPECT_TRUE(AllFinite(v)) << width;
        EXPECT_EQ(v[6].position, (Vector3{-50 - grown, 10 + grown, 0})) << width;
        EXPECT_EQ(v[0].position, (Vector3{-50 - grown * 0.8f, 10 + grown * 0.8f, 0})) << width;  // the shadow
        DestroyImmediate(text->gameObject());
    }
}

TEST_F(FontOutlineTest, LetterSpacingFollowsTheAlignment) {
    auto* effect = Outlined("");
    effect->UseSpacing = true;
    effect->TextSpacing = 2;
    struct Case {
        TextAnchor anchor;
        int glyphs;
        std::vector<float> offsets;
    };
    // The gaps add (glyphs - 1) * 2 to the line. Left alignment keeps the first glyph in place,
    // right alignment the last, and centring moves the start back by half: four glyphs add 6, so
    // they start at 0, -6 or -3.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 3, {0, 2, 4}},     {TextAnchor::LowerLeft, 3, {0, 2, 4}},
        {TextAnchor::MiddleCenter, 3, {-2, 0, 2}}, {TextAnchor::UpperCenter, 4, {-3, -1, 1, 3}},
        {TextAnchor::UpperRight, 3, {-4, -2, 0}},  {TextAnchor::LowerRight, 4, {-6, -4, -2, 0}},
    };
    for (const auto& c : cases) {
        text->SetAlignment(c.anchor);
        std::vector<UIVertex> verts;
        for (int g = 0; g < c.glyphs; ++g)
            for (const auto& v : Quad(20.f * g, 0, 20.f * g + 10, 20)) verts.push_back(v);
        // Width 0 leaves the outline out, so a change in x comes from the spacing alone.
        effect->_ProcessVertices(verts, 0);
        for (int g = 0; g < c.glyphs; ++g)
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(verts[6 * g + k].position.x,
                          Quad(20.f * g, 0, 20.f * g + 10, 20)[k].position.x + c.offsets[g])
                    << static_cast<int>(c.anchor) << " glyph " << g;
    }
    for (float spacing : {0.f, -3.f}) {
        effect->TextSpacing = spacing;
        auto verts = Quad();
        effect->_ProcessVertices(verts, 0);
        EXPECT_EQ(verts[1].position.x, 10) << spacing;
    }
}

TEST_F(FontOutlineTest, TheShadowIsAnOffsetRecolouredCopyDrawnFirst) {
    auto* effect = Outlined("a");
    text->SetColor({1, 1, 1, 128 / 255.f});
    effect->OutlineWidth = 0;
    effect->UseShadow = true;
    effect->ShadowOutlineOffset = {2, -2};
    effect->ShadowGradient = TwoColours({0, 0, 0, 1}, {1, 1, 1, 1});
    effect->ShadowOutlineWidth = 1;
    text->SetAllDirty();
    Step();
    auto v = Stream(text);
    ASSERT_EQ(v.size(), 12u);
    for (int i = 0; i < 6; ++i) {
        const UIVertex& shadow = v[static_cast<size_t>(i)];
        const UIVertex& glyph = v[static_cast<size_t>(i + 6)];
        // The glyph covers x -50 to -40 and y 0 to 10, so -45 and 5 tell its sides apart. The
        // shadow's own outline of 1 adds to the offset: the upper left (-50, 10) lands on (-50 + 2
        // - 1, 10 - 2 + 1) = (-49, 9).
        const float dx = glyph.position.x < -45 ? -1.f : 1.f, dy = glyph.position.y > 5 ? 1.f : -1.f;
        EXPECT_EQ(shadow.position, (Vector3{glyph.position.x + 2 + dx, glyph.position.y - 2 + dy, 0})) << i;
        // Without UseShadowGradient the whole shadow takes the gradient's first colour, with the
        // text's alpha of 128.
        EXPECT_EQ(shadow.color, (Color32{0, 0, 0, 128})) << i;
        // uv3.x marks which copy a vertex belongs to: -1 for the shadow, 0 for the text.
        EXPECT_EQ(shadow.uv3.x, -1) << i;
        EXPECT_EQ(glyph.color, (Color32{255, 255, 255, 128})) << i;
        EXPECT_EQ(glyph.uv3.x, 0) << i;
    }

    effect->ShadowAlphaStand = true;
    effect->ShadowGradient = TwoColours({1, 0, 0, 0.5f}, {0, 0, 1, 1});  // the key colour's own alpha
    effect->UseShadowGradient = true;
    // The text has been built already, so it is marked dirty for the next frame to build its mesh
    // from the changed fields.
    text->SetAllDirty();
    Step();
    v = Stream(text);
    EXPECT_EQ(v[0].color, (Color32{255, 0, 0, 128}));  // the top of the shadow: the gradient's first colour
    EXPECT_EQ(v[2].color.b, 255);                      // its bottom: the last
}

TEST_F(FontOutlineTest, GradientsSpanEveryLineAndMultiplyTheAlpha) {
    auto* effect = Outlined("ab\ncd", {100, 40});
    effect->OutlineWidth = 0;
    effect->UseTextGradient = true;
    effect->TextGradient = TwoColours({1, 0, 0, 1}, {0, 0, 1, 1}, 128 / 255.f);
    text->SetColor({1, 1, 1, 200 / 255.f});
    text->SetAllDirty();
    Step();
    const auto v = Stream(text);
    ASSERT_EQ(v.size(), 24u);
    // Lines: y 20..10 and 8..-2, so t = (20 - y) / 22.
    EXPECT_EQ(v[0].color, (Color32{255, 0, 0, 100}));   // the first line's top: red, 200 * 128 / 255
    // Vertex 20 is the third of the fourth glyph, its bottom right: 3 * 6 + 2.
    EXPECT_EQ(v[20].color, (Color32{0, 0, 255, 100}));  // the last line's bottom: blue
    const Color32 mid = Color32::From(effect->TextGradient.Evaluate(10.f / 22.f));
    EXPECT_EQ(v[2].color, (Color32{mid.r, mid.g, mid.b, 100}));  // the first line's bottom, in between

    // All vertices at one height (an image's collapsed quad): the top colour, nothing undefined.
    std::vector<UIVertex> flat(6, V(3, 3, 0, 0));
    // With no height there is no position along the gradient to work out. The vertices have full
    // alpha, so the result is the gradient's own 128.
    FontOutline::ApplyGradient(flat, effect->TextGradient);
    EXPECT_EQ(flat[5].color, (Color32{255, 0, 0, 128}));
    std::vector<UIVertex> none;
    // An empty stream has no vertex to take a height from; the call just has to return.
    FontOutline::ApplyGradient(none, effect->TextGradient);
}

TEST_F(FontOutlineTest, TheCurveBendsTheTextAcrossItsWidthAndTheShadowFollows) {
    auto* effect = Outlined("ab", {100, 20});
    effect->OutlineWidth = 0;
    effect->UseCurve = true;
    effect->UseShadow = true;
    effect->ShadowOutlineOffset = {0, -4};
    effect->SetCurveMultiplier(0.5f);
    static_cast<RectTransform*>(text->transform())
        ->SetSizeDelta({80, 20});  // the curve's end follows the width
    Step();
    const auto& curve = effect->curveValue();
    ASSERT_EQ(curve.length(), 2);
    // The curve's last key sits at the rect's width, so it must have moved from 100 to 80 after
    // the resize.
    EXPECT_EQ(curve[1].time, 80);
    EXPECT_EQ(curve[1].value, 200);
    const auto v = Stream(text);
    ASSERT_EQ(v.size(), 24u);
    for (size_t i = 0; i < 12; ++i) {
        const UIVertex& glyph = v[i + 12];
        // In the order of a glyph's six vertices 0, 1 and 5 are the top corners, at y 10 before
        // bending; the others are at 0.
        const float flatY = (i % 6 == 0 || i % 6 == 1 || i % 6 == 5) ? 10.f : 0.f;
        // The curve's time runs from the rect's left edge. The rect is 80 wide and centred, so x =
        // -40 is time 0.
        const float bend = curve.Evaluate(glyph.position.x + 40) * 0.5f;
        EXPECT_FLOAT_EQ(glyph.position.y, flatY + bend) << i;
        // The offset has no x part, so a shadow vertex shares its glyph's x and therefore its
        // bend; only the -4 in y remains.
        EXPECT_FLOAT_EQ(v[i].position.y, glyph.position.y - 4) << i;  // the shadow is bent the same
    }
}

TEST_F(FontOutlineTest, TheTemplateMaterialIsCopiedWithTheShaderParameters) {
    Screen::SetResolution(540, 1920);  // ratio 0.5
    // Starts with a channel the effect does not need, to show below that it adds its channels to
    // the canvas's set instead of replacing it.
    canvas->GetComponent<Canvas>()->additionalShaderChannels = AdditionalCanvasShaderChannels::Normal;
    auto* effect = Outlined("a");
    auto material = Template();
    effect->SetTemplateMaterial(material);
    effect->OutlineColor = {1, 0, 0, 1};
    effect->OutlineWidth = 4;
    effect->ShadowOutlineOffset = {2, -3};
    effect->ShadowOutlineColor = {0, 1, 0, 1};
    effect->ShadowOutlineWidth = 5;
    Step();
    auto own = text->material();
    ASSERT_NE(own, material);
    EXPECT_EQ(own->shader()->name(), "UI/TextEffect/FontOutline");
    EXPECT_EQ(own->GetFloat("_Custom"), 7);
    EXPECT_EQ(own->GetColor("_OutlineColor"), (Color{1, 0, 0, 1}));
    // The outline width is scaled by the screen ratio, 4 * 0.5 = 2, while the shadow's width below
    // arrives unscaled as 5.
    EXPECT_EQ(own->GetFloat("_OutlineWidth"), 2);
    EXPECT_EQ(own->GetVector("_OutlineOffset"), (Vector4{2, -3, 0, 0}));
    EXPECT_EQ(own->GetColor("_ShadowOutlineColor"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(own->GetFloat("_ShadowOutlineWidth"), 5);
    EXPECT_FALSE(material->HasProperty("_OutlineWidth"));  // the template stays as it was
    using Channels = AdditionalCanvasShaderChannels;
    EXPECT_EQ(canvas->GetComponent<Canvas>()->additionalShaderChannels,
              Channels::Normal | Channels::TexCoord1 | Channels::TexCoord2 | Channels::TexCoord3);
    EXPECT_FALSE(log->Contains(LogLevel::Error, FontOutline::kTemplateMaterialError));

    // Field changes reach the shader only through Refresh, which also rebuilds the mesh.
    effect->OutlineWidth = -1;
    Step();
    // A frame has passed since the field changed, yet the material still holds the old value.
    EXPECT_EQ(own->GetFloat("_OutlineWidth"), 2);
    const int builds = text->rebuildCount();
    effect->Refresh();
    // Checked before the next step: Refresh writes the material at once, and the mesh follows in
    // the next frame. The shader's width stops at 0, although the mesh pass accepts negative
    // widths.
    EXPECT_EQ(own->GetFloat("_OutlineWidth"), 0);  // never below 0
    Step();
    EXPECT_EQ(text->rebuildCount(), builds + 1);

    // Removing the effect must also take its material copy off the text, which goes back to the
    // default.
    DestroyImmediate(effect);
    EXPECT_EQ(text->material(), text->defaultMaterial());
}

TEST_F(FontOutlineTest, AMissingOrForeignTemplateIsLoggedAndTheMeshEffectsStillRun) {
    for (auto material : {std::shared_ptr<Material>(), Template("UI/Default")}) {
        // Cleared in each round, so that the error found below was logged for this material and
        // not for the one before.
        log->Clear();
        auto* effect = Outlined("a");
        effect->SetTemplateMaterial(material);
        Step();
        EXPECT_TRUE(log->Contains(LogLevel::Error, "template_material 为空或不为目标shader材质"));
        EXPECT_EQ(text->material(), text->defaultMaterial());
        EXPECT_TRUE(effect->canvasChannelsSet());  // the channels are still switched on
        // The glyph's upper left (-50, 10) has grown by the default width of 3, so the mesh pass
        // ran without a usable material.
        EXPECT_EQ(Stream(text)[0].position, (Vector3{-53, 13, 0}));
        effect->Refresh();  // writes nothing into the shared default material
        // The text now uses a material shared with other graphics, so a parameter written there
        // would leak into all of them.
        EXPECT_FALSE(Graphic::defaultGraphicMaterial()->HasProperty("_OutlineWidth"));
        DestroyImmediate(text->gameObject());
    }

    // Without a canvas the channels wait, frame after frame, until there is one.
    auto* go = GameObject::Create<RectTransform>("Loose");
    go->AddComponent<Text>()->SetFont(TextEffectsTest::TestFont());
    auto* effect = go->AddComponent<FontOutline>();
    StepFrames(3);
    EXPECT_FALSE(effect->canvasChannelsSet());
    // Passing false keeps the local placement instead of the world one. Joining the canvas is all
    // that happens here: the effect has to notice it in the next frame by itself.
    go->transform()->SetParent(canvas, false);
    Step();
    EXPECT_TRUE(effect->canvasChannelsSet());
    EXPECT_TRUE(HasChannel(canvas->GetComponent<Canvas>()->additionalShaderChannels,
                           AdditionalCanvasShaderChannels::TexCoord3));
}

TEST_F(FontOutlineTest, AddingTheEffectToAnEmptyObjectBringsATextAndADisabledEffectLeavesTheMesh) {
    auto* go = GameObject::Create<RectTransform>("Empty", canvas);
    auto* effect = go->AddComponent<FontOutline>();
    EXPECT_TRUE(go->GetComponent<Text>());
    auto* label = go->GetComponent<Text>();
    label->SetFont(TextEffectsTest::TestFont());
    label->SetFontSize(10);
    label->SetText("a");
    effect->SetEnabled(false);
    Step();
    // The glyph's plain upper left corner in a 100 x 100 rect; with the effect running it would
    // have moved to (-53, 53).
    EXPECT_EQ(Stream(label)[0].position, (Vector3{-50, 50, 0}));
}

// Effects stack in component order: each edits what the one before it left.
TEST_F(FontOutlineTest, RichTextOutlineAndGradientStackInComponentOrder) {
    const std::string content = "x" + ImageText::GetImageText("i", 20) + "y";
    // Both texts get the same content and settings and differ only in which effect is added first,
    // so differences between their streams come from the component order.
    auto build = [&](bool gradientLast) {
        auto* rich =
            MakeText<ImageText>({200, 100}, gradientLast ? "OutlineThenGradient" : "GradientThenOutline");
        auto* go = rich->gameObject();
        UIComponment::TextUpDownGradient* gradient = nullptr;
        if (!gradientLast) gradient = go->AddComponent<UIComponment::TextUpDownGradient>();
        auto* effect = go->AddComponent<FontOutline>();
        if (gradientLast) gradient = go->AddComponent<UIComponment::TextUpDownGradient>();
        gradient->topColor = {255, 0, 0, 255};
        gradient->bottomColor = {0, 0, 255, 255};
        effect->OutlineWidth = 1;
        effect->UseShadow = true;
        effect->ShadowOutlineOffset = {0, -10};
        effect->ShadowGradient = TwoColours({0, 0, 0, 1}, {0, 0, 0, 1});
        rich->SetText(content);
        return rich;
    };
    auto* last = build(true);
    auto* first = build(false);
    Step();
    for (auto* rich : {last, first}) {
        const auto v = Stream(rich);
        // 2 * 3 * 6 vertices: the shadow's "x", image and "y" take 0 to 17, the text's 18 to 35.
        // The image is the second quad of each half, at 6 and 24.
        ASSERT_EQ(v.size(), 36u);  // shadow then text, three quads each
        ASSERT_TRUE(AllFinite(v));
        // The image quad collapsed to its anchor (the quad's upper left, -90, 50), which the outline moved by
        // (-1, -1): still one point; the shadow's outline is 0 wide, its offset (0, -10).
        for (int k = 24; k < 30; ++k) EXPECT_EQ(v[k].position, (Vector3{-91, 49, 0})) << k;
        for (int k = 6; k < 12; ++k) EXPECT_EQ(v[k].position, (Vector3{-90, 40, 0})) << k;
        EXPECT_EQ(v[18].position, (Vector3{-101, 41, 0}));  // "x" (-100, 40 to 30) grown by 1
        EXPECT_EQ(v[0].position, (Vector3{-100, 30, 0}));   // its shadow
        ASSERT_EQ(rich->imagesPool().size(), 1u);
        // The image object is placed by its centre: the quad's upper left (-90, 50) plus half of
        // its size of 20 gives (-80, 40), which the outline does not change.
        EXPECT_EQ(rich->imagesPool()[0]->transform()->localPosition, (Vector3{-80, 40, 0}));
    }
    // Gradient last: it recolours the shadow too, over the height of text and shadow (49 down to 20).
    // Gradient first: over the rich text's own mesh (50 down to 30); the shadow then takes its own colour.
    const UIComponment::TextUpDownGradient plain;
    const Color32 blue{0, 0, 255, 255}, red{255, 0, 0, 255};
    const auto a = Stream(last), b = Stream(first);
    EXPECT_EQ(a[24].color, red);
    // The share is counted from the bottom, 20, over a height of 29. The shadow's "x" has its top
    // at 30, so (30 - 20) / 29; the text's grown "x" has it at 41, so 21 / 29.
    EXPECT_EQ(a[0].color, plain.CenterColor(blue, red, 10.f / 29.f));
    EXPECT_EQ(a[18].color, plain.CenterColor(blue, red, 21.f / 29.f));
    EXPECT_EQ(b[0].color, (Color32{0, 0, 0, 255}));
    EXPECT_EQ(b[24].color, red);
    // Coloured before it grew: the "x" then had its top at 40, halfway between 30 and 50, and the
    // outline moved the vertex without changing its colour.
    EXPECT_EQ(b[18].color, plain.CenterColor(blue, red, 0.5f));
}
