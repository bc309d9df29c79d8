// The process-wide module registry: modules by exact class, ordered by descending priority.
#pragma once
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/core/game_frame_module.h"
#include "framework/core/game_framework_exception.h"
#include "framework/core/game_info.h"
#include "framework/log/c_log.h"

namespace GameFramework {

class GameFrameEntry {
public:
    // The module of exactly class T, created and registered (not initialised) when missing.
    template <class T>
    static std::shared_ptr<T> GetModule() {
        if (auto found = Find(typeid(T), /*fromLast=*/true)) return std::static_pointer_cast<T>(found);
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
            throw GameFrameworkException(std::string("Can not create module '") + T::kModuleFullName + "'.");
        } else {
            GuardCreation(T::kModuleFullName);
            auto module = std::make_shared<T>();
            CLog::DefaultLog(std::string("创建模块===") + T::kModuleName);
            Insert(typeid(T), module);
            return module;
        }
    }
    // The module of exactly class T, or null; never creates.
    template <class T>
    static std::shared_ptr<T> HaveModule() {
        return std::static_pointer_cast<T>(Find(typeid(T), /*fromLast=*/false));
    }
    // A snapshot of every module in registry order.
    static std::deque<std::shared_ptr<GameFrameModule>> GetAllModule();

    static void Initialize(const std::shared_ptr<GameFrameModule>& module, std::function<void()> callback);
    static void Start();
    static void Update(float elapseSeconds, float realElapseSeconds);
    static void LateUpdate();
    static void ResourcesModuleUpdate(float elapseSeconds, float realElapseSeconds);
    static void Shutdown();
    // A step of a higher layer's that Shutdown runs after the modules (a static setting that goes back to
    // its default); registered once per process, returns true to initialise a namespace-scope constant.
    static bool AddShutdownStep(std::function<void()> step);
    // How ResourcesModuleUpdate finds (or creates) the resources module, set by the resources library.
    using ModuleGetter = std::shared_ptr<GameFrameModule> (*)();
    static bool SetResourcesModuleGetter(ModuleGetter getter);

    static void PauseGame(bool pause, bool setTimeScale);
    static bool IsPauseGame();

    static bool IsStarted();

    // The game's code leaves the running game; each switch ends in the hub scene "GameFrameworkLoad", which
    // reads the values set here and decides where to go. The SDK bridge carries them out
    // (i_game_switching.h). Fades to black, then: a non-empty menuSceneName becomes GameMenuSceneName,
    // "ReadyExitGame", the banner is hidden, no menu is wanted and appName is the game to start.
    static void StartGame(const std::string& appName, const std::string& menuSceneName);
    // Fades to black, then: the banner is hidden, "ReadyExitGame", a menu is wanted: the engine's game home
    // ("0") when the device says it is an engine game, else the device's own ("-1").
    static void BackToGameGameMenu();
    // Hands over to a game of another engine at once, without a fade; engine type 1 is this engine, whose
    // games start with StartGame, and changes nothing.
    static void StartOtherEngineGame(int engineType, const std::string& gameName);

    static std::string GameMenuSceneName;
    static bool IsGoGameMenu;
    // Absent until the host's first-frame routine has loaded "GADConfig".
    static std::optional<std::map<std::string, GameInfo>> GameInfos;
    // Invoked at the end of Shutdown; the callbacks stay attached.
    static std::vector<std::function<void()>> disposableActions;
    // The culture Start selects; formatting never depends on it (the classic locale is always used).
    static const std::string& CurrentCulture();

private:
    static std::shared_ptr<GameFrameModule> Find(std::type_index type, bool fromLast);
    static void Insert(std::type_index type, std::shared_ptr<GameFrameModule> module);
    static void GuardCreation(const char* fullName);
};

}  // namespace GameFramework
