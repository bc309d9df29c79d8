// The patch manager's event delivers by the system's one rule for multicast events and logs a handler that
// throws under the event's name.
#include <gtest/gtest.h>

#include "patch/patch_event.h"
#include "tests/support/delivery_rules.h"
#include "tests/support/player_fixture.h"

using CommonGameModule::Patch::PatchEvent;
using CommonGameModule::Patch::PatchManager;

namespace {
struct ProbeEventArgs {
    static constexpr const char* kEventName = "ProbePatchEvent";
};
// Gives ExpectTheDeliveryRules plain callbacks to work with: Make wraps each one in a handler that
// drops the sender and arguments.
struct PatchEventAdapter {
    using Event = PatchEvent<ProbeEventArgs>;
    using Handle = Event::Handler;
    Event event;
    // Incremented before use, so handles are named "1", "2" and so on; they all share this adapter
    // as their first argument, and only the number tells them apart.
    int next = 0;
    Handle Make(std::function<void()> call, std::function<bool()> alive) {
        return Handle(
            this, std::to_string(++next),
            [call](const std::shared_ptr<PatchManager>&, const ProbeEventArgs&) { call(); },
            std::move(alive));
    }
    Handle Add(std::function<void()> call) {
        Handle handler = Make(std::move(call), {});
        event.Add(handler);
        return handler;
    }
    // The check captures a Ref by value and converts it to bool at each call; a raw pointer would
    // stay non-null after the owner is gone.
    Handle AddOwned(const Engine::Object* owner, std::function<void()> call) {
        Engine::Ref<const Engine::Object> ref(owner);
        Handle handler = Make(std::move(call), [ref] { return static_cast<bool>(ref); });
        event.Add(handler);
        return handler;
    }
    void Remove(const Handle& handle) { event.Remove(handle); }
    // The null sender is fine here because Make's handlers ignore it.
    void Raise() { event.Raise(nullptr, ProbeEventArgs{}); }
};
}  // namespace

class PatchEventTest : public TestSupport::PlayerTest {};

TEST_F(PatchEventTest, DeliversByTheSystemsRuleAndLogsAThrowingHandler) {
    PatchEventAdapter adapter;
    TestSupport::ExpectTheDeliveryRules(adapter);
    // No handler is added in this test body, so the "boom" line has to come from the rules run
    // above, which must go first.
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "ProbePatchEvent handler threw: boom"));
}
