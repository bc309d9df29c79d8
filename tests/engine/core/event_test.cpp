// The engine's event delivers by the system's one rule for multicast events and logs a listener that throws.
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "tests/support/delivery_rules.h"
#include "tests/support/player_fixture.h"

namespace {
struct EngineEventAdapter {
    using Handle = Engine::Event<>::Token;
    Engine::Event<> event;
    Handle Add(std::function<void()> call) { return event.AddListener(std::move(call)); }
    Handle AddOwned(const Engine::Object* owner, std::function<void()> call) {
        return event.AddListener(owner, std::move(call));
    }
    void Remove(Handle handle) { event.RemoveListener(handle); }
    void Raise() { event.Invoke(); }
};
}  // namespace

class EventTest : public TestSupport::PlayerTest {};

TEST_F(EventTest, DeliversByTheSystemsRuleAndLogsAThrowingListener) {
    EngineEventAdapter adapter;
    TestSupport::ExpectTheDeliveryRules(adapter);
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "An event listener threw: boom"));
}
