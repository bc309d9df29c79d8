// The module registry: order by priority, initialise callbacks, start/update gating, shutdown and misuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "framework/core/game_frame_entry.h"
#include "framework/core/reserved_modules.h"
#include "framework/resources/config_read.h"
#include "framework/resources/resources_module.h"
#include "tests/support/player_fixture.h"

using namespace GameFramework;

namespace {
// Drives the static module registry with small recording modules and compares the sequence of
// calls they receive. A Probe appends its name and phase to the vector behind g_calls, then runs
// an optional hook, which lets a test register modules or shut the registry down from inside a
// walk. The fixture's SetUp points g_calls at its own vector; the pointer is null until then, so a
// probe must not be started, ticked or shut down earlier. Other modules cover late initialisation,
// registering during Start and a type that cannot be default-constructed.
std::vector<std::string>* g_calls = nullptr;

// Name is a template argument, so it must be an array with static storage; a string literal would
// not compile. Each array also yields a distinct type, which is why Fsm and Fsm2 can share
// priority 80 and still be two modules.
template <int P, const char* Name>
class Probe : public GameFrameModule {
public:
    // The names exist twice: the constants can be read from the type without an instance, the
    // virtual functions through a base pointer, as Names() does.
    static constexpr const char* kModuleName = Name;
    static constexpr const char* kModuleFullName = Name;
    const char* ModuleName() const override { return Name; }
    const char* ModuleFullName() const override { return Name; }
    int Priority() const override { return P; }
    void Init() override { FinishInit(); }
    void Start() override { g_calls->push_back(std::string(Name) + ".Start"); }
    void Update(float, float) override {
        // The record is written before the hook runs, so this module's entry precedes whatever the
        // hook causes, even when the hook throws.
        g_calls->push_back(std::string(Name) + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        g_calls->push_back(std::string(Name) + ".LateUpdate");
        if (onLateUpdate) onLateUpdate();
    }
    void Shutdown() override {
        g_calls->push_back(std::string(Name) + ".Shutdown");
        if (onShutdown) onShutdown();
    }
    std::function<void()> onUpdate, onLateUpdate, onShutdown;
};
constexpr char kLang[] = "Lang30";
constexpr char kRes[] = "Res119";
constexpr char kFsm[] = "Fsm80";
constexpr char kFsm2[] = "Other80";
constexpr char kLow[] = "Low1";
using Lang = Probe<30, kLang>;
using Res = Probe<119, kRes>;
using Fsm = Probe<80, kFsm>;
using Fsm2 = Probe<80, kFsm2>;
using Low = Probe<1, kLow>;

// Initialises later, when the test says so.
class Slow : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("Slow", "Test.Slow")
    void Init() override {
        // A repeated Init on a finished module reports back through the callback and returns
        // before the counter, so initCalls counts just the calls made while initialisation was
        // pending.
        if (IsInit) {
            if (InitCallback) InitCallback();
            return;
        }
        ++initCalls;
    }
    // Completes what Init left open; until a test calls this, the module stays uninitialised and
    // its callback waits.
    void Finish() { FinishInit(); }
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override {}
    int initCalls = 0;
};

class StartRegisters : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("StartRegisters", "Test.StartRegisters")
    void Init() override { FinishInit(); }
    // Low is not registered at this point, so the request would have to create a module while the
    // registry is starting.
    void Start() override { GameFrameEntry::GetModule<Low>(); }
    void Update(float, float) override {}
    void Shutdown() override {}
};

class NoDefault : public GameFrameModule {
public:
    HGAME_MODULE_NAMES("NoDefault", "Test.NoDefault")
    explicit NoDefault(int) {}
    void Init() override {}
    void Start() override {}
    void Update(float, float) override {}
    void Shutdown() override {}
};

// Reads the names in registry order, so comparing the result checks the sorting as well as the
// membership.
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& m : GameFrameEntry::GetAllModule()) out.push_back(m->ModuleName());
    return out;
}
}  // namespace

class GameFrameEntryTest : public TestSupport::PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        g_calls = &calls;
    }
    std::vector<std::string> calls;
};

// Lang is created first but has priority 30, so it ends up behind 119 and both 80s. Fsm80 precedes
// Other80 because it was created earlier. Five GetModule calls give four log entries, since the
// second request for Lang returns the existing instance.
TEST_F(GameFrameEntryTest, OrderByPriorityEqualPrioritiesKeepCreationOrder) {
    // HaveModule merely looks a module up: the list is still empty after it, whereas GetModule
    // creates what it does not find.
    EXPECT_EQ(GameFrameEntry::HaveModule<Lang>(), nullptr);
    EXPECT_TRUE(GameFrameEntry::GetAllModule().empty());
    auto lang = GameFrameEntry::GetModule<Lang>();
    GameFrameEntry::GetModule<Res>();
    GameFrameEntry::GetModule<Fsm>();
    GameFrameEntry::GetModule<Fsm2>();
    EXPECT_EQ(GameFrameEntry::GetModule<Lang>(), lang);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Res119", "Fsm80", "Other80", "Lang30"}));
    EXPECT_EQ(log->Texts(Engine::LogLevel::Info).size(), 4u);  // creation logged once per module
    EXPECT_TRUE(log->Contains("创建模块===Lang30"));
}

TEST_F(GameFrameEntryTest, SnapshotQueueDoesNotSeeLaterModules) {
    GameFrameEntry::GetModule<Lang>();
    auto snapshot = GameFrameEntry::GetAllModule();
    GameFrameEntry::GetModule<Res>();
    EXPECT_EQ(snapshot.size(), 1u);
}

TEST_F(GameFrameEntryTest, InitializeStoresCallbackAndAlreadyInitialisedCallsAtOnce) {
    auto slow = GameFrameEntry::GetModule<Slow>();
    int done = 0;
    // Init does not finish here, so the callback is held until Finish() runs; done goes from 0 to
    // 1 at that point.
    GameFrameEntry::Initialize(slow, [&] { ++done; });
    EXPECT_EQ(done, 0);
    slow->Finish();
    EXPECT_EQ(done, 1);
    int second = 0;
    GameFrameEntry::Initialize(slow, [&] { ++second; });
    EXPECT_EQ(second, 1);
    EXPECT_EQ(slow->initCalls, 1);
}

TEST_F(GameFrameEntryTest, UpdatesOnlyAfterStartAndResourcesTickAlone) {
    auto res = GameFrameEntry::GetModule<Res>();
    GameFrameEntry::GetModule<Lang>();
    GameFrameEntry::Update(0.1f, 0.1f);
    GameFrameEntry::ResourcesModuleUpdate(0.1f, 0.1f);
    EXPECT_TRUE(calls.empty());
    // Before Start the resources tick does nothing, not even create its module; the same call
    // after Start leaves a ResourcesModule registered.
    EXPECT_EQ(GameFrameEntry::HaveModule<ResourcesModule>(), nullptr);
    GameFrameEntry::Start();
    // Neither module was passed to Initialize, so Start and the ticks do not depend on
    // initialisation, unlike Shutdown.
    EXPECT_EQ(calls, (std::vector<std::string>{"Res119.Start", "Lang30.Start"}));
    EXPECT_EQ(GameFrameEntry::CurrentCulture(), "en-US");
    calls.clear();
    // A module registered during a tick behind the current node is ticked in the same pass.
    res->onUpdate = [] { GameFrameEntry::GetModule<Low>(); };
    GameFrameEntry::Update(0.1f, 0.1f);
    // Low has priority 1 and is inserted after Lang while the walk is still at Res, so the walk
    // reaches it last.
    EXPECT_EQ(calls, (std::vector<std::string>{"Res119.Update", "Lang30.Update", "Low1.Update"}));
    GameFrameEntry::ResourcesModuleUpdate(0.1f, 0.1f);
    EXPECT_NE(GameFrameEntry::HaveModule<ResourcesModule>(), nullptr);
}

TEST_F(GameFrameEntryTest, ShutdownReverseOrderWarnsForUninitialisedAndEmptiesList) {
    auto res = GameFrameEntry::GetModule<Res>();
    auto lang = GameFrameEntry::GetModule<Lang>();
    auto fsm = GameFrameEntry::GetModule<Fsm>();
    // Fsm is deliberately left out: it is started like the others, but at shutdown it gets a
    // warning instead of a Shutdown call.
    GameFrameEntry::Initialize(res, nullptr);
    GameFrameEntry::Initialize(lang, nullptr);
    int disposed = 0;
    GameFrameEntry::disposableActions.push_back([&] { ++disposed; });
    GameFrameEntry::Start();
    calls.clear();
    GameFrameEntry::Shutdown();
    EXPECT_EQ(calls, (std::vector<std::string>{"Lang30.Shutdown", "Res119.Shutdown"}));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "Fsm80模块没有初始化，不进行Shutdown操作"));
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(GameFrameEntry::GetAllModule().empty());
    auto fresh = GameFrameEntry::GetModule<Res>();
    // The test still holds the old instance, so the new one cannot reuse its address and the
    // comparison is meaningful.
    EXPECT_NE(fresh, res);
    EXPECT_FALSE(fresh->IsInit);
    // Shutdown empties the list but does not reset the started state.
    EXPECT_TRUE(GameFrameEntry::IsStarted());
    GameFrameEntry::Shutdown();
    EXPECT_EQ(disposed, 2);  // actions stay attached
}

TEST_F(GameFrameEntryTest, LateUpdateWaitsForStartThenWalksInRegistryOrder) {
    auto res = GameFrameEntry::GetModule<Res>();
    GameFrameEntry::GetModule<Lang>();
    GameFrameEntry::LateUpdate();
    EXPECT_TRUE(calls.empty());
    GameFrameEntry::Start();
    calls.clear();
    // As in Update, a module registered during the walk behind the current one joins this pass.
    res->onLateUpdate = [] { GameFrameEntry::GetModule<Low>(); };
    GameFrameEntry::LateUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"Res119.LateUpdate", "Lang30.LateUpdate", "Low1.LateUpdate"}));
    calls.clear();
    res->onLateUpdate = [] { GameFrameEntry::Shutdown(); };
    GameFrameEntry::LateUpdate();
    // No module was initialised, so the shutdown adds no records of its own, and Res wrote its
    // entry before its hook ran.
    EXPECT_EQ(calls.front(), "Res119.LateUpdate");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Lang30.LateUpdate"), 0)
        << "the walk stops at a shutdown";
}

// A module's Shutdown asks the registry for modules (the UI module's windows do, through ResLoadHelper): it
// gets the live instances, and nothing it asks for outlives the shutdown.
TEST_F(GameFrameEntryTest, ModulesFoundDuringShutdownAreTheLiveOnes) {
    auto res = GameFrameEntry::GetModule<Res>();
    auto lang = GameFrameEntry::GetModule<Lang>();
    auto fsm = GameFrameEntry::GetModule<Fsm>();
    // The three pointers have different types, so the list needs an explicit base-class element
    // type.
    for (auto& m : std::vector<std::shared_ptr<GameFrameModule>>{res, lang, fsm})
        GameFrameEntry::Initialize(m, nullptr);
    std::vector<std::shared_ptr<GameFrameModule>> seen;
    // Lang has the lowest priority of the three and is shut down first, so Res and Fsm have not
    // been shut down when this hook runs.
    lang->onShutdown = [&] {
        seen.push_back(GameFrameEntry::GetModule<Res>());
        seen.push_back(GameFrameEntry::HaveModule<Lang>());
        seen.push_back(GameFrameEntry::GetModule<Low>());  // not registered: made, and dropped afterwards
        GameFrameEntry::Shutdown();                        // part of the shutdown in progress
    };
    calls.clear();
    GameFrameEntry::Shutdown();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], res);
    EXPECT_EQ(seen[1], lang);
    EXPECT_EQ(calls, (std::vector<std::string>{"Lang30.Shutdown", "Fsm80.Shutdown", "Res119.Shutdown"}))
        << "each module once, lowest priority first";
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "Low1模块没有初始化，不进行Shutdown操作"))
        << "a module made during the shutdown is told like the others";
    EXPECT_TRUE(GameFrameEntry::GetAllModule().empty());
    EXPECT_NE(GameFrameEntry::GetModule<Res>(), res);
    // seen keeps the dropped Low alive, so a different pointer proves a new instance.
    EXPECT_NE(GameFrameEntry::GetModule<Low>(), seen[2]);
}

TEST_F(GameFrameEntryTest, ShutdownGoesOnPastAThrowAndReachesModulesMadeMeanwhile) {
    auto res = GameFrameEntry::GetModule<Res>();
    auto lang = GameFrameEntry::GetModule<Lang>();
    auto fsm = GameFrameEntry::GetModule<Fsm>();
    for (auto& m : std::vector<std::shared_ptr<GameFrameModule>>{res, lang, fsm})
        GameFrameEntry::Initialize(m, nullptr);
    lang->onShutdown = [] { throw std::runtime_error("boom"); };
    fsm->onShutdown = [] {
        // Low is initialised and Slow is not, so one module created in mid-shutdown should get its
        // Shutdown call and the other a warning.
        GameFrameEntry::Initialize(GameFrameEntry::GetModule<Low>(), nullptr);
        GameFrameEntry::GetModule<Slow>();
    };
    // Set to true beforehand so that the reset done by the shutdown becomes visible.
    ConfigRead::IsUserJsonUtility = true;
    int disposed = 0;
    GameFrameEntry::disposableActions.push_back([&] { ++disposed; });
    calls.clear();
    EXPECT_NO_THROW(GameFrameEntry::Shutdown());
    // Low comes last despite priority 1: it was made after the walk had begun, and latecomers
    // follow the modules that were already there.
    EXPECT_EQ(calls, (std::vector<std::string>{"Lang30.Shutdown", "Fsm80.Shutdown", "Res119.Shutdown",
                                               "Low1.Shutdown"}));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Error, "Exception in Shutdown of Lang30: boom"));
    EXPECT_TRUE(log->Contains(Engine::LogLevel::Warning, "Slow模块没有初始化，不进行Shutdown操作"));
    EXPECT_FALSE(ConfigRead::IsUserJsonUtility) << "the registry's own steps still ran";
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(GameFrameEntry::GetAllModule().empty());
}

// Lang would be next after Res, but the list is emptied inside Res's hook, so it gets no Update.
// The local res keeps the module alive while its own hook is still executing.
TEST_F(GameFrameEntryTest, ShutdownDuringAWalkStopsTheWalkSafely) {
    auto res = GameFrameEntry::GetModule<Res>();
    GameFrameEntry::GetModule<Lang>();
    GameFrameEntry::Start();
    calls.clear();
    res->onUpdate = [] { GameFrameEntry::Shutdown(); };
    GameFrameEntry::Update(0.1f, 0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"Res119.Update"}));
}

TEST_F(GameFrameEntryTest, RegisteringInsideStartThrowsAndMisuseHasClearTexts) {
    GameFrameEntry::GetModule<StartRegisters>();
    try {
        GameFrameEntry::Start();
        FAIL() << "no exception";
    } catch (const GameFrameworkException& e) {
        // The text is checked because the exception type alone would not tell this refusal from a
        // failed creation.
        EXPECT_NE(std::string(e.what()).find("while the modules are starting"), std::string::npos);
    }
    EXPECT_EQ(GameFrameEntry::HaveModule<Low>(), nullptr);
    EXPECT_THROW(GameFrameEntry::GetModule<NoDefault>(), GameFrameworkException);
    try {
        GameFrameEntry::GetModule<NoDefault>();
    } catch (const GameFrameworkException& e) {
        // Getting this text rather than the one about starting shows that the exception out of
        // Start also ended the starting state.
        EXPECT_STREQ(e.what(), "Can not create module 'Test.NoDefault'.");
    }
}

// Creation order differs from the expected order, so the result comes from the priorities.
// Relative positions are checked here, not the numbers themselves.
TEST_F(GameFrameEntryTest, ReservedModulesHaveTheirPriorities) {
    GameFrameEntry::GetModule<MineGameLogicModule>();
    GameFrameEntry::GetModule<ProcedureManager>();
    GameFrameEntry::GetModule<EffectModule>();
    GameFrameEntry::GetModule<TimeModule>();
    GameFrameEntry::GetModule<RedDotModule>();
    GameFrameEntry::GetModule<ObjectPoolManager>();
    EXPECT_EQ(Names(), (std::vector<std::string>{"ProcedureManager", "ObjectPoolManager", "TimeModule",
                                                 "RedDotModule", "EffectModule", "MineGameLogicModule"}));
}
