// The rich text's drawn index against the text generator: over generated rich texts, every character the
// generator draws sits on quad d(i) (vertices 6·d(i) on), and every character it does not draw leaves d
// unchanged.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/strings.h"
#include "engine/core/utf8.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/image_text.h"

using namespace Engine;
using GameFramework::ImageText;

namespace {
// Pieces of rich text, well formed and not: paired and unpaired tags in both cases, invalid values, tags
// across line feeds, quad and image tags (one with a size beyond int), blanks inside tags, every kind of
// white space, malformed UTF-8, links.
const std::vector<std::string> kPieces = {"<b>",
                                          "</b>",
                                          "<B>",
                                          "</B>",
                                          "<i>",
                                          "</i>",
                                          "<I>",
                                          "<color=red>",
                                          "<color=#00FF00>",
                                          "<color=nope>",
                                          "<COLOR=blue>",
                                          "<color=>",
                                          "<color= red>",
                                          "</color>",
                                          "</COLOR>",
                                          "<size=20>",
                                          "<size=x>",
                                          "<SIZE=8>",
                                          "</size>",
                                          "<quad size=12/>",
                                          "<quad img=a size=10 width=0.5 height=0.5/>",
                                          "<quad img=b c size=99999999999 width=1 height=1/>",
                                          "<quad>",
                                          "<quad ",
                                          "<quad ",
                                          "<Quad ",
                                          "<QUAD x=1>",
                                          "<quad  a b>",
                                          ">",
                                          "<",
                                          "</",
                                          "=",
                                          " ",
                                          "  ",
                                          "\t",
                                          "\n",
                                          "\r",
                                          "\xE3\x80\x80",
                                          "\xC2\x85",
                                          "\xC2\xA0",
                                          "\xE1\xA0\x8E",
                                          "\xE2\x80\xA8",
                                          "a",
                                          "Z",
                                          "\xE4\xB8\xAD",
                                          "\xC5\xBF",
                                          "\xFF",
                                          "<a href=x>",
                                          "<a href=",
                                          "</a>",
                                          "<color=<b>>",
                                          "<quad <b>>",
                                          "<color=<quad q>>",
                                          "x"};

std::string RandomRichText(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(0, 30);
    std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
    std::string text;
    for (int n = count(rng); n > 0; --n) text += kPieces[piece(rng)];
    return text;
}
}  // namespace

class DrawnIndexTest : public TextEffectsTest::Scene {};

TEST_F(DrawnIndexTest, EveryDrawnCharacterSitsOnQuadDOfIAcrossGeneratedRichTexts) {
    auto* text = MakeText<ImageText>({300, 300}, "Rich");
    text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);  // wrapping moves quads, never renumbers them
    std::mt19937 rng(20240517);
    int drawnTotal = 0;
    for (int round = 0; round < 1500; ++round) {
        const std::string source = RandomRichText(rng);
        text->SetText(source);
        Canvas::ForceUpdateCanvases();
        const auto& generator = text->cachedTextGenerator();
        const auto& d = text->drawnIndex();
        const auto characters = generator.characters();
        ASSERT_EQ(static_cast<int>(characters.size()), d.length()) << source;
        const auto stream = Stream(text);
        std::vector<int> imageQuads;
        for (const auto& image : text->imgList()) imageQuads.push_back(image.startIndex / 6);
        for (int i = 0; i < d.length(); ++i) {
            const int quad = characters[static_cast<std::size_t>(i)].quadIndex;
            SCOPED_TRACE("text \"" + source + "\" -> \"" + text->outputText() + "\" at " + std::to_string(i));
            if (quad < 0) {
                ASSERT_EQ(d.At(i + 1), d.At(i));
                continue;
            }
            ++drawnTotal;
            ASSERT_EQ(quad, d.At(i));
            ASSERT_EQ(d.At(i + 1), d.At(i) + 1);
            // The quad's first vertex in the mesh: upper-left as laid out, or the image quad's collapse
            // point.
            ASSERT_LT(static_cast<std::size_t>(6 * quad), stream.size());
            ASSERT_EQ(stream[static_cast<std::size_t>(6 * quad)].position,
                      generator.verts()[4 * static_cast<std::size_t>(quad)].position);
        }
        ASSERT_EQ(static_cast<std::size_t>(6 * d.At(d.length())), stream.size()) << source;
        for (const auto& href : text->hrefList()) ASSERT_EQ(href.startIndex % 6, 0);
        // An image covers the quad of a quad tag, never a character's: the drawn character there starts a
        // quad tag, and no two images share one.
        const std::u32string output = Utf8::Decode(text->outputText());
        for (std::size_t k = 0; k < imageQuads.size(); ++k) {
            const int q = imageQuads[k];
            ASSERT_LT(q, d.At(d.length())) << source;
            if (k > 0) {
                ASSERT_LT(imageQuads[k - 1], q) << source;
            }
            bool onQuadTag = false;
            for (int i = 0; i < d.length(); ++i)
                if (characters[static_cast<std::size_t>(i)].quadIndex == q)
                    onQuadTag =
                        AsciiLower(Utf8::Encode(output.substr(static_cast<std::size_t>(i), 6))) == "<quad ";
            ASSERT_TRUE(onQuadTag) << source << " image " << k;
        }
    }
    EXPECT_GT(drawnTotal, 10000);  // the texts drew plenty
}

TEST_F(DrawnIndexTest, BlanksInsideATagCountOnceAndTagsSeveralClaimCountOnce) {
    auto* text = MakeText<ImageText>({1000, 100}, "Rich");
    struct Case {
        std::string text;
        int drawn;
    };
    const Case cases[] = {
        {"<quad a b c>x", 2},              // one quad and "x": the tag's blanks are inside it
        {"<color= red>a b</color>", 2},    // the blank of the tag is the tag's
        {"<color=<b>>z</b></color>", 2},   // "<b>" is in the colour tag and a bold tag: counted once
        {"<color=<quad x>>a</color>", 3},  // the quad still draws; ">" and "a" are content
        {"a \t\xE3\x80\x80\xE1\xA0\x8E"
         "b",
         2},
    };
    for (const auto& c : cases) {
        text->SetText(c.text);
        Canvas::ForceUpdateCanvases();
        EXPECT_EQ(text->drawnIndex().At(text->drawnIndex().length()), c.drawn) << c.text;
        EXPECT_EQ(text->cachedTextGenerator().characterCountVisible(), c.drawn) << c.text;
    }
}
