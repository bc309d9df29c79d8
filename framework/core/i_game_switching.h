// Leaving the running game for another game, a menu or another engine's game, as the module registry offers
// it to the game's code. Every step of a switch lies above the registry (the fade overlay, the banner, the
// tool bridge's game-home answer, the global hand-over values), so the SDK bridge carries switches out while
// it lives; without it a switch is refused with an error line and nothing changes, never half a switch.
#pragma once
#include <string>

#include "engine/core/upcall.h"

namespace GameFramework {

class IGameSwitching {
public:
    // The hub scene every switch ends in, and the message the game's code saves and cleans up on.
    static constexpr const char* kHubSceneName = "GameFrameworkLoad";
    static constexpr const char* kReadyExitGame = "ReadyExitGame";

    virtual ~IGameSwitching() = default;
    virtual void StartGame(const std::string& appName, const std::string& menuSceneName) = 0;
    virtual void BackToGameGameMenu() = 0;
    virtual void StartOtherEngineGame(int engineType, const std::string& gameName) = 0;

    struct Neutral;
};

struct IGameSwitching::Neutral final : IGameSwitching {
    void StartGame(const std::string& appName, const std::string& menuSceneName) override;
    void BackToGameGameMenu() override;
    void StartOtherEngineGame(int engineType, const std::string& gameName) override;
};

}  // namespace GameFramework
