// The text effects made from package data: a prefab packed by the content packer into the built-in
// resources, carrying every effect with its fields, a material, a font and a sprite of its own.
#include <gtest/gtest.h>

#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/core/statics.h"
#include "tests/text_effects/text_effects_fixture.h"
#include "text_effects/font_outline.h"
#include "text_effects/image_text.h"
#include "text_effects/mesh_type_write_effect.h"
#include "text_effects/relative_ui_canvas.h"
#include "text_effects/text_up_down_gradient.h"
#include "text_effects/ui_bg_scaler.h"
#include "tools/content_packer.h"
#include "tools/pack_description.h"

using namespace Engine;
using nlohmann::json;

namespace {
// Takes the message that the typewriter's persistent listener sends.
class TypedListener : public Component {
public:
    // The arguments in order of arrival, so a repeated message shows up as a second entry.
    std::vector<std::string> calls;
    void Awake() override {
        RegisterMessage("OnTyped", [this](const std::string& argument) { calls.push_back(argument); });
    }
};

// Wraps transform fields in the type and fields form that the prefab's nodes use. A node without
// fields passes json::object(), because empty braces would become null instead of an empty object.
json Rect(json fields) { return {{"type", "RectTransform"}, {"fields", std::move(fields)}}; }

// The prefab's source: a root canvas and one child for each thing under test. The braces follow
// nlohmann's rule that a list made up only of pairs starting with a string becomes an object and
// any other list an array: {0, 0} is an array, while the m_dicSprite entry is an object with one
// key. Sprite, font and material are given by resource name and must match the entries in Pack.
// The values are chosen to be recognised in the test below, so changing one means changing its
// expectation too.
json Panel() {
    // The image tag comes from ImageText's own helper, so the text keeps to whatever form the
    // component parses.
    const std::string image = GameFramework::ImageText::GetImageText("icons/coin", 24);
    return {
        {"name", "RichPanel"},
        {"transform", Rect({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}})},
        {"components",
         {{{"type", "Canvas"}, {"fields", {{"sortingOrder", 4}, {"additionalShaderChannels", {"Normal"}}}}},
          {{"type", "GraphicRaycaster"}},
          {{"type", "Test.TypedListener"}}}},
        {"children",
         {{{"name", "BG"},
           {"transform", Rect(json::object())},
           {"components",
            {{{"type", "HotGameStart.BGAdapt"},
              {"fields",
               {{"textureOriginSize", {2048, 1024}},
                {"horizontalAnchor", "Left"},
                {"verticalAnchor", "Buttom"}}}}}}},
          {{"name", "BG2"},
           {"transform", Rect(json::object())},
           {"components", {{{"type", "UIComponment.UIBGScaler"}}}}},
          {{"name", "Rich"},
           {"transform", Rect({{"sizeDelta", {200, 100}}})},
           {"components",
            {{{"type", "GameFramework.ImageText"},
              {"fields",
               {{"text", "x" + image + "<a href=shop>Go</a>"},
                {"font", "TestFont"},
                {"fontSize", 10},
                {"OffsetX", 2},
                {"OffsetY", -1},
                {"m_dicSprite", {{"icons/coin", "icons/coin"}}},
                {"linkColor", "<color=#00FF00>"}}}},
             {{"type", "GameFramework.FontOutline"},
              {"fields",
               {{"OutlineColor", {1, 0, 0, 1}},
                {"OutlineWidth", 2},
                {"UseSpacing", true},
                {"TextSpacing", 1.5},
                {"UseTextGradient", true},
                {"TextGradient",
                 {{"colorKeys", {{{"color", "#FFFFFF"}, {"time", 0}}, {{"color", "#000000"}, {"time", 1}}}}}},
                {"UseShadow", true},
                {"ShadowAlphaStand", true},
                {"UseShadowGradient", false},
                {"ShadowGradient", {{"colorKeys", {{{"color", "#0000FF"}, {"time", 0}}}}}},
                {"ShadowOutlineColor", "#00FF00"},
                {"ShadowOutlineOffset", {1, -1}},
                {"ShadowOutlineWidth", 4},
                {"UseCurve", false},
                {"curve", {{0, 0}, {1, 50}}},
                {"curveMultiplier", 2},
                {"template_material", "Materials/FontOutline"}}}},
             {{"type", "UIComponment.TextUpDownGradient"},
              {"fields",
               {{"topColor", {255, 0, 0, 255}}, {"bottomColor", "#0000FFFF"}, {"center", 0.25}}}}}}},
          {{"name", "Typed"},
           {"transform", Rect({{"sizeDelta", {200, 20}}})},
           {"components",
            {{{"type", "Text"}, {"fields", {{"font", "TestFont"}, {"fontSize", 10}}}},
             {{"type", "GameFramework.MeshTypeWriteEffect"},
              {"fields",
               {{"onFinished", {{{"target", ""}, {"method", "OnTyped"}, {"argument", "done"}}}}}}}}}},
          {{"name", "Pop"},
           {"transform", Rect(json::object())},
           {"components",
            {{{"type", "UIComponment.RelativeUICanvas"},
              {"fields", {{"offset", 3}, {"addGraRay", true}}}}}}}}}};
}
}  // namespace

class TextEffectTypesTest : public TextEffectsTest::Scene {
protected:
    // Writes the prefab and font sources into the sandbox and packs them, with a sprite and a
    // material given inline, into the data path. It has to run before Resources::Load, which can
    // find the prefab only once it is packed.
    void Pack() {
        const auto source = sandbox / "src";
        TestSupport::WriteTestFile(source / "panel.json", Panel().dump());
        TestSupport::WriteTestFile(source / "font.json",
                                   R"({"name": "TestFont", "fontSize": 10, "lineHeight": 12,
            "defaultAdvance": 10})");
        // An entry's content comes either from a file in the source folder or from its inline
        // text. The names are the ones Panel refers to.
        const json description = {
            {"game", "demo"},
            {"packageName", "com.example.demo"},
            {"versionName", "1.0.0"},
            {"packages", json::array()},
            {"resources",
             {{"entries",
               {{{"name", "RichPanel"}, {"type", "Prefab"}, {"file", "panel.json"}},
                {{"name", "TestFont"}, {"type", "Font"}, {"file", "font.json"}},
                {{"name", "icons/coin"},
                 {"type", "Sprite"},
                 {"text", R"({"texture": {"name": "coin", "width": 64, "height": 64}})"}},
                {{"name", "Materials/FontOutline"},
                 {"type", "Material"},
                 {"text", R"({"shader": "UI/TextEffect/FontOutline", "floats": {"_Soft": 0.5}})"}}}}}}};
        ContentPacker::Pack(ContentPacker::ParseDescription(description, sandbox),
                            {source, dataPath, {}, {}});
    }
};

// Component types have to stay creatable by name after every static has been reset, or prefabs
// loaded afterwards would lose their effects.
TEST_F(TextEffectTypesTest, TheTypeNamesSurviveStaticsResets) {
    Statics::ResetAll();
    for (const char* type :
         {"GameFramework.ImageText", "GameFramework.MeshTypeWriteEffect", "GameFramework.FontOutline",
          "UIComponment.RelativeUICanvas", "UIComponment.TextUpDownGradient", "UIComponment.UIBGScaler",
          "HotGameStart.BGAdapt", "Text"})
        EXPECT_TRUE(ComponentRegistry::IsRegistered(type)) << type;
    // HotGameStart.BGAdapt is a second name for the same class, so data using either name gives a
    // UIBGScaler.
    EXPECT_TRUE(std::dynamic_pointer_cast<UIComponment::UIBGScaler>(
        ComponentRegistry::Create("HotGameStart.BGAdapt")));
    // The way back is not symmetrical: an object made through the second name reports the main
    // one.
    EXPECT_EQ(ComponentRegistry::NameOf(*ComponentRegistry::Create("HotGameStart.BGAdapt")),
              "UIComponment.UIBGScaler");
}

TEST_F(TextEffectTypesTest, APackedPrefabCarriesEveryEffectWithItsFields) {
    // The prefab's root names this type, so it has to be registered before Instantiate builds the
    // components.
    ComponentRegistry::Register<TypedListener>("Test.TypedListener");
    Pack();
    auto prefab = Resources::Load<Prefab>("RichPanel");
    ASSERT_TRUE(prefab);
    GameObject* root = Instantiate(prefab);
    ASSERT_TRUE(root);
    // Checked right after Instantiate, so a field or type name the registry does not know fails
    // here and not in some later value.
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "ComponentRegistry")) << "every field is known";
    EXPECT_FALSE(log->Contains(LogLevel::Error, "ComponentRegistry"));
    Step();

    auto* bg = root->transform()->Find("BG")->gameObject()->GetComponent<UIComponment::UIBGScaler>();
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->horizontalAnchor, UIComponment::HorizontalAnchor::Left);
    EXPECT_EQ(bg->verticalAnchor, UIComponment::VerticalAnchor::Buttom);
    // The texture is twice as wide as high and the canvas is 1080 x 1920, so the height fills and
    // the width becomes 1920 * 2 = 3840.
    EXPECT_EQ(static_cast<RectTransform*>(bg->transform())->sizeDelta(), (Vector2{3840, 1920}));
    // Left puts the left edges together: half the surplus, (3840 - 1080) / 2 = 1380, moves the
    // centre to the right, and 1380 - 1920 = -540 is the canvas's left edge.
    EXPECT_EQ(static_cast<RectTransform*>(bg->transform())->anchoredPosition(), (Vector2{1380, 0}));
    auto* bg2 = root->transform()->Find("BG2")->gameObject()->GetComponent<UIComponment::UIBGScaler>();
    // BG2 sets no fields, so the square result shows the default texture size to have equal sides.
    EXPECT_EQ(static_cast<RectTransform*>(bg2->transform())->sizeDelta(), (Vector2{1920, 1920}));

    auto* rich = root->transform()->Find("Rich")->gameObject()->GetComponent<GameFramework::ImageText>();
    ASSERT_TRUE(rich);
    EXPECT_EQ(rich->OffsetX, 2);
    // The link's tags are replaced by the linkColor tag and its closing tag: 15 + 2 + 8 = 25
    // characters at the end of the output.
    EXPECT_EQ(rich->outputText().substr(rich->outputText().size() - 25), "<color=#00FF00>Go</color>");
    ASSERT_EQ(rich->imagesPool().size(), 1u);
    ASSERT_TRUE(rich->imagesPool()[0]->sprite());
    // The pooled image shows the very sprite the dictionary holds, and the next line proves that
    // it came from the packed entry.
    EXPECT_EQ(rich->imagesPool()[0]->sprite(), rich->dicSprite()["icons/coin"]);
    EXPECT_EQ(rich->imagesPool()[0]->sprite()->textureName(), "coin");
    ASSERT_EQ(rich->hrefList().size(), 1u);
    EXPECT_EQ(rich->hrefList()[0].param, "shop");

    auto* outline = rich->GetComponent<GameFramework::FontOutline>();
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->TextSpacing, 1.5f);
    EXPECT_EQ(outline->ShadowOutlineOffset, (Vector2{1, -1}));
    // The curve's keys are loaded although UseCurve is false; the switch does not decide what is
    // read from the data.
    EXPECT_EQ(outline->curveValue().length(), 2);
    EXPECT_EQ(outline->curveMultiplierValue(), 2);
    auto material = rich->material();
    // The text draws with a material other than the template, so values set for this label do not
    // spread to others sharing the template. _Soft shows that the template's own values are
    // carried over, _OutlineWidth that the component's fields are written on top.
    EXPECT_NE(material, outline->templateMaterial());
    EXPECT_EQ(material->shader()->name(), "UI/TextEffect/FontOutline");
    EXPECT_EQ(material->GetFloat("_Soft"), 0.5f);
    EXPECT_EQ(material->GetFloat("_OutlineWidth"), 2);
    EXPECT_EQ(material->GetColor("_ShadowOutlineColor"), (Color{0, 1, 0, 1}));
    using Channels = AdditionalCanvasShaderChannels;
    // Normal comes from the prefab and the three TexCoord channels are added to it. Assigning
    // instead of combining would drop the prefab's choice.
    EXPECT_EQ(root->GetComponent<Canvas>()->additionalShaderChannels,
              Channels::Normal | Channels::TexCoord1 | Channels::TexCoord2 | Channels::TexCoord3);
    auto* gradient = rich->GetComponent<UIComponment::TextUpDownGradient>();
    EXPECT_EQ(gradient->bottomColor, (Color32{0, 0, 255, 255}));
    EXPECT_EQ(gradient->center, 0.25f);
    // Shadow and text, three quads each ("x", the image, "G", "o": four), all coloured by the gradient last.
    const auto v = Stream(rich);
    // Four quads of six stream vertices make 24, and the shadow doubles them to 48.
    ASSERT_EQ(v.size(), 48u);
    EXPECT_EQ(v[0].uv3.x, -1);

    auto* pop = root->transform()->Find("Pop")->gameObject()->GetComponent<UIComponment::RelativeUICanvas>();
    // The root canvas's order 4 plus the offset 3.
    EXPECT_EQ(pop->GetComponent<Canvas>()->sortingOrder, 7);
    EXPECT_TRUE(pop->GetComponent<GraphicRaycaster>());

    auto* typed =
        root->transform()->Find("Typed")->gameObject()->GetComponent<GameFramework::MeshTypeWriteEffect>();
    // QuickShow ends the typing at once, so the test need not wait for it to play out. The
    // listener sits on the root and the typewriter on a child, so the persistent call has to find
    // its target across objects. The exact list also shows that finishing is reported once, not
    // again in the following frame.
    typed->DoText("hi", 100);
    typed->QuickShow();
    Step();
    EXPECT_EQ(root->GetComponent<TypedListener>()->calls, (std::vector<std::string>{"done"}));
}
