// Clicks on 3D box colliders through a camera (the mouse hooks of their objects) and 2D polygon point tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_2d.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
class MouseProbe : public Component, public IMouseHandler {
public:
    std::vector<std::string> events;
    void OnMouseDown() override { events.push_back("down"); }
    void OnMouseUp() override { events.push_back("up"); }
    void OnMouseUpAsButton() override { events.push_back("click"); }
};
}  // namespace

class ColliderTest : public TestSupport::PlayerTest {};

TEST_F(ColliderTest, ColliderUnderPointerGetsMouseHooksThroughTheCamera) {
    Screen::SetResolution(1000, 1000);
    auto* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    camObject->transform()->localPosition = {0, 0, -10};
    auto* cam = camObject->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;  // 0.01 world units per pixel
    EXPECT_EQ(Camera::main(), cam);
    auto* model = GameObject::Create("Model");
    model->transform()->localPosition = {1, 0, 0};
    model->AddComponent<BoxCollider>();
    auto* probe = model->AddComponent<MouseProbe>();

    Input::InjectTap({600, 500});  // world (1, 0)
    StepFrames(2);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down", "up", "click"}));

    probe->events.clear();
    Input::InjectTouchBegan(0, {600, 500});
    Input::InjectTouchMoved(0, {100, 100});
    Input::InjectTouchEnded(0);
    StepFrames(3);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down", "up"}));  // released off the model

    probe->events.clear();
    Input::InjectTap({200, 500});  // misses
    StepFrames(2);
    EXPECT_TRUE(probe->events.empty());

    const Vector3 world = cam->ScreenToWorldPoint({750, 250, 10});
    EXPECT_NEAR(world.x, 2.5f, 1e-5);
    EXPECT_NEAR(world.y, -2.5f, 1e-5);
    EXPECT_NEAR(world.z, 0, 1e-5);
    Screen::SetResolution(0, 0);
    const Vector3 degenerate = cam->ScreenToWorldPoint({750, 250, 10});
    EXPECT_TRUE(std::isfinite(degenerate.x) && std::isfinite(degenerate.y));
}

TEST_F(ColliderTest, PolygonOverlapPoint) {
    auto* go = GameObject::Create("Area");
    go->transform()->localPosition = {10, 10, 0};
    go->transform()->localScale = {2, 2, 1};
    auto* poly = go->AddComponent<PolygonCollider2D>();
    EXPECT_FALSE(poly->OverlapPoint({10, 10}));  // no path yet
    // An L shape (concave) of local size 2 x 2 with the upper-right quarter missing.
    poly->SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    struct Case {
        Vector2 world;
        bool inside;
    };
    const Case cases[] = {
        {{11, 11}, true},   // local (0.5, 0.5)
        {{13, 11}, true},   // local (1.5, 0.5)
        {{13, 13}, false},  // the missing quarter
        {{9, 11}, false},   // left of it
        {{11, 13}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(poly->OverlapPoint(c.world), c.inside) << c.world.x << "," << c.world.y;

    poly->SetPath(1, {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}});  // a hole
    EXPECT_FALSE(poly->OverlapPoint({11, 11}));
    EXPECT_TRUE(poly->OverlapPoint({13, 11}));

    poly->SetPathCount(1);
    // A bowtie: its lobes' signed areas cancel, yet each lobe takes taps.
    poly->SetPoints({{-100, -100}, {100, 100}, {100, -100}, {-100, 100}});
    EXPECT_TRUE(poly->OverlapPoint({-90, 10}));  // local (-50, 0)
    EXPECT_TRUE(poly->OverlapPoint({110, 10}));  // local (50, 0)
    EXPECT_FALSE(poly->OverlapPoint({10, 110}));
    poly->SetPoints({{0, 0}, {1, 1}, {2, 2}});  // all on one line
    EXPECT_FALSE(poly->OverlapPoint({12, 12}));
    poly->SetPoints({{0, 0}, {1, 0}, {0, 1}});
    go->transform()->localScale = {0, 1, 1};
    EXPECT_FALSE(poly->OverlapPoint({10, 10}));
}
