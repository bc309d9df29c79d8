// The framework's event delivers by the system's one rule for multicast events and logs a handler that
// throws under the event's name.
#include <gtest/gtest.h>

#include "framework/core/game_framework_event.h"
#include "tests/support/delivery_rules.h"
#include "tests/support/player_fixture.h"

namespace {
// Carries no data; its kEventName is the text that must open the log line for a handler that
// throws.
struct ProbeEventArgs {
    static constexpr const char* kEventName = "ProbeEvent";
};
// Gives the shared rule check plain calls to drive the event with. Sender and arguments are
// dropped, as the rules concern only which handlers run.
struct FrameworkEventAdapter {
    using Event = GameFramework::GameFrameworkEvent<ProbeEventArgs>;
    using Handle = Event::Token;
    Event event;
    Handle Add(std::function<void()> call) {
        return event.Add([call](Engine::Object*, const ProbeEventArgs&) { call(); });
    }
    Handle AddOwned(const Engine::Object* owner, std::function<void()> call) {
        // The liveness check holds a Ref, since a copied raw pointer would stay non-null after the
        // owner is destroyed.
        Engine::Ref<const Engine::Object> ref(owner);
        return event.Add([call](Engine::Object*, const ProbeEventArgs&) { call(); },
                         [ref] { return static_cast<bool>(ref); });
    }
    void Remove(Handle handle) { event.Remove(handle); }
    void Raise() { event.Raise(nullptr, ProbeEventArgs{}); }
};
}  // namespace

class GameFrameworkEventTest : public TestSupport::PlayerTest {};

TEST_F(GameFrameworkEventTest, DeliversByTheSystemsRuleAndLogsAThrowingHandler) {
    FrameworkEventAdapter adapter;
    TestSupport::ExpectTheDeliveryRules(adapter);
    // Looked for last, because the throwing handler runs inside the rule check above.
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "ProbeEvent handler threw: boom"));
}
