// Rich text with inline images and links: output text, drawn ranges, the image pool, the mesh pass and
// clicks through the event system.
#include <gtest/gtest.h>

#include "engine/assets/asset_package_writer.h"
#include "engine/core/input.h"
#include "engine/ui/sprite_atlas.h"
#include "tests/support/player_fixture.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/image_text.h"

using namespace Engine;
using GameFramework::ImageText;

namespace {
std::shared_ptr<Sprite> NamedSprite(const std::string& name) {
    auto sprite = Sprite::Create(std::make_shared<Texture2D>(name, 32, 32), {0, 0, 32, 32});
    sprite->SetName(name);
    return sprite;
}
}  // namespace

class ImageTextTest : public TextEffectsTest::Scene {
protected:
    ImageText* Rich(const std::string& content, Vector2 size = {200, 100}) {
        auto* text = MakeText<ImageText>(size, "Rich");
        text->SetText(content);
        Step();
        return text;
    }
};

TEST_F(ImageTextTest, BuildersWriteTheMarkup) {
    EXPECT_EQ(ImageText::GetImageText("icon/a", 40), "<quad img=icon/a size=40 width=0.5 height=0.5/>");
    EXPECT_EQ(ImageText::GetLinkText("Go", "p1"), "<a href=p1>Go</a>");
}

TEST_F(ImageTextTest, LinksBecomeColouredNamesWithTheirDrawnVertexRanges) {
    struct Case {
        std::string text, output;
        std::vector<std::pair<int, int>> ranges;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"plain <b>text</b>", "plain <b>text</b>", {}, {}},
        {"A <a href=p1>Go</a>", "A <color=yellow>Go</color>", {{6, 17}}, {"p1"}},
        {"<a href=x>ab</a><a href=y>cd</a>",
         "<color=yellow>ab</color><color=yellow>cd</color>",
         {{0, 11}, {12, 23}},
         {"x", "y"}},
        // The name may span lines, but then its colour tags are text (14 quads each side); the parameter runs
        // to the first ">".
        {"<a href=a b>x\ny</a>", "<color=yellow>x\ny</color>", {{84, 95}}, {"a b"}},
        // A name that is a tag of its own still covers the quads of what follows.
        {"<a href=q><b>z</b></a>!", "<color=yellow><b>z</b></color>!", {{0, 5}}, {"q"}},
        {"<a href=open>no end", "<a href=open>no end", {}, {}},
    };
    for (const auto& c : cases) {
        auto* text = Rich(c.text);
        EXPECT_EQ(text->outputText(), c.output) << c.text;
        EXPECT_EQ(text->text(), c.text);  // the component's own text keeps its markup
        ASSERT_EQ(text->hrefList().size(), c.ranges.size()) << c.text;
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            EXPECT_EQ(text->hrefList()[i].startIndex, c.ranges[i].first) << c.text;
            EXPECT_EQ(text->hrefList()[i].endIndex, c.ranges[i].second) << c.text;
            EXPECT_EQ(text->hrefList()[i].param, c.params[i]) << c.text;
        }
        DestroyImmediate(text->gameObject());
    }

    auto* text = Rich("<a href=1>x</a>");
    text->linkColor = "<color=#00FF00>";
    text->SetText("<a href=1>y</a>");
    EXPECT_EQ(text->outputText(), "<color=#00FF00>y</color>");
    Step();
    EXPECT_EQ(Stream(text)[0].color, (Color32{0, 255, 0, 255}));
}

TEST_F(ImageTextTest, ImagesTakeTheirReservedQuadsWhichCollapse) {
    auto* text = Rich("x" + ImageText::GetImageText("a", 30) + "y");
    ASSERT_EQ(text->imgList().size(), 1u);
    const auto& info = text->imgList()[0];
    EXPECT_EQ(info.startIndex, 6);
    EXPECT_EQ(info.endIndex, 11);
    EXPECT_EQ(info.imgPath, "a");
    EXPECT_EQ(info.size, 30);

    // Rect 200 x 100 centred: "x" at the left edge, the 30-high quad after it sets the line's base.
    const auto v = Stream(text);
    ASSERT_EQ(v.size(), 18u);
    for (int k = 6; k < 12; ++k) EXPECT_EQ(v[static_cast<size_t>(k)].position, (Vector3{-90, 50, 0})) << k;
    EXPECT_EQ(v[12].position, (Vector3{-60, 30, 0}));  // "y": upper-left, on the common base
    EXPECT_EQ(v[6].uv0, (Vector4{0, 0.5f, 0, 0}));     // the colour and uvs of the collapsed quad stay
    EXPECT_EQ(v[8].uv0, (Vector4{0.5f, 0, 0, 0}));

    ASSERT_EQ(text->imagesPool().size(), 1u);
    Image* image = text->imagesPool()[0].Get();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->transform()->parent(), text->transform());
    EXPECT_EQ(image->gameObject()->name(), "Image");
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(image->rectTransform()->rect().width, 30);
    EXPECT_EQ(image->rectTransform()->rect().height, 30);
    EXPECT_EQ(text->imgList()[0].pos, (Vector3{-75, 35, 0}));
    EXPECT_EQ(image->transform()->localPosition, (Vector3{-75, 35, 0}));

    text->OffsetX = 4;
    text->OffsetY = -2;
    text->SetAllDirty();
    Step();
    EXPECT_EQ(image->transform()->localPosition, (Vector3{-71, 33, 0}));
    EXPECT_EQ(image->gameObject()->layer, text->gameObject()->layer);
}

TEST_F(ImageTextTest, AnImageTagInsideAnUnclosedQuadTagTakesThatTagsQuad) {
    auto* text = Rich("x<quad <quad img=a size=10 width=1 height=1/>yz");
    ASSERT_EQ(text->imgList().size(), 1u);
    EXPECT_EQ(text->imgList()[0].startIndex, 6);  // the outer tag's quad, after "x"
    const auto v = Stream(text);
    ASSERT_EQ(v.size(), 24u);
    EXPECT_NE(v[12].position, v[13].position);  // "y" keeps its quad
    EXPECT_EQ(v[6].position, v[11].position);   // the tag's quad collapsed
}

TEST_F(ImageTextTest, ThePoolShrinksByDisablingAndReplacesImagesDestroyedElsewhere) {
    const std::string img = ImageText::GetImageText("a", 10);
    auto* text = Rich(img + img + ImageText::GetImageText("b", 20));
    ASSERT_EQ(text->imagesPool().size(), 3u);
    text->SetText("one " + ImageText::GetImageText("b", 20));
    ASSERT_EQ(text->imagesPool().size(), 3u);
    EXPECT_TRUE(text->imagesPool()[0]->enabled());
    EXPECT_EQ(text->imagesPool()[0]->rectTransform()->rect().width, 20);
    EXPECT_FALSE(text->imagesPool()[1]->enabled());
    EXPECT_FALSE(text->imagesPool()[2]->enabled());

    // Disabled: every pool image goes off, the records stay.
    text->SetEnabled(false);
    text->SetText("nothing");
    for (auto& image : text->imagesPool()) EXPECT_FALSE(image->enabled());
    EXPECT_EQ(text->imgList().size(), 1u);
    EXPECT_EQ(text->outputText(), "one " + ImageText::GetImageText("b", 20));
    text->SetEnabled(true);
    EXPECT_EQ(text->outputText(), "nothing");
    for (auto& image : text->imagesPool()) EXPECT_FALSE(image->enabled());

    // Game code destroys pool images: they are dropped and replaced, never used.
    GameObject* first = text->imagesPool()[0]->gameObject();
    DestroyImmediate(first);
    Destroy(text->imagesPool()[1]->gameObject());
    Step();  // the deferred destroy happens at the end of the frame
    text->SetText(img + img);
    ASSERT_EQ(text->imgList().size(), 2u);
    ASSERT_GE(text->imagesPool().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(text->imagesPool()[i]) << i;
        EXPECT_TRUE(text->imagesPool()[i]->enabled()) << i;
    }
    Step();
    EXPECT_EQ(text->imagesPool()[1]->transform()->localPosition.x, -85);

    // Between the rebuild and the mesh build: the mesh pass skips the lost image.
    text->SetText(img);
    DestroyImmediate(text->imagesPool()[0]->gameObject());
    Step();
    EXPECT_EQ(text->imgList().size(), 1u);
}

TEST_F(ImageTextTest, AnEmptyPoolAdoptsTheImagesOfActiveDescendants) {
    auto* text = MakeText<ImageText>({200, 100}, "Rich");
    auto* mine = MakeImage("Mine", text->transform(), {5, 5});
    auto* hidden = MakeImage("Hidden", text->transform(), {5, 5});
    hidden->gameObject()->SetActive(false);
    text->SetText(ImageText::GetImageText("a", 12) + ImageText::GetImageText("b", 12));
    ASSERT_EQ(text->imagesPool().size(), 2u);
    EXPECT_EQ(text->imagesPool()[0].Get(), mine);
    EXPECT_NE(text->imagesPool()[1].Get(), hidden);
    EXPECT_EQ(mine->rectTransform()->rect().width, 12);
}

TEST_F(ImageTextTest, SpritesComeFromThePresetsThenTheGamesLoaderThenTheBuiltInResources) {
    AssetPackageWriter w;
    w.Add("icons/c", "Sprite", R"({"texture": {"name": "c", "width": 16, "height": 16}})");
    TestSupport::WriteTestFile(dataPath / "Resources.pkg", w.Build());
    auto* text = MakeText<ImageText>({400, 100}, "Rich");
    auto preset = NamedSprite("a");
    text->dicSprite().Set("a", preset);
    std::vector<std::string> asked;
    auto custom = NamedSprite("b");
    text->CustomLoadSprite = [&](const std::string& path) {
        asked.push_back(path);
        return path == "b" ? custom : nullptr;
    };
    const auto tag = [](const char* path) { return ImageText::GetImageText(path, 10); };
    text->SetText(tag("a") + tag("b") + tag("icons/c") + tag("missing"));
    ASSERT_EQ(text->imagesPool().size(), 4u);
    EXPECT_EQ(text->imagesPool()[0]->sprite(), preset);
    EXPECT_EQ(text->imagesPool()[1]->sprite(), custom);
    EXPECT_FALSE(text->imagesPool()[2]->sprite());  // the game's loader answers, even with nothing
    EXPECT_FALSE(text->imagesPool()[3]->sprite());
    EXPECT_TRUE(text->imagesPool()[3]->enabled());  // still sized, placed and shown
    EXPECT_EQ(asked, (std::vector<std::string>{"b", "icons/c", "missing"}));

    // A sprite already named like its path is not looked up again.
    asked.clear();
    text->SetAllDirty();
    EXPECT_EQ(asked, (std::vector<std::string>{"icons/c", "missing"}));

    text->CustomLoadSprite = nullptr;
    text->SetAllDirty();
    ASSERT_TRUE(text->imagesPool()[2]->sprite());
    EXPECT_EQ(text->imagesPool()[2]->sprite()->textureName(), "c");

    // A loader that changes the text: that rebuild follows this one.
    text->CustomLoadSprite = [&](const std::string&) {
        text->SetText("done");
        return nullptr;
    };
    text->SetText(tag("x"));
    EXPECT_EQ(text->outputText(), "done");
    EXPECT_TRUE(text->imgList().empty());
}

TEST_F(ImageTextTest, ASizeBeyondTheIntegerRangeFailsOnlyThatTagWithALogLine) {
    auto* text =
        Rich("<quad img=big size=99999999999 width=1 height=1/>" + ImageText::GetImageText("ok", 10) +
             "<quad img=u size=\xD9\xA3 width=1 height=1/>");  // an Arabic-Indic digit
    ASSERT_EQ(text->imgList().size(), 1u);
    EXPECT_EQ(text->imgList()[0].imgPath, "ok");
    EXPECT_EQ(text->imgList()[0].startIndex, 6);  // the failed tag still draws its quad
    EXPECT_TRUE(log->Contains(LogLevel::Error, "\"99999999999\", which is no 32-bit integer"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "\"u\""));
    EXPECT_EQ(text->imagesPool().size(), 1u);
}

TEST_F(ImageTextTest, ClicksOnEachLineOfAWrappedLinkRaiseItsParameter) {
    // 60 wide: "ab cd " on the first line, "efgh" on the second; the link "cd efgh" starts mid-line.
    auto* text = Rich(
        "ab " + ImageText::GetLinkText("cd efgh", "go") + " " + ImageText::GetLinkText("i", "two"), {60, 60});
    ASSERT_EQ(text->hrefList().size(), 2u);
    const auto& boxes = text->hrefList()[0].boxes;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], (Engine::Rect{0, 20, 20, 10}));
    EXPECT_EQ(boxes[1], (Engine::Rect{-30, 8, 40, 10}));

    std::vector<std::string> clicks;
    text->HelfClick = [&](const std::string& p) { clicks.push_back(p); };
    Tap({540 + 10, 960 + 25});  // "c"
    Tap({540 - 20, 960 + 12});  // "f"
    Tap({540 + 25, 960 + 25});  // the blank after "d"
    Tap({540 + 5, 960 + 19});   // between the lines
    EXPECT_EQ(clicks, (std::vector<std::string>{"go", "go"}));
    Tap({540 + 25, 960 + 12});  // "i" of the second link, after "efgh "
    EXPECT_EQ(clicks.back(), "two");

    // Without a listener a click in a box does nothing, and no later link is tried.
    text->HelfClick = nullptr;
    Tap({540 + 10, 960 + 25});
    EXPECT_EQ(clicks.size(), 3u);

    // A listener that rewrites the text, then one that destroys the text, inside the click.
    text->HelfClick = [&](const std::string& p) {
        clicks.push_back(p);
        text->SetText("gone");
    };
    Tap({540 + 10, 960 + 25});
    EXPECT_EQ(clicks.back(), "go");
    EXPECT_TRUE(text->hrefList().empty());
    text->SetText(ImageText::GetLinkText("zz", "last"));
    Step();
    text->HelfClick = [&](const std::string& p) {
        clicks.push_back(p);
        DestroyImmediate(text->gameObject());
    };
    Tap({540 - 25, 960 + 25});
    EXPECT_EQ(clicks.back(), "last");
    EXPECT_FALSE(GameObject::Find("Canvas/Rich"));
}

TEST_F(ImageTextTest, ALinkOrImageBeyondTheDrawnMeshGetsNoBoxAndKeepsItsPlace) {
    auto* text = MakeText<ImageText>({100, 15}, "Rich");
    text->SetVerticalOverflow(VerticalWrapMode::Truncate);
    text->SetText("a\n" + ImageText::GetLinkText("b", "p") + ImageText::GetImageText("i", 5));
    Step();
    ASSERT_EQ(text->hrefList().size(), 1u);
    EXPECT_EQ(text->hrefList()[0].startIndex, 6);
    EXPECT_EQ(Stream(text).size(), 6u);  // only "a" fits
    EXPECT_TRUE(text->hrefList()[0].boxes.empty());
    ASSERT_EQ(text->imagesPool().size(), 1u);
    EXPECT_EQ(text->imagesPool()[0]->transform()->localPosition, (Vector3{}));
}

TEST_F(ImageTextTest, LayoutSizesAreMeasuredOnTheOutputText) {
    auto* text = Rich(ImageText::GetLinkText("abc", "a very long parameter"));
    EXPECT_FLOAT_EQ(text->preferredWidth(), 30);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 12);
}

// A size change of the text rebuilds it from inside the layout pass; its images are resized and placed again.
TEST_F(ImageTextTest, AResizedTextRebuildsItsImagesFromTheLayoutPass) {
    auto* holder = GameObject::Create<RectTransform>("Holder", canvas);
    Rect(holder)->SetSizeDelta({200, 100});
    auto* text = MakeText<ImageText>({0, 0}, "Rich", holder->transform());
    auto* rect = text->rectTransform();
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    text->SetText("ab" + ImageText::GetImageText("a", 16) + ImageText::GetImageText("b", 16));
    Step();
    ASSERT_EQ(text->imagesPool().size(), 2u);
    EXPECT_EQ(text->imagesPool()[1]->transform()->localPosition, (Vector3{-56, 42, 0}));
    Rect(holder)->SetSizeDelta({400, 50});  // the text stretches with its holder
    Step();
    EXPECT_EQ(text->imagesPool()[1]->rectTransform()->rect().width, 16);
    EXPECT_EQ(text->imagesPool()[1]->transform()->localPosition, (Vector3{-156, 17, 0}));
}

TEST_F(ImageTextTest, ASpriteLoaderThatDestroysTheImageOrTheTextEndsTheRebuildCleanly) {
    auto* text = MakeText<ImageText>({200, 100}, "Rich");
    text->SetText(ImageText::GetImageText("a", 10));
    ASSERT_EQ(text->imagesPool().size(), 1u);
    text->CustomLoadSprite = [&](const std::string&) {
        DestroyImmediate(text->imagesPool()[0]->gameObject());
        return NamedSprite("b");
    };
    text->SetText(ImageText::GetImageText("b", 12));
    EXPECT_FALSE(text->imagesPool()[0]);
    text->CustomLoadSprite = nullptr;
    text->SetText(ImageText::GetImageText("c", 12));  // the lost image is replaced
    ASSERT_TRUE(text->imagesPool()[0]);
    EXPECT_TRUE(text->imagesPool()[0]->enabled());

    text->CustomLoadSprite = [&](const std::string&) {
        DestroyImmediate(text->gameObject());
        return nullptr;
    };
    text->SetText(ImageText::GetImageText("d", 12));
    EXPECT_FALSE(GameObject::Find("Canvas/Rich"));
    Step();
}

// Thousands of tags that never close: their lines are given up after one failed search each, and the markup
// on the lines after them is still found.
TEST_F(ImageTextTest, LongUnbalancedTextsKeepTheMarkupOfLaterLines) {
    std::string unbalanced;
    for (int i = 0; i < 2000; ++i) unbalanced += "<b><i><color=x<size=1 ";  // 21 drawn characters and a blank
    auto* text =
        Rich(unbalanced + "\n<b>x</b>" + ImageText::GetLinkText("go", "p") + ImageText::GetImageText("i", 9),
             {100000, 100});
    const int drawnFirstLine = 2000 * 21;
    ASSERT_EQ(text->hrefList().size(), 1u);
    EXPECT_EQ(text->hrefList()[0].param, "p");
    // The first line's characters all draw, but for one blank per repeat; then "x", then the link's "go".
    EXPECT_EQ(text->hrefList()[0].startIndex, 6 * (drawnFirstLine + 1));
    ASSERT_EQ(text->imgList().size(), 1u);
    EXPECT_EQ(text->imgList()[0].startIndex, 6 * (drawnFirstLine + 3));
    EXPECT_EQ(text->cachedTextGenerator().characterCountVisible(), drawnFirstLine + 4);
}
