// Hit areas and outlets on real objects: the polygon hit area on overlay and camera canvases (inside,
// outside, on its edges), clicks on models under and beside UI, named model nodes, and UI outlets read by
// the framework's outlet lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/model_click.h"
#include "components/model_outlet.h"
#include "components/ui_outlet.h"
#include "components/ui_polygon_image.h"
#include "engine/core/camera.h"
#include "engine/core/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/ui/outlet_objects.h"
#include "tests/components/components_fixture.h"

using namespace GameFramework;
using Engine::GameObject;
using Engine::LogLevel;
using Engine::RectTransform;
using Engine::Vector2;

namespace {
// A model click whose UI test answers what the test says.
class StrictModelClick : public ModelClick {
public:
    // The answer NeedCheck gives. True holds the event back while the touch is over the UI, and
    // false lets it through.
    bool check = true;
    // Counts the calls of NeedCheck, which shows whether the component asked at all and not just
    // what came of it.
    int asked = 0;

protected:
    // Takes the place of the component's own answer, which is its needCheck field, so setting that
    // field has no effect on this class.
    bool NeedCheck() override {
        ++asked;
        return check;
    }
};
}  // namespace

class HitAreaTest : public ComponentsTest::Fixture {
protected:
    // The event system is made once per test and stays while a test builds and destroys several
    // canvases.
    void SetUp() override {
        Fixture::SetUp();
        GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    }
    // A canvas (overlay, or on the camera) with a full-screen button below and, above it, a 400 x 400 hit
    // area with a button whose polygon is a triangle of local points (-100,-100), (100,-100), (0,100).
    void Build(Engine::Camera* camera) {
        // With a null camera the canvas keeps its default render mode, the overlay one.
        auto* canvasGo = GameObject::Create<RectTransform>("Canvas");
        auto* canvas = canvasGo->AddComponent<Engine::Canvas>();
        if (camera) {
            canvas->renderMode = Engine::RenderMode::ScreenSpaceCamera;
            canvas->worldCamera = camera;
        }
        canvasGo->AddComponent<Engine::GraphicRaycaster>();
        auto* belowGo = GameObject::Create<RectTransform>("Below", canvasGo->transform());
        auto* belowRect = static_cast<RectTransform*>(belowGo->transform());
        // Anchors at opposite corners with a size delta of zero stretch the button over the whole
        // canvas, whatever size the canvas has.
        belowRect->SetAnchorMin({0, 0});
        belowRect->SetAnchorMax({1, 1});
        belowRect->SetSizeDelta({0, 0});
        belowGo->AddComponent<Engine::Image>();
        belowGo->AddComponent<Engine::Button>()->onClick.AddListener([this] { clicks.push_back("below"); });
        // Created after Below under the same parent, so it lies on top and is asked first. A tap
        // that its polygon refuses falls through to Below, which is how a miss becomes visible.
        auto* areaGo = GameObject::Create<RectTransform>("Area", canvasGo->transform());
        static_cast<RectTransform*>(areaGo->transform())->SetSizeDelta({400, 400});
        // Adding the hit area also adds the collider that the next line fetches, so the order of
        // these two lines matters.
        area = areaGo->AddComponent<UIPolygonImage>();
        areaGo->GetComponent<Engine::PolygonCollider2D>()->SetPoints({{-100, -100}, {100, -100}, {0, 100}});
        areaGo->AddComponent<Engine::Button>()->onClick.AddListener([this] { clicks.push_back("area"); });
    }
    // What a tap at (dx, dy) pixels from the screen's centre clicks.
    std::string TapAt(float dx, float dy) {
        // Drops the clicks of earlier taps, so the answer belongs to this one.
        clicks.clear();
        // Half of the fixture's 1080 x 1920 screen is (540, 960). The case (-95, -99) thus taps
        // the pixel (445, 861).
        Engine::Input::InjectTap({540 + dx, 960 + dy});
        // The tap is just queued input; frames have to run before the buttons can react to it.
        StepFrames(2);
        return clicks.empty() ? "" : clicks.front();
    }

    // Set by each Build and owned by its canvas, so it is not valid after that canvas is
    // destroyed.
    UIPolygonImage* area = nullptr;
    std::vector<std::string> clicks;
};

// At height y the triangle reaches (100 - y) / 2 to each side. At y = -99 that is 99.5, so x = -95
// is inside. At y = 90 it is 5, so x = 90 is outside, though well within the rectangle, which
// reaches 200. At y = 0 it is 50, which puts (-50, 0) and (50, 0) exactly on the edges.
TEST_F(HitAreaTest, PolygonHitAreaDrawsNothingAndTakesClicksInsideItsPolygonOnly) {
    struct Case {
        const char* what;
        Vector2 at;
        const char* expected;
        bool onEdge;  // exact only on an overlay canvas, where world points are the screen's pixels
    };
    // A point on an edge counts as inside on the lower and left edges and outside on the upper and right
    // ones, as the rectangles of the UI do.
    const Case cases[] = {
        {"centre", {0, 0}, "area", false},
        {"near a corner", {-95, -99}, "area", false},
        {"beside the triangle, inside the rectangle", {90, 90}, "below", false},
        {"below the triangle", {0, -150}, "below", false},
        {"on the lower edge", {0, -100}, "area", true},
        {"on the left edge", {-50, 0}, "area", true},
        {"on the right edge", {50, 0}, "below", true},
        {"on the top corner", {0, 100}, "below", true},
    };
    // Each round builds its own canvas, because the overlay one gives the hit test no camera and
    // the other one does.
    for (bool onCamera : {false, true}) {
        SCOPED_TRACE(onCamera ? "camera canvas" : "overlay canvas (no event camera)");
        Engine::Camera* camera = nullptr;
        if (onCamera) {
            auto* go = GameObject::Create("Camera");
            go->transform()->localPosition = {0, 0, -10};
            camera = go->AddComponent<Engine::Camera>();
            camera->orthographic = true;
        }
        Build(camera);
        // Lets the new canvas go through a frame before its mesh is read and the taps begin.
        Step();
        EXPECT_TRUE(area->mesh().vertices.empty()) << "no pixels drawn";
        EXPECT_TRUE(area->raycastTarget);
        for (const auto& c : cases) {
            if (c.onEdge && onCamera) continue;
            SCOPED_TRACE(c.what);
            EXPECT_EQ(TapAt(c.at.x, c.at.y), c.expected);
        }
        // Both are removed before the next round, which uses the same names again and would
        // otherwise have two canvases taking its taps. The overlay round has no camera, so that
        // lookup gives null and is skipped.
        for (auto* root : std::vector<GameObject*>{GameObject::Find("Canvas"), GameObject::Find("Camera")})
            if (root) Engine::DestroyImmediate(root);
    }
}

TEST_F(HitAreaTest, TheColliderComesWithTheHitAreaOnce) {
    auto* go = GameObject::Create<RectTransform>("Area");
    auto* own = go->AddComponent<Engine::PolygonCollider2D>();
    go->AddComponent<UIPolygonImage>();
    // Comparing pointers shows that the existing collider is still the one in use, not a
    // replacement.
    EXPECT_EQ(go->GetComponents<Engine::PolygonCollider2D>(), std::vector<Engine::PolygonCollider2D*>{own});
    auto* bare = GameObject::Create<RectTransform>("Bare");
    bare->AddComponent<UIPolygonImage>();
    ASSERT_EQ(bare->GetComponents<Engine::PolygonCollider2D>().size(), 1u);
    // Index 0 is the RectTransform the object was created with.
    EXPECT_EQ(bare->components()[1]->TypeName(), "Engine::PolygonCollider2D") << "added before the image";
    // A collider removed later: the hit area takes nothing.
    auto* image = bare->GetComponent<UIPolygonImage>();
    // The image pointer was fetched beforehand and stays valid, since just the collider goes. The
    // null camera in the call stands for an overlay canvas.
    Engine::DestroyImmediate(bare->GetComponent<Engine::PolygonCollider2D>());
    EXPECT_FALSE(image->IsRaycastLocationValid({0, 0}, nullptr));
}

class ModelClickTest : public ComponentsTest::Fixture {
protected:
    // The camera looks from z = -10 at a model in the origin, so the middle of the screen, (540,
    // 960), hits the model's box.
    void SetUp() override {
        Fixture::SetUp();
        auto* cameraGo = GameObject::Create("Camera");
        cameraGo->transform()->localPosition = {0, 0, -10};
        cameraGo->AddComponent<Engine::Camera>()->orthographic = true;
        auto* model = GameObject::Create("Model");
        model->AddComponent<Engine::BoxCollider>();
        click = model->AddComponent<StrictModelClick>();
        click->pelmorEvent.AddListener([this] { ++raised; });
    }
    // A full-screen UI panel that takes raycasts.
    void CoverWithUI() {
        GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
        auto* canvas = GameObject::Create<RectTransform>("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        auto* panel = GameObject::Create<RectTransform>("Panel", canvas->transform());
        // The size equals the fixture's screen, so the panel covers the model and the whole area
        // around it.
        static_cast<RectTransform*>(panel->transform())->SetSizeDelta({1080, 1920});
        panel->AddComponent<Engine::Image>();
    }
    // Takes screen pixels, not distances from the centre as the hit area tests do.
    void TapAt(Vector2 at) {
        Engine::Input::InjectTap(at);
        StepFrames(2);
    }
    StrictModelClick* click = nullptr;
    // Counts how often the event reached its listener.
    int raised = 0;
};

TEST_F(ModelClickTest, PressOnTheModelRaisesTheEventUnlessTheTouchIsOverUI) {
    // Needed for a touch to count as not being over the UI at all, as the next test shows.
    GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    TapAt({540, 960});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(click->asked, 0) << "asked only while the touch is over the UI";
    TapAt({10, 10});  // beside the model
    EXPECT_EQ(raised, 1);

    // With the panel in place the same tap makes the component ask once. The answer true keeps the
    // count at 1; after the answer changes to false, the tap raises the event and the count
    // becomes 2.
    CoverWithUI();
    TapAt({540, 960});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(click->asked, 1);
    click->check = false;
    TapAt({540, 960});
    EXPECT_EQ(raised, 2);
}

TEST_F(ModelClickTest, WithoutAnEventSystemEveryTouchCountsAsOverUI) {
    // The answer is still true here, so the touch is held back although there is no UI on the
    // screen.
    TapAt({540, 960});
    EXPECT_EQ(raised, 0);
    click->check = false;
    TapAt({540, 960});
    EXPECT_EQ(raised, 1);
    // The plain component asks its field.
    auto* plain = GameObject::Find("Model")->AddComponent<ModelClick>();
    // A separate counter, because the strict component sits on the same model, its answer is now
    // false, and it goes on raising its own event with each tap.
    int plainRaised = 0;
    plain->pelmorEvent.AddListener([&] { ++plainRaised; });
    TapAt({540, 960});
    EXPECT_EQ(plainRaised, 0);
    plain->needCheck = false;
    TapAt({540, 960});
    EXPECT_EQ(plainRaised, 1);
}

class OutletTest : public ComponentsTest::Fixture {};

TEST_F(OutletTest, ModelOutletFindsNodesByNameFromItsFirstIndex) {
    auto* model = GameObject::Create("Model");
    auto* head = GameObject::Create("Head", model->transform());
    auto* hand = GameObject::Create("Hand", model->transform());
    auto* other = GameObject::Create("Other", model->transform());
    head->AddComponent<Engine::BoxCollider>();
    auto* outlet = model->AddComponent<ModelOutlet>();
    // The list has to be complete before the first lookup by name, because that lookup builds the
    // index.
    outlet->OutletInfos = {
        {"head", head->transform()}, {"hand", hand->transform()}, {"head", other->transform()}};

    // This first lookup builds the index and so also writes the warning about the repeated name.
    EXPECT_EQ(outlet->GetNode("head"), head->transform()) << "a repeated name keeps its first node";
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "ModelOutlet: 'Model' repeats the node name head"));
    EXPECT_EQ(outlet->GetNode("hand"), hand->transform());
    EXPECT_EQ(outlet->GetNode("foot"), nullptr);
    // The overload with a name finds the node first and then the component on it. Null can mean a
    // node without that component, like hand, or an unknown name, like foot.
    EXPECT_EQ(outlet->GetComponent<Engine::BoxCollider>("head"), head->GetComponent<Engine::BoxCollider>());
    EXPECT_EQ(outlet->GetComponent<Engine::BoxCollider>("hand"), nullptr) << "no such component";
    EXPECT_EQ(outlet->GetComponent<Engine::BoxCollider>("foot"), nullptr);
    // Three entries with two different names give two index entries.
    EXPECT_EQ(outlet->dicOutletInfo().size(), 2u);

    // The name foot is now in the list but not in the index, which the earlier lookups built.
    outlet->OutletInfos.push_back({"foot", other->transform()});
    EXPECT_EQ(outlet->GetNode("foot"), nullptr) << "the index is never rebuilt";
    // The index still has the entry for hand; it is the lookup that has to notice the node is
    // gone.
    Engine::DestroyImmediate(hand);
    EXPECT_EQ(outlet->GetNode("hand"), nullptr) << "a destroyed node reads as none";
    // The component's own lookup is still there.
    EXPECT_EQ(outlet->GetComponent<ModelOutlet>(), outlet);
}

TEST_F(OutletTest, UIOutletGivesItsObjectsToTheOutletLookup) {
    auto* screen = GameObject::Create<RectTransform>("Screen");
    auto* title = GameObject::Create<RectTransform>("Title", screen->transform());
    auto* text = title->AddComponent<Engine::Text>();
    auto* ok = GameObject::Create<RectTransform>("Ok", screen->transform());
    auto* outlet = screen->AddComponent<UIOutlet>();
    // The two kinds of reference side by side: the first holds a component, the second the object
    // itself.
    outlet->m_OutletInfos = {{"TitleText", "Text", text}, {"OkButton", "GameObject", ok}};
    EXPECT_EQ(outlet->MgameObject(), screen);
    EXPECT_EQ(outlet->OutletInfos().size(), 2u);

    // Created after the list is filled, on the object that carries the outlet.
    OutletObjects objects(screen);
    EXPECT_EQ(objects.GetGameObject("TitleText"), title) << "a component outlet names its object";
    EXPECT_EQ(objects.GetGameObject("OkButton"), ok);
    EXPECT_EQ(objects.GetGameObject("Nope"), nullptr);
}
