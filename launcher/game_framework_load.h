// The hub scene's component, through which the game's code switches games or goes back to a menu: it shuts
// the framework down, then sends the player to a menu (the host's collection home or a menu scene) or starts
// a game: the registered modules one at a time, at most one per frame, then the main scene "MineGameMain".
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "framework/core/game_frame_module.h"
#include "framework/core/i_game_switching.h"

namespace HotGameStart {

class GameFrameworkLoad : public Engine::Component {
public:
    static constexpr const char* kSceneName = GameFramework::IGameSwitching::kHubSceneName;
    static constexpr const char* kMainSceneName = "MineGameMain";
    // GlobalData::MineAppName when no game is to start (the device's game home).
    static constexpr const char* kNoGame = "-1";

    // No hub entry without a game has happened yet in this process.
    static bool IsFirstEnterLoadScene;
    // The module initialised last has called back; the next one may start.
    bool InitializeNextGameFrameModule = false;
    // The modules still to initialise, highest priority first.
    std::deque<std::shared_ptr<GameFramework::GameFrameModule>> queue;
    // The module queue is being worked off.
    bool IsStartInitialize = false;

    // Closes every window of the previous game at once (when the UI module is registered).
    void Awake() override;
    // Registers the host's start-game action, shuts the framework down and takes the branch the hand-over
    // values ask for.
    void Start() override;
    // The module-queue step.
    void Update() override;

    // Starts GlobalData::MineAppName: its modules, then its main scene. A hub starts one game: a second
    // start, and a name that is not a plain name, are refused with a log line and the hub stays as it is.
    void StartVornGame();
    // The completion callback of the module initialising now.
    void OneGameFrameModuleInitializeOver();
    void GameFrameInitOver();
    void StartMineGame();

    // The game this hub started ("" while none is).
    const std::string& StartedGame() const { return m_StartedGame; }

private:
    // The host asks for a game: it becomes GlobalData::MineAppName and starts, unless it is refused.
    void OnHostStartGame(const std::string& gameName);
    // Whether gameName may start now; logs why not.
    bool MayStart(const std::string& gameName) const;
    void InitializeNextModule();

    std::string m_StartedGame;
    // Only the callback of the module initialising now counts, and only once: a module that calls back
    // again later cannot start two modules at a time.
    std::uint64_t m_ModuleSerial = 0;
    std::uint64_t m_AwaitedSerial = 0;
    // The frame of the last counted callback: the next module starts on a later one.
    std::int64_t m_CallbackFrame = -1;
};

}  // namespace HotGameStart
