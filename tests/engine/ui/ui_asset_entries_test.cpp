// Sprite atlases, fonts, sprites and materials travel in asset packages and load as the UI's own assets;
// prefabs set gradient, curve, material and sprite fields from them.
#include <gtest/gtest.h>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/component_registry.h"
#include "engine/ui/animation_curve.h"
#include "engine/ui/default_controls.h"
#include "engine/ui/font.h"
#include "engine/ui/gradient.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_atlas.h"
#include "tests/engine/assets/asset_package_fixture.h"

using namespace Engine;

// Puts an atlas, a font and an atlas with malformed text into one package and loads each by type.
// The malformed entry does not stop the package from opening: asking for that one asset gives
// null, while the others still load.
TEST_F(AssetPackageTest, SpriteAtlasAndFontEntriesLoadAsUiAssets) {
    AssetPackageWriter w("ui/loading.pelmor3d");
    w.Add("logos_mm", "SpriteAtlas",
          R"({"name": "logos_mm", "texture": {"name": "t", "width": 256, "height": 256},
        "sprites": [{"name": "logo_a", "rect": [0, 0, 128, 64]}, {"name": "logo_b", "rect": [128, 0, 64, 64]}]})");
    w.Add("ResourcesFont", "Font", R"({"name": "ResourcesFont", "fontSize": 32, "lineHeight": 38,
        "advances": {"W": 30}})");
    w.Add("broken", "SpriteAtlas", "{not json");
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);

    auto atlas = package->LoadAsset<SpriteAtlas>("logos_mm");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2);
    ASSERT_TRUE(atlas->GetSprite("logo_b"));
    // A sprite rect is x, y, width, height, so [128, 0, 64, 64] is 64 wide. logo_a is 128 wide, so
    // a lookup that returned the wrong sprite would fail here.
    EXPECT_EQ(atlas->GetSprite("logo_b")->rect().width, 64);
    EXPECT_EQ(package->LoadAssetWithSubAssets("logos_mm").size(), 3u);  // the atlas and its two sprites

    auto font = package->LoadAsset<Font>("ResourcesFont");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name(), "ResourcesFont");

    EXPECT_FALSE(package->LoadAsset<SpriteAtlas>("broken"));
}

namespace {
// Holds one field of each UI value type that data may set.
class Painted : public Component {
public:
    // The defaults of these members matter too: where prefab data is rejected, the last lines of
    // the prefab test expect two colour keys, an empty curve and a null material.
    Gradient gradient;
    AnimationCurve curve;
    std::shared_ptr<Material> material;
    std::shared_ptr<Sprite> icon;
};

// Shared by two tests, one that loads the material directly and one that reaches it through prefab
// fields. Its colours use both accepted forms, four numbers and a hex string with alpha.
constexpr const char* kMaterial = R"({"name": "Outline", "shader": "UI/TextEffect/FontOutline",
    "renderQueue": 3000, "floats": {"_OutlineWidth": 3}, "colors": {"_OutlineColor": [0, 0, 0, 1],
    "_ShadowOutlineColor": "#FFFFFF80"}, "vectors": {"_OutlineOffset": [2, -2, 0, 0]}, "keywords": ["A"]})";
}  // namespace

TEST_F(AssetPackageTest, SpritesByPathAndMaterialsLoadFromTheirOwnEntries) {
    AssetPackageWriter w;
    w.Add("icons/coin", "Sprite", R"({"texture": {"name": "coin", "width": 64, "height": 32}})");
    // The entry name carries an extension, yet the sprite is loaded below as "icons/gem" without
    // it.
    w.Add(
        "icons/gem.png", "Sprite",
        R"({"name": "gem", "texture": {"name": "gems", "width": 100, "height": 100}, "rect": [50, 0, 50, 50],
              "pivot": [0, 0]})");
    w.Add("Materials/Outline", "Material", kMaterial);
    // The counter runs on across both loops, giving bad/sprite1 to bad/sprite4 and bad/material5
    // to bad/material9. The shared "bad/" prefix is how the loop at the end of the test picks them
    // out.
    int bads = 0;
    for (const char* bad :
         {R"({"texture": {"name": "x", "width": -1, "height": 1}})", R"({"rect": [0, 0, 1, 1]})", "[]", "{"})
        w.Add("bad/sprite" + std::to_string(++bads), "Sprite", bad);
    // In turn: no shader, a float given as text, a colour of one number, a render queue that is
    // out of range, and a keyword that is not a string.
    for (const char* bad : {R"({"floats": {}})", R"({"shader": "s", "floats": {"a": "x"}})",
                            R"({"shader": "s", "colors": {"c": [2]}})",
                            R"({"shader": "s", "renderQueue": 1e9})", R"({"shader": "s", "keywords": [1]})"})
        w.Add("bad/material" + std::to_string(++bads), "Material", bad);
    // Resources::Load below reads from this package, so it must be written before the first call.
    Write(w, "data/Resources.pkg");

    auto coin = Resources::Load<Sprite>("icons/coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->name(), "coin");                // named after its entry
    EXPECT_EQ(coin->rect(), (Rect{0, 0, 64, 32}));  // the whole texture
    EXPECT_EQ(coin->outerUV(), (Vector4{0, 0, 1, 1}));
    auto gem = Resources::Load<Sprite>("icons/gem");
    ASSERT_TRUE(gem);
    EXPECT_EQ(gem->name(), "gem");
    EXPECT_EQ(gem->textureName(), "gems");
    // The UV rectangle is left, bottom, right, top as fractions of the texture: 50/100 = 0.5,
    // 0/100 = 0, (50 + 50)/100 = 1 and 50/100 = 0.5.
    EXPECT_EQ(gem->outerUV(), (Vector4{0.5f, 0, 1, 0.5f}));

    auto material = Resources::Load<Material>("Materials/Outline");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->name(), "Outline");
    EXPECT_EQ(material->shader()->name(), "UI/TextEffect/FontOutline");
    // Compares the shader objects themselves, not their names: a material must share the instance
    // that Shader::Find returns.
    EXPECT_EQ(material->shader(), Shader::Find("UI/TextEffect/FontOutline"));
    EXPECT_EQ(material->renderQueue, 3000);
    EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 3);
    EXPECT_EQ(material->GetColor("_OutlineColor"), (Color{0, 0, 0, 1}));
    EXPECT_EQ(Color32::From(material->GetColor("_ShadowOutlineColor")), (Color32{255, 255, 255, 128}));
    EXPECT_EQ(material->GetVector("_OutlineOffset"), (Vector4{2, -2, 0, 0}));
    EXPECT_TRUE(material->IsKeywordEnabled("A"));

    auto package = Resources::Package();
    ASSERT_TRUE(package);
    for (const auto& name : package->GetAllAssetNames())
        if (name.rfind("bad/", 0) == 0) {
            // Cleared for each entry, so the error found below was logged by this load and not by
            // an earlier one.
            log->Clear();
            EXPECT_FALSE(package->LoadAsset(name)) << name;
            EXPECT_TRUE(log->Contains(LogLevel::Error, name)) << name;
        }
}

TEST_F(AssetPackageTest, GradientCurveMaterialAndSpriteFieldsComeFromPrefabData) {
    // Registration has to come before the prefabs are instantiated: it ties the type name and
    // field names used in the JSON to the members of Painted.
    ComponentRegistry::Register<Painted>("Test.Painted")
        .Field("gradient", &Painted::gradient)
        .Field("curve", &Painted::curve)
        .Field("material", &Painted::material)
        .Field("icon", &Painted::icon);
    AssetPackageWriter w;
    w.Add("Materials/Outline", "Material", kMaterial);
    w.Add("icons/coin", "Sprite", R"({"texture": {"name": "coin", "width": 64, "height": 64}})");
    w.AddPrefab(
        "Painted",
        nlohmann::json{
            {"transform", {{"type", "RectTransform"}}},
            {"components",
             {{{"type", "Test.Painted"},
               {"fields",
                {{"gradient",
                  {{"mode", "Blend"},
                   {"colorKeys", {{{"color", "#FF0000"}, {"time", 0}}, {{"color", {0, 0, 1}}, {"time", 1}}}},
                   {"alphaKeys", {{{"alpha", 1}, {"time", 0}}, {{"alpha", 0.5}, {"time", 1}}}}}},
                 {"curve", {{{"time", 0}, {"value", 0}, {"outTangent", 200}}, {1, 200, 200, 0}}},
                 {"material", "Materials/Outline"},
                 {"icon", "icons/coin"}}}},
              {{"type", "Image"},
               {"fields", {{"material", "Materials/Outline"}, {"sprite", "icons/coin"}}}}}}});
    // Three independent faults: a colour key at time 2, a curve key without a time, and a material
    // path that no entry has. Each must produce its own error.
    nlohmann::json bad = {{"components",
                           {{{"type", "Test.Painted"},
                             {"fields",
                              {{"gradient", {{"colorKeys", {{{"color", "#FF0000"}, {"time", 2}}}}}},
                               {"curve", {{{"value", 1}}}},
                               {"material", "nope"}}}}}}};
    w.AddPrefab("Bad", bad);
    Write(w, "data/Resources.pkg");

    GameObject* go = Instantiate(Resources::Load<Prefab>("Painted"));
    ASSERT_TRUE(go);
    auto* painted = go->GetComponent<Painted>();
    ASSERT_TRUE(painted);
    EXPECT_EQ(Color32::From(painted->gradient.Evaluate(0)), (Color32{255, 0, 0, 255}));
    // Halfway, red and blue are both 0.5, and 127.5 rounds to 128. Alpha is halfway between 1 and
    // 0.5, so 0.75 * 255 = 191.25 gives 191.
    EXPECT_EQ(Color32::From(painted->gradient.Evaluate(0.5f)), (Color32{128, 0, 128, 191}));
    EXPECT_EQ(Color32::From(painted->gradient.Evaluate(1)), (Color32{0, 0, 255, 128}));
    ASSERT_EQ(painted->curve.length(), 2);
    // The key written as four numbers is time, value, in tangent, out tangent. With 200 as the in
    // tangent the curve passes 100 at 0.5; reading the last two the other way round would give
    // 125.
    EXPECT_FLOAT_EQ(painted->curve.Evaluate(0.5f), 100);  // a straight line: tangents equal the slope
    ASSERT_TRUE(painted->material);
    EXPECT_EQ(painted->material->shader()->name(), "UI/TextEffect/FontOutline");
    ASSERT_TRUE(painted->icon);
    EXPECT_EQ(painted->icon->name(), "coin");
    auto* image = go->GetComponent<Image>();
    // Both components name the same entries, and the pointers must be equal: one loaded asset is
    // shared, not copied per field.
    EXPECT_EQ(image->material(), painted->material);
    EXPECT_EQ(image->sprite(), painted->icon);

    log->Clear();
    GameObject* other = Instantiate(Resources::Load<Prefab>("Bad"));
    ASSERT_TRUE(other);
    for (const char* field : {"'gradient'", "'curve'", "'material'"})
        EXPECT_TRUE(log->Contains(LogLevel::Error, field)) << field;
    // Rejected fields are skipped one by one; the object and its component are still created.
    auto* kept = other->GetComponent<Painted>();
    EXPECT_EQ(kept->gradient.colorKeys().size(), 2u);  // the defaults stay
    EXPECT_EQ(kept->curve.length(), 0);
    EXPECT_FALSE(kept->material);
}

TEST_F(AssetPackageTest, DefaultImageIsAHundredSquareWhiteImageWithoutSprite) {
    GameObject* go = DefaultControls::CreateImage();
    EXPECT_EQ(go->name(), "Image");
    EXPECT_EQ(go->transform()->parent(), nullptr);
    // The cast checks that the factory gave the object a RectTransform rather than a plain
    // transform, which the size checks below need.
    auto* rect = dynamic_cast<RectTransform*>(go->transform());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->rect().width, 100);
    EXPECT_EQ(rect->rect().height, 100);
    auto* image = go->GetComponent<Image>();
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->sprite());
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_EQ(image->color(), Color::white());
}
