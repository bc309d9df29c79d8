// UI, camera and collider components created from package data: a loading-screen prefab from the built-in
// resources, bad field values, and a scene from a package.
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/asset_package.h"
#include "engine/assets/asset_package_writer.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/core/camera.h"
#include "engine/core/component_registry.h"
#include "engine/core/input.h"
#include "engine/core/scene_manager.h"
#include "engine/core/screen.h"
#include "engine/core/statics.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/assets/asset_package_fixture.h"

using namespace Engine;
using nlohmann::json;

namespace {
// The numbers feed later checks: logo_a is 128 x 64, an aspect of 2:1, and its right edge lies at
// 128/256 = 0.5 of the texture width.
constexpr const char* kAtlas = R"({"name": "logos_mm", "texture": {"name": "logos_tex", "width": 256,
    "height": 256}, "sprites": [{"name": "logo_a", "rect": [0, 0, 128, 64]}, {"name": "bar", "rect": [0, 64, 16, 16]}]})";
// No character has its own advance, so each one advances 20 at size 32. That makes the width of
// the title in the loading screen a plain multiplication.
constexpr const char* kFont =
    R"({"name": "ResourcesFont", "fontSize": 32, "lineHeight": 38, "defaultAdvance": 20})";

// Takes the "OnOk" message that a button's persistent click sends.
class OkListener : public Component {
public:
    // Arguments in the order the messages arrived, so a test can check both what was sent and how
    // often.
    std::vector<std::string> calls;
    // The handler is registered in Awake, so it is in place before the first click can be
    // delivered. It captures this and therefore depends on the component staying alive.
    void Awake() override {
        RegisterMessage("OnOk", [this](const std::string& argument) { calls.push_back(argument); });
    }
};

// Builds the transform part of a prefab node. Callers with nothing to set pass json::object(),
// because a default-constructed json would be null and not an empty object.
json RectOf(json fields) { return {{"type", "RectTransform"}, {"fields", std::move(fields)}}; }

// A loading screen: a scaled canvas with a logo, a title, a progress bar, a toggle, an OK button and a
// see-through veil on top that must not catch clicks.
json LoadingScreen() {
    // The data mixes the accepted spellings on purpose of coverage: enums by name or by number
    // (screenMatchMode 0, verticalOverflow 1), vectors as arrays or as x/y objects, colours as hex
    // strings or r/g/b objects. References such as "Bar/Fill Area/Fill" are paths below the
    // prefab's root and leave out the root's own name, so renaming a child means changing the
    // paths that mention it.
    return {
        {"name", "HLoadingUI"},
        {"layer", 5},
        {"transform", RectOf({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}})},
        {"components",
         {{{"type", "Canvas"},
           {"fields",
            {{"renderMode", "ScreenSpaceOverlay"},
             {"sortingOrder", 3},
             {"additionalShaderChannels", {"TexCoord1", "TexCoord3"}}}}},
          {{"type", "CanvasScaler"},
           {"fields",
            {{"uiScaleMode", "ScaleWithScreenSize"},
             {"referenceResolution", {1080, 1920}},
             {"screenMatchMode", 0},
             {"matchWidthOrHeight", 0}}}},
          {{"type", "GraphicRaycaster"}},
          {{"type", "CanvasGroup"}, {"fields", {{"alpha", 0.9}, {"ignoreParentGroups", true}}}},
          {{"type", "Test.OkListener"}}}},
        {"children",
         {{{"name", "Logo"},
           {"transform", RectOf({{"anchorMin", {0.5, 1}},
                                 {"anchorMax", {0.5, 1}},
                                 {"pivot", {{"x", 0.5}, {"y", 1}}},
                                 {"sizeDelta", {256, 256}},
                                 {"anchoredPosition", {0, -100}}})},
           {"components",
            {{{"type", "Image"},
              {"fields",
               {{"sprite", {{"atlas", "Loading/logos_mm"}, {"sprite", "logo_a"}}},
                {"color", "#FF000080"},
                {"type", "Simple"},
                {"preserveAspect", true},
                {"raycastTarget", false}}}}}}},
          {{"name", "Title"},
           {"transform", RectOf({{"sizeDelta", {600, 100}}})},
           {"components",
            {{{"type", "Text"},
              {"fields",
               {{"text", "Hello"},
                {"font", "ResourcesFont"},
                {"fontSize", 40},
                {"alignment", "MiddleCenter"},
                {"color", {{"r", 0}, {"g", 1}, {"b", 0}}},
                {"lineSpacing", 1.5},
                {"supportRichText", false},
                {"horizontalOverflow", "Overflow"},
                {"verticalOverflow", 1}}}},
             {{"type", "ContentSizeFitter"}, {"fields", {{"horizontalFit", "PreferredSize"}}}}}}},
          {{"name", "Panel"},
           {"transform", RectOf({{"sizeDelta", {400, 0}}})},
           {"components",
            {{{"type", "AspectRatioFitter"},
              {"fields", {{"aspectMode", "WidthControlsHeight"}, {"aspectRatio", 2}}}}}}},
          {{"name", "Bar"},
           {"transform", RectOf({{"sizeDelta", {800, 40}}})},
           {"components",
            {{{"type", "Slider"},
              {"fields",
               {{"fillRect", "Bar/Fill Area/Fill"},
                {"direction", "LeftToRight"},
                {"minValue", 0},
                {"maxValue", 10},
                {"value", 2.5},
                {"interactable", false}}}}}},
           {"children",
            {{{"name", "Fill Area"},
              {"transform", RectOf({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}})},
              {"children",
               {{{"name", "Fill"},
                 {"transform", RectOf({{"sizeDelta", {0, 0}}})},
                 {"components",
                  {{{"type", "Image"},
                    {"fields", {{"sprite", {{"asset", "Loading/logos_mm"}, {"sub", "bar"}}}}}}}}}}}}}}},
          {{"name", "Lan"},
           {"transform", RectOf({{"anchoredPosition", {0, 300}}})},
           {"components", {{{"type", "Toggle"}, {"fields", {{"graphic", "Lan/Check"}, {"isOn", false}}}}}},
           {"children",
            {{{"name", "Check"},
              {"transform", RectOf(json::object())},
              {"components", {{{"type", "Image"}}}}}}}},
          {{"name", "Ok"},
           {"transform", RectOf({{"sizeDelta", {300, 100}}, {"anchoredPosition", {0, -500}}})},
           {"components",
            {{{"type", "Image"}},
             {{"type", "Button"},
              {"fields",
               {{"targetGraphic", "Ok"},
                {"onClick", {{{"target", ""}, {"method", "OnOk"}, {"argument", "yes"}}}}}}}}}},
          {{"name", "Veil"},
           {"transform", RectOf({{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}})},
           {"components",
            {{{"type", "Image"}, {"fields", {{"color", "#00000000"}, {"raycastTarget", false}}}}}}}}}};
}

// The bounds of a mesh's vertices, as (xMin, yMin, xMax, yMax).
Vector4 Bounds(const UIMesh& mesh) {
    // Starts inside out, with huge minima and tiny maxima, so that the first vertex replaces all
    // four. A mesh without vertices therefore returns this inverted box, which is why callers
    // check the vertex count first.
    Vector4 b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& v : mesh.vertices) {
        b.x = std::min(b.x, v.position.x);
        b.y = std::min(b.y, v.position.y);
        b.z = std::max(b.z, v.position.x);
        b.w = std::max(b.w, v.position.y);
    }
    return b;
}

// Gives null both when no object has that path and when the object lacks the component, so callers
// assert on the result before using it. The pointer does not own the component.
template <class T>
T* Find(const char* path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}
}  // namespace

// Adds to the package fixture a fixed screen size, the listener type and helpers that write a
// resources package and instantiate prefabs from it. The usual order in a test is WriteResources,
// then InstantiateResource, then stepping frames.
class UiComponentTypesTest : public AssetPackageTest {
protected:
    void SetUp() override {
        AssetPackageTest::SetUp();
        // The click positions in the tests are pixels of this 540 x 960 screen, whose centre is
        // (270, 480). Changing the size means recomputing them.
        Screen::SetResolution(540, 960);  // half the reference resolution: the scaler's factor is 0.5
        // Registered for each test, because a statics reset drops types that tests add, as the
        // first test below checks.
        ComponentRegistry::Register<OkListener>("Test.OkListener");
    }
    // Writes the built-in resources package with the atlas, the font and the given prefabs.
    void WriteResources(const std::map<std::string, json>& prefabs) {
        AssetPackageWriter w;
        // Prefab fields refer to the atlas and the font by exactly these entry names.
        w.Add("Loading/logos_mm", "SpriteAtlas", kAtlas);
        w.Add("ResourcesFont", "Font", kFont);
        for (const auto& [name, tree] : prefabs) w.AddPrefab(name, tree);
        Write(w, "data/Resources.pkg");
    }
    GameObject* InstantiateResource(const std::string& name) {
        auto prefab = Resources::Load<Prefab>(name);
        // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. A
        // missing prefab is thus recorded as a failure and returned as null, and callers must stop
        // on null themselves.
        EXPECT_TRUE(prefab) << name;
        return prefab ? Instantiate(prefab) : nullptr;
    }
};

// SetUp has already registered the test's listener type when the reset runs, so this shows both
// sides: built-in names stay registered and added ones are removed.
TEST_F(UiComponentTypesTest, RegisteredNamesSurviveStaticsResets) {
    Statics::ResetAll();
    for (const char* type : {"Canvas", "CanvasScaler", "AspectRatioFitter", "ContentSizeFitter",
                             "CanvasGroup", "Image", "Text", "Button", "Slider", "Toggle", "GraphicRaycaster",
                             "EventSystem", "Camera", "BoxCollider", "PolygonCollider2D"})
        EXPECT_TRUE(ComponentRegistry::IsRegistered(type)) << type;
    EXPECT_FALSE(ComponentRegistry::IsRegistered("Test.OkListener"));  // a test's own type goes
    // A registered name alone is not enough; creating an object by type name after the reset shows
    // that the RectTransform entry still works.
    GameObject* go = ComponentRegistry::CreateObject("RectTransform", "R", nullptr);
    ASSERT_TRUE(go);
    EXPECT_TRUE(dynamic_cast<RectTransform*>(go->transform()));
}

// Follows one prefab from JSON to a working screen. It instantiates the prefab, steps a frame,
// compares each component with the data it came from, checks meshes and fitted sizes, and finally
// clicks the button.
TEST_F(UiComponentTypesTest, LoadingScreenPrefabLandsItsFieldsBuildsMeshesAndTakesClicks) {
    WriteResources({{"HLoadingUI", LoadingScreen()}});
    // The prefab brings no event system of its own, so the test adds one for the clicks at the
    // end.
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* root = InstantiateResource("HLoadingUI");
    ASSERT_TRUE(root);
    // Instances get the suffix "(Clone)", which is why the absolute paths below begin with
    // "HLoadingUI(Clone)" while paths searched from the root's transform leave it out.
    EXPECT_EQ(root->name(), "HLoadingUI(Clone)");
    EXPECT_EQ(root->layer, 5);
    // One frame must pass before the checks: the canvas scale, the fitted sizes and the meshes are
    // results of the canvas update, not of instantiation.
    Step();
    // The streamed text is evaluated only if the check fails. In that case at least one error
    // exists, so front() has an element to return.
    EXPECT_FALSE(log->Contains(LogLevel::Error, "ComponentRegistry")) << log->Texts(LogLevel::Error).front();
    EXPECT_FALSE(log->Contains(LogLevel::Warning, "ComponentRegistry"));

    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->renderMode, RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->sortingOrder, 3);
    // The prefab lists two channel names, and they must be combined into one flags value.
    EXPECT_EQ(canvas->additionalShaderChannels,
              AdditionalCanvasShaderChannels::TexCoord1 | AdditionalCanvasShaderChannels::TexCoord3);
    auto* scaler = root->GetComponent<CanvasScaler>();
    ASSERT_TRUE(scaler);
    EXPECT_EQ(scaler->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution, (Vector2{1080, 1920}));
    // The match value 0 goes by width: 540/1080 = 0.5. The height gives the same factor, 960/1920.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
    EXPECT_TRUE(root->GetComponent<GraphicRaycaster>());
    auto* group = root->GetComponent<CanvasGroup>();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(group->alpha, 0.9f);
    EXPECT_TRUE(group->ignoreParentGroups);

    auto* logoRect = static_cast<RectTransform*>(root->transform()->Find("Logo"));
    EXPECT_EQ(logoRect->anchorMin(), (Vector2{0.5f, 1}));
    EXPECT_EQ(logoRect->pivot(), (Vector2{0.5f, 1}));
    EXPECT_EQ(logoRect->sizeDelta(), (Vector2{256, 256}));
    EXPECT_EQ(logoRect->anchoredPosition(), (Vector2{0, -100}));
    auto* logo = logoRect->gameObject()->GetComponent<Image>();
    // Asserts the sprite together with the component, since the lines below dereference both.
    ASSERT_TRUE(logo && logo->sprite());
    EXPECT_EQ(logo->sprite()->name(), "logo_a");
    EXPECT_EQ(logo->sprite()->textureName(), "logos_tex");
    EXPECT_EQ(Color32::From(logo->color()), (Color32{255, 0, 0, 128}));
    EXPECT_TRUE(logo->preserveAspect());
    EXPECT_FALSE(logo->raycastTarget);
    // Built after the frame: one quad of the sprite's 2:1 aspect inside the square rect.
    ASSERT_EQ(logo->mesh().vertices.size(), 4u);
    // Preserving the 2:1 aspect in a 256 x 256 rect keeps the width and halves the height, 256/2 =
    // 128. The mesh is in canvas units, so the scale factor of 0.5 does not show in these numbers.
    const Vector4 logoBounds = Bounds(logo->mesh());
    EXPECT_FLOAT_EQ(logoBounds.z - logoBounds.x, 256);
    EXPECT_FLOAT_EQ(logoBounds.w - logoBounds.y, 128);
    EXPECT_FLOAT_EQ(logo->mesh().vertices[2].uv0.x, 0.5f);  // the sprite's corner in the 256 texture

    auto* title = Find<Text>("HLoadingUI(Clone)/Title");
    ASSERT_TRUE(title && title->font());
    EXPECT_EQ(title->font()->name(), "ResourcesFont");
    EXPECT_FLOAT_EQ(title->font()->lineHeight(), 38);
    EXPECT_EQ(title->text(), "Hello");
    EXPECT_EQ(title->fontSize(), 40);
    EXPECT_EQ(title->alignment(), TextAnchor::MiddleCenter);
    // The data gives only r, g and b; the alpha left out becomes 1.
    EXPECT_EQ(title->color(), (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(title->lineSpacing(), 1.5f);
    EXPECT_FALSE(title->supportRichText());
    EXPECT_EQ(title->horizontalOverflow(), HorizontalWrapMode::Overflow);
    EXPECT_EQ(title->verticalOverflow(), VerticalWrapMode::Overflow);
    EXPECT_EQ(title->mesh().vertices.size(), 5u * 4u);  // one quad per character
    auto* fitter = title->gameObject()->GetComponent<ContentSizeFitter>();
    ASSERT_TRUE(fitter);
    EXPECT_EQ(fitter->horizontalFit, ContentSizeFitter::FitMode::PreferredSize);
    // The fitter replaces the authored width of 600 with the text's preferred width: five
    // characters of advance 20 scaled from font size 32 to 40, so 5 * 20 * 40 / 32 = 125.
    EXPECT_FLOAT_EQ(title->rectTransform()->sizeDelta().x, 5 * 20 * 40 / 32.f);

    auto* panel = static_cast<RectTransform*>(root->transform()->Find("Panel"));
    EXPECT_EQ(panel->gameObject()->GetComponent<AspectRatioFitter>()->aspectMode(),
              AspectRatioFitter::AspectMode::WidthControlsHeight);
    // The authored height is 0. The fitter derives it from the width and the ratio, 400/2 = 200.
    EXPECT_FLOAT_EQ(panel->rect().height, 200);

    auto* bar = Find<Slider>("HLoadingUI(Clone)/Bar");
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->maxValue(), 10);
    EXPECT_FLOAT_EQ(bar->value(), 2.5f);
    EXPECT_FALSE(bar->interactable());
    auto* fill = static_cast<RectTransform*>(root->transform()->Find("Bar/Fill Area/Fill"));
    // The path in the data must resolve to the fill inside this clone, so the comparison is by
    // pointer.
    EXPECT_EQ(bar->fillRect().Get(), fill);
    // The slider shows its value through the fill's right anchor: (2.5 - 0) / (10 - 0) = 0.25. A
    // slider that is not interactable still does this.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    EXPECT_EQ(fill->gameObject()->GetComponent<Image>()->sprite()->name(), "bar");

    auto* lan = Find<Toggle>("HLoadingUI(Clone)/Lan");
    ASSERT_TRUE(lan && lan->graphic);
    EXPECT_FALSE(lan->isOn());
    // A toggle that is off keeps its graphic and hides it by setting the renderer's alpha to 0.
    EXPECT_FLOAT_EQ(lan->graphic->canvasRendererAlpha(), 0);

    auto* ok = Find<Button>("HLoadingUI(Clone)/Ok");
    ASSERT_TRUE(ok);
    // The data names only an object; the reference must pick the component on it that fits the
    // field, here the Image beside the button.
    EXPECT_EQ(ok->targetGraphic.Get(), ok->GetComponent<Image>());
    int clicks = 0;
    // A listener added in code works next to the persistent call from the data, and one click must
    // run both. It captures clicks by reference, so the counter has to outlive the frames stepped
    // below.
    ok->onClick.AddListener([&] { ++clicks; });
    // The button sits 500 canvas units (250 pixels) below the centre, under the veil that takes no raycasts.
    Input::InjectClick({270, 480 - 250});
    // Injecting a click only queues input; the event system handles it as frames pass, so the
    // counters are read after stepping.
    StepFrames(2);
    EXPECT_EQ(clicks, 1);
    // Comparing the whole list shows that the message arrived exactly once and carried the
    // argument from the prefab.
    EXPECT_EQ(root->GetComponent<OkListener>()->calls, std::vector<std::string>{"yes"});
    // The same distance above the centre instead of below. At y = 730 it is far from the button,
    // which covers about 205 to 255, so the count must stay at 1.
    Input::InjectClick({270, 480 + 250});  // beside it
    StepFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiComponentTypesTest, PersistentClickWhoseTargetTakesNoSuchMessageWarns) {
    // The root has no name, so the instance is called "GameObject(Clone)", the name the warning
    // below must contain. The call names a method that none of the root's components registers.
    json tree = {
        {"transform", RectOf({{"sizeDelta", {200, 200}}})},
        {"components",
         {{{"type", "Canvas"}},
          {{"type", "GraphicRaycaster"}},
          {{"type", "Image"}},
          {{"type", "Button"}, {"fields", {{"onClick", {{{"target", ""}, {"method", "OnNothing"}}}}}}}}}};
    WriteResources({{"Dialog", tree}});
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    ASSERT_TRUE(InstantiateResource("Dialog"));
    // The screen's centre, which lies on the dialog's image.
    Input::InjectClick({270, 480});
    StepFrames(3);
    // Loading the prefab cannot tell that the message has no taker; that shows only when the click
    // sends it, and then as a warning and not an error.
    EXPECT_TRUE(log->Contains(LogLevel::Warning,
                              "Button: no component of 'GameObject(Clone)' takes the message 'OnNothing'"));
}

// Each row: a component (or the rect transform) on a prefab's root with one bad field; the field keeps its
// default and the error names it.
TEST_F(UiComponentTypesTest, BadFieldValuesLogAndKeepDefaults) {
    struct Case {
        const char* type;  // a component type, or "RectTransform" for the root's transform
        const char* field;
        json value;
        const char* reason;  // part of the error line
        // Receives the new instance and tells whether the field still has its default, so each row
        // can check a member of a different type.
        std::function<bool(GameObject&)> keptDefault;
    };
    // These helpers do not check for null: a bad field must not prevent its component from being
    // created. The rows below capture them by reference, so they have to stay in scope until the
    // last loop ends.
    auto image = [](GameObject& go) { return go.GetComponent<Image>(); };
    auto text = [](GameObject& go) { return go.GetComponent<Text>(); };
    auto rect = [](GameObject& go) { return static_cast<RectTransform*>(go.transform()); };
    // Besides wrong types, the rows cover values of the right type that do not fit: 1e39 is beyond
    // the largest float, about 3.4e38, and 1.5 is no enum number. In the first onClick row, call 0
    // is well formed and only call 1 fails, yet no listener may remain: a list of calls is taken
    // whole or not at all.
    const Case cases[] = {
        {"Image", "color", "#GG0000", "#RRGGBB",
         [&](GameObject& go) { return image(go)->color() == Color::white(); }},
        {"Image", "color", json{1, 0}, "numbers",
         [&](GameObject& go) { return image(go)->color() == Color::white(); }},
        {"Image", "type", "Stretched", "unknown member \"Stretched\" (one of Simple, Sliced, Tiled, Filled)",
         [&](GameObject& go) { return image(go)->type() == Image::Type::Simple; }},
        {"Image", "type", 7, "no member has the value 7",
         [&](GameObject& go) { return image(go)->type() == Image::Type::Simple; }},
        {"Image", "type", 1.5, "member name or its number",
         [&](GameObject& go) { return image(go)->type() == Image::Type::Simple; }},
        {"Image", "sprite", json{{"atlas", "Loading/logos_mm"}, {"sprite", "missing"}},
         "the atlas \"Loading/logos_mm\" has no sprite \"missing\"",
         [&](GameObject& go) { return !image(go)->sprite(); }},
        {"Image", "sprite", json{{"atlas", "nope"}, {"sprite", "logo_a"}}, "no sprite atlas \"nope\"",
         [&](GameObject& go) { return !image(go)->sprite(); }},
        {"Image", "sprite", json{{"atlas", "Loading/logos_mm"}}, "expected {\"atlas\"",
         [&](GameObject& go) { return !image(go)->sprite(); }},
        {"Image", "fillAmount", 1e39, "out of range",
         [&](GameObject& go) { return image(go)->fillAmount() == 1; }},
        {"Text", "font", "Loading/logos_mm", "of that type",
         [&](GameObject& go) { return text(go)->font() == Font::Default(); }},
        {"Text", "fontSize", 2.5, "integer", [&](GameObject& go) { return text(go)->fontSize() == 14; }},
        {"Text", "alignment", "Middle", "unknown member",
         [&](GameObject& go) { return text(go)->alignment() == TextAnchor::UpperLeft; }},
        {"Text", "text", 5, "string", [&](GameObject& go) { return text(go)->text().empty(); }},
        {"ContentSizeFitter", "horizontalFit", 1, "no member has the value 1",
         [](GameObject& go) {
             // An enum number is checked against the members of its own type: 1 is valid for the
             // text's verticalOverflow above, but no fit mode has that value.
             return go.GetComponent<ContentSizeFitter>()->horizontalFit ==
                    ContentSizeFitter::FitMode::Unconstrained;
         }},
        {"Canvas", "additionalShaderChannels", json{"TexCoord1", "Color"},
         "element 1: unknown member \"Color\"",
         [](GameObject& go) {
             // The first name in the list is valid, but one bad element rejects the whole list, so
             // the result is None and not TexCoord1.
             return go.GetComponent<Canvas>()->additionalShaderChannels ==
                    AdditionalCanvasShaderChannels::None;
         }},
        {"Canvas", "additionalShaderChannels", 64, "bits of no member",
         [](GameObject& go) {
             // A flags field accepts a number only if its bits belong to members; 64 sets one that
             // does not.
             return go.GetComponent<Canvas>()->additionalShaderChannels ==
                    AdditionalCanvasShaderChannels::None;
         }},
        {"Canvas", "renderMode", -1, "no member",
         [](GameObject& go) {
             return go.GetComponent<Canvas>()->renderMode == RenderMode::ScreenSpaceOverlay;
         }},
        {"Canvas", "worldCamera", "Nowhere", "no object at path \"Nowhere\"",
         [](GameObject& go) { return !go.GetComponent<Canvas>()->worldCamera; }},
        {"RectTransform", "sizeDelta", json{1}, "expected 2 numbers",
         [&](GameObject& go) {
             return rect(go)->sizeDelta() == Vector2{100, 100};
         }},
        {"RectTransform", "anchoredPosition", json{1e39, 0}, "within float range",
         [&](GameObject& go) { return rect(go)->anchoredPosition() == Vector2{}; }},
        {"RectTransform", "anchorMin", json{{"x", 0}}, "missing \"y\"",
         [&](GameObject& go) {
             // A vector with a missing part is refused as a whole. The x of 0 that was given is
             // not merged with the default, which would have made (0, 0.5).
             return rect(go)->anchorMin() == Vector2{0.5f, 0.5f};
         }},
        {"Slider", "fillRect", "Missing", "no object at path",
         [](GameObject& go) { return !go.GetComponent<Slider>()->fillRect(); }},
        {"Slider", "value", "half", "expected a number",
         [](GameObject& go) { return go.GetComponent<Slider>()->value() == 0; }},
        {"Button", "targetGraphic", "", "has no such component",
         [](GameObject& go) { return !go.GetComponent<Button>()->targetGraphic; }},
        {"Button", "onClick",
         json::array({{{"method", "OnOk"}, {"target", ""}}, {{"method", "OnOk"}, {"target", "Nope"}}}),
         "call 1: no object at path \"Nope\"",
         [](GameObject& go) { return go.GetComponent<Button>()->onClick.listenerCount() == 0; }},
        {"Button", "onClick", json::array({{{"target", ""}}}), "call 0: \"method\" must be a method name",
         [](GameObject& go) { return go.GetComponent<Button>()->onClick.listenerCount() == 0; }},
        {"Toggle", "isOn", 0, "true or false",
         [](GameObject& go) { return go.GetComponent<Toggle>()->isOn(); }},
        {"PolygonCollider2D", "points", json{{0, 0}, {1}}, "element 1",
         [](GameObject& go) { return go.GetComponent<PolygonCollider2D>()->pathCount() == 0; }},
        {"BoxCollider", "size", json{1, 2}, "expected 3 numbers",
         [](GameObject& go) {
             // Two numbers do not fill the first two axes; all three keep their default of 1.
             return go.GetComponent<BoxCollider>()->size == Vector3{1, 1, 1};
         }},
        {"Camera", "orthographicSize", "big", "number",
         [](GameObject& go) { return go.GetComponent<Camera>()->orthographicSize == 5; }},
    };
    std::map<std::string, json> prefabs;
    // Builds one prefab per row, named by its index, so the second loop can find the prefab of a
    // row again by the same index.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each root gets a RectTransform, even for colliders and cameras, so that the UI
        // components have one and the rows for the transform itself have something to set.
        json tree = {{"name", "Case" + std::to_string(i)}, {"transform", {{"type", "RectTransform"}}}};
        // Wrapped in std::string because comparing two const char* would compare addresses.
        // Transform fields belong under "transform" in the data; other types become an entry in
        // "components".
        if (std::string(c.type) == "RectTransform")
            tree["transform"]["fields"] = {{c.field, c.value}};
        else
            tree["components"] = {{{"type", c.type}, {"fields", {{c.field, c.value}}}}};
        prefabs["Case" + std::to_string(i)] = tree;
    }
    // Written once with the prefabs of all rows, before the first of them is loaded.
    WriteResources(prefabs);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The checks below are the same lines for each row, so a failure needs this trace to say
        // which field and value it belongs to.
        SCOPED_TRACE(std::string(c.type) + "." + c.field + " = " + c.value.dump());
        // Must come before instantiation: the count of exactly one error below holds only if
        // messages of earlier rows are gone.
        log->Clear();
        GameObject* go = InstantiateResource("Case" + std::to_string(i));
        ASSERT_TRUE(go);
        const auto errors = log->Texts(LogLevel::Error);
        // One bad field gives one error and causes no others. The assertion also protects
        // errors[0] below; if it fails, the remaining rows are not run.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::string("bad value for field '") + c.field + "'"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("default kept"), std::string::npos) << errors[0];
        // The message saying that the default was kept is not taken on trust; the field itself is
        // read back.
        EXPECT_TRUE(c.keptDefault(*go));
    }
}

// A scene in a game package: a camera, an event system, a camera canvas with a button under
// "UICanvas/UIRoot", a model with a box collider and a 2D zone.
TEST_F(UiComponentTypesTest, SceneFromPackageBuildsCameraCanvasAndColliders) {
    // The canvas names its camera by object path, "Main Camera". The numbers prepare the collider
    // checks: the model at x = 3 with its box centred at (0, 1, 0) and 2 wide covers x 2 to 4 and
    // y 0 to 2, and the zone is a 4 x 4 square with a 2 x 2 square inside it, moved 10 to the
    // right.
    const json scene = json::parse(R"({"roots": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"fields": {"localPosition": [0, 0, -10]}},
         "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 9.6, "depth": 1,
                                                     "cullingMask": 33}}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "UICanvas", "transform": {"type": "RectTransform"},
         "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceCamera", "worldCamera": "Main Camera",
                                                     "planeDistance": 5, "sortingLayerName": "Default"}},
                        {"type": "GraphicRaycaster"}],
         "children": [{"name": "UIRoot",
                       "transform": {"type": "RectTransform",
                                     "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                       "children": [{"name": "Start",
                                     "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 80]}},
                                     "components": [{"type": "Image"}, {"type": "Button"}]}]}]},
        {"name": "Model", "transform": {"fields": {"localPosition": [3, 0, 0]}},
         "components": [{"type": "BoxCollider", "fields": {"center": [0, 1, 0], "size": [2, 2, 2]}}]},
        {"name": "Zone",
         "components": [{"type": "PolygonCollider2D",
                         "fields": {"offset": [10, 0], "paths": [[[0, 0], [4, 0], [4, 4], [0, 4]],
                                                                 [[1, 1], [3, 1], [3, 3], [1, 3]]]}}]}]})");
    AssetPackageWriter w("game/scenes");
    w.AddScene("Scenes/LoadingDemo.scene", scene);
    // The package has to be loaded before LoadScene, which is given only a scene name and no
    // package.
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);
    // The entry is "Scenes/LoadingDemo.scene", but the scene is asked for by its bare name,
    // without folder or extension.
    SceneManager::LoadScene("LoadingDemo");
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LoadingDemo");
    EXPECT_FALSE(log->Contains(LogLevel::Error, "ComponentRegistry"));

    // The scene tags this object "MainCamera", and its camera must be the one returned here.
    auto* camera = Camera::main();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.6f);
    EXPECT_EQ(camera->cullingMask, 33);
    auto* canvas = Find<Canvas>("UICanvas");
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
    // Checked apart from worldCamera: clicks on a camera-space canvas depend on this camera to
    // turn a screen point into a point on the canvas.
    EXPECT_EQ(canvas->EventCamera(), camera);
    EXPECT_FLOAT_EQ(canvas->planeDistance, 5);
    EXPECT_EQ(canvas->sortingLayerName(), "Default");
    ASSERT_TRUE(GameObject::Find("UICanvas/UIRoot"));

    auto* start = Find<Button>("UICanvas/UIRoot/Start");
    ASSERT_TRUE(start);
    int clicks = 0;
    start->onClick.AddListener([&] { ++clicks; });
    // The button is centred in UIRoot, which stretches over the whole canvas, so a tap in the
    // middle of the screen must land on it.
    Input::InjectTap({270, 480});  // the screen's centre, through the canvas's camera
    StepFrames(2);
    EXPECT_EQ(clicks, 1);

    auto* box = Find<BoxCollider>("Model");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->center, (Vector3{0, 1, 0}));
    RaycastHit hit;
    // The ray starts at (3, 1, -10) and runs along +z through the box's centre at (3, 1, 0). At
    // the model's own height, y = 0, it would only graze the lower face, so this also shows that
    // the collider's centre is applied.
    EXPECT_TRUE(Physics::Raycast({{3, 1, -10}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.collider, box);
    auto* zone = Find<PolygonCollider2D>("Zone");
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->pathCount(), 2);
    // Less the offset of (10, 0) this is (0.5, 0.5): inside the outer square, from 0 to 4, and
    // outside the inner one, from 1 to 3.
    EXPECT_TRUE(zone->OverlapPoint({10.5f, 0.5f}));
    // Less the offset this is (2, 2), which lies within both paths; the second path cuts out of
    // the first and does not add to it.
    EXPECT_FALSE(zone->OverlapPoint({12, 2}));       // inside the hole
    EXPECT_FALSE(zone->OverlapPoint({0.5f, 0.5f}));  // without the offset
}
