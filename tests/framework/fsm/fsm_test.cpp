// State machines: hook order, nested and self changes, misuse texts, destruction from hooks and during the
// module's tick, the blackboard and state events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/game_frame_entry.h"
#include "framework/fsm/fsm_manager.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {

using Journal = std::vector<std::string>;

// The declared full name is the first part of a machine's key: with the machine name "m" it gives
// "Tests.TestOwner.m".
struct TestOwner {
    HGAME_FULL_TYPE_NAME(TestOwner, "Tests.TestOwner")
};
// A second owner type, which lets a test use the machine name "m" again under a different key.
struct OtherOwner {
    HGAME_FULL_TYPE_NAME(OtherOwner, "Tests.OtherOwner")
};

using FsmPtr = std::shared_ptr<IFsm<TestOwner>>;
using Action = std::function<void(const FsmPtr&)>;

// Writes "<state>.<hook>" for every hook and runs the test's action for it, if any.
class Recording : public FsmState<TestOwner> {
public:
    // The journal is kept by reference and must outlive the state. States that share one journal
    // show their hooks in a single order.
    explicit Recording(Journal& journal) : journal_(journal) {}
    // Optional actions, one for each hook. Tests set them after construction and may replace them
    // at any time before the hook runs.
    Action onInit, onEnter, onUpdate, onLeave, onDestroy;
    float lastElapse = 0, lastReal = 0;

    // ChangeState and the event calls are the state's own (protected) business; tests reach them here.
    template <class S>
    void Go(const FsmPtr& fsm) {
        // Picks the target by its type; GoByName reaches the same kind of change with the full
        // name as text.
        ChangeState<S>(fsm);
    }
    void GoByName(const FsmPtr& fsm, std::string_view type) { ChangeState(fsm, type); }
    void Subscribe(int id, FsmEventHandler<TestOwner> h) { SubscribeEvent(id, std::move(h)); }
    void Unsubscribe(int id, const FsmEventHandler<TestOwner>& h) { UnsubscribeEvent(id, h); }
    // The sender must hold a std::string and the data, if present, an int, or any_cast throws.
    // That is why tests fire with std::string("s") and not a literal. On StateA, sender "s" with 5
    // writes "StateA.OnPing(s,5)", and without data "StateA.OnPing(s,none)".
    void OnPing(const FsmPtr& fsm, const std::any& sender, const std::any& userData) {
        (void)fsm;
        std::string text = Short() + ".OnPing(" + std::any_cast<std::string>(sender);
        text += userData.has_value() ? "," + std::to_string(std::any_cast<int>(userData)) + ")" : ",none)";
        journal_.push_back(text);
    }

protected:
    void OnInit(const FsmPtr& fsm) override {
        // Each hook calls the base version first, so the journal line and the test's action come
        // after whatever the base does.
        FsmState::OnInit(fsm);
        Note("OnInit", onInit, fsm);
    }
    void OnEnter(const FsmPtr& fsm) override {
        FsmState::OnEnter(fsm);
        Note("OnEnter", onEnter, fsm);
    }
    void OnUpdate(const FsmPtr& fsm, float elapse, float real) override {
        FsmState::OnUpdate(fsm, elapse, real);
        // Both times are stored before Note, so an onUpdate action already sees the values of the
        // current tick.
        lastElapse = elapse;
        lastReal = real;
        Note("OnUpdate", onUpdate, fsm);
    }
    void OnLeave(const FsmPtr& fsm, bool isShutdown) override {
        FsmState::OnLeave(fsm, isShutdown);
        Note(isShutdown ? "OnLeave(true)" : "OnLeave(false)", onLeave, fsm);
    }
    void OnDestroy(const FsmPtr& fsm) override {
        FsmState::OnDestroy(fsm);
        Note("OnDestroy", onDestroy, fsm);
    }

private:
    // "Tests." has six characters, so "Tests.StateA" becomes "StateA". Every recording state's
    // full name must therefore begin with that prefix.
    std::string Short() const { return std::string(StateFullName()).substr(6); }  // drops "Tests."
    // The line is written before the action runs. Hooks that the action sets off, such as those of
    // a nested change, therefore appear after the hook that caused them.
    void Note(const char* hook, const Action& action, const FsmPtr& fsm) {
        journal_.push_back(Short() + "." + hook);
        // Calling an empty std::function would throw, and most hooks have no action set.
        if (action) action(fsm);
    }
    Journal& journal_;
};

// StateA, StateB and StateC differ only in their declared names. Those names are what a machine
// tells its states apart by, so two StateA objects count as the same state.
class StateA : public Recording {
public:
    HGAME_FSM_STATE(StateA, "Tests.StateA")
    using Recording::Recording;
};
class StateB : public Recording {
public:
    HGAME_FSM_STATE(StateB, "Tests.StateB")
    using Recording::Recording;
};
class StateC : public Recording {
public:
    HGAME_FSM_STATE(StateC, "Tests.StateC")
    using Recording::Recording;
};
class OtherState : public FsmState<OtherOwner> {
public:
    HGAME_FSM_STATE(OtherState, "Tests.OtherState")
};
// Derives from a state without declaring a name of its own.
class Unnamed : public StateA {
public:
    using StateA::StateA;
};

// A state class that names nothing cannot be created; a derived one inherits no name for the typed calls.
class NoName : public FsmState<TestOwner> {};
// Leaving out the name is caught at compile time, because an abstract class cannot be
// instantiated.
static_assert(std::is_abstract_v<NoName>);
// Unnamed can be instantiated, since it inherits StateA's name function, but it does not count as
// having a name of its own. The misuse table below checks that a machine refuses it at run time.
static_assert(!HasFullTypeName<Unnamed> && HasFullTypeName<StateA>);

// Builds a new handler on every call. Unsubscribing with a second Ping of the same state works
// only because handlers made from the same object and method compare equal.
FsmEventHandler<TestOwner> Ping(Recording& state) { return {&state, &Recording::OnPing}; }

// The members are public because the misuse table's lambdas reach them through an FsmTest
// reference. The test bodies are derived classes, and protected access through a base reference
// would not compile there.
class FsmTest : public TestSupport::PlayerTest {
public:
    void SetUp() override {
        PlayerTest::SetUp();
        manager = GameFrameEntry::GetModule<FsmManager>();
        // SetUp is also called by hand inside the misuse test, on a fixture that has already been
        // used, so lines from the previous case have to go.
        journal.clear();
        a = std::make_shared<StateA>(journal);
        b = std::make_shared<StateB>(journal);
        c = std::make_shared<StateC>(journal);
    }
    // Registers a machine with StateA and StateB only. StateC is left out, which makes it the
    // missing state in the misuse cases.
    FsmPtr Make(std::string_view name = "m") { return manager->CreateFsm<TestOwner>(name, owner, {a, b}); }

    Journal journal;
    std::shared_ptr<FsmManager> manager;
    std::shared_ptr<TestOwner> owner = std::make_shared<TestOwner>();
    std::shared_ptr<StateA> a;
    std::shared_ptr<StateB> b;
    std::shared_ptr<StateC> c;
};

TEST_F(FsmTest, HooksRunInTheirOrderFromCreationToDestruction) {
    auto fsm = Make();
    // Creation already initialises the states in list order, while the machine is not running and
    // has no current state until Start.
    EXPECT_EQ(journal, (Journal{"StateA.OnInit", "StateB.OnInit"}));
    EXPECT_FALSE(fsm->IsRunning());
    EXPECT_EQ(fsm->FsmStateCount(), 2);
    EXPECT_EQ(fsm->FullName(), "Tests.TestOwner.m");
    EXPECT_EQ(fsm->Owner(), owner);

    fsm->Start<StateA>();
    EXPECT_TRUE(fsm->IsRunning());
    EXPECT_EQ(fsm->CurrentState(), a);
    a->Go<StateB>(fsm);
    EXPECT_EQ(fsm->CurrentState(), b);
    // The two times differ so that they can be told apart: the time in a state adds up the first
    // argument, 0.25, while the second only reaches OnUpdate as the real time.
    manager->Update(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.25f);
    EXPECT_FLOAT_EQ(b->lastReal, 0.5f);
    EXPECT_EQ(manager->GetAllFsms()[0]->CurrentStateName(), std::optional<std::string>("Tests.StateB"));

    journal.clear();
    EXPECT_TRUE(manager->DestroyFsm<TestOwner>("m"));
    // Only the current state is left, with the shutdown flag set. After that every state gets
    // OnDestroy in list order, including StateA, which was no longer current.
    EXPECT_EQ(journal, (Journal{"StateB.OnLeave(true)", "StateA.OnDestroy", "StateB.OnDestroy"}));
    EXPECT_TRUE(fsm->IsDestroyed());
    EXPECT_FALSE(fsm->IsRunning());
    // The local pointer keeps the destroyed machine alive, so it can still be queried: it has no
    // states left and does not run.
    EXPECT_EQ(fsm->FsmStateCount(), 0);
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_FALSE(manager->HasFsm<TestOwner>("m"));
    EXPECT_FALSE(manager->DestroyFsm<TestOwner>("m"));
}

TEST_F(FsmTest, ChangeInsideOnEnterNestsAndTheOuterEntryFinishesLast) {
    auto fsm = manager->CreateFsm<TestOwner>(owner, {a, b, c});
    // A change made in a hook is carried out at once, inside the hook. StateA is left and StateB
    // entered before Go returns, and only then is the "done" line written.
    a->onEnter = [&](const FsmPtr& f) {
        a->Go<StateB>(f);
        journal.push_back("StateA.OnEnter done");
    };
    b->onEnter = [&](const FsmPtr& f) {
        b->GoByName(f, "Tests.StateC");
        journal.push_back("StateB.OnEnter done");
    };
    journal.clear();
    fsm->Start<StateA>();
    EXPECT_EQ(journal,
              (Journal{"StateA.OnEnter", "StateA.OnLeave(false)", "StateB.OnEnter", "StateB.OnLeave(false)",
                       "StateC.OnEnter", "StateB.OnEnter done", "StateA.OnEnter done"}));
    // The outer entries finish after StateC was entered, and this shows that they do not put their
    // own state back as the current one.
    EXPECT_EQ(fsm->CurrentState(), c);
}

TEST_F(FsmTest, ChangeToSelfLeavesAndEntersAgainWithTheTimeReset) {
    auto fsm = Make();
    fsm->Start<StateA>();
    manager->Update(1.5f, 1.5f);
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 1.5f);
    journal.clear();
    a->Go<StateA>(fsm);
    // Changing to the current state is not skipped: it runs the full leave and enter, and the time
    // goes from 1.5 back to 0.
    EXPECT_EQ(journal, (Journal{"StateA.OnLeave(false)", "StateA.OnEnter"}));
    EXPECT_EQ(fsm->CurrentStateTime(), 0.f);
}

TEST_F(FsmTest, TimeStaysZeroWhileNothingTicksTheModule) {
    auto fsm = Make();
    fsm->Start<StateA>();
    GameFrameEntry::Start();
    StepFrames(10);  // the player runs, but nothing calls GameFrameEntry::Update
    // Time in a state comes only from the elapsed value passed to the update, not from a clock or
    // from frames, so ten player frames add nothing.
    EXPECT_EQ(fsm->CurrentStateTime(), 0.f);
    GameFrameEntry::Update(0.5f, 0.5f);  // the registry ticks the module, initialised or not
    EXPECT_FLOAT_EQ(fsm->CurrentStateTime(), 0.5f);
}

// One wrong use and the exact text it must throw. act runs on a fresh fixture and has to end in a
// GameFrameworkException.
struct MisuseCase {
    const char* name;
    std::function<void(FsmTest&)> act;
    std::string text;
};

TEST_F(FsmTest, EveryMisuseThrowsItsTextAndLeavesTheMachineAsItWas) {
    const std::vector<MisuseCase> cases = {
        {"null owner", [](FsmTest& t) { t.manager->CreateFsm<TestOwner>("m", nullptr, {t.a}); },
         "FSM owner is invalid."},
        {"no states", [](FsmTest& t) { t.manager->CreateFsm<TestOwner>("m", t.owner, {}); },
         "FSM states is invalid."},
        {"null state",
         [](FsmTest& t) {
             // The first state is valid, which shows that one null entry is enough for the whole
             // list to be refused.
             t.manager->CreateFsm<TestOwner>("m", t.owner, {t.a, nullptr});
         },
         "FSM states is invalid."},
        {"same state twice",
         [](FsmTest& t) {
             // The second StateA is a different object, but states are compared by full name, so
             // it is still a duplicate.
             t.manager->CreateFsm<TestOwner>("m", t.owner, {t.a, std::make_shared<StateA>(t.journal)});
         },
         "FSM 'Tests.TestOwner.m' state 'Tests.StateA' is already exist."},
        {"state without its own name",
         [](FsmTest& t) {
             // Unnamed answers "Tests.StateA", the name of its base, so the error text shows that
             // name and not one of its own.
             t.manager->CreateFsm<TestOwner>("m", t.owner, {std::make_shared<Unnamed>(t.journal)});
         },
         "FSM 'Tests.TestOwner.m' state 'Tests.StateA' is used by a class that does not declare its own full "
         "name."},
        {"same machine twice",
         [](FsmTest& t) {
             // The first call must succeed and the second must throw, as the key is taken by then.
             t.Make();
             t.Make();
         },
         "Already exist FSM 'Tests.TestOwner.m'."},
        {"start twice",
         [](FsmTest& t) {
             auto f = t.Make();
             f->Start<StateA>();
             // StateB belongs to the machine, so the refusal can only come from the machine
             // already running.
             f->Start<StateB>();
         },
         "FSM is running, can not start again."},
        {"start a missing state", [](FsmTest& t) { t.Make()->Start<StateC>(); },
         "FSM 'Tests.TestOwner.m' can not start state 'Tests.StateC' which is not exist."},
        {"change while not running", [](FsmTest& t) { t.a->Go<StateB>(t.Make()); },
         "Current state is invalid."},
        {"change to a missing state",
         [](FsmTest& t) {
             auto f = t.Make();
             f->Start<StateA>();
             t.journal.clear();
             // The machine is local to this case, so its unchanged state must be checked here. The
             // rethrow then passes the same exception on to the loop, which compares its text.
             try {
                 t.a->Go<StateC>(f);
             } catch (...) {
                 EXPECT_EQ(f->CurrentState(), t.a);
                 EXPECT_TRUE(t.journal.empty());  // no OnLeave
                 throw;
             }
         },
         "FSM 'Tests.TestOwner.m' can not change state to 'Tests.StateC' which is not exist."},
        {"change with no machine", [](FsmTest& t) { t.a->Go<StateB>(nullptr); }, "FSM is invalid."},
        {"destroy no machine", [](FsmTest& t) { t.manager->DestroyFsm<TestOwner>(FsmPtr{}); },
         "FSM is invalid."},
        {"fire while not running", [](FsmTest& t) { t.Make()->FireEvent(std::string("x"), 1); },
         "Current state is invalid."},
        {"has data without a name", [](FsmTest& t) { t.Make()->HasData(""); }, "Data name is invalid."},
        {"get data without a name", [](FsmTest& t) { t.Make()->GetData(""); }, "Data name is invalid."},
        {"set data without a name", [](FsmTest& t) { t.Make()->SetData("", VarInt32(1)); },
         "Data name is invalid."},
        {"remove data without a name", [](FsmTest& t) { t.Make()->RemoveData(""); }, "Data name is invalid."},
        {"subscribe nothing", [](FsmTest& t) { t.a->Subscribe(1, {}); }, "Event handler is invalid."},
        {"unsubscribe nothing", [](FsmTest& t) { t.a->Unsubscribe(1, {}); }, "Event handler is invalid."},
    };
    for (const auto& misuse : cases) {
        SCOPED_TRACE(misuse.name);
        // Takes the fixture down and sets it up again before each case. Several cases register
        // "m", and a machine left from an earlier one would make the next creation throw the wrong
        // text. The calls stay paired with the SetUp before the test and the TearDown after it.
        TearDown();
        SetUp();
        try {
            misuse.act(*this);
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const GameFrameworkException& e) {
            EXPECT_EQ(e.what(), misuse.text);
        }
    }
}

TEST_F(FsmTest, AFailedConstructionHasInitialisedTheEarlierStatesAndRegistersNothing) {
    // The list is worked through in order. StateA and StateB are initialised, the second StateA is
    // refused, and StateC is never reached. The journal shows no OnDestroy for the first two, so a
    // failed creation does not undo their OnInit.
    EXPECT_THROW(manager->CreateFsm<TestOwner>("m", owner, {a, b, std::make_shared<StateA>(journal), c}),
                 GameFrameworkException);
    EXPECT_EQ(journal, (Journal{"StateA.OnInit", "StateB.OnInit"}));
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(FsmTest, MachinesAreKeyedByOwnerTypeAndName) {
    // Gets its own StateA object, because the fixture's a goes into the machine that Make creates.
    auto unnamed = manager->CreateFsm<TestOwner>(owner, {std::make_shared<StateA>(journal)});
    auto named = Make("m");
    auto otherOwner = std::make_shared<OtherOwner>();
    auto other = manager->CreateFsm<OtherOwner>("m", otherOwner, {std::make_shared<OtherState>()});
    EXPECT_EQ(unnamed->Name(), "");
    // Without a machine name the full name is just the owner type's name, with no trailing dot.
    EXPECT_EQ(unnamed->FullName(), "Tests.TestOwner");
    EXPECT_EQ(other->FullName(), "Tests.OtherOwner.m");
    EXPECT_EQ(manager->Count(), 3);
    EXPECT_TRUE(manager->HasFsm<TestOwner>());
    EXPECT_TRUE(manager->HasFsm<OtherOwner>("m"));
    // Asking without a name looks for the unnamed machine only; the OtherOwner machine called "m"
    // does not match.
    EXPECT_FALSE(manager->HasFsm<OtherOwner>());
    EXPECT_EQ(manager->GetFsm<TestOwner>("m"), named);
    EXPECT_EQ(manager->GetFsm<TestOwner>("zz"), nullptr);
    const auto all = manager->GetAllFsms();
    ASSERT_EQ(all.size(), 3u);
    // The list keeps creation order: unnamed, named, other.
    EXPECT_EQ(all[0]->FullName(), "Tests.TestOwner");
    EXPECT_EQ(all[2]->OwnerType(), std::string("Tests.OtherOwner"));
}

TEST_F(FsmTest, DestroyingAnOldMachineLeavesTheNewerOneOfTheSameName) {
    auto old = Make();
    EXPECT_TRUE(manager->DestroyFsm<TestOwner>(old));
    auto newer = manager->CreateFsm<TestOwner>("m", owner, {std::make_shared<StateC>(journal)});
    // Old and newer share the key "Tests.TestOwner.m", so destroying by pointer has to compare the
    // machine itself and not only its name.
    EXPECT_FALSE(manager->DestroyFsm<TestOwner>(old));
    EXPECT_EQ(manager->GetFsm<TestOwner>("m"), newer);
    EXPECT_FALSE(newer->IsDestroyed());
}

TEST_F(FsmTest, DestroyInsideOnEnterIsSafeAndFreesTheMachineAfterwards) {
    std::weak_ptr<IFsm<TestOwner>> weak;
    // Together with weak, this shows whether anything still holds the machine or its owner once
    // Start has returned.
    std::weak_ptr<TestOwner> weakOwner = owner;
    a->onEnter = [&](const FsmPtr& f) {
        owner.reset();  // the last outside reference to the owner goes too
        EXPECT_TRUE(manager->DestroyFsm<TestOwner>("m"));
        EXPECT_TRUE(f->IsDestroyed());
        EXPECT_NE(f->Owner(), nullptr);  // the hook call still holds it
    };
    {
        // This pointer is the only strong reference the test keeps, and the block ends it before
        // the checks below.
        auto fsm = Make();
        weak = fsm;
        journal.clear();
        fsm->Start<StateA>();
    }
    EXPECT_EQ(journal,
              (Journal{"StateA.OnEnter", "StateA.OnLeave(true)", "StateA.OnDestroy", "StateB.OnDestroy"}));
    // Holds only if the running call kept the machine alive for its own duration and no longer.
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(weakOwner.expired());
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(FsmTest, DestroyFromShutdownHooksRunsTheShutdownOnce) {
    auto fsm = Make();
    fsm->Start<StateA>();
    // During the shutdown's OnLeave the machine can still be destroyed by name, and the nested
    // call answers true without running the hooks again.
    a->onLeave = [&](const FsmPtr&) { EXPECT_TRUE(manager->DestroyFsm<TestOwner>("m")); };
    // By the time StateB gets OnDestroy the machine is no longer found by name, so the call
    // answers false.
    b->onDestroy = [&](const FsmPtr&) { EXPECT_FALSE(manager->DestroyFsm<TestOwner>("m")); };
    journal.clear();
    EXPECT_TRUE(manager->DestroyFsm<TestOwner>(fsm));
    EXPECT_EQ(journal, (Journal{"StateA.OnLeave(true)", "StateA.OnDestroy", "StateB.OnDestroy"}));
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(FsmTest, AMachineDestroyedByItsLeavingStateEntersNothing) {
    auto fsm = Make();
    fsm->Start<StateA>();
    // This action runs twice: first for the change to StateB, then again for the shutdown that it
    // starts itself. The second run's DestroyFsm must not start another shutdown.
    a->onLeave = [&](const FsmPtr&) { manager->DestroyFsm<TestOwner>("m"); };
    journal.clear();
    a->Go<StateB>(fsm);
    // The shutdown runs to its end inside the first OnLeave. The interrupted change then stops, so
    // there is no StateB.OnEnter in the journal.
    EXPECT_EQ(journal, (Journal{"StateA.OnLeave(false)", "StateA.OnLeave(true)", "StateA.OnDestroy",
                                "StateB.OnDestroy"}));
    EXPECT_FALSE(fsm->IsRunning());
}

// Three machines m1, m2, m3, each with one state whose update is written down under the machine's name.
class FsmWalkTest : public FsmTest {
protected:
    // Hook lines go to scratch and machine names to ticks, so ticks shows only which machines were
    // updated and in what order. The returned state lets a test replace the update action.
    std::shared_ptr<StateA> Add(const std::string& name) {
        auto state = std::make_shared<StateA>(scratch);
        // The name is copied into the lambda, because the parameter is gone once Add returns.
        state->onUpdate = [this, name](const FsmPtr&) { ticks.push_back(name); };
        manager->CreateFsm<TestOwner>(name, owner, {state})->Start<StateA>();
        return state;
    }
    Journal scratch, ticks;
};

TEST_F(FsmWalkTest, AMachineDestroyedDuringTheWalkMakesTheNextOneWaitATick) {
    auto s1 = Add("m1");
    Add("m2");
    Add("m3");
    s1->onUpdate = [this](const FsmPtr&) {
        ticks.push_back("m1");
        manager->DestroyFsm<TestOwner>("m1");
    };
    manager->Update(0.1f, 0.1f);
    EXPECT_EQ(ticks, (Journal{"m1", "m3"}));  // m2 moved into m1's slot and was passed over
    ticks.clear();
    // Nothing is removed during this walk, so m2, now in the first slot, gets its turn again.
    manager->Update(0.1f, 0.1f);
    EXPECT_EQ(ticks, (Journal{"m2", "m3"}));
}

TEST_F(FsmWalkTest, MachinesDestroyedOrCreatedByAnotherDuringTheWalk) {
    auto s1 = Add("m1");
    Add("m2");
    Add("m3");
    s1->onUpdate = [this](const FsmPtr&) {
        ticks.push_back("m1");
        // Makes the exchange happen once. A second attempt would try to create m4 again, and a
        // name already in use is refused.
        if (manager->HasFsm<TestOwner>("m2")) {
            manager->DestroyFsm<TestOwner>("m2");  // behind the walk's index: nothing is skipped
            Add("m4");                             // appended: ticked in this same walk
        }
    };
    manager->Update(0.1f, 0.1f);
    // While the walk stands at slot 0 the list changes from m1, m2, m3 to m1, m3, m4, so slots 1
    // and 2 are still visited.
    EXPECT_EQ(ticks, (Journal{"m1", "m3", "m4"}));
}

TEST_F(FsmWalkTest, TheModuleShutdownDestroysEveryMachineInCreationOrder) {
    Add("m1");
    Add("m2");
    GameFrameEntry::Initialize(manager, nullptr);
    EXPECT_TRUE(manager->IsInit);
    // Drops the OnInit and OnEnter lines, so that only the shutdown remains.
    scratch.clear();
    manager->Shutdown();
    // Each machine is finished completely before the next begins: leave and destroy, then leave
    // and destroy, not both leaves first.
    EXPECT_EQ(scratch, (Journal{"StateA.OnLeave(true)", "StateA.OnDestroy", "StateA.OnLeave(true)",
                                "StateA.OnDestroy"}));
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_TRUE(manager->GetAllFsms().empty());
    EXPECT_FALSE(manager->IsInit);
}

TEST_F(FsmTest, TheModuleSitsAtPriority80) {
    EXPECT_EQ(manager->Priority(), 80);
    EXPECT_STREQ(manager->ModuleFullName(), "GameFramework.FsmManager");
    EXPECT_EQ(GameFrameEntry::HaveModule<FsmManager>(), manager);
}

TEST_F(FsmTest, TheBlackboardHoldsNamedVariables) {
    auto fsm = Make();
    EXPECT_FALSE(fsm->HasData("coins"));
    // A name without data answers null; only an empty name is an error.
    EXPECT_EQ(fsm->GetData("coins"), nullptr);
    fsm->SetData("coins", VarInt32(3));
    fsm->SetData<VarString>("who", std::make_shared<VarString>("ann"));
    EXPECT_TRUE(fsm->HasData("coins"));
    EXPECT_EQ(fsm->GetData<VarInt32>("coins")->Value, 3);
    EXPECT_EQ(fsm->GetData<VarString>("coins"), nullptr);  // another kind of variable
    EXPECT_EQ(std::any_cast<std::string>(fsm->GetData("who")->GetValue()), "ann");

    fsm->SetData("coins", VarInt32(7));  // replaces
    auto coins = fsm->GetData<VarInt32>("coins");
    EXPECT_EQ(coins->Value, 7);
    // GetData returns the stored variable itself, so setting a value through the pointer is seen
    // by the next GetData without another SetData.
    coins->SetValue(std::any(9));
    EXPECT_EQ(fsm->GetData<VarInt32>("coins")->Value, 9);
    // A VarInt32 accepts only an int inside the std::any; a string is refused with an exception.
    EXPECT_THROW(coins->SetValue(std::any(std::string("nine"))), GameFrameworkException);
    coins->Reset();
    EXPECT_EQ(coins->Value, 0);

    VarObject any;
    // VarObject takes a value of another type, here a double, and keeps it as a std::any.
    any.SetValue(std::any(2.5));
    EXPECT_EQ(std::any_cast<double>(any.Value), 2.5);

    EXPECT_TRUE(fsm->RemoveData("coins"));
    EXPECT_FALSE(fsm->RemoveData("coins"));
    manager->DestroyFsm<TestOwner>("m");
    EXPECT_FALSE(fsm->HasData("who"));  // emptied at destruction
}

TEST_F(FsmTest, EventsReachTheCurrentStatesHandlersOnly) {
    // Set before Make, because OnInit runs during creation. Registering the same handler twice is
    // allowed and makes it run twice for each event.
    a->onInit = [&](const FsmPtr&) {
        a->Subscribe(7, Ping(*a));
        a->Subscribe(7, Ping(*a));
    };
    b->onInit = [&](const FsmPtr&) { b->Subscribe(7, Ping(*b)); };
    auto fsm = Make();
    fsm->Start<StateA>();
    journal.clear();
    fsm->FireEvent(std::string("s"), 7, std::any(5));
    EXPECT_EQ(journal, (Journal{"StateA.OnPing(s,5)", "StateA.OnPing(s,5)"}));

    journal.clear();
    // Removes one registration, not both, so the next event 7 reaches StateA exactly once.
    a->Unsubscribe(7, Ping(*a));  // the last registration
    fsm->FireEvent(std::string("s"), 7);
    fsm->FireEvent(std::string("s"), 8);  // no handlers: nothing
    EXPECT_EQ(journal, (Journal{"StateA.OnPing(s,none)"}));

    a->Go<StateB>(fsm);
    journal.clear();
    // StateA still has a handler for 7 but is no longer current, so only StateB's handler answers.
    fsm->FireEvent(std::string("t"), 7, std::any(1));
    EXPECT_EQ(journal, (Journal{"StateB.OnPing(t,1)"}));

    // A handler that destroys the machine: the delivery finishes on what it held.
    int later = 0;
    b->Subscribe(7, FsmEventHandler<TestOwner>(nullptr, "destroy",
                                               [&](const FsmPtr&, const std::any&, const std::any&) {
                                                   manager->DestroyFsm<TestOwner>("m");
                                               }));
    b->Subscribe(7, FsmEventHandler<TestOwner>(
                        nullptr, "later", [&](const FsmPtr&, const std::any&, const std::any&) { ++later; }));
    fsm->FireEvent(std::string("t"), 7, std::any(2));
    EXPECT_TRUE(fsm->IsDestroyed());
    // The second lambda was registered after the destroying one, so it runs when the machine is
    // already gone. A count of 1 shows that the delivery was not cut short.
    EXPECT_EQ(later, 1);
}

}  // namespace
