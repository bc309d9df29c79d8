// The delivery rule every multicast event of the system keeps, as one scenario to run against each event
// through a small adapter: listeners in the order added, one removed during a delivery before its turn not
// called, one added during a delivery first called by the next, one whose owner is destroyed never called,
// and one that throws passed over (the event logs it) without stopping the others.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace TestSupport {

// Adapter: Handle Add(std::function<void()>), Handle AddOwned(const Engine::Object*, std::function<void()>),
// void Remove(const Handle&), void Raise(). The listener that throws throws std::runtime_error("boom").
template <class Adapter>
void ExpectTheDeliveryRules(Adapter& event) {
    std::vector<std::string> calls;
    Engine::Ref<Engine::GameObject> owner(Engine::GameObject::Create("ListenerOwner"));
    bool first = true;
    typename Adapter::Handle third;
    event.Add([&] {
        calls.push_back("1");
        if (!first) return;
        first = false;
        event.Remove(third);
        Engine::DestroyImmediate(owner.Get());
        event.Add([&] { calls.push_back("added"); });
    });
    event.Add([&] {
        calls.push_back("2");
        throw std::runtime_error("boom");
    });
    third = event.Add([&] { calls.push_back("3"); });
    event.AddOwned(owner.Get(), [&] { calls.push_back("4"); });
    event.Add([&] { calls.push_back("5"); });

    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "5"}))
        << "removed before its turn, owner destroyed: not called; past the throw: called";
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "2", "5", "added"}));
}

}  // namespace TestSupport
