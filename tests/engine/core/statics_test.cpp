// The order of the statics resets: higher layers first whatever order they were registered in, newest first
// within a layer, and a reset registered during a run waits for the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/statics.h"

using Engine::Statics::Layer;
using Engine::Statics::ResetList;

namespace {
// Checks the order in which reset callbacks run, mostly on local ResetList objects and at the end
// on the registry shared by the whole process. Each callback appends its name or index to a list,
// and that list is compared with the expected order. A higher layer goes first, and within one
// layer the callback added last goes first. Running a list does not use it up, so a second run
// repeats the same order.
struct Probe {
    std::string name;
    Layer layer;
};
}  // namespace

TEST(StaticsTest, HigherLayersResetFirstWhateverTheRegistrationOrder) {
    // Registered in the link order the bug came from (engine first), and reversed, and interleaved.
    struct Case {
        const char* name;
        std::vector<Probe> registered;
        std::vector<std::string> expected;
    };
    // In the first case the two engine entries come out as prefs, then world, because prefs was
    // added after world; the other entries follow from their layers alone.
    const Case cases[] = {
        {"engine registered first",
         {{"engine.world", Layer::Engine},
          {"engine.prefs", Layer::Engine},
          {"framework.registry", Layer::Framework},
          {"launcher.hooks", Layer::Launcher},
          {"app.state", Layer::App}},
         {"app.state", "launcher.hooks", "framework.registry", "engine.prefs", "engine.world"}},
        {"app registered first",
         {{"app.state", Layer::App},
          {"launcher.hooks", Layer::Launcher},
          {"framework.registry", Layer::Framework},
          {"engine.world", Layer::Engine},
          {"engine.prefs", Layer::Engine}},
         {"app.state", "launcher.hooks", "framework.registry", "engine.prefs", "engine.world"}},
        {"interleaved, every layer",
         {{"framework.a", Layer::Framework},
          {"engine.a", Layer::Engine},
          {"tools.a", Layer::Tools},
          {"framework.b", Layer::Framework},
          {"patch.a", Layer::Patch},
          {"text_effects.a", Layer::TextEffects},
          {"components.a", Layer::Components},
          {"engine.b", Layer::Engine}},
         {"tools.a", "text_effects.a", "components.a", "patch.a", "framework.b", "framework.a", "engine.b",
          "engine.a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetList list;
        std::vector<std::string> ran;
        for (const auto& probe : c.registered)
            list.Add([&ran, name = probe.name] { ran.push_back(name); }, probe.layer);
        list.RunAll();
        EXPECT_EQ(ran, c.expected);
        // Emptied so that the second run is compared alone and not appended to the first.
        ran.clear();
        list.RunAll();
        EXPECT_EQ(ran, c.expected) << "every run, in the same order";
    }
}

TEST(StaticsTest, EveryRegistrationOrderGivesLayersTopDownAndNewestFirstWithin) {
    std::vector<Probe> probes = {{"e1", Layer::Engine}, {"e2", Layer::Engine},   {"f1", Layer::Framework},
                                 {"p1", Layer::Patch},  {"l1", Layer::Launcher}, {"a1", Layer::App}};
    // Holds indices into probes in the order of registration. It starts sorted because
    // next_permutation visits every arrangement only from the smallest one.
    std::vector<int> order(probes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    int permutations = 0;
    do {
        ResetList list;
        std::vector<int> ran;
        for (int i : order) list.Add([&ran, i] { ran.push_back(i); }, probes[static_cast<size_t>(i)].layer);
        list.RunAll();
        ASSERT_EQ(ran.size(), probes.size());
        // Comparing neighbours is enough: if no step goes up a layer, the whole run is ordered and
        // equal layers lie side by side.
        for (size_t k = 1; k < ran.size(); ++k) {
            const Probe& before = probes[static_cast<size_t>(ran[k - 1])];
            const Probe& after = probes[static_cast<size_t>(ran[k])];
            // Relies on the enumerators being declared so that a higher layer compares greater.
            ASSERT_GE(before.layer, after.layer) << before.name << " ran before " << after.name;
            if (before.layer == after.layer) {
                // Within one layer: the one registered later runs first.
                auto at = [&](int probe) {
                    // Position in the order of registration. If order begins 1, 0, then e2 was
                    // added before e1, so e1 at position 1 has to run before e2 at position 0.
                    return std::find(order.begin(), order.end(), probe) - order.begin();
                };
                ASSERT_GT(at(ran[k - 1]), at(ran[k])) << before.name << " and " << after.name;
            }
        }
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    // Six probes give 6! = 720 orders; a smaller count would mean that the loop ended early.
    EXPECT_EQ(permutations, 720);
}

TEST(StaticsTest, AResetRegisteredDuringARunWaitsForTheNextRun) {
    ResetList list;
    std::vector<std::string> ran;
    bool added = false;
    list.Add(
        [&] {
            ran.push_back("first");
            // Without this flag each run would add one more late callback, and later runs would
            // grow.
            if (added) return;
            added = true;
            // Added to the list that is running right now. Its layer is higher than the running
            // callback's, so the next run has to put it first.
            list.Add([&] { ran.push_back("late"); }, Layer::App);
        },
        Layer::Engine);
    list.RunAll();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    ran.clear();
    list.RunAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"late", "first"}));
}

namespace {
// Null except while the test below collects. Its callbacks stay in the process registry, so a
// reset started by another test finds null here and records nothing.
std::vector<std::string>* g_processOrder = nullptr;
}  // namespace

TEST(StaticsTest, TheProcessRegistryRunsTheFrameworkBeforeTheEngine) {
    // Registered once for the process, lowest layer last (newest), as static initialisers in link order do.
    static const bool registered = [] {
        // A static initialiser runs once per process, so repeating the test does not add the
        // callbacks twice.
        for (const auto& probe :
             {Probe{"app", Layer::App}, Probe{"framework", Layer::Framework}, Probe{"engine", Layer::Engine}})
            Engine::Statics::OnReset(
                [name = probe.name] {
                    if (g_processOrder) g_processOrder->push_back(name);
                },
                probe.layer);
        // The engine probe again, registered after everything: still after the higher layers.
        Engine::Statics::OnReset(
            [] {
                if (g_processOrder) g_processOrder->push_back("engine, newest");
            },
            Layer::Engine);
        return true;
    }();
    ASSERT_TRUE(registered);
    std::vector<std::string> order;
    // Must be set before ResetAll. Resets registered elsewhere run too but don't write to this
    // list, so the exact comparison holds.
    g_processOrder = &order;
    Engine::Statics::ResetAll();
    // Cleared before the local list goes out of scope, or a later reset would write through a
    // dangling pointer.
    g_processOrder = nullptr;
    // The newest engine entry comes ahead of the older one but still behind app and framework,
    // though it was registered last of all four.
    EXPECT_EQ(order, (std::vector<std::string>{"app", "framework", "engine, newest", "engine"}));
}
