// The frame loop.
#include "engine/player/player.h"

#include <chrono>
#include <stdexcept>

#include "engine/assets/asset_load_queue.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene_manager.h"
#include "engine/core/startup_hooks.h"
#include "engine/device/host_messages.h"
#include "engine/device/ui_automation_agent.h"
#include "engine/net/http_client.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_component_types.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas_update_registry.h"
#include "engine/ui/ui_component_types.h"

namespace Engine {
namespace {
// Keeps the one live player and drives its frames. The constructor registers component types,
// stores the application settings and attaches a clock before it creates the world. Step then runs
// one frame as a fixed sequence, from messages and scene loading through input, updates and tweens
// to canvas work and the removal of destroyed objects. StepFrames, StepUntil and Run are loops
// around Step that differ in when they stop and where the frame time comes from.
Player* g_player = nullptr;
}

Player::Player(PlayerOptions options) {
    // Throwing before the assignment leaves the pointer on the first player, and a constructor
    // that throws never reaches the destructor that would clear it.
    if (g_player) throw std::logic_error("only one player may live at a time");
    g_player = this;
    RegisterUiComponentTypes();
    RegisterPhysicsComponentTypes();
    UIAutomationAgent::RegisterType();
    firstScene_ = std::move(options.firstScene);
    Application::SetDataPath(options.dataPath.string());
    Application::SetPersistentDataPath(options.persistentDataPath.string());
    Application::SetPlatform(options.platform);
    Application::SetLocale(options.locale);
    if (options.clock) {
        clock_ = options.clock;
    } else {
        manualClock_ = std::make_shared<ManualClock>();
        clock_ = manualClock_;
    }
    Time::AttachClock(clock_);
    lastFrameTime_ = clock_->Now();
    world_ = std::make_unique<World>();
}

Player::~Player() {
    // The world goes first, so whatever its teardown runs still finds the clock attached and
    // Current() set.
    world_.reset();
    Time::AttachClock(nullptr);
    g_player = nullptr;
}

Player* Player::Current() { return g_player; }

void Player::Step(double deltaSeconds) {
    const auto started = std::chrono::steady_clock::now();
    // Null when the options supplied a clock, which then moves by itself; deltaSeconds still sets
    // the frame's time below.
    if (manualClock_) manualClock_->Advance(deltaSeconds);
    lastFrameTime_ = clock_->Now();
    Time::BeginFrame(deltaSeconds);
    const bool boot = !booted_ && !firstScene_.empty();
    if (boot) {
        // Set before the hooks run, so a boot cut short by an exception is not repeated by the
        // next Step.
        booted_ = true;
        StartupHooks::Run(StartupHookTime::BeforeSceneLoad);
        SceneManager::LoadScene(firstScene_);
    }
    HostMessages::DeliverPending();
    SceneManager::ApplyPendingLoad();
    if (boot) StartupHooks::Run(StartupHookTime::AfterSceneLoad);
    World::Guard(nullptr, "network pump", [] { Http::Pump(); });
    World::Guard(nullptr, "asset loads", [] { AssetLoadQueue::Pump(); });
    World::Guard(nullptr, "input", [] {
        Input::BeginFrame();
        Physics::SendMouseEvents();
    });
    world_->RunStarts();
    world_->RunUpdates();
    world_->ResumeRoutines();
    World::Guard(nullptr, "tweens", [] { Tweens::StepAll(); });
    world_->RunLateUpdates();
    World::Guard(nullptr, "canvas update", [] { CanvasUpdateRegistry::PerformUpdate(); });
    world_->ResumeEndOfFrameRoutines();
    world_->FlushDestroyed();
    lastStepSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void Player::StepFrames(int frames, double deltaSeconds) {
    for (int i = 0; i < frames; ++i) Step(deltaSeconds);
}

bool Player::StepUntil(const std::function<bool()>& done, int maxFrames, double deltaSeconds) {
    for (int i = 0; i < maxFrames; ++i) {
        // Tested before each step, so a condition that already holds costs no frame. With
        // maxFrames 2 it is tested up to three times, the last after the final step.
        if (done()) return true;
        Step(deltaSeconds);
    }
    return done();
}

void Player::Run(const std::function<bool()>& keepGoing, double framesPerSecond) {
    const double period = 1.0 / framesPerSecond;
    double previous = clock_->Now();
    while (keepGoing() && !Application::quitRequested()) {
        const double now = clock_->Now();
        // The time is measured from frame start to frame start, wait included: starts at 10.00 and
        // 10.05 give a step of 0.05.
        Step(now - previous);
        previous = now;
        // Network news before the deadline waits for the next frame, which never comes sooner than one
        // period.
        while (clock_->Now() < previous + period) {
            // Worked out afresh on each pass, because network activity can end a wait before the
            // period is over.
            const double rest = previous + period - clock_->Now();
            Http::WaitForActivity(rest);
        }
    }
}

void Player::SetApplicationPause(bool paused) {
    world_->ForEachActiveComponent([paused](Component& c) {
        World::Guard(&c, "OnApplicationPause", [&] { c.OnApplicationPause(paused); });
    });
}

void Player::SetApplicationFocus(bool focused) {
    world_->ForEachActiveComponent([focused](Component& c) {
        World::Guard(&c, "OnApplicationFocus", [&] { c.OnApplicationFocus(focused); });
    });
}

}  // namespace Engine
