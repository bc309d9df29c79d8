// Text layout: one quad per drawn character, tags and white space draw nothing, wrapping, truncation,
// alignment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// Size 10, every advance 10, line height 12: quads are 10 x size, lines 1.2 x size apart.
std::shared_ptr<Font> TestFont() {
    return Font::FromJson(
        nlohmann::json{{"name", "Test"},
                       {"fontSize", 10},
                       {"lineHeight", 12},
                       {"defaultAdvance", 10},
                       {"characters", {{{"char", "W"}, {"advance", 20}, {"uv", {0.5, 0.5, 0.25, 0.25}}}}}});
}

TextGenerationSettings Box(float w, float h, TextAnchor anchor = TextAnchor::UpperLeft) {
    TextGenerationSettings s;
    s.font = TestFont();
    s.fontSize = 10;
    s.generationExtents = {w, h};
    s.pivot = {0, 1};  // box from (0, -h) to (w, 0)
    s.textAnchor = anchor;
    return s;
}

std::vector<int> Quads(const TextGenerator& g) {
    std::vector<int> out;
    for (auto& c : g.characters()) out.push_back(c.quadIndex);
    return out;
}
}  // namespace

TEST(TextGeneratorTest, TagsAndWhiteSpaceDrawNothingAndQuadTagsDrawOneSquare) {
    TextGenerator g;
    struct Case {
        std::string text;
        int quads;
        std::vector<int> quadOf;  // per code point
    };
    const Case cases[] = {
        {"A <color=yellow>Go</color>", 3, {0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, 1,  2,  -1, -1, -1, -1, -1, -1, -1, -1}},
        {"a b", 2, {0, -1, 1}},
        {"<b>x</B><i>y</i><size=20>z</size>", 3, {}},
        {"<material=1>w</material>", 24, {}},  // no such tag
        {"x<quad img=a size=30 width=0.5 height=0.5/>y", 3, {}},
        {"\t\xE3\x80\x80\n\xE1\xA0\x8E", 0, {-1, -1, -1, -1}},  // tab, ideographic space, line feed, U+180E
        {"a<b", 3, {0, 1, 2}},
        // A tag counts only with the first closing tag of its kind after it on its line; an invalid value
        // keeps the style but the tags still draw nothing.
        {"<color=nope>a</color>", 1, {}},
        {"<color=nope>a", 13, {}},
        {"<b>a", 4, {0, 1, 2, 3}},
        {"<b>a\n</b>", 8, {}},
        {"<i>a</b>", 8, {}},
        {"<b>a<b>b</b>c</b>", 10, {-1, -1, -1, 0, 1, 2, 3, 4, -1, -1, -1, -1, 5, 6, 7, 8, 9}},
        {"<color=red>a<color=blue>b</color>c</color>", 23, {}},
        {"<quad>", 6, {}},
        {"<quad a>b>", 3, {0, -1, -1, -1, -1, -1, -1, -1, 1, 2}},
        {"<quad a\n>", 7, {}},
        {"<color=<quad x>>a</color>", 3, {}},  // the quad inside the colour tag still draws its quad
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(g.Populate(c.text, Box(1000, 1000))) << c.text;
        EXPECT_EQ(g.characterCountVisible(), c.quads) << c.text;
        EXPECT_EQ(g.vertexCount(), 4 * c.quads) << c.text;
        if (!c.quadOf.empty()) {
            EXPECT_EQ(Quads(g), c.quadOf) << c.text;
        }
    }

    g.Populate("x<quad size=30 x=0.1 y=0.2 width=0.5 height=0.25/>y", Box(1000, 1000));
    ASSERT_EQ(g.characters()[1].quadIndex, 1);
    const auto& q = g.verts();
    EXPECT_FLOAT_EQ(q[4].position.x, 10);  // after "x"
    EXPECT_FLOAT_EQ(q[5].position.x - q[4].position.x, 30);
    EXPECT_FLOAT_EQ(q[4].position.y - q[7].position.y, 30);
    EXPECT_FLOAT_EQ(q[7].uv0.x, 0.1f);
    EXPECT_FLOAT_EQ(q[7].uv0.y, 0.2f);
    EXPECT_FLOAT_EQ(q[5].uv0.x, 0.6f);
    EXPECT_FLOAT_EQ(g.characters()[g.characterCount() - 1].cursorPos.x, 40);  // "y" follows the quad

    g.Populate("<color=#FF000080>r</color>g", Box(1000, 1000));
    EXPECT_EQ(g.verts()[0].color, (Color32{255, 0, 0, 128}));
    EXPECT_EQ(g.verts()[4].color, (Color32{255, 255, 255, 255}));
    g.Populate("<color=red>a<color=blue>b</color>c</color>", Box(1000, 1000));
    EXPECT_EQ(g.verts()[4].color, (Color32{255, 0, 0, 255}));  // the "<" of the inner tag, drawn in red
    EXPECT_EQ(g.verts()[4 * 14].color, (Color32{255, 255, 255, 255}));  // "c" follows the pair
    g.Populate("<size=nope>ab</size>", Box(1000, 1000));
    EXPECT_FLOAT_EQ(g.verts()[1].position.x - g.verts()[0].position.x, 10);
    g.Populate("<size=1e38>ab</size><quad size=1e38/>", Box(1000, 1000));  // beyond 65536: unreadable
    ASSERT_EQ(g.characterCountVisible(), 3);
    EXPECT_FLOAT_EQ(g.verts()[1].position.x - g.verts()[0].position.x, 10);
    EXPECT_FLOAT_EQ(g.verts()[9].position.x - g.verts()[8].position.x, 10);

    auto plain = Box(1000, 1000);
    plain.richText = false;
    g.Populate("<b>x</b>", plain);
    EXPECT_EQ(g.characterCountVisible(), 8);
}

TEST(TextGeneratorTest, QuadGeometryAndUvFollowFontMetrics) {
    TextGenerator g;
    g.Populate("aW", Box(1000, 1000));
    const auto& v = g.verts();
    ASSERT_EQ(v.size(), 8u);
    // Upper-left, upper-right, lower-right, lower-left.
    EXPECT_EQ(v[0].position, (Vector3{0, 0, 0}));
    EXPECT_EQ(v[1].position, (Vector3{10, 0, 0}));
    EXPECT_EQ(v[2].position, (Vector3{10, -10, 0}));
    EXPECT_EQ(v[3].position, (Vector3{0, -10, 0}));
    EXPECT_FLOAT_EQ(v[5].position.x, 30);  // W advances 20
    EXPECT_FLOAT_EQ(v[4].uv0.x, 0.5f);
    EXPECT_FLOAT_EQ(v[4].uv0.y, 0.75f);
    EXPECT_FLOAT_EQ(v[6].uv0.x, 0.75f);
    EXPECT_FLOAT_EQ(v[6].uv0.y, 0.5f);

    g.Populate("a<size=20>b</size>", Box(1000, 1000));
    // The larger glyph sets the line's base: both quads end 20 below the top.
    EXPECT_FLOAT_EQ(g.verts()[3].position.y, -20);
    EXPECT_FLOAT_EQ(g.verts()[0].position.y, -10);
    EXPECT_FLOAT_EQ(g.verts()[4].position.y, 0);
    EXPECT_FLOAT_EQ(g.lines()[0].height, 24);
}

TEST(TextGeneratorTest, WrapsAtWhiteSpaceOrInsideLongWordsAndTruncatesWholeLines) {
    TextGenerator g;
    struct Case {
        std::string text;
        float width;
        std::vector<int> lineStarts;
    };
    const Case cases[] = {
        {"aa bb cc", 35, {0, 3, 6}}, {"aa bb cc", 55, {0, 6}}, {"abcdefgh", 35, {0, 3, 6}},
        {"a\n\nb", 1000, {0, 2, 3}}, {"aa bb", 0, {0}},  // no width: no wrapping
    };
    for (const auto& c : cases) {
        g.Populate(c.text, Box(c.width, 1000));
        std::vector<int> starts;
        for (auto& l : g.lines()) starts.push_back(l.startCharIdx);
        EXPECT_EQ(starts, c.lineStarts) << c.text << " at " << c.width;
    }

    g.Populate("aa bb cc", Box(35, 24.5f));  // two lines of 12 fit, the third does not
    EXPECT_EQ(g.lineCount(), 2);
    EXPECT_EQ(g.characterCountVisible(), 4);
    EXPECT_EQ(g.characters()[6].quadIndex, -1);
    EXPECT_FLOAT_EQ(g.lines()[1].topY, -12);
    g.Populate("a", Box(100, 5));
    EXPECT_EQ(g.characterCountVisible(), 0);  // not even the first line fits
    auto overflow = Box(100, 5);
    overflow.verticalOverflow = VerticalWrapMode::Overflow;
    g.Populate("a", overflow);
    EXPECT_EQ(g.characterCountVisible(), 1);
}

TEST(TextGeneratorTest, AlignmentPlacesLinesInTheBox) {
    TextGenerator g;
    struct Case {
        TextAnchor anchor;
        float x, top;
    };
    // "ab " is 20 wide (the trailing blank does not count); the text is one 12-high line in a 100 x 60 box.
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},       {TextAnchor::UpperCenter, 40, 0},
        {TextAnchor::UpperRight, 80, 0},     {TextAnchor::MiddleLeft, 0, -24},
        {TextAnchor::MiddleCenter, 40, -24}, {TextAnchor::LowerRight, 80, -48},
    };
    for (const auto& c : cases) {
        g.Populate("ab ", Box(100, 60, c.anchor));
        EXPECT_FLOAT_EQ(g.verts()[0].position.x, c.x) << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(g.verts()[0].position.y, c.top) << static_cast<int>(c.anchor);
    }
    EXPECT_FALSE(g.Populate("x", TextGenerationSettings{}));  // no font
    EXPECT_EQ(g.vertexCount(), 0);
}

class TextComponentTest : public TestSupport::PlayerTest {};

TEST_F(TextComponentTest, TextBuildsItsMeshInItsRectAndExposesGeneratorInfo) {
    auto* go = GameObject::Create<RectTransform>("Label");
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetSizeDelta({100, 50});
    auto* text = go->AddComponent<Text>();
    text->SetFont(TestFont());
    text->SetFontSize(10);
    text->SetText("hi there");
    Step();
    ASSERT_EQ(text->mesh().vertices.size(), 28u);  // seven drawn characters
    EXPECT_EQ(text->mesh().TriangleStream().size(), 42u);
    EXPECT_EQ(text->mesh().vertices[0].position, (Vector3{-50, 25, 0}));  // upper-left of the rect
    EXPECT_EQ(text->cachedTextGenerator().characters()[3].quadIndex, 2);
    EXPECT_FLOAT_EQ(text->preferredWidth(), 80);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 12);

    const int builds = text->rebuildCount();
    text->SetText("hi there");  // unchanged: nothing to rebuild
    Step();
    EXPECT_EQ(text->rebuildCount(), builds);
}

TEST(FontTest, DescriptionsParseOrExplainWhyNot) {
    std::string error;
    auto font = Font::FromJsonText(R"({"name":"F","fontSize":20,"lineHeight":24,"advances":{"ab":5},
                                       "characters":[{"char":"\u4e2d","advance":20}]})",
                                   &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->name(), "F");
    EXPECT_FLOAT_EQ(font->GetAdvance('a', 40), 10);
    EXPECT_FLOAT_EQ(font->GetAdvance(U'\u4e2d', 20), 20);
    EXPECT_FLOAT_EQ(font->GetAdvance('z', 20), 16);  // default advance
    font->RequestCharactersInTexture("abca");
    EXPECT_EQ(font->requestedCharacters(), U"abc");

    for (const char* bad :
         {"[1]", "{\"fontSize\":0}", "{\"characters\":[{\"char\":\"ab\"}]}", "not json",
          "{\"advances\":{\"a\":\"x\"}}",
          // Metrics a layout would carry to infinity, and a size no int holds.
          "{\"advances\":{\"a\":1e39}}", "{\"lineHeight\":70000}", "{\"fontSize\":1e30}",
          "{\"fontSize\":2.5}", "{\"characters\":[{\"char\":\"a\",\"uv\":[0,0,1,1e300]}]}"}) {
        error.clear();
        EXPECT_FALSE(Font::FromJsonText(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST_F(TextComponentTest, ContentSizeFitterSizesTheRectToTheTextAtTheCanvasUpdate) {
    auto* go = GameObject::Create<RectTransform>("Scrolling");
    auto* rt = static_cast<RectTransform*>(go->transform());
    auto* text = go->AddComponent<Text>();
    text->SetFont(TestFont());
    text->SetFontSize(10);
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    auto* fitter = go->AddComponent<ContentSizeFitter>();
    fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    text->SetText("a long notice");
    EXPECT_FLOAT_EQ(rt->rect().width, 100);  // not before the frame's canvas update
    Step();
    EXPECT_FLOAT_EQ(rt->rect().width, 130);
    EXPECT_FLOAT_EQ(rt->rect().height, 12);
    EXPECT_EQ(text->mesh().vertices.size(), 44u);  // built at the fitted size: eleven drawn characters
}
