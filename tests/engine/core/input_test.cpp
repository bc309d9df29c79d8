// Injected input over frames: one phase change per frame, key presses seen in the frame they land.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "tests/support/player_fixture.h"

using namespace Engine;

namespace {
// Queues fake key, touch and click events through Input's Inject calls, then steps the player and
// reads the state back. Nothing shows at the moment of injection: a press and its release take two
// steps, and a three-part touch takes three. KeyWatcher polls from inside Update, so it sees the
// key as a component does.
class KeyWatcher : public Component {
public:
    std::vector<long long> escapeFrames;
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Escape)) escapeFrames.push_back(Time::frameCount());
    }
};
}  // namespace

class InputTest : public TestSupport::PlayerTest {};

TEST_F(InputTest, InjectedEventsLandOnePhaseChangePerFrame) {
    auto* watcher = GameObject::Create("Watcher")->AddComponent<KeyWatcher>();
    Input::InjectKeyPress(KeyCode::Escape);
    Step();
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Step();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
    Step();
    EXPECT_EQ(watcher->escapeFrames, (std::vector<long long>{1}));  // down for exactly one frame

    // All three events are queued before the first step, so the loop proves they are spread over
    // frames and not merged into the last one.
    Input::InjectTouchBegan(3, {10, 20});
    Input::InjectTouchMoved(3, {15, 20});
    Input::InjectTouchEnded(3);
    const TouchPhase expected[] = {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended};
    for (TouchPhase phase : expected) {
        Step();
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, phase);
        EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    }
    // The end event carries no position, so the touch keeps the one from its last move.
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{15, 20}));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));  // the first touch stands in for the mouse
    Step();
    EXPECT_EQ(Input::touchCount(), 0);
    // With no touch left, index 0 is out of range and yields a touch with finger id -1.
    EXPECT_EQ(Input::GetTouch(0).fingerId, -1);

    Input::InjectTouchEnded(9);  // no such touch
    Step();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "no touch 9"));

    Input::InjectClick({5, 6});
    Step();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector3{5, 6, 0}));
    Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}
