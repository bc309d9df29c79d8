// The scene components created from package data: a game scene in a package carrying every component with
// every field package JSON sets, and a table of bad field values that keep their defaults with one
// error line each.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "components/anti_addiction.h"
#include "components/canvas_adaptive.h"
#include "components/gf_ui_lang_text.h"
#include "components/m_lang_image.h"
#include "components/model_click.h"
#include "components/model_outlet.h"
#include "components/model_video_btn.h"
#include "components/screen_fit_camera.h"
#include "components/sprite_atlas_list.h"
#include "components/ui_lang_text.h"
#include "components/ui_outlet.h"
#include "components/ui_polygon_image.h"
#include "components/ui_video_btn.h"
#include "components/varo_video_btn.h"
#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/camera.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "engine/physics/physics_2d.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/text.h"
#include "framework/settings/app_setting.h"
#include "tests/components/components_fixture.h"

// The obsolete button is among the types data names.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace GameFramework;
using namespace GameFramework::Tools;
using Engine::GameObject;
using Engine::LogLevel;
using nlohmann::json;

namespace {
// The atlas holds one 8 x 8 sprite, dot, so finding dot after the load shows that the scene's
// reference led to this definition. The test writes it under the name Atlas/common, which the
// AtlasList of the scene has to repeat exactly.
constexpr const char* kAtlas = R"({"name": "common", "texture": {"name": "common_tex", "width": 64,
    "height": 64}, "sprites": [{"name": "dot", "rect": [0, 0, 8, 8]}]})";

// Takes the messages that listeners set in package JSON send.
class Listener : public Engine::Component {
public:
    // One entry for each message received, in order of arrival, as the method name, a space and
    // the argument: OnVideo with the argument ui is stored as "OnVideo ui".
    std::vector<std::string> calls;
    void Awake() override {
        // Registering in Awake puts the handlers in place before a test invokes an event that
        // sends to this object. Each handler captures its own copy of the method pointer, which
        // points to a string literal and so outlives the loop. The inner parentheses build a
        // std::string first; without them two char pointers would be added, which does not
        // compile.
        for (const char* method : {"OnPelmor", "OnVideo"})
            RegisterMessage(method,
                            [this, method](const std::string& a) { calls.push_back(method + (" " + a)); });
    }
};

// Builds the transform entry of a UI object. The default argument is an explicit empty object
// because a default-constructed json is null, which is not the same as a set of no fields.
json Rect(json fields = json::object()) { return {{"type", "RectTransform"}, {"fields", std::move(fields)}}; }

// A game scene with every scene component.
json GameScene() {
    // The values differ on purpose from the defaults that the table of bad values checks: videoID
    // is 1 or 3 where the default is 0, the flags are false where the default is true, and the
    // canvas factors are 0.25 and 0.75 where the defaults are 0 and 1. A field the loader skipped
    // would therefore fail its check. A new field needs a non-default value here for the same
    // reason. Several references, such as UICanvas/Title in the outlet, name objects that stand
    // later in the text than the component holding them.
    return json::parse(R"({"roots": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"fields": {"localPosition": [0, 0, -10]}},
         "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 5}},
                        {"type": "ScreenFitCamera"}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "UICanvas", "transform": {"type": "RectTransform"},
         "components": [
            {"type": "Canvas"},
            {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]}},
            {"type": "CanvasAdaptive", "fields": {"whRatioConst": 3, "widthControlsHeightFactor": 0.25,
                                                 "heightControlsWidthFactor": 0.75, "isHeightCtrWidthFixedWidth": false}},
            {"type": "GraphicRaycaster"},
            {"type": "Test.Listener"},
            {"type": "GameFramework.UIOutlet", "fields": {"OutletInfos": [
                {"Name": "TitleText", "ComponentType": "Text", "Object": "UICanvas/Title"},
                {"Name": "VideoButton", "ComponentType": "GameFramework.Tools.UIVideoBtn", "Object": "UICanvas/Video"},
                {"Name": "Logo", "ComponentType": "GameObject", "Object": "UICanvas/Logo"},
                {"Name": "Nothing", "Object": null}]}},
            {"type": "GameFramework.SpriteAtlasList", "fields": {"AtlasList": ["Atlas/common", null]}}],
         "children": [
            {"name": "Title", "transform": {"type": "RectTransform"},
             "components": [{"type": "Text"}, {"type": "UILangText", "fields": {"key": "title"}}]},
            {"name": "FrameworkTitle", "transform": {"type": "RectTransform"},
             "components": [{"type": "Text"}, {"type": "GameFramework.GFUILangText", "fields": {"key": "GF.Hello"}}]},
            {"name": "Logo", "transform": {"type": "RectTransform"},
             "components": [{"type": "Image"}, {"type": "MLangImage", "fields": {"key": "logo", "autoSetSize": false}}]},
            {"name": "Video", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
             "components": [{"type": "Image"},
                            {"type": "GameFramework.Tools.UIVideoBtn",
                             "fields": {"videoID": 1, "AutoCallBtnShow": false, "interactable": false,
                                        "targetGraphic": "UICanvas/Video",
                                        "onClick": [{"target": "UICanvas", "method": "OnVideo", "argument": "ui"}]}}]},
            {"name": "OldVideo", "transform": {"type": "RectTransform"},
             "components": [{"type": "Image"},
                            {"type": "GameFramework.VaroVideoBtn", "fields": {"interactable": false}}]},
            {"name": "Area", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [300, 300]}},
             "components": [{"type": "PolygonCollider2D", "fields": {"points": [[0, 0], [100, 0], [0, 100]]}},
                            {"type": "UIPolygonImage", "fields": {"color": "#FF000080", "raycastTarget": false}}]},
            {"name": "Notice", "transform": {"type": "RectTransform"},
             "components": [{"type": "AntiAddiction", "fields": {"AntiAddictionTxt": "UICanvas/Notice/Txt"}}],
             "children": [{"name": "Txt", "transform": {"type": "RectTransform"}, "components": [{"type": "Text"}]}]}]},
        {"name": "Model",
         "components": [
            {"type": "BoxCollider"},
            {"type": "Test.Listener"},
            {"type": "GameFramework.Tools.ModelVideoBtn",
             "fields": {"UseThisMousDwon": false, "videoID": 3, "AutoCallBtnShow": false}},
            {"type": "GameFramework.ModelClick",
             "fields": {"pelmorEvent": [{"target": "Model", "method": "OnPelmor", "argument": "hit"}],
                        "needCheck": false}},
            {"type": "GameFramework.ModelOutlet",
             "fields": {"OutletInfos": [{"NodeName": "head", "transform": "Model/Head"}, {"NodeName": "none"}]}}],
         "children": [{"name": "Head"}]}]})");
}

// Looks up a component by the path of its object, with names joined by slashes from a root.
template <class T>
T* Find(const char* path) {
    // Null means either that no object has the path or that the object lacks the component. A test
    // that needs to tell the two apart has to look up the object itself.
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

// Adds the message listener to the registered types, so that package JSON can name it like a scene
// component.
class ComponentTypesTest : public ComponentsTest::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // GameScene names this type on two objects, UICanvas and Model, so it has to be registered
        // before the scene is loaded. The base SetUp runs first because it prepares the player and
        // registers the real component types.
        Engine::ComponentRegistry::Register<Listener>("Test.Listener");
    }
};

TEST_F(ComponentTypesTest, TypeNamesStayRegisteredAcrossResets) {
    // The names were registered in SetUp. Nothing registers them again between this reset and the
    // loop, so the loop sees what survived the reset.
    Engine::Statics::ResetAll();
    for (const char* type :
         {"GameFramework.Tools.ModelVideoBtn", "GameFramework.Tools.UIVideoBtn", "GameFramework.VaroVideoBtn",
          "UILangText", "GameFramework.GFUILangText", "MLangImage", "AntiAddiction", "CanvasAdaptive",
          "ScreenFitCamera", "UIPolygonImage", "GameFramework.ModelClick", "GameFramework.ModelOutlet",
          "GameFramework.UIOutlet", "GameFramework.SpriteAtlasList", "Image", "Button"})
        EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered(type)) << type;
    // Registering the same names twice has to be harmless, because each test's SetUp calls this
    // function again within one process.
    RegisterComponentTypes();  // again: nothing changes
    EXPECT_TRUE(Engine::ComponentRegistry::IsRegistered("UILangText"));
}

TEST_F(ComponentTypesTest, GameSceneFromAPackageLandsEveryField) {
    // Starting the bridge also runs a frame, so whatever it logs comes before the log is cleared
    // further down and does not reach the checks on loading.
    StartBridge(true, false);
    // Set to the opposite of the scene's value. The later check that the setting is false then
    // shows that the component wrote it; a setting that was false from the start would prove
    // nothing.
    AppSetting::isHeightCtrWidthFixedWidth = true;
    // The scene and the atlas it refers to travel in the same package, so the reference can be
    // resolved from what this test writes. The scene is stored under a path with an extension but
    // loaded as ComponentsDemo, its bare file name.
    Engine::AssetPackageWriter writer("game/scenes");
    writer.Add("Atlas/common", "SpriteAtlas", kAtlas);
    writer.AddScene("Scenes/ComponentsDemo.scene", GameScene());
    const auto path = (sandbox / "scenes.pkg").string();
    ASSERT_TRUE(writer.Write(path));
    // The local variable holds the package until the test ends, well past the scene load that
    // reads from it.
    auto package = Engine::AssetPackage::LoadFromFile(path);
    ASSERT_TRUE(package);
    // From here on the log covers the loading of the scene and the frame after it.
    log->Clear();
    Engine::SceneManager::LoadScene("ComponentsDemo");
    // A frame has to run before the checks, because some of them concern what components do in
    // their first frame: the camera's fitted size and the hidden notice.
    Step();
    ASSERT_EQ(Engine::SceneManager::ActiveSceneName(), "ComponentsDemo");
    // Just the registry's own lines count here, since they report fields and types that could not
    // be applied. The streamed message is evaluated only when the check fails, and then at least
    // one error exists, so front() has an element to return.
    EXPECT_FALSE(log->Contains(LogLevel::Error, "ComponentRegistry")) << log->Texts(LogLevel::Error).front();
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "ComponentRegistry"));

    // Screen adapters.
    EXPECT_TRUE(Find<ScreenFitCamera>("Main Camera"));
    // The scene sets 5 and the fixture's screen is 1080 x 1920, so 6.4 cannot be the loaded value
    // left as it was.
    EXPECT_NEAR(Engine::Camera::main()->orthographicSize, 6.4, 1e-4) << "fitted at its first frame";
    auto* adaptive = Find<CanvasAdaptive>("UICanvas");
    ASSERT_TRUE(adaptive);
    // The scene asks for 3, but the component takes the ratio from the canvas scaler's reference
    // resolution, 1080 / 1920 = 0.5625. The scaler therefore has to stand before this component in
    // the object's list.
    EXPECT_FLOAT_EQ(adaptive->whRatioConst, 1080.f / 1920) << "the data's value is overwritten at creation";
    EXPECT_FLOAT_EQ(adaptive->widthControlsHeightFactor, 0.25f);
    EXPECT_FLOAT_EQ(adaptive->heightControlsWidthFactor, 0.75f);
    EXPECT_FALSE(adaptive->isHeightCtrWidthFixedWidth);
    // The component passes its flag on to the global setting, which was true before the load.
    EXPECT_FALSE(AppSetting::isHeightCtrWidthFixedWidth);
    // The screen and the reference resolution have the same ratio, 0.5625. In this case the scaler
    // receives the width factor 0.25 and not the height factor 0.75.
    EXPECT_FLOAT_EQ(Find<Engine::CanvasScaler>("UICanvas")->matchWidthOrHeight, 0.25f);

    // Outlets and atlases.
    auto* outlet = Find<UIOutlet>("UICanvas");
    ASSERT_TRUE(outlet);
    // The entry named Nothing has a null object and still counts, so positions in the list match
    // those in the data.
    ASSERT_EQ(outlet->OutletInfos().size(), 4u);
    EXPECT_EQ(outlet->OutletInfos()[0].Name, "TitleText");
    EXPECT_EQ(outlet->OutletInfos()[0].ComponentType, "Text");
    // ComponentType decides what the reference holds. Text gives the component on the object at
    // that path, a registered name such as GameFramework.Tools.UIVideoBtn gives that component,
    // and GameObject gives the object itself.
    EXPECT_EQ(outlet->OutletInfos()[0].Object.Get(), Find<Engine::Text>("UICanvas/Title"));
    EXPECT_EQ(outlet->OutletInfos()[1].Object.Get(), Find<UIVideoBtn>("UICanvas/Video"));
    EXPECT_EQ(outlet->OutletInfos()[2].Object.Get(), GameObject::Find("UICanvas/Logo"));
    EXPECT_FALSE(outlet->OutletInfos()[3].Object);
    auto* atlases = Find<SpriteAtlasList>("UICanvas");
    ASSERT_TRUE(atlases);
    // A null element keeps its place as an empty reference, so the list has two elements and not
    // one.
    ASSERT_EQ(atlases->AtlasList.size(), 2u);
    ASSERT_TRUE(atlases->AtlasList[0]);
    EXPECT_TRUE(atlases->AtlasList[0]->GetSprite("dot"));
    EXPECT_FALSE(atlases->AtlasList[1]);

    // Localized components.
    EXPECT_EQ(Find<UILangText>("UICanvas/Title")->Key(), "title");
    // This is the zh_cn cell of the row titled "title" in the fixture's language table; the en
    // cell would give "Title".
    EXPECT_EQ(Find<Engine::Text>("UICanvas/Title")->text(), "标题");
    EXPECT_EQ(Find<GFUILangText>("UICanvas/FrameworkTitle")->Key(), "GF.Hello");
    // A key without an entry is shown as it is, so the text equals the key.
    EXPECT_EQ(Find<Engine::Text>("UICanvas/FrameworkTitle")->text(), "GF.Hello") << "no built-in table here";
    auto* logo = Find<MLangImage>("UICanvas/Logo");
    EXPECT_EQ(logo->Key(), "logo");
    EXPECT_FALSE(logo->autoSetSize);
    // The scene names no target for this component, so it has to find the image on its own object.
    EXPECT_EQ(logo->Target(), Find<Engine::Image>("UICanvas/Logo"));

    // Video buttons.
    auto* video = Find<UIVideoBtn>("UICanvas/Video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->videoID, 1);
    EXPECT_FALSE(video->AutoCallBtnShow);
    EXPECT_FALSE(video->interactable());
    EXPECT_EQ(video->targetGraphic.Get(), Find<Engine::Image>("UICanvas/Video"));
    // Invoking the event directly goes past the button's press handling, which is why it works
    // although the button is not interactable. The call then runs from the JSON entry through the
    // message OnVideo to the listener on UICanvas. Comparing the whole list also shows that the
    // message arrived once.
    video->onClick.Invoke();
    EXPECT_EQ(Find<Listener>("UICanvas")->calls, std::vector<std::string>{"OnVideo ui"});
    EXPECT_FALSE(Find<VaroVideoBtn>("UICanvas/OldVideo")->interactable());
    EXPECT_TRUE(Find<VaroVideoBtn>("UICanvas/OldVideo")->TSonClick());
    auto* model = Find<ModelVideoBtn>("Model");
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->UseThisMousDwon);
    EXPECT_EQ(model->videoID, 3);
    EXPECT_FALSE(model->AutoCallBtnShow);

    // Hit areas and model outlets.
    auto* area = Find<UIPolygonImage>("UICanvas/Area");
    ASSERT_TRUE(area);
    // The hit area adds a collider when its object has none. The scene lists one before it, so a
    // second collider here would mean that the existing one was overlooked.
    EXPECT_EQ(area->GetComponents<Engine::PolygonCollider2D>().size(), 1u)
        << "the scene's own collider serves";
    // Three points are what the scene gives, so the collider also kept its data when the hit area
    // was created.
    EXPECT_EQ(area->GetComponent<Engine::PolygonCollider2D>()->points().size(), 3u);
    // The comparison uses whole bytes because the stored colour is in floats: hex 80 is 128, and
    // 128 / 255 has no exact float value.
    EXPECT_EQ(Engine::Color32::From(area->color()), (Engine::Color32{255, 0, 0, 128}));
    EXPECT_FALSE(area->raycastTarget);
    auto* click = Find<ModelClick>("Model");
    ASSERT_TRUE(click);
    EXPECT_FALSE(click->needCheck);
    // The event is raised directly, without a touch, so this tests the listener read from JSON and
    // not the UI check. The Listener on Model records separately from the one on UICanvas.
    click->pelmorEvent.Invoke();
    EXPECT_EQ(Find<Listener>("Model")->calls, std::vector<std::string>{"OnPelmor hit"});
    auto* nodes = Find<ModelOutlet>("Model");
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->OutletInfos.size(), 2u);
    // The entry head leads to a transform. The entry none was given no transform, so it stays in
    // the list of two but its lookup gives null, just as an unknown name would.
    EXPECT_EQ(nodes->GetNode("head"), GameObject::Find("Model/Head")->transform());
    EXPECT_EQ(nodes->GetNode("none"), nullptr);

    // The notice.
    auto* notice = Find<AntiAddiction>("UICanvas/Notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->AntiAddictionTxt.Get(), GameObject::Find("UICanvas/Notice/Txt")->transform());
    EXPECT_FALSE(notice->gameObject()->activeSelf()) << "hidden at its first frame";
    EXPECT_FALSE(log->Contains(LogLevel::Error, "AntiAddiction"));
}

// Each row: a prefab root with the components before the one tested (its needs) and the tested one with one
// bad field; the field keeps its default and the error names it.
TEST_F(ComponentTypesTest, BadFieldValuesLogAndKeepDefaults) {
    StartBridge(true, false);
    // One row of the table. The field and value become the single entry in the tested component's
    // fields, and keptDefault receives the root object of the created prefab.
    struct Case {
        const char* type;
        const char* field;
        json value;
        const char* reason;  // part of the error line
        std::function<bool(GameObject&)> keptDefault;
        // Types placed before the tested one, in this order. Rows that leave it out get an empty
        // list. The CanvasAdaptive rows name CanvasScaler because the component reads its ratio
        // from the scaler when it is created.
        std::vector<const char*> needs = {};
    };
    // The second argument is a typed null pointer that serves only to carry the component type
    // into the lambda; it is not dereferenced. The result is null if the component is missing.
    auto get = [](GameObject& go, auto* typed) {
        return go.GetComponent<std::remove_pointer_t<decltype(typed)>>();
    };
    // Values are checked strictly, without conversion: 1 and 0 are not accepted as booleans,
    // "false" in quotes is a string, and 1e12 is refused as an integer because it exceeds the int
    // range, which ends at 2147483647. The factors 1.5 and -0.1 lie outside the range 0 to 1 on
    // either side. For lists, one bad element rejects the whole list, and the error gives its
    // index, as in "element 0".
    const Case cases[] = {
        {"GameFramework.Tools.ModelVideoBtn", "videoID", "one", "expected an integer",
         [&](GameObject& go) { return get(go, (ModelVideoBtn*)nullptr)->videoID == 0; }},
        {"GameFramework.Tools.ModelVideoBtn", "UseThisMousDwon", 1, "true or false",
         [&](GameObject& go) { return get(go, (ModelVideoBtn*)nullptr)->UseThisMousDwon; }},
        {"GameFramework.Tools.ModelVideoBtn", "AutoCallBtnShow", "no", "true or false",
         [&](GameObject& go) { return get(go, (ModelVideoBtn*)nullptr)->AutoCallBtnShow; }},
        {"GameFramework.Tools.UIVideoBtn", "videoID", 1e12, "integer",
         [&](GameObject& go) { return get(go, (UIVideoBtn*)nullptr)->videoID == 0; }},
        {"GameFramework.Tools.UIVideoBtn", "interactable", "yes", "true or false",
         [&](GameObject& go) { return get(go, (UIVideoBtn*)nullptr)->interactable(); }},
        {"GameFramework.Tools.UIVideoBtn", "onClick",
         json::array({{{"target", "Nope"}, {"method", "OnVideo"}}}), "call 0: no object at path \"Nope\"",
         [&](GameObject& go) { return get(go, (UIVideoBtn*)nullptr)->onClick.listenerCount() == 0; }},
        {"GameFramework.VaroVideoBtn", "targetGraphic", "Nope", "no object at path",
         [&](GameObject& go) { return !get(go, (VaroVideoBtn*)nullptr)->targetGraphic; }},
        {"UILangText", "key", 5, "expected a string",
         [&](GameObject& go) { return get(go, (UILangText*)nullptr)->Key().empty(); }},
        {"GameFramework.GFUILangText", "key", nullptr, "expected a string",
         [&](GameObject& go) { return get(go, (GFUILangText*)nullptr)->Key().empty(); }},
        {"MLangImage", "key", json::array({"logo"}), "expected a string",
         [&](GameObject& go) { return get(go, (MLangImage*)nullptr)->Key().empty(); }},
        {"MLangImage", "autoSetSize", "no", "true or false",
         [&](GameObject& go) { return get(go, (MLangImage*)nullptr)->autoSetSize; }},
        {"AntiAddiction", "AntiAddictionTxt", "Missing", "no object at path \"Missing\"",
         [&](GameObject& go) { return !get(go, (AntiAddiction*)nullptr)->AntiAddictionTxt; }},
        {"CanvasAdaptive",
         "widthControlsHeightFactor",
         1.5,
         "expected a number from 0 to 1",
         [&](GameObject& go) { return get(go, (CanvasAdaptive*)nullptr)->widthControlsHeightFactor == 0; },
         {"CanvasScaler"}},
        {"CanvasAdaptive",
         "heightControlsWidthFactor",
         -0.1,
         "expected a number from 0 to 1",
         [&](GameObject& go) { return get(go, (CanvasAdaptive*)nullptr)->heightControlsWidthFactor == 1; },
         {"CanvasScaler"}},
        {"CanvasAdaptive",
         "isHeightCtrWidthFixedWidth",
         "false",
         "true or false",
         [&](GameObject& go) { return get(go, (CanvasAdaptive*)nullptr)->isHeightCtrWidthFixedWidth; },
         {"CanvasScaler"}},
        {"CanvasAdaptive",
         "whRatioConst",
         "wide",
         "expected a number",
         [&](GameObject& go) {
             // The fixture's screen is 1080 x 1920, which would give 0.5625. The expected 800 /
             // 600, about 1.33, shows that the ratio comes from the scaler and not from the
             // screen.
             return get(go, (CanvasAdaptive*)nullptr)->whRatioConst == 800.f / 600;  // the default scaler's
         },
         {"CanvasScaler"}},
        {"UIPolygonImage", "color", "#XYZ", "#RRGGBB",
         [&](GameObject& go) {
             return get(go, (UIPolygonImage*)nullptr)->color() == Engine::Color::white();
         }},
        {"GameFramework.ModelClick", "needCheck", 0, "true or false",
         [&](GameObject& go) { return get(go, (ModelClick*)nullptr)->needCheck; }},
        {"GameFramework.ModelClick", "pelmorEvent", json::array({{{"target", ""}}}),
         "call 0: \"method\" must be a method name",
         [&](GameObject& go) { return get(go, (ModelClick*)nullptr)->pelmorEvent.listenerCount() == 0; }},
        {"GameFramework.ModelOutlet", "OutletInfos", json::array({{{"NodeName", 3}}}),
         "element 0: \"NodeName\": expected a string",
         [&](GameObject& go) { return get(go, (ModelOutlet*)nullptr)->OutletInfos.empty(); }},
        {"GameFramework.ModelOutlet", "OutletInfos",
         json::array({{{"NodeName", "a"}, {"transform", "Nope"}}}),
         "element 0: \"transform\": no object at path",
         [&](GameObject& go) { return get(go, (ModelOutlet*)nullptr)->OutletInfos.empty(); }},
        {"GameFramework.UIOutlet", "OutletInfos", json::object(), "expected an array",
         [&](GameObject& go) { return get(go, (UIOutlet*)nullptr)->OutletInfos().empty(); }},
        {"GameFramework.UIOutlet", "OutletInfos",
         json::array({{{"Name", "a"}, {"ComponentType", "Button"}, {"Object", ""}}}), "has no Button",
         [&](GameObject& go) { return get(go, (UIOutlet*)nullptr)->OutletInfos().empty(); }},
        {"GameFramework.SpriteAtlasList", "AtlasList", json::array({"nope"}),
         "no asset \"nope\" of that type",
         [&](GameObject& go) { return get(go, (SpriteAtlasList*)nullptr)->AtlasList.empty(); }},
    };
    Engine::AssetPackageWriter w;
    // The row's index is the link between the two loops: row 0 is written as Case0 and loaded
    // again as Case0.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        json components = json::array();
        for (const char* need : c.needs) components.push_back({{"type", need}});
        // Nested braces of string and value pairs become JSON objects. Row 0 gives fields of
        // {"videoID": "one"}, so no other field of the component is set and no other can cause an
        // error.
        components.push_back({{"type", c.type}, {"fields", {{c.field, c.value}}}});
        w.AddPrefab(
            "Case" + std::to_string(i),
            {{"name", "Case" + std::to_string(i)}, {"transform", Rect()}, {"components", components}});
    }
    // All prefabs go into one file, written before the first Resources::Load of this test, at the
    // place and under the name where Resources looks for its package.
    ASSERT_TRUE(w.Write(dataPath / Engine::Resources::kPackageFileName));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Names the row in each failure inside the loop, for example: MLangImage.key = ["logo"].
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value.dump());
        // Cleared for each row, so the errors counted below belong to this one prefab.
        log->Clear();
        GameObject* go =
            Engine::Instantiate(Engine::Resources::Load<Engine::Prefab>("Case" + std::to_string(i)));
        ASSERT_TRUE(go);
        const auto errors = log->Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << errors.front();
        // The error has to name both the field and the type as data writes them, such as 'videoID'
        // of GameFramework.Tools.ModelVideoBtn, so that its source can be found in the package.
        EXPECT_NE(errors[0].find(std::string("bad value for field '") + c.field + "' of " + c.type),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("default kept"), std::string::npos) << errors[0];
        // No frame has run since the prefab was created, so the value is the one creation left,
        // not one changed by a later update.
        EXPECT_TRUE(c.keptDefault(*go));
        // Removes the object at once, without waiting for a frame, so that the next row starts
        // without it.
        Engine::DestroyImmediate(go);
    }
}
