// The UI services: sprites set from atlas packages after the resources step, the UI module's windows, layers
// and language refresh, outlets, the touch-over-UI test, component helpers and UI sounds.
#include <gtest/gtest.h>

#include "engine/assets/asset_loaders.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_atlas.h"
#include "framework/sdk/pelmor_extension.h"
#include "framework/ui/audio_manager.h"
#include "framework/ui/i_ui_outlet.h"
#include "framework/ui/outlet_objects.h"
#include "framework/ui/ui_audio_manager.h"
#include "framework/ui/ui_extension.h"
#include "framework/ui/ui_module.h"
#include "framework/ui/utils.h"
#include "tests/framework/resources/resources_fixture.h"

using namespace GameFramework;

namespace {
// Two sprites side by side on a 200 by 100 texture. The 100 by 50 of "wide" differs from a new
// image's 100 by 100, so a resize to native size is visible.
constexpr const char* kAtlas = R"({"name":"common","texture":{"name":"common_tex","width":200,"height":100},
  "sprites":[{"name":"wide","rect":[0,0,100,50]},{"name":"square","rect":[100,0,100,100]}]})";

// The component belongs to the created object; destroying that object ends the returned pointer's
// use. Without a parent the object is made at the top level.
Engine::Image* NewImage(const char* name = "Image", Engine::Transform* parent = nullptr) {
    return Engine::GameObject::Create<Engine::RectTransform>(name, parent)->AddComponent<Engine::Image>();
}
}  // namespace

// Adds two packages to the resources fixture, both at paths SetSprite derives from an atlas name:
// "common" holds a real atlas and "plain" only a text. Requests go through the resources module,
// so tests wait with FramesUntil rather than with Step alone.
class SetSpriteTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        // The loader is registered only when the type is unknown, so a registration that is
        // already there is kept.
        if (!Engine::AssetLoaders::IsRegistered("SpriteAtlas"))
            Engine::AssetLoaders::Register("SpriteAtlas",
                                           [](Engine::AssetLoadContext& c) -> std::shared_ptr<Engine::Asset> {
                                               // Bad atlas text is reported through the load
                                               // context's error, which the reader fills.
                                               return Engine::SpriteAtlas::FromJsonText(c.payload, &c.error);
                                           });
        Engine::AssetPackageWriter atlas("uiatlas/common.spriteatlas.pelmor3d");
        atlas.Add("common.spriteatlas", "SpriteAtlas", kAtlas);
        AddPackage("uiatlas/common.spriteatlas.pelmor3d", atlas);
        // The package is found and opens, but contains no atlas, which sets this case apart from a
        // package that does not exist.
        Engine::AssetPackageWriter text("uiatlas/plain.spriteatlas.pelmor3d");
        text.AddText("plain.txt", "not an atlas");
        AddPackage("uiatlas/plain.spriteatlas.pelmor3d", text);
    }
};

TEST_F(SetSpriteTest, TheSpriteIsSetOnceTheResourcesModuleHasLoadedTheAtlas) {
    auto* image = NewImage();
    UIExtension::SetSprite(image, "common", "wide", /*setNativeSize=*/true);
    EXPECT_EQ(image->sprite(), nullptr) << "nothing happens before the module's step";
    Step();
    EXPECT_EQ(image->sprite(), nullptr) << "the engine's frame alone does not load it";
    // An ASSERT, because the next lines go through the sprite pointer and must not run on null.
    ASSERT_TRUE(FramesUntil([&] { return image->sprite() != nullptr; }));
    EXPECT_EQ(image->sprite()->name(), "wide");
    EXPECT_EQ(image->rectTransform()->sizeDelta(), (Engine::Vector2{100, 50}));
    // Shows the mapping from the short name: "common" becomes uiatlas/common.spriteatlas.pelmor3d.
    EXPECT_EQ(services->asked.front(), "uiatlas/common.spriteatlas.pelmor3d");

    // The size flag is left out here, and the default does not resize.
    auto* keepSize = NewImage("KeepSize");
    UIExtension::SetSprite(keepSize, "common", "square");
    ASSERT_TRUE(FramesUntil([&] { return keepSize->sprite() != nullptr; }));
    EXPECT_EQ(keepSize->rectTransform()->sizeDelta(), (Engine::Vector2{100, 100}))
        << "the default size stays";
    EXPECT_EQ(keepSize->sprite()->name(), "square");
}

TEST_F(SetSpriteTest, AnImageDestroyedBeforeTheLoadIsSkipped) {
    auto* image = NewImage();
    auto* other = NewImage("Other");
    UIExtension::SetSprite(image, "common", "wide");
    // The second image wants the same atlas, so the load goes on after the first image is
    // destroyed. Its sprite appearing is the sign that the load has been handled.
    UIExtension::SetSprite(other, "common", "square");
    Engine::Destroy(image->gameObject());
    Step();
    ASSERT_TRUE(FramesUntil([&] { return other->sprite() != nullptr; }));
    // The skipped image is logged with the load-failed text although the atlas itself loaded for
    // the other image.
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "图集[common]加载失败"));
}

// Each SetSprite is one request of the atlas package; the image holds it while it shows one of its sprites,
// so once the image is gone (or shows something else) nothing holds the atlas and an unload of the unused
// packages takes it.
TEST_F(SetSpriteTest, TheImageHoldsTheAtlasOnlyWhileItShowsItsSprite) {
    const std::string atlas = "uiatlas/common.spriteatlas.pelmor3d";
    auto* image = NewImage();
    UIExtension::SetSprite(image, "common", "wide");
    // Asked before a frame has run, so both requests are pending together.
    UIExtension::SetSprite(image, "common", "square");  // served by the same load
    ASSERT_TRUE(FramesUntil([&] { return image->sprite() != nullptr; }));
    UIExtension::SetSprite(image, "common", "wide");
    ASSERT_TRUE(FramesUntil([&] { return image->sprite()->name() == "wide"; }));
    // The record is fetched once and read again below: its refCount follows later changes without
    // another GetBundleInfo.
    auto info = module->GetBundleInfo(atlas);
    ASSERT_TRUE(info);
    // A request gives up its own hold once it is done, and switching between sprites of one atlas
    // does not add a second hold for the same image.
    EXPECT_EQ(info->refCount, 1) << "three requests, one image showing one sprite";

    auto* other = NewImage("Other");
    UIExtension::SetSprite(other, "common", "square");
    ASSERT_TRUE(FramesUntil([&] { return other->sprite() != nullptr; }));
    EXPECT_EQ(info->refCount, 2);
    // The hold is released inside SetSprite; the count drops from 2 to 1 without a frame.
    other->SetSprite(nullptr);  // the game shows something else
    EXPECT_EQ(info->refCount, 1);

    Engine::Destroy(image->gameObject());
    Step();
    // The last image is gone once the frame has run, which takes the count from 1 to 0. Only now
    // may the package be unloaded.
    EXPECT_EQ(info->refCount, 0);
    module->UnloadUnusedBundle();
    EXPECT_FALSE(AssetBundleManager::GetLoadedAssetBundle(atlas));

    // An image gone before its atlas arrived holds nothing either.
    auto* late = NewImage("Late");
    // The package was just unloaded, so this request loads it anew. The image is destroyed before
    // a frame runs, and the record's return shows that the package has arrived.
    UIExtension::SetSprite(late, "common", "wide");
    Engine::Destroy(late->gameObject());
    ASSERT_TRUE(FramesUntil([&] { return module->GetBundleInfo(atlas) != nullptr; }));
    EXPECT_EQ(module->GetBundleInfo(atlas)->refCount, 0);
}

TEST_F(SetSpriteTest, APackageWithoutAnAtlasWarnsAndLeavesTheImageAlone) {
    auto* image = NewImage();
    UIExtension::SetSprite(image, "plain", "wide");
    // No sprite will arrive in this case, so the wait is on the warning instead.
    ASSERT_TRUE(FramesUntil([&] { return log->Contains(Engine::LogLevel::Warning, "图集[plain]加载失败"); }));
    EXPECT_EQ(image->sprite(), nullptr);

    // No package was added under this name. A missing package and one without an atlas give the
    // same warning.
    UIExtension::SetSprite(image, "absent", "wide");
    ASSERT_TRUE(
        FramesUntil([&] { return log->Contains(Engine::LogLevel::Warning, "图集[absent]加载失败"); }));
}

TEST_F(SetSpriteTest, AMissingImageLoadsNothing) {
    UIExtension::SetSprite(nullptr, "common", "wide");
    // Some frames are run first, so that a request queued by mistake would have had time to show
    // in the asked list.
    StepFrames(3);
    Frame();
    EXPECT_TRUE(services->asked.empty());
}

// Gets the UI module from the frame entry and initialises it before each test. The fixture keeps a
// shared pointer, so the module can still be questioned after Shutdown.
class UIModuleTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ui = GameFrameEntry::GetModule<UIModule>();
        // The flag is set by the completion callback; InitMakesTheCanvasAndRootAndCompletes finds
        // it set without stepping a frame.
        GameFrameEntry::Initialize(ui, [this] { initialised = true; });
    }
    std::shared_ptr<UIModule> ui;
    bool initialised = false;
};

// A window with a bare object of its own name that writes this name down when closed, giving tests
// both the fact and the order of closing.
struct RecordingWindow : UIWindow {
    RecordingWindow(std::string name, std::vector<std::string>& closedNames)
        : UIWindow(name, Engine::GameObject::Create<Engine::RectTransform>(name)), closed(closedNames) {}
    void OnClose() override { closed.push_back(WindowName); }
    // A reference to the test's own list, so several windows record into one sequence and the
    // names can be read after the windows are closed.
    std::vector<std::string>& closed;
};

TEST_F(UIModuleTest, InitMakesTheCanvasAndRootAndCompletes) {
    EXPECT_TRUE(initialised);
    EXPECT_EQ(ui->Priority(), 40);
    ASSERT_NE(ui->UICanvas(), nullptr);
    EXPECT_TRUE(ui->UICanvas()->keptAcrossLoads());
    EXPECT_NE(ui->UICanvas()->GetComponent<Engine::Canvas>(), nullptr);
    ASSERT_NE(ui->UIRoot(), nullptr);
    auto* again = ui->UICanvas();
    // Initialising again takes no callback here and must neither replace nor duplicate the canvas.
    GameFrameEntry::Initialize(ui, nullptr);
    EXPECT_EQ(ui->UICanvas(), again) << "a second Init keeps the canvas";
}

TEST_F(UIModuleTest, CloseAllNowClosesEveryWindowAtOnce) {
    ui->CloseAllNow();  // nothing open: only the (empty) tables are cleared
    EXPECT_TRUE(ui->Windows().empty());

    std::vector<std::string> closed;
    auto a = std::make_shared<RecordingWindow>("WinA", closed);
    auto b = std::make_shared<RecordingWindow>("WinB", closed);
    ui->OpenWindow(a);
    ui->OpenWindow(b);
    // OpenWindow moves the window's object under the root; it was created without a parent.
    EXPECT_EQ(a->gameObject->transform()->parent(), ui->UIRoot());
    EXPECT_EQ(ui->GetWindow("WinB"), b);

    ui->CloseAllNow();
    // OnClose runs inside CloseAllNow, in the order the windows were opened.
    EXPECT_EQ(closed, (std::vector<std::string>{"WinA", "WinB"}));
    EXPECT_TRUE(ui->Windows().empty());
    EXPECT_EQ(ui->GetWindow("WinA"), nullptr);
    // The scene objects go with the next frame. The window records live on in a and b, so their
    // object references can be seen turning empty.
    Step();
    EXPECT_FALSE(a->gameObject);
    EXPECT_FALSE(b->gameObject);
}

TEST_F(UIModuleTest, AWindowOpenedByACloseHookStaysOpen) {
    std::vector<std::string> closed;
    // Opens another window from inside its close hook, which changes the window table while
    // CloseAllNow is still at work.
    struct Reopening : RecordingWindow {
        using RecordingWindow::RecordingWindow;
        std::shared_ptr<UIModule> ui;
        std::shared_ptr<UIWindow> next;
        void OnClose() override {
            // Records its own name before opening the next window, so the list shows closing in
            // the order it happened.
            RecordingWindow::OnClose();
            ui->OpenWindow(next);
        }
    };
    auto first = std::make_shared<Reopening>("Login", closed);
    first->ui = ui;
    first->next = std::make_shared<RecordingWindow>("Reconnect", closed);
    ui->OpenWindow(first);
    ui->CloseAllNow();
    // Only "Login" was closed. CloseAllNow must not extend its pass to windows added by a hook,
    // nor clear the table after the hooks, or "Reconnect" would be lost.
    EXPECT_EQ(closed, (std::vector<std::string>{"Login"}));
    ASSERT_EQ(ui->Windows().size(), 1u);
    EXPECT_EQ(ui->GetWindow("Reconnect"), first->next);
}

TEST_F(UIModuleTest, LayersAreNodesUnderTheRootUntilShutdown) {
    // The layer node is made on first request; later requests for the name answer the same node.
    auto* layer = ui->GetLayer("UIMessage");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->parent(), ui->UIRoot());
    EXPECT_EQ(ui->GetLayer("UIMessage"), layer) << "one node per layer name";
    // An empty name gives null.
    EXPECT_EQ(ui->GetLayer(""), nullptr);
    auto rect = ui->RootRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, 1080);
    EXPECT_EQ(rect->height, 1920);

    // The module object survives through the fixture's pointer while its canvas and root go, so
    // GetLayer and RootRect must cope with having no root.
    GameFrameEntry::Shutdown();
    Step();
    EXPECT_EQ(ui->GetLayer("UIMessage"), nullptr) << "a shut-down module has no root";
    EXPECT_FALSE(ui->RootRect());
}

TEST_F(UIModuleTest, ShutdownClosesTheWindowsAndRemovesTheCanvas) {
    std::vector<std::string> closed;
    ui->OpenWindow(std::make_shared<RecordingWindow>("WinA", closed));
    // A Ref turns empty when its object is destroyed; a raw pointer could not show that.
    Engine::Ref<Engine::GameObject> canvas = ui->UICanvas();
    GameFrameEntry::Shutdown();
    Step();
    EXPECT_EQ(closed, (std::vector<std::string>{"WinA"}));
    EXPECT_FALSE(canvas);
    EXPECT_FALSE(ui->IsInit);
}

namespace {
// An outlet whose entries the test fills in directly. OutletInfos hands out the list itself by
// reference, so entries must be set before OutletObjects is built on it.
class TestOutlet : public Engine::Component, public IUIoutlet {
public:
    Engine::GameObject* MgameObject() const override { return gameObject(); }
    const std::vector<OutletInfo>& OutletInfos() const override { return infos; }
    std::vector<OutletInfo> infos;
};
}  // namespace

using OutletTest = TestSupport::PlayerTest;

TEST_F(OutletTest, OutletsMapNamesToSceneObjects) {
    auto* screen = Engine::GameObject::Create<Engine::RectTransform>("ShopUI");
    auto* button = Engine::GameObject::Create<Engine::RectTransform>("BuyButton", screen->transform());
    auto* title = NewImage("Title", screen->transform());
    auto* gone = Engine::GameObject::Create("Gone", screen->transform());
    auto* outlet = screen->AddComponent<TestOutlet>();
    // Each entry gives a name, a type and a target. "Buy" appears twice, first for the button and
    // then for another object, and "Title" points at an Image component instead of an object.
    outlet->infos = {{"Buy", "GameObject", button},
                     {"Title", "Image", title},
                     {"Buy", "GameObject", gone},
                     {"Gone", "GameObject", gone}};
    OutletObjects outlets(screen);
    EXPECT_EQ(outlets.GetGameObject("Buy"), button) << "the first of a repeated name is kept";
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "repeats the outlet name Buy"));
    EXPECT_EQ(outlets.GetGameObject("Title"), title->gameObject()) << "a component outlet names its object";
    EXPECT_EQ(outlets.GetGameObject("Missing"), nullptr);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning,
                              "在[ShopUI]未找到GameObject对象,请在UIOutlet中设置:Missing"));

    // Destroyed after the name table was built, so the entry is still there and the lookup has to
    // check that its object lives. DestroyImmediate needs no frame to take effect.
    Engine::DestroyImmediate(gone);
    EXPECT_EQ(outlets.GetGameObject("Gone"), nullptr) << "a destroyed object is not handed out";
}

TEST_F(OutletTest, ARootWithoutAnOutletIsLogged) {
    // Building on a root without an outlet is only logged; the result is an empty table that
    // answers null.
    OutletObjects outlets(Engine::GameObject::Create("Plain"));
    EXPECT_TRUE(log->Contains("[Plain]对象未挂载Outlet组件"));
    EXPECT_EQ(outlets.GetGameObject("Any"), nullptr);
}

// Builds a canvas with a raycaster and one image. The event system is left to the tests, because
// one of them checks the answer when there is none.
class ClickOnUITest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        auto* canvas = Engine::GameObject::Create<Engine::RectTransform>("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        // On the 1080 by 1920 screen the centre is (540, 960), so the image spans 490 to 590
        // across and 910 to 1010 up. A touch at (540, 960) hits it and one at (20, 20) misses.
        button = NewImage("Button", canvas->transform());  // 100 by 100 at the screen's centre
    }
    Engine::Image* button = nullptr;
};

TEST_F(ClickOnUITest, TheFirstTouchDecidesAndTheMouseDoesNot) {
    Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    Engine::Input::SetSimulateMouseWithTouches(false);
    Engine::Input::InjectMousePosition({540, 960});
    Engine::Input::InjectMouseButtonDown(0);
    Step();
    EXPECT_FALSE(Utils::IsClickOnUI()) << "no touches: false, even with the mouse held over the UI";

    // Finger ids 3 and 4 are used so that "first" means first among the current touches, not the
    // finger with id 0.
    Engine::Input::InjectTouchBegan(3, {540, 960});
    Step();
    EXPECT_TRUE(Utils::IsClickOnUI());
    Engine::Input::InjectTouchBegan(4, {20, 20});
    Step();
    EXPECT_TRUE(Utils::IsClickOnUI()) << "only the first touch counts";
    Engine::Input::InjectTouchEnded(3);
    Step();
    // The second frame lets the ended touch leave the list; finger 4 is then the first one.
    Step();
    EXPECT_FALSE(Utils::IsClickOnUI()) << "now the first touch is the one outside the UI";
}

TEST_F(ClickOnUITest, WithoutAnEventSystemATouchCountsAsOnTheUI) {
    // The point is away from the image, so true can come only from the missing event system, not
    // from a hit.
    Engine::Input::InjectTouchBegan(0, {20, 20});
    Step();
    EXPECT_TRUE(Utils::IsClickOnUI());
}

using HelpersTest = TestSupport::PlayerTest;

TEST_F(HelpersTest, GetOrAddComponentReturnsTheExistingOneOrAddsOne) {
    auto* object = Engine::GameObject::Create<Engine::RectTransform>("Object");
    // The first call adds the component and the second returns that same one, so the object ends
    // with a single Image. A null object gives null.
    auto* added = PelmorExtension::GetOrAddComponent<Engine::Image>(object);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(PelmorExtension::GetOrAddComponent<Engine::Image>(object), added);
    EXPECT_EQ(object->GetComponents<Engine::Image>().size(), 1u);
    EXPECT_EQ(PelmorExtension::GetOrAddComponent<Engine::Image>(nullptr), nullptr);
}

TEST_F(HelpersTest, UISoundsReachTheAudioManagerAsOneNodeOfTheirKind) {
    auto& sounds = UIAudioManager::Instance();
    EXPECT_EQ(&UIAudioManager::Instance(), &sounds);
    // Play answers the list of play ids, one for each sound started.
    auto parallel = sounds.Play(AudioCompositeType::Parallel, {3, 4});
    ASSERT_TRUE(parallel);
    EXPECT_EQ(parallel->size(), 2u);
    auto sequence = sounds.Play(AudioCompositeType::Sequence, {5, 6, 7});
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->size(), 3u);
    // Single plays just the first id: of 8 and 9 only 8 is started, so one play id comes back.
    auto single = sounds.Play(AudioCompositeType::Single, {8, 9});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->size(), 1u);
    // The value 9 matches none of the kinds used here. The call is also not passed on, as the
    // count of three below shows.
    EXPECT_FALSE(sounds.Play(static_cast<AudioCompositeType>(9), {1})) << "an unknown kind answers null";

    const auto& played = AudioManager::Instance().Played();
    // An ASSERT, because the checks after it index the list.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].type, AudioCompositeType::Parallel);
    EXPECT_EQ(played[0].soundIds, (std::vector<int>{3, 4}));
    EXPECT_EQ(played[1].soundIds, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(played[2].type, AudioCompositeType::Single);
    EXPECT_EQ(played[2].soundIds, (std::vector<int>{8}));
    // The recorded node carries the same play ids that Play handed to its caller.
    EXPECT_EQ(played[2].playIds, *single);
}
