// The module registry's order, walks and shutdown.
#include "framework/core/game_frame_entry.h"

#include <exception>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/time.h"
#include "framework/core/game_frame_work_mono.h"
#include "framework/core/input_manager.h"
#include "framework/core/permission_mgr.h"

namespace GameFramework {
namespace {
struct Node {
    std::type_index type;
    std::shared_ptr<GameFrameModule> module;
};
struct Registry {
    std::list<Node> modules;
    bool started = false;
    // Bumped when the list is emptied, so a walk in progress stops instead of following freed nodes.
    unsigned generation = 0;
    int startDepth = 0;
    bool shuttingDown = false;
    std::string culture;
};
Registry& R() {
    static Registry r;
    return r;
}
GameFrameEntry::ModuleGetter& ResourcesModuleGetter() {
    static GameFrameEntry::ModuleGetter getter = nullptr;
    return getter;
}
std::vector<std::function<void()>>& ShutdownSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}
const bool kReset = Engine::Statics::OnReset(
    [] {
        R() = Registry{};
        GameFrameEntry::GameMenuSceneName.clear();
        GameFrameEntry::IsGoGameMenu = false;
        GameFrameEntry::GameInfos.reset();
        GameFrameEntry::disposableActions.clear();
    },
    Engine::Statics::Layer::Framework);

// Walks node by node, taking the next node after each call, so modules added behind the current one are
// included; stops when the list was emptied meanwhile.
template <class F>
void Walk(F&& call) {
    auto& r = R();
    const unsigned generation = r.generation;
    for (auto it = r.modules.begin(); it != r.modules.end();) {
        auto module = it->module;
        call(*module);
        if (r.generation != generation) return;
        ++it;
    }
}
}  // namespace

std::string GameFrameEntry::GameMenuSceneName;
bool GameFrameEntry::IsGoGameMenu = false;
std::optional<std::map<std::string, GameInfo>> GameFrameEntry::GameInfos;
std::vector<std::function<void()>> GameFrameEntry::disposableActions;

std::shared_ptr<GameFrameModule> GameFrameEntry::Find(std::type_index type, bool fromLast) {
    auto& list = R().modules;
    if (fromLast) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->type == type) return it->module;
    } else {
        for (auto& node : list)
            if (node.type == type) return node.module;
    }
    return nullptr;
}

void GameFrameEntry::GuardCreation(const char* fullName) {
    if (R().startDepth > 0)
        throw GameFrameworkException(
            std::string("Can not create module '") + fullName +
            "' while the modules are starting: create it before GameFrameEntry.Start.");
}

void GameFrameEntry::Insert(std::type_index type, std::shared_ptr<GameFrameModule> module) {
    auto& list = R().modules;
    const int priority = module->Priority();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->module->Priority() < priority) {
            list.insert(it, Node{type, std::move(module)});
            return;
        }
    }
    list.push_back(Node{type, std::move(module)});
}

std::deque<std::shared_ptr<GameFrameModule>> GameFrameEntry::GetAllModule() {
    std::deque<std::shared_ptr<GameFrameModule>> out;
    for (auto& node : R().modules) out.push_back(node.module);
    return out;
}

void GameFrameEntry::Initialize(const std::shared_ptr<GameFrameModule>& module,
                                std::function<void()> callback) {
    if (!module) throw GameFrameworkException("Module is invalid.");
    auto keep = module;
    keep->InitCallback = std::move(callback);
    keep->Init();
}

void GameFrameEntry::Start() {
    auto& r = R();
    r.culture = "en-US";
    // Start walks a fixed sequence; creating a module meanwhile is refused (GuardCreation).
    ++r.startDepth;
    try {
        Walk([](GameFrameModule& m) { m.Start(); });
    } catch (...) {
        --r.startDepth;
        throw;
    }
    --r.startDepth;
    r.started = true;
}

void GameFrameEntry::Update(float elapseSeconds, float realElapseSeconds) {
    if (!R().started) return;
    Walk([&](GameFrameModule& m) { m.Update(elapseSeconds, realElapseSeconds); });
}

void GameFrameEntry::LateUpdate() {
    if (!R().started) return;
    Walk([](GameFrameModule& m) { m.LateUpdate(); });
}

void GameFrameEntry::ResourcesModuleUpdate(float elapseSeconds, float realElapseSeconds) {
    if (!R().started) return;
    // The resources module sits above the registry: its library says how it is found or created.
    if (auto* get = ResourcesModuleGetter())
        if (auto module = get()) module->Update(elapseSeconds, realElapseSeconds);
}

namespace {
// One module's part of Shutdown: its own Shutdown when it is initialised (what it throws is logged, so the
// modules after it and the registry's own steps still run), else the warning.
void ShutdownModule(GameFrameModule& module) {
    if (!module.IsInit) {
        Engine::Debug::LogWarning(std::string(module.ModuleName()) + "模块没有初始化，不进行Shutdown操作");
        return;
    }
    try {
        module.Shutdown();
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("Exception in Shutdown of ") + module.ModuleName() + ": " +
                                e.what());
    } catch (...) {
        Engine::Debug::LogError(std::string("Exception in Shutdown of ") + module.ModuleName());
    }
}
}  // namespace

void GameFrameEntry::Shutdown() {
    auto& r = R();
    // A Shutdown reached from a module's own Shutdown is part of this one.
    if (r.shuttingDown) return;
    r.shuttingDown = true;
    // The modules stay registered while they shut down, so one that asks the registry for itself or another
    // module (GetModule, HaveModule) gets the live instance, not a fresh one that would outlive the
    // shutdown. Each pass walks the modules not yet visited, lowest priority first; a module created by
    // another's Shutdown is visited by the next pass (at most one per class, so the passes end).
    std::unordered_set<const GameFrameModule*> visited;
    for (;;) {
        std::vector<std::shared_ptr<GameFrameModule>> pass;
        for (auto& node : r.modules)
            if (!visited.contains(node.module.get())) pass.push_back(node.module);
        if (pass.empty()) break;
        for (auto it = pass.rbegin(); it != pass.rend(); ++it) {
            visited.insert(it->get());
            ShutdownModule(**it);
        }
    }
    r.modules.clear();
    ++r.generation;
    r.shuttingDown = false;
    InputManager::Shutdown();
    PermissionMgr::Shutdown();
    for (auto& step : ShutdownSteps()) step();
    auto actions = disposableActions;
    for (auto& action : actions)
        if (action) action();
}

bool GameFrameEntry::SetResourcesModuleGetter(ModuleGetter getter) {
    ResourcesModuleGetter() = getter;
    return true;
}

bool GameFrameEntry::AddShutdownStep(std::function<void()> step) {
    ShutdownSteps().push_back(std::move(step));
    return true;
}

void GameFrameEntry::PauseGame(bool pause, bool setTimeScale) {
    if (setTimeScale) Engine::Time::SetTimeScale(pause ? 0 : 1);
    auto* host = GameFrameWorkMono::Instance();
    if (host && host->IsInitialized)
        host->ApplyPause(pause, GameFrameWorkMono::EPauseSource::ActiveTriggerPause);
}

bool GameFrameEntry::IsPauseGame() {
    auto* host = GameFrameWorkMono::Instance();
    return host && host->PauseState == GameFrameWorkMono::EPauseState::Pause;
}

bool GameFrameEntry::IsStarted() { return R().started; }
const std::string& GameFrameEntry::CurrentCulture() { return R().culture; }

}  // namespace GameFramework
