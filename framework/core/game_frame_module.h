// Base of every framework module: priority, initialise with a completion callback, start, tick, shut down.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace GameFramework {

class GameFrameModule : public std::enable_shared_from_this<GameFrameModule> {
public:
    virtual ~GameFrameModule() = default;

    // Set by the module's own Init when its set-up is complete.
    bool IsInit = false;
    // Stored by GameFrameEntry::Initialize; invoked by the module when Init completes.
    std::function<void()> InitCallback;

    virtual int Priority() const { return 0; }
    // Contract: when IsInit is already true, invoke InitCallback (if any) and return; otherwise set up
    // (now or over later frames), then set IsInit and invoke InitCallback.
    virtual void Init() = 0;
    virtual void Start() = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void LateUpdate() {}
    virtual void Shutdown() = 0;

    // The class's names as logs and keys show them ("FsmManager", "GameFramework.FsmManager").
    virtual const char* ModuleName() const = 0;
    virtual const char* ModuleFullName() const = 0;

protected:
    // Marks the module initialised and invokes the stored callback; the module stays alive meanwhile.
    void FinishInit() {
        auto keep = shared_from_this();
        IsInit = true;
        if (InitCallback) {
            auto callback = InitCallback;
            callback();
        }
    }
};

// Declares a module class's names once.
#define HGAME_MODULE_NAMES(ShortName, FullName)                     \
    static constexpr const char* kModuleName = ShortName;           \
    static constexpr const char* kModuleFullName = FullName;        \
    const char* ModuleName() const override { return kModuleName; } \
    const char* ModuleFullName() const override { return kModuleFullName; }

}  // namespace GameFramework
