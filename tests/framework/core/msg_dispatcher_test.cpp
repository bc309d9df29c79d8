// Message delivery: order, snapshot, removal, re-entrancy, throwing handlers and destroyed owners.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "framework/core/msg_dispatcher.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {
// Keeps one string per message: the string arguments joined in order, or "absent" when the message
// was sent without an argument list. An empty list, as from MsgArgs::Of(), gives "" instead, so
// the two stay distinguishable.
struct Listener {
    std::vector<std::string> got;
    void OnMsg(const MsgArgs& args) {
        std::string s;
        // An argument for which Get returns null adds nothing to the text.
        for (size_t i = 0; i < args.size(); ++i)
            if (auto* v = args.Get<std::string>(i)) s += *v;
        got.push_back(args.IsAbsent() ? "absent" : s);
    }
};

class ListeningComponent : public Engine::Component {
public:
    // Counted outside the component, so the count can be read after it is gone.
    int* calls = nullptr;
    // Needs calls to be set before the first delivery, as it is dereferenced unconditionally.
    void OnMsg(const MsgArgs&) { ++*calls; }
};
}  // namespace

class MsgDispatcherTest : public TestSupport::PlayerTest {};

// Registrations are counted, not merged: adding an equal handler twice gives two calls per
// message, and each removal takes off one.
TEST_F(MsgDispatcherTest, RegisteredTwiceCalledTwiceRemovedOnceAtATime) {
    Listener l;
    MsgDispatcher::EventHandler h(&l, &Listener::OnMsg);
    MsgDispatcher::AddEventListener("N", h);
    MsgDispatcher::AddEventListener("N", h);
    MsgDispatcher::SendMessage("N", MsgArgs::Of(std::string("a")));
    EXPECT_EQ(l.got.size(), 2u);
    MsgDispatcher::RemoveEventListener("N", h);
    EXPECT_TRUE(MsgDispatcher::HasEventListener("N"));
    MsgDispatcher::RemoveEventListener("N", h);
    EXPECT_FALSE(MsgDispatcher::HasEventListener("N"));
    MsgDispatcher::RemoveEventListener("unknown", h);  // silent
    MsgDispatcher::SendMessage("ReadyExitGame");       // no listener: silent
    // With both registrations gone this reaches nobody, so the count stays at the 2 from the first
    // send.
    MsgDispatcher::SendMessage("N");
    EXPECT_EQ(l.got.size(), 2u);
}

// SendMessageGetKey adds the message's name as a last argument: "a" and "b" sent under "N" arrive
// as "abN". The send to "Other" has no listener and leaves no entry.
TEST_F(MsgDispatcherTest, AbsentListAndGetKeyAppendsName) {
    Listener l;
    MsgDispatcher::AddEventListener("N", {&l, &Listener::OnMsg});
    MsgDispatcher::SendMessage("N");
    MsgDispatcher::SendMessageGetKey("N", MsgArgs::Of(std::string("a"), std::string("b")));
    MsgDispatcher::SendMessageGetKey("Other", MsgArgs::Of(std::string("a")));
    EXPECT_EQ(l.got, (std::vector<std::string>{"absent", "abN"}));
}

// A delivery works on the listeners present when it began. The first send runs the adder, which
// registers the late handler, but that handler first hears the second send.
TEST_F(MsgDispatcherTest, ChangesDuringDeliveryApplyToTheNextMessage) {
    Listener late;
    int first = 0;
    MsgDispatcher::EventHandler lateHandler(&late, &Listener::OnMsg);
    MsgDispatcher::EventHandler adder(&first, "adder", [&](const MsgArgs&) {
        ++first;
        MsgDispatcher::AddEventListener("N", lateHandler);
        MsgDispatcher::SendMessage("Inner");  // re-entrant send is fine
    });
    MsgDispatcher::AddEventListener("N", adder);
    MsgDispatcher::SendMessage("N", MsgArgs::Of());
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(late.got.empty());
    // With the adder gone the second send reaches the late handler alone: one registration, one
    // call.
    MsgDispatcher::RemoveEventListener("N", adder);
    MsgDispatcher::SendMessage("N", MsgArgs::Of());
    EXPECT_EQ(late.got.size(), 1u);
}

TEST_F(MsgDispatcherTest, ThrowingHandlerEndsDeliveryAndReachesSender) {
    std::vector<char> ran;
    // Never read or written; their addresses only give each handler a distinct owner.
    int a, b, c;
    MsgDispatcher::AddEventListener("N", {&a, "A", [&](const MsgArgs&) { ran.push_back('A'); }});
    MsgDispatcher::AddEventListener("N", {&b, "B", [&](const MsgArgs&) {
                                              ran.push_back('B');
                                              throw std::runtime_error("B failed");
                                          }});
    MsgDispatcher::AddEventListener("N", {&c, "C", [&](const MsgArgs&) { ran.push_back('C'); }});
    EXPECT_THROW(MsgDispatcher::SendMessage("N", MsgArgs::Of()), std::runtime_error);
    // Shows registration order as well: A ran before B, and B's exception left SendMessage before
    // C's turn.
    EXPECT_EQ(ran, (std::vector<char>{'A', 'B'}));
}

// The delivery must check that an owner still lives just before each call, not once at the start,
// since an earlier handler in the same round may have destroyed it.
TEST_F(MsgDispatcherTest, HandlerOfObjectDestroyedEarlierInTheSameDeliveryIsSkipped) {
    auto* go = Engine::GameObject::Create("L");
    auto* victim = go->AddComponent<ListeningComponent>();
    // Locals outlive the component, so its count can still be read after the destruction.
    int victimCalls = 0, killerCalls = 0;
    victim->calls = &victimCalls;
    int killer;
    MsgDispatcher::AddEventListener("N", {&killer, "kill", [&](const MsgArgs&) {
                                              ++killerCalls;
                                              Engine::DestroyImmediate(go);
                                          }});
    // Must be registered after the killer. In the other order the component would get its call
    // before being destroyed.
    MsgDispatcher::AddEventListener("N", {victim, &ListeningComponent::OnMsg});
    MsgDispatcher::SendMessage("N", MsgArgs::Of());
    // The first send destroys the owner midway; this one starts with the owner already gone, and
    // both must skip it.
    MsgDispatcher::SendMessage("N", MsgArgs::Of());
    EXPECT_EQ(killerCalls, 2);
    EXPECT_EQ(victimCalls, 0) << "the handler of the destroyed component was called";
    EXPECT_TRUE(MsgDispatcher::HasEventListener("N"));  // its registration stays until removed or cleared
}

// One ClearEvent drops the registrations of every name, so two names are used and both ways of
// sending are tried afterwards.
TEST_F(MsgDispatcherTest, AfterClearEventEarlierRegistrationsHearNothing) {
    Listener before, after;
    MsgDispatcher::AddEventListener("N", {&before, &Listener::OnMsg});
    MsgDispatcher::AddEventListener("M", {&before, &Listener::OnMsg});
    MsgDispatcher::ClearEvent();
    EXPECT_FALSE(MsgDispatcher::HasEventListener("N"));
    MsgDispatcher::SendMessage("N", MsgArgs::Of(std::string("x")));
    MsgDispatcher::SendMessageGetKey("M", MsgArgs::Of(std::string("y")));
    EXPECT_TRUE(before.got.empty());
    // The new, empty dispatcher takes registrations as before.
    MsgDispatcher::AddEventListener("N", {&after, &Listener::OnMsg});
    MsgDispatcher::SendMessage("N", MsgArgs::Of(std::string("z")));
    EXPECT_TRUE(before.got.empty());
    EXPECT_EQ(after.got, (std::vector<std::string>{"z"}));
}
