// Components from data: prefab instantiation through the registry, field values, references, bad data,
// scenes from packages, and the built-in resources.
#include <gtest/gtest.h>

#include "engine/assets/asset_loaders.h"
#include "engine/assets/prefab.h"
#include "engine/assets/resources.h"
#include "engine/assets/text_asset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_manager.h"
#include "engine/core/statics.h"
#include "tests/engine/assets/asset_package_fixture.h"

using namespace Engine;
using nlohmann::json;

namespace {
// Prefab data gives the mode as a number, 2 for Auto, so these values must match the data.
enum class Mode { Off = 0, On = 1, Auto = 2 };

// Has no registered name of its own; data reaches its tint through Widget, which names it as base.
class BaseWidget : public Component {
public:
    Color tint = Color::white();
};

// Defaults such as 7 and 1.5 differ from zero, so a field that was cleared instead of left alone
// shows up in the tests.
class Widget : public BaseWidget {
public:
    std::string label = "default";
    int count = 7;
    float speed = 1.5f;
    bool flag = false;
    Mode mode = Mode::Off;
    Vector2 size{1, 1};
    Vector3 offset{};
    // Not registered as a field: data reaches its width through the setter.
    Rect area{};
    std::vector<int> numbers;
    // JSON object keys are strings, so the inner key "1" has to be parsed into the int 1.
    std::map<std::string, std::map<int, std::string>> texts;
    Ref<GameObject> target;
    // Data names an object by its path, and the reference goes to the Widget on that object.
    Ref<Widget> peer;
    std::shared_ptr<TextAsset> blob;
    // Tells a setter call from a direct write, and shows that a bad value does not get as far as
    // the setter.
    int setterCalls = 0;
    void SetWidth(float w) {
        area.width = w;
        ++setterCalls;
    }

    // What the fields held when the engine first called the component.
    std::string labelAtAwake;
    bool peerAtAwake = false;
    bool blobAtAwake = false;
    int awakes = 0, enables = 0;
    // Takes a copy of the state, because a test that looks later could not tell fields filled
    // after Awake from fields filled before it.
    void Awake() override {
        ++awakes;
        labelAtAwake = label;
        peerAtAwake = static_cast<bool>(peer);
        blobAtAwake = blob != nullptr;
    }
    void OnEnable() override { ++enables; }
};

class RegistryTest : public AssetPackageTest {
protected:
    // Registrations do not survive Statics::ResetAll, so the fixture makes them for each test.
    void SetUp() override {
        AssetPackageTest::SetUp();
        ComponentRegistry::Describe<BaseWidget>().Field("tint", &BaseWidget::tint);
        ComponentRegistry::Register<Widget>("Game.Widget")
            .Base<BaseWidget>()
            .Field("label", &Widget::label)
            .Field("count", &Widget::count)
            .Field("speed", &Widget::speed)
            .Field("flag", &Widget::flag)
            .Field("mode", &Widget::mode)
            .Field("size", &Widget::size)
            .Field("offset", &Widget::offset)
            .Field("numbers", &Widget::numbers)
            .Field("texts", &Widget::texts)
            .Field("target", &Widget::target)
            .Field("peer", &Widget::peer)
            .Field("blob", &Widget::blob)
            .Property("width", &Widget::SetWidth);
    }
};

// The defaults are empty arrays, not null, so a plain node still holds lists of the right kind.
json Node(std::string name, json components = json::array(), json children = json::array()) {
    return {
        {"name", std::move(name)}, {"components", std::move(components)}, {"children", std::move(children)}};
}
json WidgetData(json fields) { return {{"type", "Game.Widget"}, {"fields", std::move(fields)}}; }
}  // namespace

TEST_F(RegistryTest, PrefabInstantiatesComponentsWithTheirFields) {
    // Paths in a prefab start below its root: "Panel/Bar" is a grandchild of Screen. The root and
    // Panel point at each other through peer, so the references can be filled only when both
    // objects and their components exist.
    json root = Node("Screen",
                     {WidgetData({{"label", "hello"},
                                  {"count", -3},
                                  {"speed", 2.25},
                                  {"flag", true},
                                  {"mode", 2},
                                  {"tint", "#FF000080"},
                                  {"size", {{"x", 3}, {"y", 4}}},
                                  {"offset", {1, 2, 3}},
                                  {"numbers", {1, 2, 3}},
                                  {"texts", {{"LoadingUI.LoadPatch", {{"0", "加载中"}, {"1", "Loading"}}}}},
                                  {"target", "Panel/Bar"},
                                  {"peer", "Panel"},
                                  {"blob", "Data/blob"},
                                  {"width", 42}})},
                     {Node("Panel", {WidgetData({{"label", "inner"}, {"peer", ""}})},
                           {{{"name", "Bar"}, {"active", false}, {"layer", 5}, {"tag", "Bar"}}})});
    root["layer"] = 5;
    root["transform"] = {{"fields", {{"localPosition", {10, 20, 0}}, {"localScale", {2, 2, 1}}}}};
    AssetPackageWriter w("ui");
    // Entries are written with an extension and asked for without it.
    w.AddPrefab("HLoadingUI.prefab", root).AddText("Data/blob.bytes", "payload");
    auto package = AssetPackage::LoadFromFile(Write(w));
    auto* parent = GameObject::Create("UIRoot");

    GameObject* screen = Instantiate(package->LoadAsset<Prefab>("HLoadingUI"), parent->transform());
    ASSERT_TRUE(screen);
    // The empty text matches any error. The message is evaluated only when the check fails, and
    // then the log has a line for front() to return.
    EXPECT_FALSE(log->Contains(LogLevel::Error, "")) << log->Lines().front().text;
    EXPECT_EQ(screen->name(), "Screen(Clone)");  // the root object's own name
    EXPECT_EQ(screen->transform()->parent(), parent->transform());
    EXPECT_EQ(screen->layer, 5);
    EXPECT_EQ(screen->transform()->localPosition, (Vector3{10, 20, 0}));
    EXPECT_EQ(screen->transform()->localScale, (Vector3{2, 2, 1}));

    auto* w1 = screen->GetComponent<Widget>();
    ASSERT_TRUE(w1);
    EXPECT_EQ(w1->label, "hello");
    EXPECT_EQ(w1->count, -3);
    EXPECT_FLOAT_EQ(w1->speed, 2.25f);
    EXPECT_TRUE(w1->flag);
    EXPECT_EQ(w1->mode, Mode::Auto);
    // The last two hex digits are alpha: 0x80 is 128, hence 128 / 255.
    EXPECT_EQ(w1->tint, (Color{1, 0, 0, 128 / 255.f}));
    EXPECT_EQ(w1->size, (Vector2{3, 4}));
    EXPECT_EQ(w1->offset, (Vector3{1, 2, 3}));
    EXPECT_EQ(w1->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w1->texts["LoadingUI.LoadPatch"][1], "Loading");
    EXPECT_EQ(w1->area.width, 42);
    EXPECT_EQ(w1->setterCalls, 1);
    ASSERT_TRUE(w1->blob);
    EXPECT_EQ(w1->blob->text(), "payload");

    GameObject* panel = screen->transform()->Find("Panel")->gameObject();
    GameObject* bar = screen->transform()->Find("Panel/Bar")->gameObject();
    // The target is found although Bar is inactive, and it is the Bar of this clone.
    EXPECT_EQ(w1->target.Get(), bar);
    EXPECT_FALSE(bar->activeSelf());
    EXPECT_EQ(bar->tag, "Bar");
    EXPECT_EQ(w1->peer.Get(), panel->GetComponent<Widget>());
    EXPECT_EQ(panel->GetComponent<Widget>()->peer.Get(), w1);  // "" is the prefab's root

    // Every field was set before the first hook, and each hook ran once.
    EXPECT_EQ(w1->labelAtAwake, "hello");
    EXPECT_TRUE(w1->peerAtAwake);
    EXPECT_TRUE(w1->blobAtAwake);
    EXPECT_EQ(w1->awakes, 1);
    EXPECT_EQ(w1->enables, 1);
    // No object of this name may remain once the prefab is instantiated.
    EXPECT_FALSE(GameObject::Find("ObjectTree staging"));
}

TEST_F(RegistryTest, BadFieldValuesKeepDefaults) {
    struct Case {
        const char* field;
        json value;
    };
    // Several values are near misses: 3000000000 is above the int maximum of 2147483647, "#12345"
    // has five digits, three numbers are one too many for a Vector2, and an offset with x alone
    // lacks y and z. Braces holding pairs that start with a string become JSON objects, the others
    // arrays.
    const std::vector<Case> cases = {
        {"label", 5},
        {"count", 1.5},
        {"count", 3000000000LL},
        {"speed", "fast"},
        {"flag", 1},
        {"tint", "#12345"},
        {"tint", {1, 2}},
        {"size", {1, 2, 3}},
        {"offset", {{"x", 1}}},
        {"numbers", {1, "two"}},
        {"texts", {{"k", {{"one", "x"}}}}},
        {"target", "No/Such/Object"},
        {"peer", "Child"},  // an object without a Widget
        {"blob", "missing"},
        {"width", "wide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
        // Without this, the error of an earlier case on the same field, such as the first count,
        // could satisfy the log check.
        log->Clear();
        AssetPackageWriter w("bad");
        w.AddPrefab("P", Node("P", {WidgetData({{c.field, c.value}})}, {Node("Child")}));
        auto package = AssetPackage::LoadFromFile(Write(w, "bad.pkg"));
        GameObject* go = Instantiate(package->LoadAsset<Prefab>("P"));
        ASSERT_TRUE(go);
        auto* widget = go->GetComponent<Widget>();
        ASSERT_TRUE(widget);
        // A fresh Widget supplies the expected values, so a changed default needs no edit below.
        const Widget defaults;
        EXPECT_EQ(widget->label, defaults.label);
        EXPECT_EQ(widget->count, defaults.count);
        EXPECT_EQ(widget->speed, defaults.speed);
        EXPECT_EQ(widget->flag, defaults.flag);
        EXPECT_EQ(widget->tint, defaults.tint);
        EXPECT_EQ(widget->size, defaults.size);
        EXPECT_EQ(widget->offset, defaults.offset);
        // One bad element drops the whole list: the 1 ahead of "two" is not kept.
        EXPECT_TRUE(widget->numbers.empty());
        EXPECT_TRUE(widget->texts.empty());
        EXPECT_FALSE(widget->target);
        EXPECT_FALSE(widget->peer);
        EXPECT_FALSE(widget->blob);
        EXPECT_EQ(widget->setterCalls, 0);
        EXPECT_TRUE(log->Contains(
            LogLevel::Error, std::string("bad value for field '") + c.field + "' of Game.Widget on 'P'"));
        package->Unload(true);
        // The next round uses the same package and object names, so both are removed first.
        DestroyImmediate(go);
    }
}

TEST_F(RegistryTest, UnknownTypesAndMalformedObjectsAreSkipped) {
    // Of the three components one becomes a Widget: the first has an unknown type, the third has
    // no type, and the second merely carries an unknown field. The string among the children must
    // not stop its sibling Kept from being built.
    json root = Node("Root", {{{"type", "Game.Missing"}}, WidgetData({{"nonsense", 1}}), {{"fields", {}}}},
                     {"not an object", Node("Kept")});
    // A string is no bool, so the object stays active.
    root["active"] = "yes";
    root["transform"] = {{"type", "NoSuchTransform"}};
    // The children value is wrong, yet the object that holds it is still built.
    root["children"].push_back({{"name", "BadKids"}, {"children", 5}});
    AssetPackageWriter w("p");
    w.AddPrefab("Root", root);
    GameObject* go = Instantiate(AssetPackage::LoadFromFile(Write(w))->LoadAsset<Prefab>("Root"));
    ASSERT_TRUE(go);
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->GetComponents<Widget>().size(), 1u);
    EXPECT_TRUE(go->transform()->Find("Kept"));
    EXPECT_TRUE(go->transform()->Find("BadKids"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "unknown component type 'Game.Missing' on 'Root'; skipped"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "a component of 'Root' has no type name; skipped"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "unknown transform type 'NoSuchTransform'"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "is not a JSON object; skipped"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "\"active\" of 'Root'"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "the children of 'Root/BadKids' are not an array"));
    // An unknown field is a warning, not an error, and its component stays.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Game.Widget has no field 'nonsense'"));
}

TEST_F(RegistryTest, DeepTreesAreCutAtTheDepthLimit) {
    json node = Node("Leaf");
    // With a limit of 3, the 13 wraps around Leaf would give 14 levels; 3 would be built, and the
    // walk below would take 2 steps, hence kMaxDepth - 1.
    for (int i = 0; i < ObjectTree::kMaxDepth + 10; ++i) node = Node("N", json::array(), {node});
    GameObject* go = ObjectTree::BuildPrefab(node, nullptr, nullptr, "deep");
    ASSERT_TRUE(go);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "nests deeper than"));
    int depth = 0;
    for (Transform* t = go->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
    EXPECT_EQ(depth, ObjectTree::kMaxDepth - 1);
}

TEST_F(RegistryTest, SceneFromAPackageLoadsThroughSceneManager) {
    // Scene paths start with the name of a root object, so references can cross between roots.
    // UICanvas comes first and points ahead to Hub, so its reference cannot be filled until Hub
    // exists.
    json canvas = Node("UICanvas", json::array(), {Node("UIRoot", {WidgetData({{"target", "Hub"}})})});
    json hub = Node("Hub", {WidgetData({{"peer", "UICanvas/UIRoot"}, {"label", "hub"}})});
    AssetPackageWriter w("scene/minegamemain.pelmor.pelmor3d");
    w.AddScene("MineGameMain", {{"roots", {canvas, hub}}});
    auto package = AssetPackage::LoadFromFile(Write(w));
    ASSERT_TRUE(package);
    // A Ref turns empty once its object is destroyed, where a raw pointer would dangle.
    Ref<GameObject> old = GameObject::Create("Old");
    ASSERT_TRUE(SceneManager::LoadScene("MineGameMain"));
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MineGameMain");
    EXPECT_FALSE(old);  // a single-mode load replaced the scene
    GameObject* root = GameObject::Find("UICanvas/UIRoot");
    ASSERT_TRUE(root);
    GameObject* hubObject = GameObject::Find("Hub");
    ASSERT_TRUE(hubObject);
    EXPECT_EQ(root->GetComponent<Widget>()->target.Get(), hubObject);
    EXPECT_EQ(hubObject->GetComponent<Widget>()->peer.Get(), root->GetComponent<Widget>());
    EXPECT_EQ(hubObject->GetComponent<Widget>()->awakes, 1);

    package->Unload(false);
    log->Clear();
    // The scene can be loaded by name only while its package is loaded.
    EXPECT_FALSE(SceneManager::LoadScene("MineGameMain"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "MineGameMain"));
}

TEST_F(RegistryTest, BuiltInResourcesLoadByPathWithoutExtension) {
    // The package file is not written yet. The loads further down succeed, so this failure must
    // not be remembered.
    EXPECT_FALSE(Resources::Load("HLoadingUI"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Resources.pkg"));

    AssetPackageWriter w("resources");
    w.AddPrefab("HLoadingUI.prefab", Node("HLoadingUI", {WidgetData({{"blob", "ResourcesFontTex"}})}))
        .AddText("ResourcesFontTex.txt", "0123456789加载")
        .Add("Loading/logos_mm.png", "DummyList", "a,b");
    Write(w, "data/Resources.pkg");
    EXPECT_EQ(Resources::PackagePath(), (dataPath / "Resources.pkg").string());
    EXPECT_EQ(Resources::Load<TextAsset>("ResourcesFontTex")->text(), "0123456789加载");
    GameObject* screen = Instantiate(Resources::Load<Prefab>("HLoadingUI"));
    ASSERT_TRUE(screen);
    // Compares shared pointers: the prefab's reference and a direct load must give the same
    // object, not two equal copies.
    EXPECT_EQ(screen->GetComponent<Widget>()->blob, Resources::Load<TextAsset>("ResourcesFontTex"));
    EXPECT_FALSE(Resources::Load("Missing"));
    // The package behind Resources is not listed among the loaded packages.
    EXPECT_TRUE(AssetPackage::GetAllLoadedAssetPackages().empty());

    // Stays pending until the next step, even for an asset that was loaded before.
    auto request = Resources::LoadAsync("ResourcesFontTex");
    EXPECT_FALSE(request->isDone());
    Step();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->assetAs<TextAsset>());
}

// Uses no fixture, so it resets the statics itself before registering.
TEST(ComponentRegistryReset, RuntimeRegistrationsGoWithAReset) {
    Statics::ResetAll();
    ComponentRegistry::Register<Widget>("Temp.Widget");
    EXPECT_TRUE(ComponentRegistry::IsRegistered("Temp.Widget"));
    Statics::ResetAll();
    EXPECT_FALSE(ComponentRegistry::IsRegistered("Temp.Widget"));
    EXPECT_FALSE(ComponentRegistry::Create("Temp.Widget"));
}
