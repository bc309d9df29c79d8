// The headless player: owns the world and runs frames in a fixed order, driven by tests or by the app's loop.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace Engine {

struct PlayerOptions {
    std::filesystem::path dataPath = ".";
    std::filesystem::path persistentDataPath = ".";
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string locale = "zh-CN";
    // Null means a manual clock that Step advances (tests); the app passes a real clock.
    std::shared_ptr<Clock> clock;
    // The app's first scene (a build setting). When set, the first frame runs the start-up hooks that come
    // before it, loads it, and runs the hooks that come after it before any component starts; when empty
    // (most tests) no start-up hook runs and nothing is loaded by itself.
    std::string firstScene;
};

class Player {
public:
    explicit Player(PlayerOptions options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();

    // Runs one frame of deltaSeconds real time (a manual clock is advanced by it first).
    void Step(double deltaSeconds = 1.0 / 60.0);
    void StepFrames(int frames, double deltaSeconds = 1.0 / 60.0);
    // Steps until done() is true or maxFrames have run; returns whether done() became true.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000,
                   double deltaSeconds = 1.0 / 60.0);

    // Paces frames at framesPerSecond on the real clock until keepGoing() is false or the app quits;
    // between frames it waits for network activity, so an idle app uses no CPU.
    void Run(const std::function<bool()>& keepGoing, double framesPerSecond = 60.0);

    // System events that reach every active component.
    void SetApplicationPause(bool paused);
    void SetApplicationFocus(bool focused);

    World& world() { return *world_; }
    ManualClock* manualClock() { return manualClock_.get(); }
    // Wall-clock seconds the last Step took (its work, without the wait that follows it in Run).
    double lastStepSeconds() const { return lastStepSeconds_; }

private:
    std::unique_ptr<World> world_;
    std::shared_ptr<ManualClock> manualClock_;
    std::shared_ptr<Clock> clock_;
    double lastFrameTime_ = 0;
    double lastStepSeconds_ = 0;
    std::string firstScene_;
    bool booted_ = false;
};

}  // namespace Engine
